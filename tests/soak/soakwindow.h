#pragma once

#include "simulator.h"

#include "host/controlhandle.h"
#include "host/controlloader.h"
#include "link/linksession.h"
#include "link/messages.h"
#include "link/mscom.h"
#include "link/portresolver.h"
#include "link/serialport.h"
#include "logic/datalogcolumns.h"
#include "support/recordingmessagesink.h"
#include "support/windowharness.h"
#include "window/form.h"
#include "workshop/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// The program's window with its real controls and its real serial port, whose port 1 is a link
// in a private configuration folder: the simulator sits behind it.
//
// The fixture watches the link as the window does: it notes every received block when its
// handling begins, which is when the window restarts its reply time-out (a busy machine may
// hold the handling up for long), and every reset with its cause.
class SoakWindow : public ::testing::Test
{
protected:
    // The reply time-out less timer slack: a time-out is right only after this long without a
    // block.
    static constexpr int kResetAfterMs = 190;

    // A reset of the link: why, and how long the window had heard nothing then.
    struct Reset
    {
        logic::LossCause cause;
        qint64 silenceMs;
        int blocksBefore;
    };

    void SetUp() override
    {
        ASSERT_TRUE(m_config.isValid());
        ASSERT_TRUE(QDir(m_config.path()).mkpath(QStringLiteral("orvane/ports")));
        m_clock.start();
        MainWindow::Services services;
        services.makeSerial = [this] {
            auto port = std::make_unique<SerialPort>(PortResolver(m_config.path()));
            // Connected before the window's own handler, so it runs first.
            QObject::connect(port.get(), &MSCom::OnComm, port.get(), [this, com = port.get()] {
                if (com->commEvent() == CommEvent::Receive) {
                    if (blocks > 0)
                        longestGapMs = std::max(longestGapMs, m_clock.elapsed() - m_lastBlockMs);
                    ++blocks;
                    m_lastBlockMs = m_clock.elapsed();
                }
            });
            // The connect commands that went to the device: a press is only a request.
            QObject::connect(
                port.get(), &MSCom::lineSent, port.get(), [this](const QByteArray &bytes) {
                    const auto connect = protocol::commandFrame(protocol::kCmdConnect);
                    if (bytes ==
                        QByteArrayView(connect.data(), static_cast<qsizetype>(connect.size())))
                        ++connectsSent;
                });
            return port;
        };
        services.messages = &boxes;
        QString error;
        window = harness::openWindow(m_loader, services, &error);
        ASSERT_TRUE(window) << error.toStdString();
        QObject::connect(&window->session(), &LinkSession::linkLost, window.get(),
                         [this](logic::LossCause cause) {
                             resets.push_back({cause, silenceMs(), blocks});
                         });
    }

    void TearDown() override { window.reset(); }

    Form &form() { return window->form(); }
    QString linkPath() const { return m_config.filePath(QStringLiteral("orvane/ports/com1")); }
    QString logPath() const { return m_config.filePath(QStringLiteral("ecusim.log")); }

    // Runs the event loop until `done` holds or `timeoutMs` passed; false on time-out. The loop
    // sleeps between events (a 5 ms tick looks at `done`), so the test itself never spins.
    // `done` held once is enough: events that were due with the tick still run before the loop
    // returns, and may already have changed what it looked at.
    static bool runUntil(const std::function<bool()> &done, int timeoutMs)
    {
        if (done())
            return true;
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(5);
        bool held = false;
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            if (held)
                return;
            held = done();
            if (held || clock.elapsed() > timeoutMs)
                loop.quit();
        });
        tick.start();
        loop.exec();
        return held;
    }

    static void runFor(int ms)
    {
        runUntil([] { return false; }, ms);
    }

    bool identified() { return form().Pic1->isVisible(); }

    // Down: reset, not merely closed for a resynchronisation (the reopen timer runs then).
    bool linkDown() { return !window->serial().portOpen() && !form().Tim->isActive(); }

    void pressConnect()
    {
        ++connects;
        m_lastConnectMs = m_clock.elapsed();
        form().Cmd_Start->click();
    }

    // Runs the event loop until `done` holds or `timeoutMs` passed, pressing Connect whenever
    // the link is down, as a technician would: at the start, and after a reset (on a busy
    // machine the reply time-out may rightly expire, even before the first block).
    bool runConnected(const std::function<bool()> &done, int timeoutMs)
    {
        return runUntil(
            [&] {
                if (linkDown())
                    pressConnect();
                return done();
            },
            timeoutMs);
    }

    // How long the window has heard nothing: since the last block's handling began, or since
    // the last Connect, whichever came later.
    qint64 silenceMs() const
    {
        return m_clock.elapsed() - std::max(m_lastBlockMs, m_lastConnectMs);
    }

    // Every reset was the link doing its job: a time-out after a real silence (the machine too
    // busy to run the simulator, or the window), or one of `expected`. Any other reset, and a
    // time-out while blocks kept coming, fails with its cause.
    void expectResetsOnlyAfterSilenceOr(std::initializer_list<logic::LossCause> expected) const
    {
        for (const Reset &r : resets) {
            const std::string when = " after block " + std::to_string(r.blocksBefore) + ", " +
                                     std::to_string(r.silenceMs) +
                                     " ms since the window last heard";
            if (r.cause == logic::LossCause::ReplyTimeout)
                EXPECT_GE(r.silenceMs, kResetAfterMs)
                    << "the link timed out while blocks kept coming:" << when;
            else if (std::find(expected.begin(), expected.end(), r.cause) == expected.end())
                ADD_FAILURE() << "unexpected " << logic::datalogevent::linkLost(r.cause) << when;
        }
    }

    int resetsBy(logic::LossCause cause) const
    {
        return static_cast<int>(std::count_if(resets.begin(), resets.end(),
                                              [&](const Reset &r) { return r.cause == cause; }));
    }

    RecordingMessageSink boxes;
    std::unique_ptr<MainWindow> window;
    int blocks = 0;          // receive notifications, each a block handed to the window
    qint64 longestGapMs = 0; // between two of them, resets and reconnects included
    int connects = 0;        // presses of Connect
    int connectsSent = 0;    // connect commands that went to the device
    std::vector<Reset> resets;

private:
    QTemporaryDir m_config;
    ControlLoader m_loader{QStringLiteral(TARVIL_LIBRARY_PATH)};
    QElapsedTimer m_clock;
    qint64 m_lastBlockMs = 0;
    qint64 m_lastConnectMs = 0;
};

#pragma once

#include "simulator.h"

#include "host/controlhandle.h"
#include "host/controlloader.h"
#include "link/messages.h"
#include "link/mscom.h"
#include "link/portresolver.h"
#include "link/serialport.h"
#include "support/windowharness.h"
#include "window/form.h"
#include "window/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Counts the times a widget is hidden: the editor panel goes only when the link is reset.
class HideCounter : public QObject
{
public:
    explicit HideCounter(std::function<void()> onHide) : m_onHide(std::move(onHide)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            m_onHide();
        return false;
    }

private:
    std::function<void()> m_onHide;
};

// The program's window with its real controls and its real serial port, whose port 1 is a link
// in a private configuration folder: the simulator sits behind it.
class SoakWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_config.isValid());
        ASSERT_TRUE(QDir(m_config.path()).mkpath(QStringLiteral("orvane/ports")));
        MainWindow::Services services;
        services.makeSerial = [this] {
            return std::make_unique<SerialPort>(PortResolver(m_config.path()));
        };
        services.messages = &boxes;
        QString error;
        window = harness::openWindow(m_loader, services, &error);
        ASSERT_TRUE(window) << error.toStdString();
    }

    void TearDown() override { window.reset(); }

    Form &form() { return window->form(); }
    QString linkPath() const { return m_config.filePath(QStringLiteral("orvane/ports/com1")); }
    QString logPath() const { return m_config.filePath(QStringLiteral("ecusim.log")); }

    // Runs the event loop until `done` holds or `timeoutMs` passed; false on time-out. The loop
    // sleeps between events (a 5 ms tick looks at `done`), so the test itself never spins.
    static bool runUntil(const std::function<bool()> &done, int timeoutMs)
    {
        if (done())
            return true;
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            if (done() || clock.elapsed() > timeoutMs)
                loop.quit();
        });
        tick.start();
        loop.exec();
        return done();
    }

    static void runFor(int ms)
    {
        runUntil([] { return false; }, ms);
    }

    bool identified() { return form().Pic1->isVisible(); }

    RecordingMessageSink boxes;
    std::unique_ptr<MainWindow> window;

private:
    QTemporaryDir m_config;
    ControlLoader m_loader{QStringLiteral(TARVIL_LIBRARY_PATH)};
};

#pragma once

#include "simulatedecu.h"
#include "support/postedinput.h"

#include "host/controlhandle.h"
#include "host/controlloader.h"
#include "host/dispids.h"
#include "link/linksession.h"
#include "link/messages.h"
#include "link/mscom.h"
#include "link/portresolver.h"
#include "link/serialport.h"
#include "support/recordingmessagesink.h"
#include "support/windowharness.h"
#include "workshop/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// What happened on the link while a test watched: every receive notification, every reopen
// after a rejected block, every reply time-out that reset the link and every time the editor
// panel went away.
class LinkWatch : public QObject
{
public:
    void attach(MainWindow &window)
    {
        Form &form = window.form();
        MSCom &com = window.serial();
        QObject::connect(&com, &MSCom::OnComm, this, [this, &com] {
            if (com.commEvent() == CommEvent::Receive) {
                ++receives;
                sinceReceive.start();
            }
        });
        QObject::connect(form.Tim, &QTimer::timeout, this, [this] { ++reopens; });
        // After the session's own handler: a time-out that found a block waiting (the window
        // was held up) leaves the link up and the timer running.
        QObject::connect(form.TimOut, &QTimer::timeout, this, [this, &form] {
            if (!form.TimOut->isActive())
                ++replyTimeouts;
        });
        form.Pic1->installEventFilter(this);
    }

    int receives = 0;
    int reopens = 0;
    int replyTimeouts = 0;
    int panelHides = 0;
    // Started at every receive notification.
    QElapsedTimer sinceReceive;
    // Time from the last receive notification to the last time the panel went away.
    qint64 lastHideAfterReceiveMs = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide) {
            ++panelHides;
            lastHideAfterReceiveMs = sinceReceive.isValid() ? sinceReceive.elapsed() : -1;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The window as the program builds it, with its real controls and its real serial port on a
// private configuration folder, and the simulated ECU as port 1.
class EndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_config.isValid());
        MainWindow::Services services;
        services.makeSerial = [this] {
            return std::make_unique<SerialPort>(PortResolver(m_config.path()));
        };
        services.messages = &boxes;
        adjustServices(services);
        QString error;
        window = harness::openWindow(m_loader, services, &error);
        ASSERT_TRUE(window) << error.toStdString();
        watch.attach(*window);
    }

    void TearDown() override
    {
        window.reset();
        sim.setPaused(false);
        sim.stop();
    }

    // For a fixture that gives the window something of its own.
    virtual void adjustServices(MainWindow::Services &) {}

    Form &form() { return window->form(); }

    // Starts the simulator with `options`, presses Connect and waits for the first frame to
    // be identified.
    void connectTo(const QStringList &options)
    {
        QString error;
        ASSERT_TRUE(sim.start(options, &error)) << error.toStdString();
        form().Cmd_Start->click();
        ASSERT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].second.toStdString();
        ASSERT_TRUE(waitFor([&] { return form().Pic1->isVisible(); }))
            << "no frame identified; ecusim log:\n"
            << sim.log().toStdString();
    }

    void expectLogLine(const QString &pattern, int timeoutMs = 3000)
    {
        QString log;
        EXPECT_TRUE(sim.waitForLogLine(QRegularExpression(pattern), timeoutMs, &log))
            << "no log line /" << pattern.toStdString() << "/ in:\n"
            << log.toStdString();
    }

    // Waits for a caption; a failure names the caption it last had.
    static void expectCaption(const QLabel *label, const QString &caption, int timeoutMs = 3000)
    {
        EXPECT_TRUE(waitFor([&] { return label->text() == caption; }, timeoutMs))
            << label->objectName().toStdString() << " reads \"" << label->text().toStdString()
            << "\", not \"" << caption.toStdString() << "\"";
    }

    static double gaugeValue(ControlHandle *gauge, tarvil::DispId id = dispid::GaugeValue)
    {
        return harness::gaugeValue(gauge, id);
    }
    static std::int32_t sliderValue(ControlHandle *slider, tarvil::DispId id = dispid::SliderValue)
    {
        return harness::sliderValue(slider, id);
    }
    static void focusControl(ControlHandle *control) { harness::focusControl(control); }

    RecordingMessageSink boxes;
    std::unique_ptr<MainWindow> window;
    LinkWatch watch;

private:
    QTemporaryDir m_config;
    ControlLoader m_loader{QStringLiteral(TARVIL_LIBRARY_PATH)};

protected:
    SimulatedEcu sim{m_config.path()};
};

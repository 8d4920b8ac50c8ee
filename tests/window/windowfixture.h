#pragma once

#include "host/controlhandle.h"
#include "host/controlloader.h"
#include "host/dispids.h"
#include "link/linksession.h"
#include "link/messages.h"
#include "support/fakeserial.h"
#include "support/logicframes.h"
#include "support/postedinput.h"
#include "support/recordingmessagesink.h"
#include "support/windowharness.h"
#include "workshop/linkstatusview.h"
#include "workshop/mainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include <gtest/gtest.h>

// The link's reply time-out and reopen timers fire when the test says so, never on their own:
// on a busy machine a test step may take longer than the 200 ms time-out, which would otherwise
// reset the link in the middle of a test that is not about time at all. They still start, stop
// and keep their intervals as the program sets them.
class HeldTimers : public QObject
{
public:
    void hold(QTimer *timer) { timer->installEventFilter(this); }
    // What the timer does when its interval has run out.
    void fire(QTimer *timer)
    {
        if (!timer->isActive())
            return;
        m_firing = true;
        QTimerEvent event(timer->timerId());
        QCoreApplication::sendEvent(timer, &event);
        m_firing = false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return (event->type() == QEvent::Timer && !m_firing) ||
               QObject::eventFilter(watched, event);
    }

private:
    bool m_firing = false;
};

// The window as the program builds it, with its real controls, on a fake serial line with a
// recorded message box seam, a clock the test sets and link timers it fires.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MainWindow::Services services = harness::fakeLineServices(fake, boxes);
        services.now = [this] { return now; };
        services.openUrl = [this](const QUrl &url) { openedUrls.push_back(url); };
        services.endProgram = [this] { ++programEnds; };
        services.runPendingEvents = [this] {
            if (duringYield)
                duringYield();
            else
                QCoreApplication::processEvents();
        };
        if (steadyClock)
            services.steadyClock = steadyClock;
        adjustServices(services);
        QString error;
        window = harness::openWindow(m_loader, services, &error);
        ASSERT_TRUE(window) << error.toStdString();
        timers.hold(form().TimOut);
        timers.hold(form().Tim);
        // The status line's answer time and the reconnect interval too.
        timers.hold(&window->linkStatus().answerTimer());
        timers.hold(&window->linkStatus().reconnectTimer());
    }

    void TearDown() override { window.reset(); }

    // For a fixture that gives the window something of its own (a configuration folder).
    virtual void adjustServices(MainWindow::Services &) {}

    Form &form() { return window->form(); }
    LinkState &state() { return window->linkState(); }

    // Presses Connect and lets the notifications run.
    void connectLink()
    {
        form().Cmd_Start->click();
        settle();
    }

    // The line delivers a frame; its notifications run.
    void receive(const std::array<std::uint8_t, 32> &frame)
    {
        fake->deliver(std::vector<std::uint8_t>(frame.begin(), frame.end()));
        settle();
    }

    // Handles what the last action queued, and what that queued in turn. Posted events are
    // handed over first: one pass of the event loop may serve other sources before them.
    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    static double gaugeValue(ControlHandle *gauge, tarvil::DispId id = dispid::GaugeValue)
    {
        return harness::gaugeValue(gauge, id);
    }
    static std::int32_t sliderValue(ControlHandle *slider, tarvil::DispId id = dispid::SliderValue)
    {
        return harness::sliderValue(slider, id);
    }

    std::vector<protocol::HostFrame> parameterFramesSent() const
    {
        std::vector<protocol::HostFrame> frames;
        for (const auto &f : fake->outputs())
            if (f[1] == 1 || f[1] == 2)
                frames.push_back(f);
        return frames;
    }

    QDateTime now{QDate(2024, 5, 17), QTime(14, 3, 9)};
    std::vector<QUrl> openedUrls;
    RecordingMessageSink boxes;
    int programEnds = 0;
    // Runs instead of the event loop whenever a change handler lets pending events run; it
    // runs them itself, and can make things happen just before or after.
    std::function<void()> duringYield;
    // The pacing clock, set before SetUp; by default each reading is one ECU frame later.
    std::function<std::chrono::nanoseconds()> steadyClock;
    FakeSerial *fake = nullptr;
    HeldTimers timers;
    std::unique_ptr<MainWindow> window;

private:
    ControlLoader m_loader{QStringLiteral(TARVIL_LIBRARY_PATH)};
};

// Another top-level window holds the activation while it lives, as when the technician comes
// back from another program: the tool's window is shown but not active.
class OtherWindowActive
{
public:
    OtherWindowActive()
    {
        m_other.setWindowTitle(QStringLiteral("another program"));
        m_other.resize(200, 100);
        m_other.show();
        m_other.activateWindow();
        m_active = QTest::qWaitFor([this] { return QApplication::activeWindow() == &m_other; });
    }
    bool isActive() const { return m_active; }

private:
    QWidget m_other;
    bool m_active = false;
};

// A point of a panel's own surface that no control covers, as the window shows it; a null point
// when there is none.
inline QPoint backgroundPoint(QWidget *panel)
{
    QWidget *window = panel->window();
    for (int y = 2; y < panel->height(); y += 4) {
        for (int x = 2; x < panel->width(); x += 4) {
            if (window->childAt(panel->mapTo(window, QPoint(x, y))) == panel)
                return {x, y};
        }
    }
    return {};
}

// A plausible live frame of each kind of unit, ready to be adjusted.
inline FrameBuilder ignitionFrame(int modelByte = 6)
{
    FrameBuilder f(static_cast<std::uint8_t>(modelByte));
    f.word(15, 14, 4096).byte(19, 0xFF);
    return f;
}

inline FrameBuilder airFuelFrame(int modelByte = 16, int modeByte = 255)
{
    FrameBuilder f(static_cast<std::uint8_t>(modelByte));
    f.word(15, 14, 4096).byte(19, modeByte).byte(2, 255 - 120).byte(3, 255 - 60);
    return f;
}

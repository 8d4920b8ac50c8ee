// The status line says where the link stands, with the time of each change, in the status bar
// and in its accessible description; "Reconnect automatically" presses Connect after a loss.

#include "windowfixture.h"

#include "host/slider.h"
#include "link/portresolver.h"
#include "workshop/losstext.h"
#include "workshop/plausibilityview.h"

#include <QAccessible>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>

#include <functional>

namespace {

// Fixture on WindowTest that reads the window's link status line, sets the fake clock and fires
// the reconnect timer through the shared timers helper, so each test steps time by hand instead of
// waiting.
class StatusLine : public WindowTest
{
protected:
    QString status() const { return window->linkStatus().text(); }

    // The clock at 14:mm:ss of the test's day.
    void at(int minute, int second, int ms = 0)
    {
        // Only the hour is fixed; the minute, second and milliseconds set here are what the
        // expected texts check, so at(3, 7) must come before an action whose status reads
        // 14:03:07.
        now = QDateTime(QDate(2024, 5, 17), QTime(14, minute, second, ms));
    }

    // What port 1 means for the window: the user's link, else the first USB adapter.
    static QString port1() { return PortResolver::fromEnvironment().device(1); }

    // fire() runs the timer's timeout at once, standing in for its 2000 ms interval.
    void fireReconnect() { timers.fire(&window->linkStatus().reconnectTimer()); }
    bool reconnectRunning() { return window->linkStatus().reconnectTimer().isActive(); }
};

} // namespace

TEST_F(StatusLine, SaysWhereTheLinkStandsWithTheTimeOfEachChange)
{
    // Before any Connect the line carries no time stamp.
    EXPECT_EQ(status(), "Not connected");

    at(3, 7);
    connectLink();
    // The port name comes from the resolver at run time, so the expected text follows whatever
    // port 1 means on the machine running the test.
    EXPECT_EQ(status(), QStringLiteral("14:03:07 Connecting to port 1 (%1)\u2026").arg(port1()));

    at(3, 8);
    receive(ignitionFrame(6).bytes());
    EXPECT_EQ(status(), "14:03:08 Connected: VR-606 (Ignition) on port 1");
    // A frame every 40 ms; the rate shows once a whole second was measured.
    for (int i = 1; i <= 30; ++i) {
        // Each frame moves the clock 40 ms: after 24 frames only 960 ms have passed and no rate
        // shows; the 25th reaches 1000 ms and the line gains "25 frames/s", which the later frames
        // leave unchanged.
        now = now.addMSecs(40);
        receive(ignitionFrame(6).bytes());
        if (i == 24) {
            EXPECT_EQ(status(), "14:03:08 Connected: VR-606 (Ignition) on port 1");
        }
    }
    EXPECT_EQ(status(), "14:03:08 Connected: VR-606 (Ignition) on port 1, 25 frames/s");

    at(5, 12);
    // The Write note is appended to the connected text, whose own time stamp stays at the moment
    // of identification.
    window->session().writeClicked();
    EXPECT_EQ(
        status(),
        "14:03:08 Connected: VR-606 (Ignition) on port 1, 25 frames/s. Write sent at 14:05:12");

    at(6, 0);
    // Firing the reply time-out stands for 200 ms without a frame; the loss text replaces the
    // whole line and carries its own time.
    timers.fire(form().TimOut);
    EXPECT_EQ(status(), "Link lost at 14:06:00: no frame for 200 ms");
    EXPECT_FALSE(reconnectRunning()) << "off by default";

    // Automation reads the same text from the status bar's description.
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(window->statusBar());
    // ASSERT ends the test if no accessible interface exists, so bar is never dereferenced when
    // null.
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(QAccessible::Description), status());
    EXPECT_EQ(window->statusBar()->accessibleDescription(), status());
}

TEST_F(StatusLine, EachLossIsToldByWhatResetTheLink)
{
    // Each case pairs a way of losing the link with the cause the status line must end with.
    struct Case
    {
        const char *name;
        std::function<void()> loseIt;
        const char *cause;
    };
    const Case cases[] = {
        {"no frame", [&] { timers.fire(form().TimOut); }, "no frame for 200 ms"},
        {"unplugged", [&] { fake->loseDevice(); }, "the device was removed"},
        {"framing error", [&] { fake->injectEvent(CommEvent::Framing); }, "framing noise"},
        {"input overflow", [&] { fake->injectEvent(CommEvent::RxOverflow); },
         "bytes lost, the input buffer was full"},
        {"the port not back after a pause",
         [&] {
             // Starts the pause with the port closed; the open failure set before Tim fires makes
             // the reopen fail, and clearing it afterwards lets the next case's Connect succeed.
             window->session().resynchronise();
             fake->setOpenFailure(QStringLiteral("gone"));
             timers.fire(form().Tim);
             fake->setOpenFailure(std::nullopt);
         },
         "the port did not open again after a pause"},
    };
    // The cases share one fixture, so each one connects and identifies afresh at 14:03:07 and
    // loses the link at 14:04:15.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        at(3, 7);
        connectLink();
        receive(ignitionFrame(6).bytes());
        at(4, 15);
        c.loseIt();
        // Losses reported by the fake port are seen only after queued events run.
        settle();
        EXPECT_EQ(status(), QStringLiteral("Link lost at 14:04:15: %1").arg(c.cause));
        // A loss is told only in the status line; none of these causes raises a box.
        EXPECT_TRUE(boxes.boxes.empty());
    }
}

TEST_F(StatusLine, ASilentOrUnknownUnitIsSaidSo)
{
    struct Case
    {
        const char *name;
        std::function<void()> after; // once Connect opened the port at 14:03:07
        QString expected;
    };
    // Two silent units ended by different timers, bytes that never form a frame, an unknown model
    // byte and a real answer: only a frame from a known unit reads as connected.
    const Case cases[] = {
        {"silent for the answer time", [&] { timers.fire(&window->linkStatus().answerTimer()); },
         QStringLiteral("14:03:07 No answer from the ECU on port 1")},
        {"silent: the reply time-out comes first", [&] { timers.fire(form().TimOut); },
         QStringLiteral("14:03:07 No answer from the ECU on port 1")},
        {"garbage only",
         [&] {
             // Thirty-two bytes that never make a frame; the answer timer then still reports no
             // answer.
             fake->deliver(std::vector<std::uint8_t>(32, 0x17));
             settle();
             timers.fire(&window->linkStatus().answerTimer());
         },
         QStringLiteral("14:03:07 No answer from the ECU on port 1")},
        {"a unit nobody knows", [&] { receive(ignitionFrame(5).bytes()); },
         QStringLiteral("14:03:07 Unknown unit (model byte 5) on port 1")},
        {"an answer in time",
         [&] {
             receive(airFuelFrame(16).bytes());
             timers.fire(&window->linkStatus().answerTimer());
         },
         QStringLiteral("14:03:07 Connected: VR-606 (A/F) on port 1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Forgetting the unit and hiding Pic1 undo the previous case, so each Connect starts as
        // for a unit never seen.
        state().forgetUnit();
        form().Pic1->hide();
        at(3, 7);
        connectLink();
        // Connect arms a 2000 ms answer timer, which each case then ends in its own way.
        EXPECT_TRUE(window->linkStatus().answerTimer().isActive());
        EXPECT_EQ(window->linkStatus().answerTimer().interval(), 2000);
        c.after();
        EXPECT_EQ(status(), c.expected);
        // Drops the link so the next case can connect again.
        window->session().resetLink();
    }
}

TEST_F(StatusLine, AFailedConnectIsToldBesideItsBox)
{
    at(3, 7);
    // The open failure text is shown verbatim after "Not connected: ".
    fake->setOpenFailure(QStringLiteral("Port 1 (/dev/ttyUSB0): no such device."));
    connectLink();
    EXPECT_EQ(status(), "14:03:07 Not connected: Port 1 (/dev/ttyUSB0): no such device.");
    // Unlike a loss, a failed Connect also raises exactly one box, titled "Wrong Port!".
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].first, "Wrong Port!");
}

TEST_F(StatusLine, ReconnectingPressesConnectUntilFramesComeBack)
{
    // Checking the action turns reconnection on; its timer runs every 2000 ms.
    window->reconnectAction()->setChecked(true);
    EXPECT_EQ(window->linkStatus().reconnectTimer().interval(), 2000);
    at(3, 7);
    connectLink();
    receive(ignitionFrame(6).bytes());
    at(4, 15);
    fake->loseDevice();
    settle();
    // With reconnection on, the loss text gains a suffix saying it is retrying.
    EXPECT_EQ(status(),
              "Link lost at 14:04:15: the device was removed. Reconnecting automatically\u2026");
    ASSERT_TRUE(reconnectRunning());

    // The adapter is still away: the tries fail without a box and are counted.
    fake->setOpenFailure(QStringLiteral("Port 1 (/dev/ttyUSB0): no such device."));
    // Opens so far; the three failing tries must not add a successful one.
    const std::size_t opened = fake->opened().size();
    for (int i = 1; i <= 3; ++i) {
        // Each fired try is counted, so three give "try 3"; automatic tries raise no box.
        fireReconnect();
        settle();
    }
    EXPECT_EQ(
        status(),
        "Link lost at 14:04:15: the device was removed. Reconnecting automatically, try 3\u2026");
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(fake->opened().size(), opened);
    EXPECT_TRUE(reconnectRunning());

    // Back: the port opens; a try whose unit stays silent is one more try.
    fake->setOpenFailure(std::nullopt);
    // This time the port opens, so opened grows by one, but a unit silent until the reply time-out
    // makes it only try 4 and the timer keeps running.
    fireReconnect();
    settle();
    EXPECT_EQ(fake->opened().size(), opened + 1);
    timers.fire(form().TimOut);
    EXPECT_EQ(
        status(),
        "Link lost at 14:04:15: the device was removed. Reconnecting automatically, try 4\u2026");
    fireReconnect();
    settle();
    at(4, 30);
    // A different model answering still counts as the link back: the timer stops, the line takes a
    // fresh connected time and Pic1 shows again.
    receive(ignitionFrame(4).bytes());
    EXPECT_EQ(status(), "14:04:30 Connected: VR-404 (Ignition) on port 1");
    EXPECT_FALSE(reconnectRunning());
    EXPECT_TRUE(form().Pic1->isVisible());
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(StatusLine, ReconnectingStopsWhenTurnedOffOrTheTechnicianConnects)
{
    struct Case
    {
        const char *name;
        std::function<void()> stop;
    };
    // Both ways must stop the timer and drop the reconnecting suffix.
    const Case cases[] = {
        {"turned off", [&] { window->reconnectAction()->setChecked(false); }},
        {"Connect pressed", [&] { connectLink(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window->reconnectAction()->setChecked(true);
        connectLink();
        receive(ignitionFrame(6).bytes());
        timers.fire(form().TimOut);
        ASSERT_TRUE(reconnectRunning());
        fireReconnect();
        settle();
        c.stop();
        EXPECT_FALSE(reconnectRunning());
        EXPECT_FALSE(status().contains(QStringLiteral("Reconnecting")));
        // Leaves the link down so the next case starts unconnected.
        window->session().resetLink();
    }
    // Off, a loss is only told.
    window->reconnectAction()->setChecked(false);
    connectLink();
    receive(ignitionFrame(6).bytes());
    timers.fire(form().TimOut);
    EXPECT_FALSE(reconnectRunning());
}

namespace {

// Windows of their own on one settings file, as two runs of the program see it.
class ReconnectSetting : public ::testing::Test
{
protected:
    // Builds a window from the shared loader with fake line services, pointing its settings at the
    // given file and collecting warnings instead of showing them; on failure it returns null and
    // puts the error in the test output.
    std::unique_ptr<MainWindow> build(const QString &settingsFile)
    {
        MainWindow::Services services = harness::fakeLineServices(line, boxes);
        services.settingsFile = settingsFile;
        services.warn = [this](const QString &text) { warnings << text; };
        QString error;
        auto window = harness::buildWindow(m_loader, services, &error);
        EXPECT_TRUE(window) << error.toStdString();
        return window;
    }

    QTemporaryDir dir;
    FakeSerial *line = nullptr;
    RecordingMessageSink boxes;
    QStringList warnings;

private:
    // Loads the control library from the path fixed at build time.
    ControlLoader m_loader{QStringLiteral(TARVIL_LIBRARY_PATH)};
};

} // namespace

TEST_F(ReconnectSetting, RememberedInTheSettingsFile)
{
    const QString file = dir.filePath(QStringLiteral("orvane/orvane.conf"));
    // The settings file lives in a subfolder, which must exist before the file is written.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("orvane")));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A group written beforehand, which saving the reconnect setting must leave intact.
        f.write("[service]\naccessCode=ab;cdefg\n");
    }
    {
        // Each block builds a window and destroys it at the closing brace, standing for one run of
        // the program; the setting must be on disk once the window is gone.
        auto first = build(file);
        ASSERT_TRUE(first);
        EXPECT_FALSE(first->reconnectAction()->isChecked()) << "off by default";
        first->reconnectAction()->setChecked(true);
        EXPECT_TRUE(first->linkStatus().reconnect());
    }
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The new group is appended after the existing content, byte for byte.
        EXPECT_EQ(f.readAll(),
                  QByteArray("[service]\naccessCode=ab;cdefg\n[link]\nreconnect=true\n"));
    }
    {
        auto second = build(file);
        ASSERT_TRUE(second);
        EXPECT_TRUE(second->reconnectAction()->isChecked());
        EXPECT_TRUE(second->linkStatus().reconnect());
        second->reconnectAction()->setChecked(false);
    }
    auto third = build(file);
    ASSERT_TRUE(third);
    // Turning it off in the second run is remembered as well.
    EXPECT_FALSE(third->reconnectAction()->isChecked());
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(ReconnectSetting, ASettingThatCannotBeKeptIsSaidSoAndStillHolds)
{
    // A folder where the file should be: it can be neither read nor written.
    const QString file = dir.filePath(QStringLiteral("orvane.conf"));
    // A directory at the settings path makes both reading and writing fail.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("orvane.conf")));
    auto window = build(file);
    ASSERT_TRUE(window);
    // The failed read is warned once at build, naming the path; the setting still takes effect in
    // this run.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(file)) << warnings[0].toStdString();
    window->reconnectAction()->setChecked(true);
    EXPECT_TRUE(window->linkStatus().reconnect());
    // The failed save is told in a box naming the file.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].second.contains(file)) << boxes.boxes[0].second.toStdString();
}

// One wording per loss: a job's warning reads as the status line, except that it tells a silent
// unit without the time-out.
TEST(LossText, OneWordingPerLoss)
{
    using logic::LossCause;
    // Each cause carries its status-line wording and its wording for a stopped job; only the reply
    // time-out differs between the two.
    struct Case
    {
        LossCause cause;
        const char *statusLine;
        const char *jobStopped;
    };
    const Case cases[] = {
        {LossCause::ReplyTimeout, "no frame for 200 ms", "no frame came from the ECU"},
        {LossCause::ReopenFailed, "the port did not open again after a pause",
         "the port did not open again after a pause"},
        {LossCause::Framing, "framing noise", "framing noise"},
        {LossCause::InputOverflow, "bytes lost, the input buffer was full",
         "bytes lost, the input buffer was full"},
        {LossCause::DeviceLost, "the device was removed", "the device was removed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.statusLine);
        EXPECT_EQ(LossText::statusLine(c.cause), QString::fromUtf8(c.statusLine));
        EXPECT_EQ(LossText::jobStopped(c.cause), QString::fromUtf8(c.jobStopped));
    }
}

TEST_F(StatusLine, WhatLooksWrongIsAWarningAndStillSent)
{
    // Holding the edit-warning timer keeps it from expiring on its own, so the warning stays until
    // the test fires it.
    timers.hold(&window->plausibility().editWarningTimer());
    QLabel *warning = window->plausibility().field();
    // Reads the warning label's accessible description, empty when no interface exists.
    const auto description = [warning] {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(warning);
        return iface ? iface->text(QAccessible::Description) : QString();
    };
    connectLink();
    // Max RPM word 1000 (5000 r/min), Rated RPM word 800 (6250 r/min): rated above max.
    receive(ignitionFrame(6).word(22, 21, 1000).word(24, 23, 800).word(28, 27, 612).bytes());
    ASSERT_TRUE(warning->isVisible());
    EXPECT_TRUE(warning->text().startsWith(QStringLiteral("Warning: Rated RPM")))
        << warning->text().toStdString();
    EXPECT_TRUE(warning->text().contains(QStringLiteral("is above Max RPM")));
    EXPECT_EQ(description(), warning->text());
    // The warning has its own label; the status line still reads connected.
    EXPECT_TRUE(window->linkStatus().text().contains(QStringLiteral("Connected")))
        << "the link's state stays beside it";
    // Put right, the warning goes.
    receive(ignitionFrame(6).word(22, 21, 800).word(24, 23, 1000).word(28, 27, 612).bytes());
    // With rated below max again the warning hides.
    EXPECT_FALSE(warning->isVisible());

    // An edit far from what the unit reports (Ad/RPM 100) is sent, and said.
    harness::focusControl(form().VSc);
    // Moves VSc to its maximum, far from the reported Ad/RPM 100.
    const std::int32_t max = Slider(form().VSc).max();
    ASSERT_TRUE(form().VSc->put(dispid::SliderValue, tarvil::Variant(max)));
    settle();
    ASSERT_TRUE(warning->isVisible());
    EXPECT_TRUE(
        warning->text().contains(QStringLiteral("Ad/RPM: the value sent is more than half")))
        << warning->text().toStdString();
    receive(ignitionFrame(6).word(22, 21, 800).word(24, 23, 1000).word(28, 27, 612).bytes());
    // The edit still leaves as exactly one parameter frame, sent with the next frame from the
    // unit.
    EXPECT_EQ(parameterFramesSent().size(), 1u) << "a warning, not a refusal";
    // Firing the held timer clears the edit warning.
    timers.fire(&window->plausibility().editWarningTimer());
    EXPECT_FALSE(warning->isVisible());

    // A step near the reported value says nothing.
    ASSERT_TRUE(form().VSc->put(dispid::SliderValue, tarvil::Variant(101)));
    settle();
    EXPECT_FALSE(warning->isVisible());
}

// The link session against the fake serial component: connect, its error path, the resets,
// the reopen timer, Write, the ways out, and the serial events.

#include "sessionfixture.h"
#include "support/fakeserial.h"

#include "protocol/frames.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Whole host frames as the fake records them in com.outputs(); the tests compare complete frames,
// so a change to any byte the session sends shows up as a mismatch.
const protocol::HostFrame kConnectFrame{0xAA, 0x55, 0x48, 0x07, 0x16, 0x64};
const protocol::HostFrame kWriteFrame{0xAA, 0x55, 0x48, 0x07, 0x1A, 0x68};
const protocol::HostFrame kSwitchFrame{0xAA, 0x55, 0x48, 0x07, 0x0D, 0x5B};

// A 32-byte block with 0x55 first, the model byte second, 0xAA last and zeros between. The
// fixture's receiver accepts it through protocol::isEcuFrame, which connectLinked relies on to
// show Pic1.
Bytes liveFrame(std::uint8_t model = 14)
{
    Bytes f(32, 0);
    f[0] = 0x55;
    f[1] = model;
    f[31] = 0xAA;
    return f;
}

// The same length as a live block, so it arrives as one whole block, but the receiver rejects it
// and resynchronises, which closes the port and starts Tim.
Bytes garbage()
{
    return Bytes(32, 0x11);
}

class Session : public ::testing::Test, public SessionWindow
{
protected:
    // com is declared before sessionPtr and sessionPtr before session, so the session is built
    // over an existing fake and the reference binds to a filled pointer. Reordering these members
    // breaks construction.
    Session() : sessionPtr(makeSession(com, [this] { ++endCalls; })), session(*sessionPtr)
    {
        // A small receiver: a bad block resynchronises, the first good one identifies.
        session.setReceiveHandler([this] {
            // input() takes the whole block out of the fake. blocksRead counts good and bad blocks
            // alike, so one live block plus one garbage block gives 2.
            const Bytes block = com.input();
            ++blocksRead;
            if (!protocol::isEcuFrame(block)) {
                // Returning here keeps a rejected block from marking the unit as identified.
                session.resynchronise();
                return;
            }
            form.Pic1->show();
        });
    }

    void connectOn(const QString &port)
    {
        // An editable combo box takes any text, including an empty string or "COM1", which the
        // failure cases need; a non-editable one only selects existing items.
        form.ComPort->setEditable(true);
        form.ComPort->setCurrentText(port);
        form.Cmd_Start->click();
    }

    void connectLinked()
    {
        connectOn(QStringLiteral("3"));
        com.deliver(liveFrame());
        // The receive notification is queued, so settle lets it reach the handler before Pic1 is
        // checked.
        settle();
        ASSERT_FALSE(form.Pic1->isHidden());
    }

    FakeSerial com;
    std::unique_ptr<LinkSession> sessionPtr;
    LinkSession &session;
    int blocksRead = 0;
};

// Port text "3" becomes port number 3. Before the first block the watchdog runs at 500 ms on a
// precise timer, and the reopen timer Tim stays idle.
TEST_F(Session, ConnectOpensTheChosenPortSendsTheConnectFrameAndAwaitsTheFirstBlock)
{
    connectOn(QStringLiteral("3"));
    EXPECT_TRUE(com.portOpen());
    EXPECT_EQ(com.commPort(), 3);
    EXPECT_EQ(com.outputs(), std::vector<protocol::HostFrame>{kConnectFrame});
    EXPECT_TRUE(form.TimOut->isActive());
    EXPECT_EQ(form.TimOut->interval(), 500);
    EXPECT_EQ(form.TimOut->timerType(), Qt::PreciseTimer);
    EXPECT_FALSE(form.Tim->isActive());
    EXPECT_TRUE(form.Pic1->isHidden());
    EXPECT_TRUE(messages.boxes.empty());
}

// After the first block the watchdog interval drops from 500 to 200 ms, and each later block
// restarts it, accepted or not.
TEST_F(Session, FirstBlockLinksAndEveryBlockRestartsTheWatchdogAt200)
{
    connectLinked();
    EXPECT_TRUE(form.TimOut->isActive());
    EXPECT_EQ(form.TimOut->interval(), 200);
    // A rejected block restarts it too.
    com.deliver(garbage());
    settle();
    EXPECT_EQ(blocksRead, 2);
    EXPECT_TRUE(form.TimOut->isActive());
    EXPECT_EQ(form.TimOut->interval(), 200);
}

TEST_F(Session, SilenceBeforeTheFirstBlockResetsAfterTheFirstInterval)
{
    // No block is delivered, so only the 500 ms watchdog can close the port, and it closes without
    // a message box.
    connectOn(QStringLiteral("1"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !com.portOpen(); }));
    EXPECT_FALSE(form.TimOut->isActive());
    EXPECT_FALSE(form.Tim->isActive());
    EXPECT_TRUE(looksUnconnected());
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(Session, SilenceAfterLinkingResetsTheWindowWithoutABox)
{
    connectLinked();
    lookLinked();
    // Set so the test can see the reset clear it.
    state.serviceMode = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !com.portOpen(); }));
    EXPECT_TRUE(looksUnconnected());
    EXPECT_TRUE(form.Pic2->isHidden());
    EXPECT_FALSE(state.serviceMode);
    EXPECT_FALSE(form.TimOut->isActive());
    EXPECT_FALSE(form.Tim->isActive());
    EXPECT_TRUE(messages.boxes.empty());
    // The interval stays at 200 ms for the next connect of the run.
    EXPECT_EQ(form.TimOut->interval(), 200);
}

TEST_F(Session, LineFailuresResetAtOnce)
{
    // Each reset leaves the port closed, so every round links again through connectLinked before
    // it injects its fault.
    for (const std::int16_t code : {CommEvent::Framing, CommEvent::RxOverflow}) {
        SCOPED_TRACE(code);
        connectLinked();
        lookLinked();
        com.injectEvent(code);
        settle();
        EXPECT_FALSE(com.portOpen());
        EXPECT_TRUE(looksUnconnected());
        EXPECT_TRUE(form.Pic2->isHidden());
        EXPECT_FALSE(form.TimOut->isActive());
    }
    connectLinked();
    lookLinked();
    com.loseDevice();
    settle();
    EXPECT_TRUE(looksUnconnected());
    EXPECT_FALSE(form.TimOut->isActive());
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(Session, ResetDropsPendingWritesBelow16AndKeepsTheRest)
{
    connectLinked();
    for (auto &p : state.PendingWrite)
        p = true;
    session.resetLink();
    // Only positions 0 to 15 are cleared: position 15 ends false, position 16 stays true.
    for (std::size_t p = 0; p < LinkState::kImageSize; ++p)
        EXPECT_EQ(state.PendingWrite[p], p >= 16) << "position " << p;
}

TEST_F(Session, RejectedBlockClosesAndTimReopensWithoutANewConnect)
{
    connectLinked();
    com.clearOutputs();
    com.deliver(garbage());
    settle();
    EXPECT_FALSE(com.portOpen());
    EXPECT_TRUE(form.Tim->isActive());
    // A 38 ms pause on a precise timer, while TimOut keeps running.
    EXPECT_EQ(form.Tim->interval(), 38);
    EXPECT_EQ(form.Tim->timerType(), Qt::PreciseTimer);
    EXPECT_TRUE(form.TimOut->isActive());
    EXPECT_FALSE(form.Pic1->isHidden()); // unchanged while resynchronising

    // Write and the switch have nothing to act on meanwhile, and say nothing.
    form.Cmd_Write->setEnabled(true);
    form.Cmd_Write->click();
    EXPECT_FALSE(session.sendSwitch());
    EXPECT_TRUE(com.outputs().empty());
    EXPECT_TRUE(messages.boxes.empty());

    EXPECT_TRUE(QTest::qWaitFor([&] { return com.portOpen(); }));
    EXPECT_FALSE(form.Tim->isActive());
    EXPECT_EQ(com.opened().size(), 2u);
    // opened() holds two opens, the connect and the reopen, and the outputs cleared before stay
    // empty: a reopen sends no connect frame.
    EXPECT_TRUE(com.outputs().empty());
    EXPECT_FALSE(form.Pic1->isHidden());
}

TEST_F(Session, TheReopenedPortGivesTheUnitAWholeTimeOut)
{
    connectLinked();
    com.deliver(garbage());
    settle();
    ASSERT_FALSE(com.portOpen());
    // Read as the port opens again: the pause counts against nobody.
    int remaining = -1;
    QObject::connect(form.Tim, &QTimer::timeout, &window,
                     [&] { remaining = form.TimOut->remainingTime(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return com.portOpen(); }));
    EXPECT_TRUE(form.TimOut->isActive());
    // If the 38 ms pause counted against the unit, at most kReplyInterval minus kReopenInterval
    // would remain; a larger value shows that TimOut started afresh.
    EXPECT_GT(remaining, LinkSession::kReplyInterval - LinkSession::kReopenInterval);
}

TEST_F(Session, TimeOutWithAWholeBlockWaitingIsNoLinkLoss)
{
    // The window was held up: the time-out comes in the same turn as the bytes that arrived
    // meanwhile, after them.
    struct Case
    {
        const char *name;
        std::size_t waiting;
        bool reset;
    };
    const Case cases[] = {
        {"a whole block", 32, false},
        {"one byte short", 31, true},
        {"nothing", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        connectLinked();
        const Bytes frame = liveFrame();
        // Delivers the first c.waiting bytes of a live block: 32, 31 or 0.
        com.deliver(Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(c.waiting)));
        session.replyTimedOut();
        // Checked before settle: a reset closes the port at once, while the window's look changes
        // only after queued events run.
        EXPECT_EQ(com.portOpen(), !c.reset);
        settle();
        EXPECT_EQ(form.Pic1->isHidden(), c.reset);
        if (!c.reset) {
            EXPECT_EQ(com.inBufferCount(), 0);
            EXPECT_TRUE(form.TimOut->isActive());
        }
    }
}

// A Connect pressed during Tim's pause opens the port itself; when Tim fires it finds the port
// open and adds no second open.
TEST_F(Session, TimOpensOnlyWhenTheConnectHasNotAlready)
{
    connectLinked();
    session.resynchronise();
    form.Cmd_Start->click(); // quicker than the 38 ms
    const auto opens = com.opened().size();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.Tim->isActive(); }));
    EXPECT_TRUE(com.portOpen());
    EXPECT_EQ(com.opened().size(), opens);
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(Session, ReopenFailureResetsSilently)
{
    connectLinked();
    lookLinked();
    session.resynchronise();
    // Makes the reopen fail; a failed reopen resets the link silently, without the Wrong Port box
    // a pressed Connect would show.
    com.setOpenFailure(QStringLiteral("gone"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.Tim->isActive(); }));
    EXPECT_FALSE(com.portOpen());
    EXPECT_TRUE(looksUnconnected());
    EXPECT_FALSE(form.TimOut->isActive());
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(Session, EveryResetNamesItsCauseOnce)
{
    using Cause = logic::LossCause;
    struct Case
    {
        const char *name;
        std::function<void()> fault;
        Cause cause;
    };
    // Each fault must emit linkLost exactly once with its cause. The silence case does nothing and
    // waits for the watchdog to expire.
    const Case cases[] = {
        {"silence", [] {}, Cause::ReplyTimeout},
        {"framing error", [this] { com.injectEvent(CommEvent::Framing); }, Cause::Framing},
        {"input overflow", [this] { com.injectEvent(CommEvent::RxOverflow); },
         Cause::InputOverflow},
        {"device lost", [this] { com.loseDevice(); }, Cause::DeviceLost},
        {"reopen fails",
         [this] {
             session.resynchronise();
             com.setOpenFailure(QStringLiteral("gone"));
         },
         Cause::ReopenFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        connectLinked();
        std::vector<Cause> causes;
        const auto connection = QObject::connect(&session, &LinkSession::linkLost,
                                                 [&](Cause cause) { causes.push_back(cause); });
        c.fault();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !causes.empty(); }));
        settle();
        EXPECT_EQ(causes, std::vector<Cause>{c.cause});
        EXPECT_FALSE(com.portOpen());
        EXPECT_TRUE(looksUnconnected());
        // Disconnecting and clearing the open failure lets the next round's connectLinked open the
        // port.
        QObject::disconnect(connection);
        com.setOpenFailure(std::nullopt);
    }

    // A resynchronisation and a failed Connect are no resets.
    connectLinked();
    int resets = 0;
    QObject::connect(&session, &LinkSession::linkLost, [&] { ++resets; });
    com.deliver(garbage());
    settle();
    ASSERT_TRUE(form.Tim->isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return com.portOpen(); }));
    // Port 9 is out of range, so the connect fails with a box but emits no linkLost.
    connectOn(QStringLiteral("9"));
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(resets, 0);
}

TEST_F(Session, ConnectWhileLinkedKeepsTheIdentification)
{
    connectLinked();
    com.clearOutputs();
    form.Cmd_Start->click();
    // Connect while linked closes the port once, opens it again and resends the connect frame, but
    // keeps Pic1 and the 200 ms interval.
    EXPECT_EQ(com.closeCount(), 1);
    EXPECT_TRUE(com.portOpen());
    EXPECT_EQ(com.outputs(), std::vector<protocol::HostFrame>{kConnectFrame});
    EXPECT_FALSE(form.Pic1->isHidden());
    EXPECT_EQ(form.TimOut->interval(), 200);
}

TEST_F(Session, FailedConnectShowsWrongPortAndLeavesTheWindowUnconnected)
{
    struct Case
    {
        const char *name;
        QString portText;
        std::optional<QString> openFailure;
        QString expectedInText;
    };
    const Case cases[] = {
        {"empty text", QString(), std::nullopt, QStringLiteral("No port")},
        {"no number", QStringLiteral("COM1"), std::nullopt, QStringLiteral("\"COM1\"")},
        {"out of range", QStringLiteral("9"), std::nullopt, QStringLiteral("no port 9")},
        {"zero", QStringLiteral("0"), std::nullopt, QStringLiteral("no port 0")},
        {"open fails", QStringLiteral("2"), QStringLiteral("Port 2 (/dev/x): no such device."),
         QStringLiteral("Port 2 (/dev/x): no such device.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        connectLinked();
        lookLinked();
        // Preset so each failure can be seen to reset: serviceMode is cleared, position 3 (below
        // 16) is dropped and position 40 is kept.
        state.serviceMode = true;
        state.PendingWrite[3] = true;
        state.PendingWrite[40] = true;
        session.resynchronise(); // Tim running
        messages.boxes.clear();

        // The failure holds only for this connect, so the next round's connectLinked can open.
        com.setOpenFailure(c.openFailure);
        connectOn(c.portText);
        com.setOpenFailure(std::nullopt);

        ASSERT_EQ(messages.boxes.size(), 1u);
        EXPECT_EQ(messages.boxes[0].first, QStringLiteral("Wrong Port!"));
        EXPECT_TRUE(messages.boxes[0].second.contains(c.expectedInText))
            << messages.boxes[0].second.toStdString();
        EXPECT_FALSE(com.portOpen());
        EXPECT_FALSE(form.Tim->isActive());
        EXPECT_TRUE(looksUnconnected());
        EXPECT_FALSE(state.serviceMode);
        EXPECT_FALSE(state.PendingWrite[3]);
        EXPECT_TRUE(state.PendingWrite[40]);
        // Starts the next round from a reset link.
        session.resetLink();
    }
}

TEST_F(Session, AConnectTheToolPressesItselfFailsWithoutABox)
{
    // Reconnecting presses Connect every two seconds while the adapter is away: a box for each
    // try would stack up on the screen.
    connectLinked();
    lookLinked();
    state.serviceMode = true;
    QSignalSpy failed(&session, &LinkSession::connectFailed);
    com.setOpenFailure(QStringLiteral("Port 1 (/dev/x): no such device."));
    // SignalOnly sends the description through connectFailed instead of a box; the same call with
    // the failure cleared emits linkUp once.
    session.connectTo(QStringLiteral("1"), LinkSession::FailureReport::SignalOnly);
    com.setOpenFailure(std::nullopt);

    EXPECT_TRUE(messages.boxes.empty());
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0][0].toString(), QStringLiteral("Port 1 (/dev/x): no such device."));
    EXPECT_FALSE(com.portOpen());
    EXPECT_TRUE(looksUnconnected());
    EXPECT_FALSE(state.serviceMode);

    QSignalSpy up(&session, &LinkSession::linkUp);
    session.connectTo(QStringLiteral("1"), LinkSession::FailureReport::SignalOnly);
    EXPECT_EQ(up.size(), 1);
    EXPECT_TRUE(com.portOpen());
}

TEST_F(Session, WriteSendsTheWriteFrameAndChangesNothingElse)
{
    connectLinked();
    lookLinked();
    com.clearOutputs();
    form.Cmd_Write->click();
    EXPECT_EQ(com.outputs(), std::vector<protocol::HostFrame>{kWriteFrame});
    // Write leaves its button enabled, so it can be pressed again.
    EXPECT_TRUE(form.Cmd_Write->isEnabled());
    EXPECT_TRUE(com.portOpen());
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(Session, SwitchSendsTheSwitchFrameAndEmptiesTheInput)
{
    connectLinked();
    com.clearOutputs();
    const Bytes part(20, 0x55);
    com.deliver(part);
    // sendSwitch returns true with the port open and throws away the 20 partial bytes, leaving the
    // input empty.
    EXPECT_TRUE(session.sendSwitch());
    EXPECT_EQ(com.outputs(), std::vector<protocol::HostFrame>{kSwitchFrame});
    EXPECT_EQ(com.inBufferCount(), 0);
}

TEST_F(Session, CloseButtonEndsAtOnceAndTheCloseRequestClosesThePortFirst)
{
    // The window asks about unstored changes first, then hands Close to the session.
    connectLinked();
    // endClicked runs the end callback and leaves the port open; closeRequested also closes the
    // port and clears serviceMode.
    session.endClicked();
    EXPECT_EQ(endCalls, 1);
    EXPECT_TRUE(com.portOpen());

    state.serviceMode = true;
    session.closeRequested();
    EXPECT_EQ(endCalls, 2);
    EXPECT_FALSE(com.portOpen());
    EXPECT_FALSE(state.serviceMode);
}

TEST_F(Session, SerialEventsShowTheirBoxOrNothingAndTheLinkGoesOn)
{
    struct Case
    {
        std::int16_t code;
        const char *text; // nullptr: no box
    };
    // Each code with a text shows a "Wrong!" box with exactly that text. Other codes, including
    // the unknown 1005, show nothing. No code here touches the port, the identification, Write or
    // the watchdog.
    const Case cases[] = {
        {CommEvent::CtsTimeout, "CTS Timeout"},
        {CommEvent::DsrTimeout, "DSR Timeout"},
        {CommEvent::Overrun, "数据丢失"},
        {CommEvent::RxParity, "Parity 错误"},
        {CommEvent::TxFull, "传输缓冲区已满"},
        {CommEvent::Dcb, "获取 DCB 时意外错误事件"},
        {1, nullptr}, // send
        {3, nullptr}, // CTS line
        {CommEvent::Break, nullptr},
        {CommEvent::CdTimeout, nullptr},
        {7, nullptr},    // end of file
        {1005, nullptr}, // not a known code
    };
    connectLinked();
    lookLinked();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        messages.boxes.clear();
        com.injectEvent(c.code);
        settle();
        if (c.text) {
            ASSERT_EQ(messages.boxes.size(), 1u);
            EXPECT_EQ(messages.boxes[0].first, QStringLiteral("Wrong!"));
            EXPECT_EQ(messages.boxes[0].second, QString::fromUtf8(c.text));
        } else {
            EXPECT_TRUE(messages.boxes.empty());
        }
        EXPECT_TRUE(com.portOpen());
        EXPECT_FALSE(form.Pic1->isHidden());
        EXPECT_TRUE(form.Cmd_Write->isEnabled());
        EXPECT_TRUE(form.TimOut->isActive());
    }
}

TEST_F(Session, ReceiveFaultDropsTheBlockButKeepsTheLink)
{
    connectLinked();
    // The handler throws after reading. The exception does not reach the test, and the port and
    // watchdog stay as they were.
    session.setReceiveHandler([this] {
        com.input();
        throw std::runtime_error("decode failed");
    });
    com.deliver(liveFrame());
    settle();
    EXPECT_TRUE(com.portOpen());
    EXPECT_TRUE(form.TimOut->isActive());
}

TEST_F(Session, BlocksAreReadAndDroppedWithoutAReceiver)
{
    connectOn(QStringLiteral("1"));
    // An empty handler means no receiver is set.
    session.setReceiveHandler({});
    com.deliver(Bytes(70, 0x55));
    settle();
    // 70 bytes hold two 32-byte blocks; both are read and dropped, leaving 70 - 64 = 6. The 200 ms
    // interval shows that even dropped blocks count as linking.
    EXPECT_EQ(com.inBufferCount(), 6);
    EXPECT_EQ(form.TimOut->interval(), 200);
}

} // namespace

// Unstored changes: parameters sent since the last Write left, across link losses. The title
// says so, every way of closing asks first, through the message seam, so the tests answer, and
// the question lists what differs from what the unit stored.

#include "windowfixture.h"

#include "workshop/unstoredchangesview.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStatusBar>

#include <functional>
#include <vector>

namespace {

// The plain title, and the title expected while changes are unstored.
const QString kTitle = QStringLiteral("GAS Calibration");
const QString kUnstoredTitle = QStringLiteral("GAS Calibration \u2014 changes not stored");

// Indices into the question's answers, in the order the box offers them; the tests queue these as
// answers.
enum Answer { StoreAndClose = 0, CloseWithoutStoring = 1, Cancel = 2 };

class UnstoredChanges : public WindowTest
{
protected:
    // Connects, identifies a 6-cylinder ignition unit, and sends one edit of Ad/RPM.
    void sendAnEdit()
    {
        // Identifies a 6-cylinder unit and puts 100 on VSc while it has focus; the edit leaves
        // with the next frame as exactly one parameter frame, and focus moves to Text1 before the
        // unstored flag is checked.
        connectLink();
        receive(ignitionFrame(6).bytes());
        harness::focusControl(form().VSc);
        ASSERT_TRUE(form().VSc->put(dispid::SliderValue, tarvil::Variant(100)));
        settle();
        receive(ignitionFrame(6).bytes());
        ASSERT_EQ(parameterFramesSent().size(), 1u);
        form().Text1->setFocus();
        settle();
        ASSERT_TRUE(state().unstoredChanges);
    }

    int writesSent() const
    {
        // Counts Write command frames among all output of the fake port, so clearing the outputs
        // resets the count.
        const protocol::HostFrame write = protocol::commandFrame(protocol::kCmdWrite);
        return static_cast<int>(std::count(fake->outputs().begin(), fake->outputs().end(), write));
    }

    // The three ways to close, each as the technician takes it.
    struct Way
    {
        const char *name;
        std::function<void(MainWindow &)> close;
        bool closesThePort; // the close request closes the port; Close ends at once
    };
    static std::vector<Way> closeWays()
    {
        // Close only ends the program; the close request and Quit also close the port, which the
        // tests check with portOpen.
        return {
            {"Close", [](MainWindow &w) { w.form().Cmd_End->click(); }, false},
            {"close request", [](MainWindow &w) { w.close(); }, true},
            {"Quit", [](MainWindow &w) { w.quitAction()->trigger(); }, true},
        };
    }

    // Back to a shown window with nothing recorded, for the next way of closing.
    void startAgain()
    {
        // A close may have hidden the window; counts, boxes, answers, hooks and the output backlog
        // are reset so the next case sees only its own.
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        programEnds = 0;
        boxes.boxes.clear();
        boxes.questions.clear();
        boxes.answers.clear();
        boxes.onAsk = {};
        fake->onClose = {};
        fake->setOutputBacklog(0);
        fake->clearOutputs();
    }
};

} // namespace

TEST_F(UnstoredChanges, TheTitleSaysSoUntilAWriteLeavesWhateverHappensToTheLink)
{
    EXPECT_EQ(window->windowTitle(), kTitle);
    sendAnEdit();
    EXPECT_EQ(window->windowTitle(), kUnstoredTitle);
    EXPECT_TRUE(form().Cmd_Write->isEnabled());

    // Write leaves at once and clears both the flag and the title.
    form().Cmd_Write->click();
    EXPECT_EQ(writesSent(), 1);
    EXPECT_EQ(window->windowTitle(), kTitle);
    EXPECT_FALSE(state().unstoredChanges);

    fake->clearOutputs();
    struct Case
    {
        const char *name;
        std::function<void()> endIt;
    };
    const Case cases[] = {
        {"no frame for 200 ms", [&] { timers.fire(form().TimOut); }},
        {"the device removed",
         [&] {
             fake->loseDevice();
             settle();
         }},
        {"Connect on a port that fails",
         [&] {
             // A failing Connect on port 2, after which port 1 is selected again and the Wrong
             // Port box is cleared so the case checks only its own boxes.
             form().ComPort->setCurrentIndex(1);
             fake->setOpenFailure(QStringLiteral("Port 2 (/dev/ttyUSB1): no such device."));
             form().Cmd_Start->click();
             fake->setOpenFailure(std::nullopt);
             form().ComPort->setCurrentIndex(0);
             boxes.boxes.clear();
         }},
    };
    const auto unstoredLine = [&] { return window->unstored().field()->text(); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an unknown unit, so sendAnEdit identifies it afresh.
        state().forgetUnit();
        form().Pic1->hide();
        sendAnEdit();
        c.endIt();
        // The ECU was never switched off: it still runs the changes, and loses them at the
        // next power-off unless they are stored.
        EXPECT_TRUE(state().unstoredChanges);
        EXPECT_EQ(window->windowTitle(), kUnstoredTitle);
        EXPECT_FALSE(form().Cmd_Write->isEnabled()) << "no link to write to";
        // Cancel keeps the window open, showing that closing asks even with no link.
        boxes.answers = {Cancel};
        window->close();
        EXPECT_EQ(boxes.questions.size(), 1u) << "closing must ask";
        EXPECT_TRUE(window->isVisible());

        // The same unit answers again: Write is offered and the status line says why.
        connectLink();
        receive(ignitionFrame(6).bytes());
        // The same unit after a loss gets a note to press Write, and no forget button.
        EXPECT_EQ(unstoredLine(),
                  "Changes sent before the link was lost may not be stored: press Write");
        EXPECT_TRUE(form().Cmd_Write->isEnabled());
        EXPECT_FALSE(window->unstored().forgetButton()->isVisibleTo(window.get()));
        form().Cmd_Write->click();
        EXPECT_EQ(writesSent(), 1);
        EXPECT_FALSE(state().unstoredChanges);
        EXPECT_EQ(window->windowTitle(), kTitle);
        EXPECT_TRUE(unstoredLine().isEmpty());
        startAgain();
    }
}

TEST_F(UnstoredChanges, AnotherUnitAnsweringAsksWhetherToForgetTheChanges)
{
    struct Case
    {
        const char *name;
        FrameBuilder other; // the unit that answers after the link loss
    };
    const Case cases[] = {
        {"another model", ignitionFrame(4)},
        {"another lot date", ignitionFrame(6).word(17, 16, 4725)},
    };
    for (const Case &c : cases) {
        // Both answers are tried for each kind of other unit.
        for (const bool forget : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (forget ? ", forgotten" : ", kept"));
            state().forgetUnit();
            form().Pic1->hide();
            sendAnEdit();
            timers.fire(form().TimOut);
            connectLink();
            // A different model, or a different word at positions 16 and 17, counts as another
            // unit.
            receive(c.other.bytes());
            EXPECT_EQ(window->unstored().field()->text(),
                      "The unit changed: forget the changes sent to the previous one?");
            EXPECT_TRUE(window->unstored().forgetButton()->isVisibleTo(window.get()));
            EXPECT_TRUE(state().unstoredChanges) << "nothing is forgotten unasked";
            (forget ? window->unstored().forgetButton() : window->unstored().keepButton())->click();
            EXPECT_EQ(state().unstoredChanges, !forget);
            EXPECT_EQ(window->windowTitle(), forget ? kTitle : kUnstoredTitle);
            EXPECT_FALSE(window->unstored().forgetButton()->isVisibleTo(window.get()));
            if (!forget)
                form().Cmd_Write->click();
            startAgain();
            // The next case starts from the first unit again.
            timers.fire(form().TimOut);
        }
    }
}

TEST_F(UnstoredChanges, CloseAndSaveListWhatDiffersFromWhatTheUnitStored)
{
    connectLink();
    // Baseline report: Ad/RPM 100 and every cylinder bit set; with nothing unstored no lines are
    // listed.
    receive(ignitionFrame(6).word(28, 27, 512 + 100).byte(19, 0xFF).bytes());
    EXPECT_EQ(window->unstoredChangeLines(), QStringList());
    // The unit reports what it was sent: Ad/RPM 101 and cylinder C (bit 1) off.
    state().unstoredChanges = true;
    receive(ignitionFrame(6).word(28, 27, 512 + 101).byte(19, 0xFF & ~0x02).bytes());
    EXPECT_EQ(window->unstoredChangeLines(), QStringList({QStringLiteral("Ad/RPM 100 \u2192 101"),
                                                          QStringLiteral("Cylinders: C off")}));
    boxes.answers = {Cancel};
    window->close();
    ASSERT_EQ(boxes.questions.size(), 1u);
    EXPECT_EQ(boxes.questions[0].text,
              "The ECU has changes that are not stored. Store them now?\n\nAd/RPM 100 \u2192 "
              "101\nCylinders: C off");
    // The summary ends with the same lines joined by semicolons.
    EXPECT_TRUE(window->unstoredChangesSummary().endsWith(
        QStringLiteral("Ad/RPM 100 \u2192 101; Cylinders: C off")));

    // After a Write, what the unit reported then is what it stores.
    window->session().writeClicked();
    state().unstoredChanges = true;
    receive(ignitionFrame(6).word(28, 27, 512 + 102).byte(19, 0xFF & ~0x02).bytes());
    EXPECT_EQ(window->unstoredChangeLines(),
              QStringList({QStringLiteral("Ad/RPM 101 \u2192 102")}));
}

TEST_F(UnstoredChanges, StoreAndClosePutsWriteOnTheWireBeforeThePortCloses)
{
    for (const Way &way : closeWays()) {
        SCOPED_TRACE(way.name);
        state().forgetUnit();
        form().Pic1->hide();
        sendAnEdit();
        // -1 stays only if the port never closes; onClose records how many Writes had left when
        // the fake port closed.
        int writesAtClose = -1;
        fake->onClose = [&] { writesAtClose = writesSent(); };
        boxes.answers = {StoreAndClose};

        way.close(*window);
        settle();

        ASSERT_EQ(boxes.questions.size(), 1u);
        const Question &q = boxes.questions[0];
        EXPECT_EQ(q.text, "The ECU has changes that are not stored. Store them now?");
        ASSERT_EQ(q.answers.size(), 3u);
        EXPECT_EQ(q.answers[StoreAndClose].text, "Store and close");
        EXPECT_EQ(q.answers[CloseWithoutStoring].text, "Close without storing");
        EXPECT_EQ(q.answers[Cancel].text, "Cancel");
        // Closing the box counts as Cancel.
        EXPECT_EQ(q.escapeAnswer, Cancel);

        // For every way the Write leaves once and the program ends once.
        EXPECT_EQ(writesSent(), 1);
        EXPECT_EQ(programEnds, 1);
        // Close leaves the port open, so the close-time count and visibility are checked only for
        // the other two ways.
        if (way.closesThePort) {
            EXPECT_EQ(writesAtClose, 1) << "the port closed before the Write command left";
            EXPECT_FALSE(fake->portOpen());
            EXPECT_FALSE(window->isVisible());
        }
        EXPECT_EQ(window->windowTitle(), kTitle);
        startAgain();
    }
}

TEST_F(UnstoredChanges, CloseWithoutStoringClosesAsBefore)
{
    for (const Way &way : closeWays()) {
        SCOPED_TRACE(way.name);
        state().forgetUnit();
        form().Pic1->hide();
        sendAnEdit();
        boxes.answers = {CloseWithoutStoring};
        way.close(*window);
        settle();
        EXPECT_EQ(boxes.questions.size(), 1u);
        // No Write is sent, and the port follows the way of closing.
        EXPECT_EQ(writesSent(), 0);
        EXPECT_EQ(programEnds, 1);
        EXPECT_EQ(fake->portOpen(), !way.closesThePort);
        startAgain();
    }
}

TEST_F(UnstoredChanges, CancelLeavesEverythingAsItWas)
{
    sendAnEdit();
    for (const Way &way : closeWays()) {
        for (const bool escape : {false, true}) {
            SCOPED_TRACE(std::string(way.name) + (escape ? ", box closed" : ", Cancel"));
            // With no answer queued the box is closed instead, which the question maps to Cancel.
            if (!escape)
                boxes.answers = {Cancel};
            fake->clearOutputs();
            way.close(*window);
            settle();
            EXPECT_EQ(boxes.questions.size(), 1u);
            // Nothing at all is sent, Write included.
            EXPECT_TRUE(fake->outputs().empty());
            EXPECT_EQ(programEnds, 0);
            EXPECT_TRUE(fake->portOpen());
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(state().unstoredChanges);
            EXPECT_TRUE(form().Cmd_Write->isEnabled());
            EXPECT_EQ(window->windowTitle(), kUnstoredTitle);
            // Cleared every pass so each close expects exactly one question.
            boxes.questions.clear();
        }
    }
    // Nothing is left waiting either: frames go on, and Write still stores.
    receive(ignitionFrame(6).bytes());
    EXPECT_TRUE(form().Pic1->isVisible());
    EXPECT_EQ(programEnds, 0);
    form().Cmd_Write->click();
    EXPECT_EQ(writesSent(), 1);
    EXPECT_EQ(window->windowTitle(), kTitle);
}

TEST_F(UnstoredChanges, WithNothingUnstoredNothingIsAsked)
{
    for (const Way &way : closeWays()) {
        SCOPED_TRACE(way.name);
        // No edit was sent, so nothing is asked and the program ends at once.
        connectLink();
        receive(ignitionFrame(6).bytes());
        way.close(*window);
        settle();
        EXPECT_TRUE(boxes.questions.empty());
        EXPECT_EQ(programEnds, 1);
        EXPECT_EQ(fake->portOpen(), !way.closesThePort);
        startAgain();
    }
}

TEST_F(UnstoredChanges, StoreAndCloseWaitsUntilTheWriteHasLeft)
{
    sendAnEdit();
    // Six bytes held in the adapter: the Write is sent, but the program does not end until the
    // backlog drains; qWaitFor then polls for up to 10 s.
    fake->setOutputBacklog(6); // the adapter still holds bytes
    boxes.answers = {StoreAndClose};
    window->close();
    settle();
    EXPECT_EQ(writesSent(), 1);
    EXPECT_EQ(programEnds, 0);
    EXPECT_TRUE(fake->portOpen());

    fake->setOutputBacklog(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return programEnds == 1; }, 10000));
    EXPECT_FALSE(fake->portOpen());
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(UnstoredChanges, StoreAndCloseDuringAResynchronisingPauseWritesOnceThePortIsBack)
{
    sendAnEdit();
    // The Write cannot leave while the port is closed; it goes once Tim reopens the port, and only
    // then does the program end.
    window->session().resynchronise(); // the port is closed for 38 ms
    ASSERT_FALSE(fake->portOpen());
    boxes.answers = {StoreAndClose};
    window->close();
    settle();
    EXPECT_EQ(writesSent(), 0);
    EXPECT_EQ(programEnds, 0);

    timers.fire(form().Tim);
    settle();
    EXPECT_EQ(writesSent(), 1);
    EXPECT_EQ(programEnds, 1);
    EXPECT_FALSE(fake->portOpen());
}

TEST_F(UnstoredChanges, ALinkLostBeforeTheWriteLeftKeepsTheWindowOpen)
{
    struct Case
    {
        const char *name;
        std::function<void()> prepare; // before the close
        std::function<void()> during;  // while the question is open
        std::function<void()> after;   // after the answer
    };
    // Each case loses the link at a different point of Store and close: while the question is
    // open, while the Write waits in the backlog, and when the pause's reopen fails.
    const Case cases[] = {
        {"while the question is open", {}, [&] { window->session().resetLink(); }, {}},
        {"while the Write waits to leave",
         [&] { fake->setOutputBacklog(6); },
         {},
         [&] {
             fake->loseDevice();
             settle();
         }},
        {"during the pause, the port not opening again",
         [&] { window->session().resynchronise(); },
         {},
         [&] {
             fake->setOpenFailure(QStringLiteral("gone"));
             timers.fire(form().Tim);
             fake->setOpenFailure(std::nullopt);
             settle();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state().forgetUnit();
        form().Pic1->hide();
        sendAnEdit();
        if (c.prepare)
            c.prepare();
        // Runs while the question is showing, before the queued answer is taken.
        boxes.onAsk = c.during;
        boxes.answers = {StoreAndClose};
        window->close();
        settle();
        if (c.after)
            c.after();
        EXPECT_EQ(programEnds, 0);
        EXPECT_TRUE(window->isVisible());
        // Exactly one box says the changes may not be stored, and the window stays open.
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_TRUE(boxes.boxes[0].second.contains(QStringLiteral("not be stored")))
            << boxes.boxes[0].second.toStdString();
        // Nothing more happens once the link is back.
        fake->setOutputBacklog(0);
        // A link back must not resume the abandoned close.
        connectLink();
        receive(ignitionFrame(6).bytes());
        settle();
        EXPECT_EQ(programEnds, 0);
        startAgain();
    }
}

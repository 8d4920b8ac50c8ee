/*
 * Tests how the window turns a technician's changes in editor controls into staged settings and
 * sends them. A slider moved or a cylinder box clicked while it holds the focus stages the setting
 * in the state's ParamImage and PendingWrite, and the next frame from the unit carries one
 * parameter frame. A change made by the program, or dwell on an ignition unit outside service
 * mode, stages nothing. While an editor holds the focus its slider ignores incoming frames. A
 * click on the panel background, or a click that also activates the window, leaves the focus and
 * the editFocus flags in agreement.
 */
#include "windowfixture.h"

#include "window/editorcontrols.h"

#include <QCalendarWidget>
#include <QLineEdit>

#include <functional>

// The form file names the editors' controls; the window finds them by these names.
TEST(EditorControlNames, AreTheFormFiles)
{
    EXPECT_EQ(sliderName(logic::Editor::AdRpm), "VSc");
    EXPECT_EQ(labelName(logic::Editor::AdRpm), "Lab_AdRPM");
    EXPECT_EQ(labelName(logic::Editor::MaxRpm), "Lab_MaxRPM");
    EXPECT_EQ(sliderName(logic::Editor::AfMin), "Hsc_AfMin");
}

TEST_F(WindowTest, SliderEditIsStagedAndSentWithTheNextFrame)
{
    struct Case
    {
        const char *name;
        FrameBuilder frame;
        ControlHandle *Form::*slider;
        int value;
        protocol::HostFrame expected;
    };
    // Byte 1 is the count of data bytes, byte 2 the setting's position and the bytes after it the
    // data, as the later checks read them: Ad/RPM goes to position 3 as two bytes, TPS idle max to
    // position 0x0D as one.
    const Case cases[] = {
        {"Ad/RPM on a 6-cylinder unit", ignitionFrame(6), &Form::VSc, 100,
         hostFrame({0xAA, 0x02, 0x03, 0x02, 0x64, 0x15})},
        {"Max RPM on an ignition unit", ignitionFrame(6).word(22, 21, 2000), &Form::HSc_MaxRPM,
         4167, hostFrame({0xAA, 0x02, 0x09, 0x03, 0x41, 0xF9})},
        {"idle motor on an A/F unit", airFuelFrame(16), &Form::VSc, 100,
         hostFrame({0xAA, 0x01, 0x05, 0x9B, 0x00, 0x4B})},
        {"TPS idle max on an A/F unit", airFuelFrame(16), &Form::HSc_Dwell, 40,
         hostFrame({0xAA, 0x01, 0x0D, 0x37, 0x00, 0xEF})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case clears the identified unit, the image and the sent output, so its own frame
        // identifies the unit and only its own parameter frame is counted.
        state().forgetUnit(); // identified anew from the next frame
        form().Pic1->hide();
        state().ParamImage = {};
        fake->clearOutputs();
        connectLink();
        receive(c.frame.bytes());
        ControlHandle *slider = form().*(c.slider);
        // The focus is what marks the change as the technician's; without it the put stages
        // nothing, as the next test shows.
        harness::focusControl(slider);
        ASSERT_TRUE(slider->put(dispid::SliderValue, tarvil::Variant(c.value)));
        settle();
        // The staged value leaves with this frame, not with the put.
        receive(c.frame.bytes());
        const auto sent = parameterFramesSent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], c.expected);
        // Moving the focus away releases the slider before the next case.
        form().Text1->setFocus();
        settle();
    }
}

TEST_F(WindowTest, ProgrammaticChangesStageNothing)
{
    connectLink();
    receive(ignitionFrame(6).bytes());
    // With Text1 focused no editor holds the focus, so the slider change counts as the program's.
    form().Text1->setFocus();
    settle();
    form().VSc->put(dispid::SliderValue, tarvil::Variant(123));
    settle();
    receive(ignitionFrame(6).bytes());
    EXPECT_TRUE(parameterFramesSent().empty());
}

TEST_F(WindowTest, DwellAndBaseOnIgnitionNeedTheServiceMode)
{
    connectLink();
    receive(ignitionFrame(6).bytes());
    harness::focusControl(form().HSc_Dwell);
    form().HSc_Dwell->put(dispid::SliderValue, tarvil::Variant(50));
    settle();
    // Outside service mode the focused dwell slider stages nothing.
    receive(ignitionFrame(6).bytes());
    EXPECT_TRUE(parameterFramesSent().empty());

    // The dwell slider still holds the focus from before.
    state().serviceMode = true;
    form().HSc_Dwell->put(dispid::SliderValue, tarvil::Variant(60));
    settle();
    receive(ignitionFrame(6).bytes());
    const auto sent = parameterFramesSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][2], 1); // Dwell, u = 260 at positions 1 and 2
    // High byte first: 0x01 * 256 + 0x04 = 260.
    EXPECT_EQ(sent[0][3], 1);
    EXPECT_EQ(sent[0][4], 4);
}

TEST_F(WindowTest, FocusedSliderIsLeftAloneWhileItsLabelFollows)
{
    connectLink();
    auto f = airFuelFrame(16);
    // Byte 18 at 55 puts the dwell slider at 40, and at 100 later at 85; byte 25 at 0 gives the
    // base caption below.
    f.byte(18, 55).byte(25, 0);
    receive(f.bytes());
    EXPECT_EQ(sliderValue(form().HSc_Dwell), 40);

    harness::focusControl(form().HSc_Dwell);
    f.byte(18, 100);
    receive(f.bytes());
    // The label shows the new value while the focused slider keeps 40.
    EXPECT_EQ(form().Lab_Dwell->text(), "Tps Idle Max: 1.95 V");
    EXPECT_EQ(sliderValue(form().HSc_Dwell), 40);
    // Another slider is still refreshed; 250 is clamped to its range.
    EXPECT_EQ(form().Lab_Base->text(), "Idle Speed Set: 9999.0 (r/min)");
    EXPECT_EQ(sliderValue(form().HSc_Base), 200);

    form().Text1->setFocus();
    settle();
    // Once the focus has left, the next frame moves the slider to 85.
    receive(f.bytes());
    EXPECT_EQ(sliderValue(form().HSc_Dwell), 85);
}

TEST_F(WindowTest, CylinderBoxClickStagesTheMaskAndMovesTheFocus)
{
    connectLink();
    auto f = ignitionFrame(4);
    f.byte(19, 0x00);
    // A mask of 0x00 leaves every box unchecked on this 4-cylinder unit.
    receive(f.bytes());
    QCheckBox *gas = form().Che[6];
    EXPECT_FALSE(gas->isChecked());

    QTest::mouseClick(gas, Qt::LeftButton);
    settle();
    // The box hands the focus on to Text1, so its slot 7 is clear while the mask is staged at
    // position 12.
    EXPECT_TRUE(form().Text1->hasFocus());
    EXPECT_FALSE(state().editFocus[7]);
    EXPECT_TRUE(state().PendingWrite[12]);
    EXPECT_EQ(state().ParamImage[12], 0x70);
}

TEST_F(WindowTest, ClickOnTheEditorPanelBackgroundTakesTheFocus)
{
    // The panel covers nearly the whole window: a click on it is how a technician leaves a
    // slider or the calendar.
    connectLink();
    auto f = airFuelFrame(16);
    // Byte 18 here is what lets the dwell slider be seen following the unit again later.
    f.byte(18, 55).word(17, 16, 4725);
    receive(f.bytes());
    struct Case
    {
        const char *name;
        std::function<void()> focusSomething;
        std::function<void()> expectReleased;
    };
    const Case cases[] = {
        {"the calendar hides",
         [&] {
             // Service mode is switched on before the lot caption is clicked, and the calendar
             // must then be showing.
             state().serviceMode = true;
             QTest::mouseClick(form().LabLot, Qt::LeftButton);
             ASSERT_TRUE(form().Calendar1->isVisible());
         },
         [&] { EXPECT_TRUE(form().Calendar1->isHidden()); }},
        {"a slider is released and follows the unit again",
         [&] {
             harness::focusControl(form().HSc_Dwell);
             ASSERT_TRUE(state().editFocus[6]);
         },
         [&] {
             EXPECT_FALSE(state().editFocus[6]);
             f.byte(18, 100);
             receive(f.bytes());
             EXPECT_EQ(sliderValue(form().HSc_Dwell), 85);
         }},
    };
    // A point on Pic1 not covered by any child; a null point means none was found.
    const QPoint background = backgroundPoint(form().Pic1);
    ASSERT_FALSE(background.isNull());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.focusSomething();
        QTest::mouseClick(form().Pic1, Qt::LeftButton, {}, background);
        settle();
        // The panel itself takes the focus, which is what releases the calendar or the slider.
        EXPECT_TRUE(form().Pic1->hasFocus());
        c.expectReleased();
    }
}

TEST_F(WindowTest, TheClickThatActivatesTheWindowEditsLikeAnyOther)
{
    // The window system may hand over the click before it activates the window and moves the
    // focus, or activate it between press and release; the editor that is clicked holds the
    // focus before its handler runs all the same.
    enum class Delivery {
        Quick,            // press and release queued together, the window never activated
        ActivatedBetween, // press, activation and release queued together
    };
    struct Case
    {
        const char *name;
        FrameBuilder frame;
        std::function<QWidget *()> target;
        Delivery delivery;
        std::array<int, 3> sent; // position and the two bytes of the frame that follows
        int slot;                // the editor's EditFocus slot
    };
    // The arrow is looked up by its object name inside the slider's widget at case time, after the
    // frame has been received.
    const auto pane = [this](ControlHandle *Form::*slider, const char *name) {
        return [this, slider, name] {
            return (form().*slider)->widget()->findChild<QWidget *>(QString::fromLatin1(name));
        };
    };
    const auto box = [this](std::size_t i) {
        return [this, i] { return static_cast<QWidget *>(form().Che[i]); };
    };
    // Expected bytes follow from each frame: mask 0xFF comes back as 0xFD for box 1 and 0xFE for
    // box 0, one bit cleared each; Max RPM 2000 steps to 0x07 * 256 + 0xCF = 1999; idle speed 100
    // steps to 99.
    const Case cases[] = {
        {"a cylinder box on a 6-cylinder unit",
         ignitionFrame(6).byte(19, 0xFF),
         box(1),
         Delivery::Quick,
         {12, 0xFD, 0x00},
         7},
        {"a cylinder box on a 4-cylinder unit",
         ignitionFrame(4).byte(19, 0x00),
         box(6),
         Delivery::Quick,
         {12, 0x70, 0x00},
         7},
        {"a cylinder box, the window activated between press and release",
         ignitionFrame(6).byte(19, 0xFF),
         box(0),
         Delivery::ActivatedBetween,
         {12, 0xFE, 0x00},
         7},
        {"the right arrow of Max RPM",
         ignitionFrame(6).word(22, 21, 2000),
         pane(&Form::HSc_MaxRPM, "PicArrDn"),
         Delivery::Quick,
         {9, 0x07, 0xCF},
         4},
        {"the right arrow of idle speed on an A/F unit",
         airFuelFrame(16).byte(25, 100),
         pane(&Form::HSc_Base, "PicArrDn"),
         Delivery::Quick,
         {6, 99, 0x00},
         5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        form().Pic1->hide();
        state().forgetUnit(); // identified anew from the next frame
        state().ParamImage = {};
        connectLink();
        receive(c.frame.bytes());
        fake->clearOutputs();
        QWidget *target = c.target();
        ASSERT_NE(target, nullptr);

        // Another window holds the activation, so the click reaches an inactive window.
        auto other = std::make_unique<OtherWindowActive>();
        ASSERT_TRUE(other->isActive());
        ASSERT_FALSE(window->isActiveWindow());
        switch (c.delivery) {
        case Delivery::Quick:
            harness::quickClick(target);
            break;
        case Delivery::ActivatedBetween:
            // The three queued calls run from the event loop in this order: press, activation,
            // release.
            QMetaObject::invokeMethod(
                target, [target] { QTest::mousePress(target, Qt::LeftButton); },
                Qt::QueuedConnection);
            QMetaObject::invokeMethod(
                window.get(), [this] { window->activateWindow(); }, Qt::QueuedConnection);
            QMetaObject::invokeMethod(
                target, [target] { QTest::mouseRelease(target, Qt::LeftButton); },
                Qt::QueuedConnection);
            break;
        }
        // A box's click handler ends by moving the focus to Text1.
        const bool isBox = c.slot == 7;
        // Waiting for the focus shows the click was handled: a box ends on Text1, other targets
        // keep the focus.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return window->focusWidget() == (isBox ? static_cast<QWidget *>(form().Text1) : target);
        })) << "the click was never handled";
        settle();

        receive(c.frame.bytes());
        const auto sent = parameterFramesSent();
        EXPECT_EQ(sent.size(), 1u);
        if (!sent.empty()) {
            EXPECT_EQ(sent[0][2], c.sent[0]);
            EXPECT_EQ(sent[0][3], c.sent[1]);
            // A 2 in byte 1 means two data bytes, so the second is checked only then.
            if (sent[0][1] == 2) {
                EXPECT_EQ(sent[0][4], c.sent[2]);
            }
        }

        // However late the activation comes, the focus flags then agree with the focus.
        other.reset();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isActiveWindow(); }));
        settle();
        EXPECT_EQ(state().editFocus[static_cast<std::size_t>(c.slot)], !isBox);
        // Leaving for Text1 clears the slot in every case.
        form().Text1->setFocus();
        settle();
        EXPECT_FALSE(state().editFocus[static_cast<std::size_t>(c.slot)]);
    }
}

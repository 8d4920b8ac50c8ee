#include "windowfixture.h"

#include "window/linkevents.h"

#include <QTimer>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

TEST_F(WindowTest, ConnectSendsTheConnectFrameAndIdentifiesTheUnit)
{
    connectLink();
    ASSERT_TRUE(fake->portOpen());
    ASSERT_EQ(fake->outputs().size(), 1u);
    EXPECT_EQ(fake->outputs()[0], hostFrame({0xAA, 0x55, 0x48, 0x07, 0x16, 0x64}));
    EXPECT_TRUE(form().TimOut->isActive());

    receive(ignitionFrame(4).bytes());
    EXPECT_TRUE(form().Pic1->isVisible());
    EXPECT_EQ(form().LabModel->text(), "Model: VR-404 (Ignition)");
    EXPECT_EQ(state().modelCode, 4);
    EXPECT_FLOAT_EQ(gaugeValue(form().MgRpm), 1831.0546875f);
    EXPECT_EQ(form().TimOut->interval(), 200);
}

TEST_F(WindowTest, LiveValuesReachTheGaugesAndLabels)
{
    connectLink();
    auto f = airFuelFrame(16);
    f.word(5, 4, 13107).word(9, 8, 13107).word(13, 12, 2 * 13107);
    f.word(17, 16, 4725);
    f.word(22, 21, 2000).word(24, 23, 2500); // 7500 and 6000 r/min
    receive(f.bytes());

    EXPECT_FLOAT_EQ(gaugeValue(form().MgO2), 1.0f);
    EXPECT_FLOAT_EQ(gaugeValue(form().MgMap), 24.7311827957f);
    EXPECT_FLOAT_EQ(gaugeValue(form().MgTps), 2.0f);
    EXPECT_EQ(form().LabLot->text(), "LOT: 2009-03-21");
    EXPECT_EQ(form().Lab_Sp->text(), "Idle Step Motor: 120 /255");
    EXPECT_EQ(form().Lab_af->text(), "A/F Step Motor: 60 /255");
    EXPECT_EQ(form().Lab_MaxRPM->text(), "Max RPM: 7500.0 (r/min)");
    // The tachometer follows the limits.
    EXPECT_FLOAT_EQ(gaugeValue(form().MgRpm, dispid::GaugeMax), 7500.0f);
    EXPECT_FLOAT_EQ(gaugeValue(form().MgRpm, dispid::GaugeTMax), 75.0f);
    EXPECT_FLOAT_EQ(gaugeValue(form().MgRpm, dispid::GaugeTSep), 2.0f);
    EXPECT_FLOAT_EQ(gaugeValue(form().MgRpm, dispid::GaugeTHi), 60.0f);
}

TEST_F(WindowTest, LiveCaptionChangesRepaintNothingUnderTheEditorPanel)
{
    // The panel shows the background under it as a picture of its own: a stepper caption that
    // changes with every frame repaints the label and the panel's picture behind it, never the
    // window's background under the panel.
    struct PaintCount : QObject
    {
        bool eventFilter(QObject *watched, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints[watched];
            return false;
        }
        std::map<QObject *, int> paints;
    };
    connectLink();
    auto f = airFuelFrame(16);
    receive(f.bytes());
    ASSERT_TRUE(form().Pic1->isVisible());
    PaintCount count;
    for (QObject *w : {static_cast<QObject *>(window.get()), static_cast<QObject *>(form().Pic1),
                       static_cast<QObject *>(form().Lab_Sp)})
        w->installEventFilter(&count);

    for (const int stepper : {121, 122, 119}) {
        count.paints.clear();
        f.byte(2, static_cast<std::uint8_t>(255 - stepper));
        receive(f.bytes());
        EXPECT_EQ(form().Lab_Sp->text(), QStringLiteral("Idle Step Motor: %1 /255").arg(stepper));
        EXPECT_GT(count.paints[form().Lab_Sp], 0) << stepper;
        EXPECT_EQ(count.paints[window.get()], 0) << stepper;
    }
}

// The receiver keeps its own copy of the tachometer's scale; over a run of changing limits
// the gauge must end where the maths says, each frame computed against what the gauge holds.
TEST_F(WindowTest, TachometerScaleFollowsChangingLimits)
{
    connectLink();
    struct Step
    {
        int m, r;
        float max, tmax, thi;
    };
    const Step steps[] = {
        {2000, 2500, 7500.0f, 75.0f, 60.0f},   // 7500 and 6000 r/min
        {2000, 3000, 7500.0f, 75.0f, 50.0f},   // same range, new red zone
        {4000, 3000, 3800.0f, 38.0f, 38.0f},   // red zone above the range: at the top
        {4000, 3000, 3800.0f, 38.0f, 38.0f},   // nothing changes
        {1000, 2500, 15000.0f, 100.0f, 40.0f}, // 150 divisions asked, the gauge keeps 100
    };
    for (const Step &s : steps) {
        auto f = airFuelFrame(16); // speed = 15000000 / word
        f.word(22, 21, s.m).word(24, 23, s.r);
        receive(f.bytes());
        SCOPED_TRACE(testing::Message() << "m " << s.m << ", r " << s.r);
        EXPECT_FLOAT_EQ(gaugeValue(form().MgRpm, dispid::GaugeMax), s.max);
        EXPECT_FLOAT_EQ(gaugeValue(form().MgRpm, dispid::GaugeTMax), s.tmax);
        EXPECT_FLOAT_EQ(gaugeValue(form().MgRpm, dispid::GaugeTHi), s.thi);
    }
}

TEST_F(WindowTest, IdentificationRearrangesTheWindowPerModel)
{
    struct Case
    {
        int modelByte;
        int modeByte;
        const char *modelLine;
        bool afGroup;
        bool idleGroup;
        bool cmdTb;
        const char *cmd46; // nullptr: hidden
    };
    const Case cases[] = {
        {6, 255, "Model: VR-606 (Ignition)", false, true, false, nullptr},
        {14, 255, "Model: VR-404 (A/F)", true, true, false, nullptr},
        {16, 251, "Model: VR-606 (A/F)", true, true, false, "Change To Turbo"},
        {16, 252, "Model: VR-606 (A/F)", true, false, true, "Change To Idle"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.modelLine);
        state().forgetUnit(); // identified anew from the next frame
        form().Pic1->hide();
        connectLink();
        auto frame = c.modelByte == 6 ? ignitionFrame(6) : airFuelFrame(c.modelByte, c.modeByte);
        receive(frame.bytes());
        EXPECT_EQ(form().LabModel->text(), c.modelLine);
        EXPECT_EQ(!form().Lab_AfSet->isHidden(), c.afGroup);
        EXPECT_EQ(!form().VSc->widget()->isHidden(), c.idleGroup);
        EXPECT_EQ(!form().Cmd_TB->isHidden(), c.cmdTb);
        EXPECT_EQ(!form().Cmd_46->isHidden(), c.cmd46 != nullptr);
        if (c.cmd46) {
            EXPECT_EQ(form().Cmd_46->text(), c.cmd46);
        }
        EXPECT_EQ(std::all_of(form().Che.begin(), form().Che.end(),
                              [](QCheckBox *b) { return b->isHidden(); }),
                  c.modelByte != 6);
    }
}

TEST_F(WindowTest, UnknownModelByteShowsNothing)
{
    connectLink();
    receive(FrameBuilder(5).bytes());
    EXPECT_TRUE(form().Pic1->isHidden());
    EXPECT_EQ(state().modelCode, 0);
    EXPECT_EQ(parameterFramesSent().size(), 0u);
    EXPECT_TRUE(form().TimOut->isActive()); // the block still kept the link up
}

TEST_F(WindowTest, FourThenSixCylindersMovesTheFourthBox)
{
    connectLink();
    receive(ignitionFrame(4).bytes());
    QCheckBox *che3 = form().Che[3];
    EXPECT_EQ(che3->text(), "A Cyl");
    EXPECT_EQ(che3->x(), form().Che[5]->x());
    EXPECT_TRUE(form().Che[4]->isHidden());
    EXPECT_TRUE(form().Che[5]->isHidden());

    QTRY_VERIFY_WITH_TIMEOUT(form().Pic1->isHidden(), 2000); // the unit is unplugged
    EXPECT_TRUE(form().Pic1->isHidden());
    connectLink();
    receive(ignitionFrame(6).bytes());
    EXPECT_EQ(che3->text(), "E Cyl");
    EXPECT_EQ(che3->x(), (form().Che[2]->x() + form().Che[4]->x()) / 2);
    EXPECT_FALSE(form().Che[4]->isHidden());
    EXPECT_FALSE(form().Che[5]->isHidden());
}

TEST_F(WindowTest, TableKindWithoutRequestIsDecodedAsLive)
{
    connectLink();
    receive(ignitionFrame(6).bytes());
    auto table = ignitionFrame(6);
    table.byte(1, 0xA5).word(15, 14, 2048);
    receive(table.bytes());
    EXPECT_FLOAT_EQ(gaugeValue(form().MgRpm), static_cast<float>(30000000.0 / 6 / 2048));
}

TEST_F(WindowTest, RejectedBlockClosesAndReopensThePort)
{
    connectLink();
    auto bad = ignitionFrame(6);
    bad.byte(31, 0x00);
    receive(bad.bytes());
    EXPECT_FALSE(fake->portOpen());
    EXPECT_TRUE(form().Tim->isActive());
    EXPECT_EQ(form().Tim->interval(), 38);
    timers.fire(form().Tim);
    EXPECT_TRUE(fake->portOpen());
    // No new connect command: the stream simply goes on.
    EXPECT_EQ(fake->outputs().size(), 1u);
    receive(ignitionFrame(6).bytes());
    EXPECT_TRUE(form().Pic1->isVisible());
}

TEST_F(WindowTest, AfterAResynchronisingPauseTheStreamIsTakenFromTheNextFrameStart)
{
    // The port opens again wherever the unit is in its frame; the tail of the frame before
    // is skipped instead of making every block misaligned.
    const auto before = ignitionFrame(6).word(15, 14, 3000).byte(5, 0xAA).byte(6, 0x55);
    const auto next = ignitionFrame(6).word(15, 14, 2000);
    const auto tail = [&](std::size_t n) {
        return std::vector<std::uint8_t>(before.bytes().end() - static_cast<std::ptrdiff_t>(n),
                                         before.bytes().end());
    };
    const auto join = [](std::vector<std::uint8_t> a, const std::array<std::uint8_t, 32> &b,
                         std::size_t count = 32) {
        a.insert(a.end(), b.begin(), b.begin() + static_cast<std::ptrdiff_t>(count));
        return a;
    };
    const float nextRpm = static_cast<float>(30000000.0 / 6 / 2000);

    struct Case
    {
        const char *name;
        std::vector<std::uint8_t> bytes;
        bool decoded; // the next frame is decoded without another pause
    };
    const Case cases[] = {
        {"in step", join({}, next.bytes()), true},
        {"the last byte of a frame", join(tail(1), next.bytes()), true},
        {"a tail with a false boundary in it", join(tail(28), next.bytes()), true},
        {"all but the first byte of a frame", join(tail(31), next.bytes()), true},
        {"garbage", std::vector<std::uint8_t>(40, 0x11), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        connectLink();
        receive(ignitionFrame(6).bytes());
        auto bad = ignitionFrame(6);
        bad.byte(31, 0x00);
        receive(bad.bytes());
        ASSERT_FALSE(fake->portOpen());
        QTRY_VERIFY_WITH_TIMEOUT(fake->portOpen(), 2000);
        const int closes = fake->closeCount();

        fake->deliver(c.bytes);
        settle();
        EXPECT_EQ(fake->closeCount(), closes + (c.decoded ? 0 : 1));
        if (c.decoded) {
            EXPECT_FLOAT_EQ(gaugeValue(form().MgRpm), nextRpm);
            EXPECT_EQ(fake->inBufferCount(), 0);
        }
        window->session().resetLink();
    }

    // A frame start found with less than a frame behind it: the rest is waited for.
    connectLink();
    auto bad = ignitionFrame(6);
    bad.byte(0, 0x00);
    receive(bad.bytes());
    QTRY_VERIFY_WITH_TIMEOUT(fake->portOpen(), 2000);
    const int closes = fake->closeCount();
    fake->deliver(join(tail(10), next.bytes(), 25));
    settle();
    EXPECT_EQ(fake->inBufferCount(), 25);
    fake->deliver(std::vector<std::uint8_t>(next.bytes().begin() + 25, next.bytes().end()));
    settle();
    EXPECT_FLOAT_EQ(gaugeValue(form().MgRpm), nextRpm);
    EXPECT_EQ(fake->closeCount(), closes);
}

TEST_F(WindowTest, PacingSendsOnePendingPositionPerAcceptedFrame)
{
    connectLink();
    receive(ignitionFrame(6).bytes());
    state().ParamImage[9] = 0x03;
    state().ParamImage[10] = 0x41;
    state().PendingWrite[9] = true;
    state().ParamImage[1] = 0x01;
    state().PendingWrite[1] = true;
    state().PendingWrite[40] = true;

    for (int i = 0; i < 4; ++i)
        receive(ignitionFrame(6).bytes());
    const auto sent = parameterFramesSent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0][2], 1);
    EXPECT_EQ(sent[1], hostFrame({0xAA, 0x02, 0x09, 0x03, 0x41, 0xF9}));
    EXPECT_EQ(sent[2][2], 40);
    EXPECT_TRUE(form().Cmd_Write->isEnabled());
    EXPECT_FALSE(form().Cmd_46->isEnabled());
}

TEST_F(WindowTest, LinkLossDropsLowPendingWritesAndHidesThePanels)
{
    connectLink();
    receive(ignitionFrame(6).bytes());
    state().PendingWrite[3] = true;
    state().PendingWrite[40] = true;
    window->session().resetLink();
    EXPECT_TRUE(form().Pic1->isHidden());
    EXPECT_TRUE(form().Pic2->isHidden());
    EXPECT_EQ(form().LabModel->text(), "");
    EXPECT_EQ(form().LabLot->text(), "");
    EXPECT_FALSE(state().PendingWrite[3]);
    EXPECT_TRUE(state().PendingWrite[40]);
    EXPECT_FALSE(fake->portOpen());
}

TEST_F(WindowTest, AFrameArrivingDuringADecodeIsDecodedAfterIt)
{
    connectLink();
    receive(ignitionFrame(6).word(22, 21, 2000).bytes());
    // Two frames at once; the first moves a slider, whose change handler lets events run
    // while the second one is already announced.
    auto first = ignitionFrame(6).word(22, 21, 3000);
    auto second = ignitionFrame(6).word(22, 21, 3000).word(15, 14, 3000);
    std::vector<std::uint8_t> both(first.bytes().begin(), first.bytes().end());
    both.insert(both.end(), second.bytes().begin(), second.bytes().end());
    fake->deliver(both);
    settle();
    EXPECT_FLOAT_EQ(gaugeValue(form().MgRpm), static_cast<float>(30000000.0 / 6 / 3000));
    EXPECT_EQ(sliderValue(form().HSc_MaxRPM), 4167 + 833 - 3000);
}

namespace {

// Counts the warnings the program prints while it lives: a block the receive path had to drop
// after a failure is reported that way.
class WarningCounter
{
public:
    WarningCounter() : m_previous(qInstallMessageHandler(&WarningCounter::handle))
    {
        s_current = this;
    }
    ~WarningCounter()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    int count() const { return m_count; }
    QString last() const { return m_last; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (s_current && type >= QtWarningMsg) {
            ++s_current->m_count;
            s_current->m_last = text;
        }
    }

    static inline WarningCounter *s_current = nullptr;
    QtMessageHandler m_previous;
    int m_count = 0;
    QString m_last;
};

} // namespace

// Two frames arrive in one piece; each one's decode moves the Max RPM slider, whose change
// handler lets pending events run. Whatever happens meanwhile, the receive path takes only
// whole blocks, never lets a failure out, and identifies the unit again after a switch.
TEST_F(WindowTest, WhatHappensWhileADecodeLetsEventsRunIsHandledInOrder)
{
    // Six cylinders, four offered; each frame a different Max RPM and engine speed (below the
    // tachometer's range, which the frame before set).
    const auto six = [](int maxRpmWord, int periodWord) {
        return ignitionFrame(6).byte(2, 3).word(22, 21, maxRpmWord).word(15, 14, periodWord);
    };
    const auto first = six(3000, 4096);
    const auto second = six(2500, 3000);
    const auto third = six(2000, 3500);
    const float firstRpm = static_cast<float>(30000000.0 / 6 / 4096);
    const float secondRpm = static_cast<float>(30000000.0 / 6 / 3000);
    const float thirdRpm = static_cast<float>(30000000.0 / 6 / 3500);
    const auto run = [] { QCoreApplication::processEvents(); };

    struct Case
    {
        const char *name;
        float duringDecodeOf; // the engine speed of the frame being decoded
        bool writesPending;   // positions 3 and 40 wait to be sent
        std::function<void()> happen;
        std::function<void()> expect;
    };
    const Case cases[] = {
        {"the device is lost during the second decode", secondRpm, true,
         [&] {
             fake->loseDevice();
             run();
         },
         [&] {
             // The silent reset, and the table position waits for the next connect.
             EXPECT_FALSE(fake->portOpen());
             EXPECT_TRUE(form().Pic1->isHidden());
             EXPECT_EQ(form().LabModel->text(), "");
             EXPECT_TRUE(boxes.boxes.empty());
             // The first frame was stale, the second one waiting behind it: it sent nothing,
             // and the second was cut short. Position 3 went with the link.
             EXPECT_TRUE(parameterFramesSent().empty());
             EXPECT_FALSE(state().PendingWrite[3]);
             EXPECT_TRUE(state().PendingWrite[40]);

             duringYield = {};
             connectLink();
             receive(third.bytes());
             EXPECT_TRUE(form().Pic1->isVisible());
             EXPECT_EQ(form().LabModel->text(), "Model: VR-606 (Ignition)");
             ASSERT_EQ(parameterFramesSent().size(), 1u);
             EXPECT_EQ(parameterFramesSent()[0][2], 40);
             EXPECT_FALSE(state().PendingWrite[40]);
         }},
        {"a few bytes of the next frame arrive during the first decode", firstRpm, true,
         [&] {
             run();
             fake->deliver(
                 std::vector<std::uint8_t>(third.bytes().begin(), third.bytes().begin() + 3));
         },
         [&] {
             // Both frames decoded; only the newest paced, so one write; the three bytes wait
             // for the rest.
             EXPECT_TRUE(fake->portOpen());
             EXPECT_EQ(fake->closeCount(), 0);
             EXPECT_FALSE(form().Tim->isActive());
             EXPECT_EQ(fake->inBufferCount(), 3);
             EXPECT_FLOAT_EQ(gaugeValue(form().MgRpm), secondRpm);
             ASSERT_EQ(parameterFramesSent().size(), 1u);
             EXPECT_EQ(parameterFramesSent()[0][2], 3);

             fake->deliver(
                 std::vector<std::uint8_t>(third.bytes().begin() + 3, third.bytes().end()));
             settle();
             EXPECT_FLOAT_EQ(gaugeValue(form().MgRpm), thirdRpm);
             EXPECT_EQ(fake->closeCount(), 0);
             ASSERT_EQ(parameterFramesSent().size(), 2u);
             EXPECT_EQ(parameterFramesSent()[1][2], 40);
         }},
        {"the switch is clicked during the first decode", firstRpm, false,
         [&] {
             harness::postQuickClick(form().Cmd_46);
             run();
         },
         [&] {
             EXPECT_EQ(fake->outputs().back(), hostFrame({0xAA, 0x55, 0x48, 0x07, 0x0D, 0x5B}));
             EXPECT_FALSE(form().Cmd_46->isEnabled());
             EXPECT_TRUE(form().Pic1->isHidden());
             EXPECT_EQ(form().LabModel->text(), "Model: VR-606 (Ignition)");
             QTRY_VERIFY_WITH_TIMEOUT(fake->portOpen(), 2000);

             duringYield = {};
             receive(ignitionFrame(4).byte(2, 2).bytes());
             EXPECT_TRUE(form().Pic1->isVisible());
             EXPECT_EQ(form().LabModel->text(), "Model: VR-404 (Ignition)");
             EXPECT_EQ(form().Cmd_46->text(), "Change To 6 Cly");
         }},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const WarningCounter warnings;
        connectLink();
        receive(six(2000, 4096).bytes());
        ASSERT_TRUE(form().Pic1->isVisible());
        ASSERT_TRUE(form().Cmd_46->isEnabled());
        fake->clearOutputs();
        state().PendingWrite[3] = c.writesPending;
        state().PendingWrite[40] = c.writesPending;

        bool happened = false;
        duringYield = [&] {
            if (!happened && std::abs(gaugeValue(form().MgRpm) - c.duringDecodeOf) < 0.01) {
                happened = true;
                c.happen();
            } else {
                run();
            }
        };
        std::vector<std::uint8_t> both(first.bytes().begin(), first.bytes().end());
        both.insert(both.end(), second.bytes().begin(), second.bytes().end());
        fake->deliver(both);
        settle();
        ASSERT_TRUE(happened);
        c.expect();
        EXPECT_EQ(warnings.count(), 0) << warnings.last().toStdString();
    }
}

// The tools that follow the link (status line, datalog, calibration) see each accepted frame
// once, after it reached the window, and each parameter exactly as it went on the wire.
TEST_F(WindowTest, LinkEventsReportWhatTheReceivePathDid)
{
    std::vector<std::string> seen;
    LinkEvents &events = window->events();
    QObject::connect(&events, &LinkEvents::unitNotIdentified, [&](std::uint8_t model) {
        seen.push_back("unknown " + std::to_string(model));
    });
    QObject::connect(&events, &LinkEvents::unitIdentified,
                     [&](std::uint8_t model) { seen.push_back("unit " + std::to_string(model)); });
    QObject::connect(&events, &LinkEvents::liveFrame, [&](const logic::LiveFrame &live) {
        const EcuFrameBytes &frame = live.bytes;
        // The gauge already shows the frame when it is reported.
        EXPECT_EQ(state().modelCode, 6);
        seen.push_back("live " + std::to_string(frame[1]));
    });
    std::vector<protocol::HostFrame> parameters;
    QObject::connect(&events, &LinkEvents::parameterSent,
                     [&](const protocol::HostFrame &frame) { parameters.push_back(frame); });

    connectLink();
    receive(FrameBuilder(5).bytes());
    receive(ignitionFrame(6).bytes());
    state().ParamImage[9] = 0x03;
    state().ParamImage[10] = 0x41;
    state().PendingWrite[9] = true;
    receive(ignitionFrame(6).bytes());
    fake->deliver(std::vector<std::uint8_t>(3, 0x11)); // not a whole block: nothing to report
    settle();

    EXPECT_EQ(seen, (std::vector<std::string>{"unknown 5", "unit 6", "live 6", "live 6"}));
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_EQ(parameters[0], hostFrame({0xAA, 0x02, 0x09, 0x03, 0x41, 0xF9}));
    EXPECT_EQ(parameterFramesSent(), parameters);
}

// After a stall the blocks that waited are read at once; only the newest paces, and the next
// parameter frame leaves a whole ECU frame later, even when frames come closer than that.
TEST_F(WindowTest, AfterAStallParameterFramesStayOneEcuFrameApart)
{
    std::chrono::nanoseconds clock{};
    std::vector<std::chrono::nanoseconds> sentAt;
    TearDown();
    steadyClock = [&] { return clock; };
    SetUp();
    QObject::connect(&window->events(), &LinkEvents::parameterSent,
                     [&] { sentAt.push_back(clock); });
    connectLink();
    receive(ignitionFrame(6).bytes());
    for (int p : {1, 3, 9})
        state().PendingWrite[static_cast<std::size_t>(p)] = true;

    // Ten frames waited behind a stall.
    const auto frame = ignitionFrame(6).bytes();
    std::vector<std::uint8_t> backlog;
    for (int i = 0; i < 10; ++i)
        backlog.insert(backlog.end(), frame.begin(), frame.end());
    clock = std::chrono::seconds(1);
    fake->deliver(backlog);
    settle();
    ASSERT_EQ(parameterFramesSent().size(), 1u) << "one parameter frame per stale frame";

    // A frame 10 ms later: the next write waits for the spacing, then leaves on its own.
    clock += std::chrono::milliseconds(10);
    receive(ignitionFrame(6).bytes());
    EXPECT_EQ(parameterFramesSent().size(), 1u);
    clock += logic::kParameterSpacing;
    EXPECT_TRUE(QTest::qWaitFor([&] { return parameterFramesSent().size() == 2; }, 10000));
    // No frame accepted since: the third waits for one.
    settle();
    EXPECT_EQ(parameterFramesSent().size(), 2u);
    clock += logic::kParameterSpacing;
    receive(ignitionFrame(6).bytes());
    ASSERT_EQ(parameterFramesSent().size(), 3u);
    for (std::size_t i = 1; i < sentAt.size(); ++i)
        EXPECT_GE(sentAt[i] - sentAt[i - 1], logic::kParameterSpacing) << i;
}

// A slider clicked while an earlier row's slider lets events run is the user's from then on:
// the rest of the stale frame does not move it.
TEST_F(WindowTest, ASliderTakenDuringAnEarlierRowsYieldKeepsItsValue)
{
    connectLink();
    receive(ignitionFrame(6).word(28, 27, 512 + 50).word(22, 21, 3000).bytes());
    const std::int32_t maxBefore = sliderValue(form().HSc_MaxRPM);
    bool clicked = false;
    duringYield = [&] {
        // Ad/RPM's row moved its slider first; the user takes Max RPM meanwhile.
        if (!clicked) {
            clicked = true;
            harness::focusControl(form().HSc_MaxRPM);
        }
        QCoreApplication::processEvents();
    };
    receive(ignitionFrame(6).word(28, 27, 512 + 60).word(22, 21, 2500).bytes());
    ASSERT_TRUE(clicked);
    EXPECT_EQ(sliderValue(form().VSc), 60);
    EXPECT_EQ(sliderValue(form().HSc_MaxRPM), maxBefore) << "a stale row moved a held slider";
    EXPECT_TRUE(form().Lab_MaxRPM->text().startsWith(QStringLiteral("Max RPM: 2000")))
        << form().Lab_MaxRPM->text().toStdString();
}

// A frame the full output buffer dropped did not leave: it stays pending, nothing counts it as
// sent, and a dropped Write stores nothing.
TEST_F(WindowTest, AFrameTheFullOutputBufferDroppedIsNotCountedAsSent)
{
    connectLink();
    receive(ignitionFrame(6).bytes());
    state().PendingWrite[3] = true;
    fake->setOutputBacklog(MSCom::OutBufferSize);
    receive(ignitionFrame(6).bytes());
    EXPECT_TRUE(parameterFramesSent().empty());
    EXPECT_TRUE(state().PendingWrite[3]);
    EXPECT_FALSE(state().unstoredChanges);
    EXPECT_FALSE(form().Cmd_Write->isEnabled());

    fake->setOutputBacklog(0);
    receive(ignitionFrame(6).bytes());
    ASSERT_EQ(parameterFramesSent().size(), 1u);
    EXPECT_FALSE(state().PendingWrite[3]);
    EXPECT_TRUE(state().unstoredChanges);

    fake->setOutputBacklog(MSCom::OutBufferSize);
    form().Cmd_Write->click();
    EXPECT_TRUE(state().unstoredChanges) << "a Write that did not leave stores nothing";
    fake->setOutputBacklog(0);
    form().Cmd_Write->click();
    EXPECT_FALSE(state().unstoredChanges);
}

// Applying an identification moves a slider whose Max went below its value, which lets events
// run: cylinder boxes the user took meanwhile keep what they show, as rows' sliders do.
TEST_F(WindowTest, CylinderBoxesTakenWhileTheIdentificationLetsEventsRunKeepTheirState)
{
    connectLink();
    receive(ignitionFrame(6).byte(20, 18).byte(19, 0xFF).bytes()); // Ad/Load 18 of 20
    ASSERT_EQ(sliderValue(form().HSc_AdLoad), 18);
    ASSERT_TRUE(form().Che[0]->isChecked());
    state().forgetUnit(); // as the switch does: the next frame identifies the unit anew

    bool taken = false;
    duringYield = [&] {
        if (!taken) {
            taken = true;
            form().Che[0]->setFocus(Qt::MouseFocusReason);
        }
        QCoreApplication::processEvents();
    };
    // A 4-cylinder unit: Ad/Load's Max of 16 moves its slider before the frame's values come.
    receive(ignitionFrame(4).byte(20, 10).byte(19, 0x00).bytes());
    ASSERT_TRUE(taken);
    ASSERT_TRUE(state().editFocus[logic::kCylinderBoxSlot]);
    EXPECT_TRUE(form().Che[0]->isChecked()) << "the frame overwrote boxes the user holds";
    EXPECT_EQ(form().LabModel->text(), "Model: VR-404 (Ignition)");
    EXPECT_EQ(sliderValue(form().HSc_AdLoad), 10);
}

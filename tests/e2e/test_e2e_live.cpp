// Each of the four units end to end: identified, its live values and stored parameters shown,
// an edit sent and reported back, Write, a noisy line resynchronised, and the line's end.

#include "e2efixture.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>

#include <vector>

namespace {

// A label and the slider beside it, as a fresh simulated unit reports them.
struct Readback
{
    QLabel *Form::*label;
    const char *caption;
    ControlHandle *Form::*slider;
    std::int32_t value;
};

// One slider move given the focus, the frame the simulator must log for it, and the caption
// the label must show once the unit reports the stored value.
struct Edit
{
    ControlHandle *Form::*slider;
    std::int32_t value;
    const char *frame;  // the parameter frame, as ecusim logs it
    const char *stored; // what ecusim says it stored
    QLabel *Form::*label;
    const char *caption;
};

struct Unit
{
    const char *model; // ecusim --model
    const char *modelLine;
    bool airFuel;
    int cylinderBoxesShown;
    std::vector<Readback> readback;
    Edit edit;
};

// Both A/F units leave the factory with the same calibration.
std::vector<Readback> airFuelReadback()
{
    return {{&Form::Lab_AfSet, "A/F Motor Init Set: 120", &Form::HSc_AfSet, 120},
            {&Form::Lab_AfMax, "A/F Motor Max as Idle : 180", &Form::Hsc_AfMax, 180},
            {&Form::Lab_AfMin, "A/F Motor Min: 40", &Form::Hsc_AfMin, 40},
            {&Form::Lab_AfAdj, "A/F Motor Adj: 10", &Form::Hsc_AfAdj, 10},
            {&Form::Lab_AdRPM, "Idle Motor Init Set: 120", &Form::VSc, 120},
            {&Form::Lab_AdLoad, "Idle Motor Min: 30", &Form::HSc_AdLoad, 30},
            {&Form::Lab_Dwell, "Tps Idle Max: 1.07 V", &Form::HSc_Dwell, 40},
            {&Form::Lab_Base, "Idle Speed Set: 849.2 (r/min)", &Form::HSc_Base, 250 - 69},
            {&Form::Lab_MaxRPM, "Max RPM: 6499.1 (r/min)", &Form::HSc_MaxRPM, 8240 + 2000 - 2308},
            {&Form::Lab_RatedRPM, "Rated RPM: 5500.6 (r/min)", &Form::HSc_RatedRPM,
             8240 + 2142 - 2727}};
}

// The fresh units of ecusim: ignition Dwell 150, Ad/RPM 100, Base Curve 2000, Ad/Load 8, limits
// 5800 / 5000 r/min (6 cylinders) or 6500 / 5500 (4 cylinders), kept as whole period words, so
// the tool shows the speeds those words give back; A/F units 120/180/40/10, idle stepper 120,
// minimum 30, TPS idle max 40, idle 850 r/min (stored as 69: 849.2), limits 6500 / 5500.
const Unit kUnits[] = {
    {"ign6",
     "Model: VR-606 (Ignition)",
     false,
     8,
     {{&Form::Lab_AdRPM, "Ad/RPM: 100", &Form::VSc, 100},
      {&Form::Lab_Dwell, "Dwell: 150", &Form::HSc_Dwell, 150},
      {&Form::Lab_Base, "Base Curve: 2000", &Form::HSc_Base, 2000},
      {&Form::Lab_AdLoad, "Ad/Load: 8", &Form::HSc_AdLoad, 8},
      {&Form::Lab_MaxRPM, "Max RPM: 5800.5 (r/min)", &Form::HSc_MaxRPM, 4167 + 833 - 862},
      {&Form::Lab_RatedRPM, "Rated RPM: 5000.0 (r/min)", &Form::HSc_RatedRPM, 4167 + 833 - 1000}},
     // Ad/RPM 150: u = 662 at positions 3 and 4.
     {&Form::VSc, 150, "AA 02 03 02 96 47", "stored 3=02, 4=96", &Form::Lab_AdRPM, "Ad/RPM: 150"}},
    {"ign4",
     "Model: VR-404 (Ignition)",
     false,
     6,
     {{&Form::Lab_AdRPM, "Ad/RPM: 100", &Form::VSc, 100},
      {&Form::Lab_Dwell, "Dwell: 150", &Form::HSc_Dwell, 150},
      {&Form::Lab_Base, "Base Curve: 2000", &Form::HSc_Base, 2000},
      {&Form::Lab_AdLoad, "Ad/Load: 8", &Form::HSc_AdLoad, 8},
      {&Form::Lab_MaxRPM, "Max RPM: 6499.1 (r/min)", &Form::HSc_MaxRPM, 4167 + 833 - 1154},
      {&Form::Lab_RatedRPM, "Rated RPM: 5498.5 (r/min)", &Form::HSc_RatedRPM, 4167 + 833 - 1364}},
     // Max RPM to 6000 r/min: the word 1250 = Max + MaxOffset - v, so v = 3750.
     {&Form::HSc_MaxRPM, 3750, "AA 02 09 04 E2 9B", "stored 9=04, 10=E2", &Form::Lab_MaxRPM,
      "Max RPM: 6000.0 (r/min)"}},
    {"af606",
     "Model: VR-606 (A/F)",
     true,
     0,
     airFuelReadback(),
     // Idle motor init set 100: 155 at position 5, width 1, position 6 still carried (0).
     {&Form::VSc, 100, "AA 01 05 9B 00 4B", "stored 5=9B", &Form::Lab_AdRPM,
      "Idle Motor Init Set: 100"}},
    {"af404",
     "Model: VR-404 (A/F)",
     true,
     0,
     airFuelReadback(),
     // A/F motor adjust 15, an editor that stages on Change only.
     {&Form::Hsc_AfAdj, 15, "AA 01 04 0F 00 BE", "stored 4=0F", &Form::Lab_AfAdj,
      "A/F Motor Adj: 15"}},
};

// The number a caption like "Idle Step Motor: 117 /255" carries after `prefix`; -1 if none.
int numberAfter(const QString &caption, const QString &prefix)
{
    if (!caption.startsWith(prefix))
        return -1;
    bool ok = false;
    const int n = caption.mid(prefix.size()).section(QLatin1Char(' '), 0, 0).toInt(&ok);
    return ok ? n : -1;
}

class EachUnit : public EndToEnd, public ::testing::WithParamInterface<Unit>
{
protected:
    const Unit &unit() const { return GetParam(); }

    QStringList model() const
    {
        return {QStringLiteral("--model"), QString::fromLatin1(unit().model)};
    }

    // The tachometer's scale top follows the Max RPM label's speed: its whole part when that
    // is a whole hundred, else the next hundred up.
    bool tachometerFollowsMaxRpm()
    {
        static const QRegularExpression speed(QStringLiteral("^Max RPM: ([0-9.]+) \\(r/min\\)$"));
        const auto m = speed.match(form().Lab_MaxRPM->text());
        if (!m.hasMatch())
            return false;
        const int whole = static_cast<int>(m.captured(1).toDouble());
        const double top = whole % 100 == 0 ? whole : (whole / 100 + 1) * 100;
        return gaugeValue(form().MgRpm, dispid::GaugeMax) == top &&
               gaugeValue(form().MgRpm, dispid::GaugeTMax) == top / 100.0;
    }
};

void PrintTo(const Unit &unit, std::ostream *out)
{
    *out << unit.model;
}

std::string unitName(const ::testing::TestParamInfo<Unit> &info)
{
    return info.param.model;
}

} // namespace

TEST_P(EachUnit, ShowsTheUnitAndAnEditGoesThereAndBack)
{
    // Back to back at the line rate, byte by byte: 30 frames a second.
    connectTo(model() << QStringLiteral("--period") << QStringLiteral("0"));
    EXPECT_EQ(form().LabModel->text(), unit().modelLine);
    EXPECT_EQ(form().LabLot->text(), "LOT: 2024-03-21");

    for (const Readback &r : unit().readback) {
        SCOPED_TRACE(r.caption);
        expectCaption(form().*(r.label), QString::fromUtf8(r.caption));
        EXPECT_EQ(sliderValue(form().*(r.slider)), r.value);
    }
    EXPECT_TRUE(tachometerFollowsMaxRpm())
        << form().Lab_MaxRPM->text().toStdString() << " on a scale to "
        << gaugeValue(form().MgRpm, dispid::GaugeMax) << ", "
        << gaugeValue(form().MgRpm, dispid::GaugeTMax) << " divisions";

    // Layout for the kind of unit.
    int boxesShown = 0;
    for (QCheckBox *box : form().Che) {
        if (box->isVisible()) {
            ++boxesShown;
            EXPECT_TRUE(box->isChecked()) << box->text().toStdString(); // every cylinder in use
        }
    }
    EXPECT_EQ(boxesShown, unit().cylinderBoxesShown);
    EXPECT_EQ(form().Lab_AfSet->isVisible(), unit().airFuel);
    EXPECT_TRUE(form().VSc->widget()->isVisible());

    // The engine idles for its first seconds: the gauges show the simulator's idle.
    const double rpm = gaugeValue(form().MgRpm);
    EXPECT_GT(rpm, 820);
    EXPECT_LT(rpm, 880);
    EXPECT_NEAR(gaugeValue(form().MgTps), 0.45, 0.01);
    EXPECT_NEAR(gaugeValue(form().MgMap), 32, 1.0);
    const double o2 = gaugeValue(form().MgO2);
    EXPECT_GE(o2, 0.09);
    EXPECT_LE(o2, 0.91);
    EXPECT_NEAR(gaugeValue(form().MgWT), 22, 3); // warming up from 20 degrees
    EXPECT_NEAR(gaugeValue(form().MgAT), 24, 2);
    if (unit().airFuel) {
        const int idleStep =
            numberAfter(form().Lab_Sp->text(), QStringLiteral("Idle Step Motor: "));
        EXPECT_GE(idleStep, 110) << form().Lab_Sp->text().toStdString();
        EXPECT_LE(idleStep, 130);
        const int afStep = numberAfter(form().Lab_af->text(), QStringLiteral("A/F Step Motor: "));
        EXPECT_GE(afStep, 40) << form().Lab_af->text().toStdString();
        EXPECT_LE(afStep, 180);
    }

    // The edit, with the slider holding the focus.
    const Edit &edit = unit().edit;
    ControlHandle *slider = form().*(edit.slider);
    EXPECT_FALSE(form().Cmd_Write->isEnabled());
    focusControl(slider);
    ASSERT_TRUE(slider->put(dispid::SliderValue, tarvil::Variant(edit.value)));
    expectLogLine(QStringLiteral("parameter\\s+%1 checksum=ok %2$")
                      .arg(QString::fromLatin1(edit.frame), QString::fromLatin1(edit.stored)));
    expectCaption(form().*(edit.label), QString::fromUtf8(edit.caption));
    EXPECT_EQ(sliderValue(slider), edit.value);
    EXPECT_TRUE(waitFor([&] { return tachometerFollowsMaxRpm(); }));

    // Once the slider lets go, it keeps the value the unit reports, which is the edit.
    form().Text1->setFocus();
    QTest::qWait(100);
    EXPECT_EQ(sliderValue(slider), edit.value);

    ASSERT_TRUE(form().Cmd_Write->isEnabled());
    QTest::mouseClick(form().Cmd_Write, Qt::LeftButton);
    expectLogLine(QStringLiteral("write\\s+AA 55 48 07 1A 68 checksum=ok parameters stored"));

    // Exactly one parameter frame for one edit.
    EXPECT_EQ(sim.log().count(QStringLiteral(" parameter ")), 1) << sim.log().toStdString();
    EXPECT_EQ(watch.reopens, 0);
    EXPECT_EQ(watch.replyTimeouts, 0);
    EXPECT_EQ(watch.panelHides, 0);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_P(EachUnit, NoisyLineIsResynchronisedThenSilenceResetsTheWindow)
{
    // Whole frames every 20 ms, every fourth one garbled, each fault in turn; the line goes
    // down after 50 frames, about a second.
    connectTo(model() << QStringLiteral("--no-pacing") << QStringLiteral("--period")
                      << QStringLiteral("20") << QStringLiteral("--fault")
                      << QStringLiteral("garbage,drop,insert,header,trailer")
                      << QStringLiteral("--fault-every") << QStringLiteral("4")
                      << QStringLiteral("--silent-after") << QStringLiteral("50"));

    // Each garbled frame costs a close and a reopen; the link and its panel stay up.
    ASSERT_TRUE(waitFor([&] { return watch.reopens >= 5 || form().Pic1->isHidden(); }, 5000));
    EXPECT_EQ(watch.panelHides, 0);
    EXPECT_EQ(watch.replyTimeouts, 0);
    EXPECT_EQ(form().LabModel->text(), unit().modelLine);
    const Readback &limit = unit().readback.back();
    EXPECT_EQ((form().*(limit.label))->text(), limit.caption);
    const int receivesBefore = watch.receives;
    const int reopensBefore = watch.reopens;

    // Frames are still decoded between the faults.
    const QString lot = QStringLiteral("LOT: 2024-03-21");
    form().LabLot->setText(QString());
    EXPECT_TRUE(waitFor([&] { return form().LabLot->text() == lot || form().Pic1->isHidden(); }));
    EXPECT_EQ(form().LabLot->text(), lot);

    // The line goes down: the reply time-out resets the window.
    ASSERT_TRUE(waitFor([&] { return form().Pic1->isHidden(); }, 5000));
    EXPECT_EQ(watch.panelHides, 1);
    EXPECT_EQ(watch.replyTimeouts, 1);
    EXPECT_FALSE(window->serial().portOpen());
    EXPECT_TRUE(form().LabModel->text().isEmpty());
    EXPECT_FALSE(form().Cmd_Write->isEnabled());
    // About 200 ms; the bound only tells a reset from none.
    EXPECT_GE(watch.lastHideAfterReceiveMs, 150);
    EXPECT_LT(watch.lastHideAfterReceiveMs, 2000);
    RecordProperty("reset_after_last_frame_ms", static_cast<int>(watch.lastHideAfterReceiveMs));
    const int accepted = watch.receives - watch.reopens;
    EXPECT_GE(accepted, 10) << watch.receives << " blocks, " << watch.reopens << " rejected";
    EXPECT_GT(watch.receives, receivesBefore);
    EXPECT_GE(watch.reopens, reopensBefore);
    EXPECT_TRUE(boxes.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Simulator, EachUnit, ::testing::ValuesIn(kUnits), unitName);

TEST_F(EndToEnd, MisalignedStreamIsAlwaysResynchronised)
{
    // Every tenth frame loses a byte: the line slips, and every block after it is misaligned
    // until the window is back in step. Closing the port for the pause does not do that by
    // itself: the port opens again anywhere in a frame, and with frames back to back, or every
    // 40 ms against the 38 ms pause, most pauses would end in the same place again.
    struct Stream
    {
        const char *name;
        const char *period;
    };
    const Stream streams[] = {{"back to back", "0"}, {"every 40 ms", "40"}};
    for (const Stream &stream : streams) {
        SCOPED_TRACE(stream.name);
        connectTo({QStringLiteral("--period"), QString::fromLatin1(stream.period),
                   QStringLiteral("--fault"), QStringLiteral("drop"),
                   QStringLiteral("--fault-every"), QStringLiteral("10")});
        // Each pause must be followed by a decoded frame before the next one.
        int reopens = 0;
        int reopensWithoutFrame = 0;
        const QMetaObject::Connection counting =
            QObject::connect(form().Tim, &QTimer::timeout, &watch, [&] {
                ++reopens;
                if (form().LabLot->text().isEmpty())
                    ++reopensWithoutFrame;
                form().LabLot->setText(QString());
            });
        EXPECT_TRUE(waitFor([&] { return reopens >= 15 || form().Pic1->isHidden(); }, 30000))
            << reopens << " pauses";
        QObject::disconnect(counting);
        EXPECT_EQ(reopensWithoutFrame, 0) << "of " << reopens << " pauses";
        EXPECT_TRUE(form().Pic1->isVisible());
        EXPECT_EQ(watch.replyTimeouts, 0);
        EXPECT_EQ(watch.panelHides, 0);
        EXPECT_TRUE(boxes.boxes.empty());

        window->session().resetLink();
        sim.stop();
        watch.panelHides = 0;
    }
}

TEST_F(EndToEnd, SimulatorEndingResetsTheWindowAndConnectWorksAgain)
{
    connectTo({QStringLiteral("--period"), QStringLiteral("20")});
    sim.stop(); // hangs up the line
    ASSERT_TRUE(waitFor([&] { return form().Pic1->isHidden(); }, 2000));
    EXPECT_FALSE(window->serial().portOpen());
    EXPECT_TRUE(form().LabModel->text().isEmpty());
    EXPECT_TRUE(boxes.boxes.empty());

    // Without the simulator port 1 is a device that is not there: a name that never was one,
    // neither the freed terminal's (a test running beside this one may have it by now, should
    // the simulator have left its link behind) nor /dev/ttyUSB0 (an adapter may be plugged in).
    QFile::remove(sim.linkPath());
    ASSERT_TRUE(QFile::link(sim.linkPath() + QStringLiteral(".unplugged"), sim.linkPath()));
    form().Cmd_Start->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].first, "Wrong Port!");
    boxes.boxes.clear();

    connectTo({QStringLiteral("--model"), QStringLiteral("af404"), QStringLiteral("--period"),
               QStringLiteral("20")});
    EXPECT_EQ(form().LabModel->text(), "Model: VR-404 (A/F)");
    EXPECT_TRUE(form().Lab_AfSet->isVisible());
}

TEST_F(EndToEnd, DwellReachesTheUnitOnlyInServiceMode)
{
    connectTo({QStringLiteral("--period"), QStringLiteral("20")});
    ControlHandle *dwell = form().HSc_Dwell;
    ASSERT_EQ(sliderValue(dwell), 150);
    focusControl(dwell);
    ASSERT_TRUE(dwell->put(dispid::SliderValue, tarvil::Variant(300)));
    QTest::qWait(200);                  // several frames
    EXPECT_EQ(sliderValue(dwell), 300); // held by the user, left alone
    EXPECT_EQ(form().Lab_Dwell->text(), "Dwell: 150");

    // Let go: the slider returns to what the unit holds; nothing was sent.
    form().Text1->setFocus();
    EXPECT_TRUE(waitFor([&] { return sliderValue(dwell) == 150; }));
    EXPECT_FALSE(form().Cmd_Write->isEnabled());
    EXPECT_FALSE(sim.log().contains(QStringLiteral(" parameter "))) << sim.log().toStdString();

    // The access code typed anywhere on the window unlocks it: u = 400 at positions 1 and 2.
    QTest::keyClicks(form().Text1, QStringLiteral("qhmtqhmt"));
    focusControl(dwell);
    ASSERT_TRUE(dwell->put(dispid::SliderValue, tarvil::Variant(200)));
    expectLogLine(QStringLiteral("parameter\\s+AA 02 01 01 90 3E checksum=ok stored 1=01, 2=90$"));
    expectCaption(form().Lab_Dwell, QStringLiteral("Dwell: 200"));
}

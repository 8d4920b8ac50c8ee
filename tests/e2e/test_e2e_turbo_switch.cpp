// The turbo/RPM table of an A/F unit in turbo mode, and the one-time switches, end to end.

#include "e2efixture.h"

#include "window/turbotablepanel.h"

#include <QCheckBox>
#include <QSignalSpy>

#include <array>
#include <random>

namespace {

QStringList turboUnit()
{
    return {QStringLiteral("--model"), QStringLiteral("af606"),    QStringLiteral("--mode"),
            QStringLiteral("turbo"),   QStringLiteral("--period"), QStringLiteral("0")};
}

} // namespace

class TurboTable : public EndToEnd
{
protected:
    void clickCell(int c)
    {
        QTest::mouseClick(form().Lab_KD[static_cast<std::size_t>(c)], Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    const logic::TableEditState &edit() { return window->table().editState(); }
};

TEST_F(TurboTable, TurboShowsTheUnitsTableAndCellEditsReachIt)
{
    connectTo(turboUnit());
    ASSERT_TRUE(form().Cmd_TB->isVisible());
    EXPECT_EQ(form().Cmd_TB->text(), "Turbo");
    EXPECT_EQ(form().Cmd_46->text(), "Change To Idle");
    EXPECT_FALSE(form().VSc->widget()->isVisible()); // the idle group belongs to idle mode
    EXPECT_TRUE(form().Lab_Sp->text().startsWith(QStringLiteral("Turbo Step Motor: ")))
        << form().Lab_Sp->text().toStdString();

    QTest::mouseClick(form().Cmd_TB, Qt::LeftButton);
    EXPECT_EQ(form().Cmd_TB->text(), "Main");
    EXPECT_FALSE(form().Cmd_TB->isEnabled());
    EXPECT_TRUE(form().Pic2->isVisible());
    expectLogLine(QStringLiteral(
        "parameter\\s+AA 01 0C FC 00 B3 checksum=ok stored 12=FC; table frames start$"));
    ASSERT_TRUE(waitFor([&] { return form().Cmd_TB->isEnabled(); }));

    // ecusim's table: 2000 to 5500 r/min in steps of 500, steps 20 to 160, blow-off 6000 / 200;
    // each speed kept as a whole period (5500 r/min as 2727, which reads 5501).
    const std::array<const char *, 18> cells{"2000", "2500", "3000", "3500", "4000", "4500",
                                             "5000", "5501", "20",   "40",   "60",   "80",
                                             "100",  "120",  "140",  "160",  "6000", "200"};
    for (std::size_t c = 0; c < cells.size(); ++c)
        EXPECT_EQ(form().Lab_KD[c]->text(), cells[c]) << "cell " << c;

    // A step cell: 77 stored as 255 - 77 at position 49, width 1.
    clickCell(8);
    EXPECT_EQ(edit().CellPosition, 49);
    EXPECT_EQ(sliderValue(form().HSTB), 20);
    focusControl(form().HSTB);
    ASSERT_TRUE(form().HSTB->put(dispid::SliderValue, tarvil::Variant(77)));
    expectLogLine(QStringLiteral("parameter\\s+AA 01 31 B2 00 8E checksum=ok stored 49=B2$"));
    expectCaption(form().Lab_KD[8], QStringLiteral("77"));

    // A speed cell between its neighbours' periods 5000 and 3750: 3750 r/min is the period
    // 4000, sent as one two-byte position.
    clickCell(3);
    EXPECT_EQ(edit().CellPosition, 39);
    EXPECT_EQ(edit().CellOffset, 3750);
    EXPECT_EQ(sliderValue(form().HSTB, dispid::SliderMax), 1250);
    EXPECT_EQ(sliderValue(form().HSTB), 1250 - (4286 - 3750));
    focusControl(form().HSTB);
    ASSERT_TRUE(form().HSTB->put(dispid::SliderValue, tarvil::Variant(1000)));
    expectLogLine(
        QStringLiteral("parameter\\s+AA 02 27 0F A0 82 checksum=ok stored 39=0F, 40=A0$"));
    expectCaption(form().Lab_KD[3], QStringLiteral("3750"));
    EXPECT_EQ(form().Lab_KD[8]->text(), "77");

    // Back to the editors; the table frames keep coming but are never taken for live ones.
    QTest::mouseClick(form().Cmd_TB, Qt::LeftButton);
    EXPECT_EQ(form().Cmd_TB->text(), "Turbo");
    EXPECT_TRUE(form().Pic2->isHidden());
    QTest::qWait(200);
    EXPECT_EQ(form().LabModel->text(), "Model: VR-606 (A/F)");
    EXPECT_EQ(watch.reopens, 0);
    EXPECT_EQ(watch.panelHides, 0);
    EXPECT_TRUE(boxes.boxes.empty());
}

namespace {

struct Switch
{
    const char *name;
    QStringList unit;
    const char *modelBefore;
    const char *captionBefore;
    const char *outcome; // what ecusim logs for the switch
    const char *modelAfter;
    const char *captionAfter;
};

void PrintTo(const Switch &s, std::ostream *out)
{
    *out << s.name;
}

class OneTimeSwitch : public EndToEnd, public ::testing::WithParamInterface<Switch>
{
};

} // namespace

TEST_P(OneTimeSwitch, SwitchReidentifiesTheUnit)
{
    const Switch &s = GetParam();
    // Whole frames with gaps, so that a frame cut by the switch realigns at once.
    connectTo(s.unit + QStringList{QStringLiteral("--no-pacing"), QStringLiteral("--period"),
                                   QStringLiteral("40")});
    EXPECT_EQ(form().LabModel->text(), s.modelBefore);
    ASSERT_TRUE(form().Cmd_46->isVisible());
    ASSERT_TRUE(form().Cmd_46->isEnabled());
    EXPECT_EQ(form().Cmd_46->text(), s.captionBefore);
    const int hidesBefore = watch.panelHides;

    // Right after a frame, so that none is on its way while the unit switches: a frame the
    // unit sent before it saw the command would be identified with the old configuration,
    // and nothing identifies the unit again while the link stays up.
    const int receives = watch.receives;
    ASSERT_TRUE(waitFor([&] { return watch.receives > receives; }));
    QTest::mouseClick(form().Cmd_46, Qt::LeftButton);
    EXPECT_FALSE(form().Cmd_46->isEnabled());
    expectLogLine(QStringLiteral("switch\\s+AA 55 48 07 0D 5B checksum=ok %1$")
                      .arg(QString::fromLatin1(s.outcome)));
    ASSERT_TRUE(waitFor([&] { return form().Cmd_46->text() == s.captionAfter; }))
        << form().Cmd_46->text().toStdString();
    EXPECT_EQ(form().LabModel->text(), s.modelAfter);
    EXPECT_TRUE(form().Pic1->isVisible());
    EXPECT_EQ(watch.panelHides, hidesBefore + 1); // hidden by the switch only
    EXPECT_FALSE(form().Cmd_46->isEnabled());     // offered once
    EXPECT_EQ(watch.replyTimeouts, 0);
    EXPECT_TRUE(boxes.boxes.empty());

    if (std::string(s.name) == "cylinders") {
        // The four-cylinder look; the unit keeps its limits' speeds across the switch.
        EXPECT_TRUE(form().Che[4]->isHidden());
        EXPECT_EQ(form().Che[3]->text(), "A Cyl");
        expectCaption(form().Lab_MaxRPM, QStringLiteral("Max RPM: 5800.5 (r/min)"));
        expectCaption(form().Lab_RatedRPM, QStringLiteral("Rated RPM: 5000.0 (r/min)"));
        expectCaption(form().Lab_Base, QStringLiteral("Base Curve: 2000"));
    } else {
        // Turbo mode: the table button, the turbo stepper caption, no idle editors.
        EXPECT_TRUE(form().Cmd_TB->isVisible());
        EXPECT_EQ(form().Cmd_TB->text(), "Turbo");
        EXPECT_TRUE(form().Lab_Sp->text().startsWith(QStringLiteral("Turbo Step Motor: ")))
            << form().Lab_Sp->text().toStdString();
        EXPECT_FALSE(form().VSc->widget()->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Simulator, OneTimeSwitch,
    ::testing::Values(Switch{"cylinders",
                             {QStringLiteral("--model"), QStringLiteral("ign6"),
                              QStringLiteral("--offer")},
                             "Model: VR-606 (Ignition)",
                             "Change To 4 Cly",
                             "6 -> 4 cylinders",
                             "Model: VR-404 (Ignition)",
                             "Change To 6 Cly"},
                      Switch{"mode",
                             {QStringLiteral("--model"), QStringLiteral("af606"),
                              QStringLiteral("--mode"), QStringLiteral("offer")},
                             "Model: VR-606 (A/F)",
                             "Change To Turbo",
                             "idle -> turbo",
                             "Model: VR-606 (A/F)",
                             "Change To Idle"}),
    [](const ::testing::TestParamInfo<Switch> &info) { return std::string(info.param.name); });

TEST_F(EndToEnd, SwitchClickedAtAnyMomentIdentifiesTheUnitAnew)
{
    // Frames every 40 ms at the line rate, byte by byte, as a unit sends them: a click comes
    // while a frame is on the line, while one is decoded or in the gap, and what the unit sends
    // while the tool's side is closed is lost.
    connectTo({QStringLiteral("--model"), QStringLiteral("ign6"), QStringLiteral("--offer"),
               QStringLiteral("--period"), QStringLiteral("40")});
    const QString six = QStringLiteral("Model: VR-606 (Ignition)");
    const QString four = QStringLiteral("Model: VR-404 (Ignition)");
    ASSERT_EQ(form().LabModel->text(), six);

    // Moments drawn at random but the same in every run, not timed to the frames.
    std::minstd_rand rng(13);
    std::uniform_int_distribution<int> pauseMs(0, 120);
    int switches = 0;
    int ignored = 0;
    while (switches < 50) {
        ASSERT_LE(ignored, 10) << "the clicks keep coming during pauses";
        const QString next = form().LabModel->text() == six ? four : six;
        // The switch is offered once a run; each round stands for a fresh one.
        form().Cmd_46->setEnabled(true);
        QTest::qWait(pauseMs(rng));
        QSignalSpy clicked(form().Cmd_46, &QPushButton::clicked);
        harness::postQuickClick(form().Cmd_46);
        ASSERT_TRUE(clicked.wait(5000)) << "round " << switches + ignored;
        if (form().Cmd_46->isEnabled()) {
            // The port was closed for a resynchronising pause: there was nobody to tell.
            EXPECT_TRUE(form().Pic1->isVisible());
            ++ignored;
            continue;
        }
        ++switches;
        ASSERT_TRUE(waitFor(
            [&] { return form().Pic1->isVisible() && form().LabModel->text() == next; }, 5000))
            << "switch " << switches << ": the panel is "
            << (form().Pic1->isVisible() ? "shown" : "hidden") << ", model line \""
            << form().LabModel->text().toStdString() << "\", port "
            << (window->serial().portOpen() ? "open" : "closed") << "; ecusim log:\n"
            << sim.log().right(2000).toStdString();
    }
    EXPECT_EQ(sim.log().count(QStringLiteral(" switch ")), 50);
    EXPECT_EQ(watch.replyTimeouts, 0);
    EXPECT_TRUE(boxes.boxes.empty());
}

// A technician's quick click on an editor slider of the connected window: one step, and one
// parameter frame for it, however long the slider keeps the focus afterwards.

#include "e2efixture.h"

#include "support/postedinput.h"

#include <algorithm>

namespace {

struct Click
{
    const char *name;
    const char *pane;   // the slider's element that is clicked
    int x;              // where, in the slider's pixels
    std::int32_t value; // the slider's value after the one step
    const char *frame;  // the parameter frame for it, as ecusim logs it
};

// A fresh 6-cylinder unit holds Max RPM as the word 862 at positions 9 and 10, which
// HSc_MaxRPM (0..4167, LargeChange 5, 225 pixels long) shows as 4138 = 4167 + 833 - 862; its
// thumb lies from 168 to 207.
const Click kClicks[] = {
    {"right arrow", "PicArrDn", 215, 4139, "AA 02 09 03 5D 15"},
    {"left arrow", "PicArrUp", 5, 4137, "AA 02 09 03 5F 17"},
    {"track before the thumb", "PicBar", 50, 4133, "AA 02 09 03 63 1B"},
};

class SliderClick : public EndToEnd, public ::testing::WithParamInterface<Click>
{
};

void PrintTo(const Click &click, std::ostream *out)
{
    *out << click.name;
}

std::string clickName(const ::testing::TestParamInfo<Click> &info)
{
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

} // namespace

TEST_P(SliderClick, OneQuickClickSendsOneParameterFrame)
{
    const Click &click = GetParam();
    connectTo({QStringLiteral("--period"), QStringLiteral("20")});
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ControlHandle *slider = form().HSc_MaxRPM;
    ASSERT_EQ(sliderValue(slider), 4138);
    QWidget *pane = slider->widget()->findChild<QWidget *>(QLatin1String(click.pane));
    ASSERT_TRUE(pane);

    // Press and release wait together, so the editor's change handler, which lets pending
    // events run, sees the button come up before the press has finished.
    harness::quickClick(pane, QPoint(click.x, 7) - pane->pos());
    EXPECT_TRUE(pane->hasFocus());
    expectLogLine(QStringLiteral("parameter\\s+%1 checksum=ok").arg(QLatin1String(click.frame)));

    // Some forty frames more, over a second: a repeat would have started after 400 ms and
    // sent a frame for every further step. The slider keeps the focus all along.
    const int seen = watch.receives;
    ASSERT_TRUE(waitFor([&] { return watch.receives >= seen + 40; }, 15000));
    EXPECT_TRUE(pane->hasFocus());
    const QString log = sim.log();
    EXPECT_EQ(log.count(QRegularExpression(QStringLiteral("parameter\\s+AA 02 09 "))), 1)
        << log.toStdString();
    EXPECT_EQ(sliderValue(slider), click.value);
    EXPECT_EQ(watch.panelHides, 0);
    EXPECT_TRUE(boxes.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Simulator, SliderClick, ::testing::ValuesIn(kClicks), clickName);

#include "gauge/metergraph.h"

#include "binding/propertybag.h"
#include "numeric/runtimeerror.h"

#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using tarvil::MeterGraph;

namespace {

// The tool's gauges: 2895 twips, 193 logical pixels square. The centre of the scale lies at
// 1432.5 twips = 95.5 px; the needle reaches 1227.2 twips = 81.8 px from it.
constexpr int kSide = 193;

class PaintSpy : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            regions << static_cast<QPaintEvent *>(e)->region();
        return false;
    }
    QList<QRegion> regions;
};

std::unique_ptr<MeterGraph> makeGauge()
{
    auto g = std::make_unique<MeterGraph>();
    g->setObjectName("MgRpm");
    g->Initialize();
    g->InitProperties();
    g->resize(kSide, kSide);
    return g;
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

std::unique_ptr<MeterGraph> makeShownGauge()
{
    auto g = makeGauge();
    g->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(g.get()));
    settle();
    return g;
}

bool isWhite(QColor c)
{
    return c.red() > 200 && c.green() > 200 && c.blue() > 200;
}
// An antialiased 1 px line across the pixel grid is grey rather than white.
bool isLight(QColor c)
{
    return c.red() > 90 && qAbs(c.red() - c.green()) < 20 && qAbs(c.red() - c.blue()) < 20;
}
bool isGreen(QColor c)
{
    return c.green() > 100 && c.red() < 80 && c.blue() < 80;
}
bool isRed(QColor c)
{
    return c.red() > 150 && c.green() < 60 && c.blue() < 60;
}
bool isBlack(QColor c)
{
    return c.red() < 30 && c.green() < 30 && c.blue() < 30;
}

// Whether some pixel within `radius` of (x, y) passes `test`: antialiasing spreads thin lines.
bool anyNear(const QImage &img, int x, int y, int radius, bool (*test)(QColor))
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (img.rect().contains(x + dx, y + dy) && test(img.pixelColor(x + dx, y + dy)))
                return true;
    return false;
}

} // namespace

TEST(MeterGraph, RenderingShowsFaceTicksAndNeedle)
{
    const auto g = makeShownGauge();
    QImage img = g->grab().toImage();
    ASSERT_EQ(img.size(), QSize(kSide, kSide));

    // The face: a black disc with a green rim touching the four sides, black outside it.
    EXPECT_TRUE(anyNear(img, 96, 0, 1, isGreen));
    EXPECT_TRUE(anyNear(img, 0, 96, 1, isGreen));
    EXPECT_TRUE(anyNear(img, 192, 96, 1, isGreen));
    EXPECT_TRUE(anyNear(img, 96, 192, 1, isGreen));
    EXPECT_TRUE(isBlack(img.pixelColor(4, 4)));
    EXPECT_TRUE(isBlack(img.pixelColor(120, 80)));
    // The last tick of the red zone sits at the end of the arc, lower right.
    EXPECT_TRUE(anyNear(img, 158, 158, 1, isRed));
    // After the redraw the needle is parked at the start of the scale, lower left.
    EXPECT_TRUE(anyNear(img, 60, 131, 1, isLight));
    EXPECT_FALSE(anyNear(img, 95, 50, 2, isWhite));

    g->setValue(1750); // mid-range: straight up
    settle();
    img = g->grab().toImage();
    EXPECT_TRUE(isWhite(img.pixelColor(95, 30)));
    EXPECT_TRUE(isWhite(img.pixelColor(95, 60)));
    EXPECT_TRUE(isWhite(img.pixelColor(95, 104))); // the tail, below the centre
    EXPECT_FALSE(anyNear(img, 60, 131, 2, isLight));
    EXPECT_TRUE(anyNear(img, 0, 96, 1, isGreen));
}

TEST(MeterGraph, ValueChangeRepaintsOnlyNeedleAndText)
{
    const auto g = makeShownGauge();
    PaintSpy spy;
    g->installEventFilter(&spy);

    g->setValue(1750);
    settle();
    ASSERT_FALSE(spy.regions.isEmpty());
    QRegion painted;
    for (const QRegion &r : spy.regions)
        painted += r;
    EXPECT_TRUE(painted.contains(QPoint(60, 131))); // where the needle was
    EXPECT_TRUE(painted.contains(QPoint(95, 20)));  // where it is now
    EXPECT_TRUE(painted.contains(QPoint(96, 160))); // the value text
    EXPECT_FALSE(painted.contains(QPoint(185, 8)));
    EXPECT_FALSE(painted.contains(QPoint(150, 40)));

    // Settings that change nothing on screen until Max is assigned paint nothing.
    spy.regions.clear();
    g->setTHi(10);
    g->setTMax(20);
    g->setValue(1750);
    settle();
    EXPECT_TRUE(spy.regions.isEmpty());

    g->setMax(3500);
    settle();
    ASSERT_FALSE(spy.regions.isEmpty());
    EXPECT_TRUE(spy.regions.last().contains(QPoint(185, 8)));
}

TEST(MeterGraph, PartialRepaintsLeaveNoTrails)
{
    // What the screen holds after a run of value changes, each repainting only its own area,
    // must be what a full paint of the final state gives.
    const auto g = makeShownGauge();
    for (const float v : {500.f, 1200.f, 3100.f, 2000.f, 10.f, 3500.f, 1751.f}) {
        g->setValue(v);
        settle();
    }
    g->setFmt("0.0 r/min"); // a wider value text
    settle();
    g->setValue(900);
    settle();
    const QImage onScreen =
        g->screen()->grabWindow(g->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage full = g->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(onScreen.size(), full.size());
    EXPECT_EQ(onScreen, full);
}

TEST(MeterGraph, HiddenGaugeDoesNoPainting)
{
    const auto g = makeShownGauge();
    g->hide();
    PaintSpy spy;
    g->installEventFilter(&spy);
    g->setValue(1000);
    g->setFmt("0.0 r/min");
    g->setMax(4000);
    settle();
    EXPECT_TRUE(spy.regions.isEmpty());
    EXPECT_EQ(g->accessibleDescription(), "1000.0 r/min");

    // Showing it again redraws: the needle is parked, the text is current.
    g->show();
    settle();
    EXPECT_FALSE(spy.regions.isEmpty());
    const QImage img = g->grab().toImage();
    EXPECT_FALSE(anyNear(img, 95, 50, 2, isWhite));
    EXPECT_TRUE(anyNear(img, 60, 131, 1, isLight));
}

TEST(MeterGraph, AccessibleNameAndDescription)
{
    const auto g = makeGauge();
    EXPECT_EQ(g->accessibleName(), "MgRpm");
    EXPECT_EQ(g->accessibleDescription(), "0 r/min");
    g->setValue(1831.05f);
    EXPECT_EQ(g->accessibleDescription(), "1831 r/min");
    g->setFmt("0.0 r/min");
    EXPECT_EQ(g->accessibleDescription(), "1831.1 r/min");
    g->setObjectName("MgO2");
    EXPECT_EQ(g->accessibleName(), "MgO2");
}

TEST(MeterGraph, ResizeLaysOutInTwipsAndErrorsReachTheCaller)
{
    const auto g = makeShownGauge();
    g->resize(200, 100);
    EXPECT_EQ(g->model().controlWidth(), 3000);
    EXPECT_EQ(g->model().controlHeight(), 1500);
    EXPECT_FLOAT_EQ(g->model().CenterX(), 1485);
    EXPECT_FLOAT_EQ(g->model().Radius(), 705);

    g->setMax(0);
    EXPECT_THROW(g->setValue(7), numeric::RuntimeError);

    tarvil::PropertyBag bag;
    g->WriteProperties(bag);
    EXPECT_TRUE(bag.contains("max"));
    EXPECT_FALSE(bag.contains("value"));
}

TEST(MeterGraph, MeasuredTextsFitTheirElements)
{
    // The widget measures with the font it paints with, so an auto-sized number has the width
    // of its glyphs: wider texts are wider, and the same text at a larger size is larger.
    const auto g = makeGauge();
    const tarvil::MeterGraphModel &m = g->model();
    g->setMax(350000); // numbers become 4 digits at the following redraw
    g->setMax(350000);
    ASSERT_EQ(m.scaleNumber(35)->text, "3500");
    EXPECT_GT(m.scaleNumber(35)->width, m.scaleNumber(0)->width * 3);
    EXPECT_GT(m.scaleNumber(0)->height,
              m.scaleNumber(0)->fontSize * 20); // taller than one point per twip
}

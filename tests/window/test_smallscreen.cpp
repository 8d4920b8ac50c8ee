// The windows on a small screen: a 1024 × 600 netbook's, at the scale 1 and 1.5 (ctest runs
// this program under the offscreen platform given that screen, once at each scale). Every
// button a technician needs and the charts' time axis lie within the room the screen has for
// windows, or can be scrolled into it.

#include "windowfixture.h"

#include "logic/calibration.h"
#include "workshop/chartwindow.h"
#include "workshop/comparedialog.h"
#include "workshop/screenfit.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>

#include <cmath>

namespace {

QRect availableRoom()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QRect globalRect(const QWidget *widget, const QRect &rect)
{
    return {widget->mapToGlobal(rect.topLeft()), rect.size()};
}

QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Brings `rect` of `inner`, a widget inside `scroll`, into the scroll area's view, as the
// technician would by scrolling, and tells whether all of it is then in view.
bool scrolledIntoView(QScrollArea *scroll, const QWidget *inner, const QRect &rect)
{
    const QPoint centre = inner->mapTo(scroll->widget(), rect.center());
    scroll->ensureVisible(centre.x(), centre.y(), rect.width() / 2 + 1, rect.height() / 2 + 1);
    QCoreApplication::processEvents();
    const QRect view = globalRect(scroll->viewport(), scroll->viewport()->rect());
    return view.contains(globalRect(inner, rect));
}

// A restore with many rows and long reasons, as a real file gives.
RestoreSummary largeRestore()
{
    FrameBuilder unitFrame = ignitionFrame(6);
    FrameBuilder fileFrame = ignitionFrame(6);
    fileFrame.byte(3, 7).byte(4, 9).byte(11, 12);
    RestoreSummary summary;
    summary.fileName = QStringLiteral("/home/shop/customers/a-rather-long-name-of-a-file.orvcal");
    summary.unit = logic::reportedCalibration(unitFrame.frame(), {}).value_or(logic::Calibration{});
    summary.file = logic::reportedCalibration(fileFrame.frame(), {}).value_or(logic::Calibration{});
    summary.comparison = logic::compareCalibrations(summary.unit, summary.file);
    for (int i = 0; i < 6; ++i)
        summary.plan.writes.push_back({"adRpm", "Ad/RPM", "188", 3, {2, 188}});
    for (const auto reason :
         {logic::SkipReason::LockedOutsideServiceMode, logic::SkipReason::LotDateOutsideServiceMode,
          logic::SkipReason::EditorCannotSet, logic::SkipReason::LockedOutsideServiceMode})
        summary.plan.skips.push_back({"dwell", "Dwell", "150", "100", reason});
    summary.changedNote = QStringLiteral("The ECU's values changed since the file was chosen.");
    return summary;
}

} // namespace

TEST(SmallScreen, RunsOnTheNetbookScreen)
{
    // The forced screen is in use: its pixels are 1024 × 600, whatever the scale.
    const QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QSizeF pixels = QSizeF(screen->geometry().size()) * screen->devicePixelRatio();
    EXPECT_NEAR(pixels.width(), 1024, 2);
    EXPECT_NEAR(pixels.height(), 600, 2);
}

TEST(SmallScreen, FittedSizeStaysWithinTheRoomUnlessTheWindowCannotShrink)
{
    struct Case
    {
        const char *name;
        QSize wanted, minimum, room, expected;
    };
    const Case cases[] = {
        {"room enough", {640, 640}, {200, 150}, {1920, 1050}, {640, 640}},
        {"too short", {640, 640}, {200, 150}, {1024, 570}, {640, 570}},
        {"too narrow and short", {900, 760}, {300, 200}, {683, 400}, {683, 400}},
        {"smaller than the window can be", {900, 760}, {300, 200}, {250, 120}, {300, 200}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScreenFit::fitted(c.wanted, c.minimum, c.room), c.expected);
    }
}

TEST_F(WindowTest, OnTheNetbookTheMainWindowFitsAndCloseCanBeReached)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    connectLink();
    receive(ignitionFrame(6).bytes());
    const QRect room = availableRoom();
    EXPECT_TRUE(room.contains(window->frameGeometry()))
        << describe(window->frameGeometry()).toStdString() << " in "
        << describe(room).toStdString();
    auto *scroll = window->findChild<QScrollArea *>(QStringLiteral("formScrollArea"));
    ASSERT_NE(scroll, nullptr);
    for (QWidget *button : std::initializer_list<QWidget *>{form().Cmd_End, form().Cmd_Write}) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_TRUE(scrolledIntoView(scroll, button, button->rect()));
        EXPECT_TRUE(room.contains(globalRect(button, button->rect())));
    }
}

TEST_F(WindowTest, OnTheNetbookTheRestoreConfirmationShowsItsButtons)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    RestoreDialog dialog(largeRestore(), window.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QRect room = availableRoom();
    EXPECT_TRUE(room.contains(dialog.frameGeometry()))
        << describe(dialog.frameGeometry()).toStdString() << " in " << describe(room).toStdString();
    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_EQ(buttons->buttons().size(), 2);
    for (const QAbstractButton *button : buttons->buttons()) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_TRUE(button->isVisible());
        const QRect shown = globalRect(button, button->rect());
        EXPECT_TRUE(room.contains(shown))
            << describe(shown).toStdString() << " in " << describe(room).toStdString();
        EXPECT_TRUE(globalRect(&dialog, dialog.rect()).contains(shown));
    }
    // What is read above them can be scrolled to: the last of the reasons.
    auto *scroll = dialog.findChild<QScrollArea *>(QStringLiteral("restoreScrollArea"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scrolledIntoView(scroll, scroll->widget(),
                                 QRect(0, scroll->widget()->height() - 10, 10, 10)));
}

TEST_F(WindowTest, OnTheNetbookTheChartsShowTheirTimeAxis)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ChartWindow charts(*window);
    charts.showAndRaise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&charts));
    charts.refresh();
    const QRect room = availableRoom();
    EXPECT_TRUE(room.contains(charts.frameGeometry()))
        << describe(charts.frameGeometry()).toStdString() << " in " << describe(room).toStdString();
    const QRect axis = charts.timeAxisRect();
    ASSERT_GT(axis.height(), 0);
    auto *scroll = charts.findChild<QScrollArea *>(QStringLiteral("ChartScrollArea"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scrolledIntoView(scroll, charts.plotWidget(), axis))
        << describe(axis).toStdString() << " of the plot ("
        << describe(charts.plotWidget()->rect()).toStdString() << ", minimum "
        << charts.plotWidget()->minimumHeight() << ") in a view of "
        << describe(scroll->viewport()->rect()).toStdString();
    const QRect shown = globalRect(charts.plotWidget(), axis);
    EXPECT_TRUE(room.contains(shown))
        << describe(shown).toStdString() << " in " << describe(room).toStdString();
    // Each strip keeps room for its values, the last one, above the axis, too.
    for (std::size_t c = 0; c < logic::kChartColumns; ++c)
        EXPECT_GE(charts.stripRect(c).height(), QFontMetrics(charts.font()).height()) << c;
    EXPECT_GE(charts.stripRect(logic::kChartColumns - 1).height(), charts.stripRect(0).height());
}

TEST_F(WindowTest, OnTheNetbookASizeGivenToTheChartsIsKeptWhereItFits)
{
    ChartWindow charts(*window);
    charts.showAndRaise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&charts));
    const QSize room = availableRoom().size();
    const QSize given = (room * 3 / 4).expandedTo(charts.minimumSizeHint());
    charts.resize(given);
    charts.hide();
    charts.showAndRaise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&charts));
    EXPECT_EQ(charts.size(), given);
    // Too large for the screen, it is made smaller when shown again.
    charts.resize(room * 2);
    charts.hide();
    charts.showAndRaise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&charts));
    EXPECT_TRUE(availableRoom().contains(charts.frameGeometry()));
}

/*
 * Checks the window as start-up leaves it and what it does afterwards: its size and the placement
 * of panels and table cells, which controls are hidden or disabled, the timers' intervals and
 * which of them run, the names and descriptions that assistive technology reads, the clock, the
 * web link and closing. Each test works on the WindowTest fixture's window through form() and
 * drives it with the fixture's helpers connectLink, receive, settle and its clock now. Positions
 * designed in twips are compared by turning widget pixels into twips with twips().
 */
#include "windowfixture.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

#include "window/controls.h"

#include <functional>

namespace {
// Fifteen twips per pixel: a widget at y 66 pixels sits at 990 twips, so the designed numbers can
// be compared as they are written.
int twips(int pixels)
{
    return pixels * 15;
}
} // namespace

TEST_F(WindowTest, StartState)
{
    Form &f = form();
    EXPECT_EQ(window->windowTitle(), "GAS Calibration");
    // The client area keeps the form's size; the window grows by the menu bar above it and the
    // status bar below it, and nothing else.
    EXPECT_EQ(f.Test->size(), QSize(11910 / 15, 8520 / 15));
    // The client area starts at x 0, right under the menu bar.
    EXPECT_EQ(f.Test->mapTo(window.get(), QPoint(0, 0)), QPoint(0, window->menuBar()->height()));
    EXPECT_EQ(window->width(), 11910 / 15);
    // With 11910 / 15 = 794 and 8520 / 15 = 568, the window is 794 pixels wide and 568 pixels plus
    // both bars high; any other frame or margin breaks this sum.
    EXPECT_EQ(window->height(),
              window->menuBar()->height() + 8520 / 15 + window->statusBar()->height());
    EXPECT_EQ(window->statusBar()->y(), window->menuBar()->height() + 8520 / 15);
    EXPECT_FALSE(window->formScrolls());

    // The braced list needs a single element type, so every pointer that is not already a QWidget
    // pointer is cast to one.
    for (QWidget *hidden :
         {f.Pic1, f.Pic2, static_cast<QWidget *>(f.Calendar1), static_cast<QWidget *>(f.Cmd_TB),
          static_cast<QWidget *>(f.Cmd_46), static_cast<QWidget *>(f.LabM)})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    EXPECT_FALSE(f.Cmd_Write->isEnabled());
    EXPECT_FALSE(f.HSTB->get(dispid::SliderEnabled).toBool());
    // Eight port entries, and the first one, "1", is chosen.
    EXPECT_EQ(f.ComPort->currentText(), "1");
    EXPECT_EQ(f.ComPort->count(), 8);
    EXPECT_TRUE(f.Cmd_Start->isVisible());
    EXPECT_TRUE(f.LabReg->isVisible());

    // Regions of the panels, in twips.
    EXPECT_EQ(QRect(twips(f.Pic1->x()), twips(f.Pic1->y()), twips(f.Pic1->width()),
                    twips(f.Pic1->height())),
              QRect(0, 990, 11895, 7455));
    // Pic2 spans 5280 to 7575 twips, which lies inside Pic1's span of 990 to 8445, or 352 to 505
    // pixels inside 66 to 563.
    EXPECT_EQ(QRect(twips(f.Pic2->x()), twips(f.Pic2->y()), twips(f.Pic2->width()),
                    twips(f.Pic2->height())),
              QRect(0, 5280, 11895, 2295));

    // The two gauges the receiver sets out of view.
    EXPECT_GE(twips(f.MgAT->widget()->y()), 8520);
    // At or below 8520 twips, the client area's height, both gauges lie beyond its bottom edge.
    EXPECT_GE(twips(f.MgMap->widget()->y()), 8520);

    // Only Ti runs at start, once a second; Tim and TimOut already have their intervals but are
    // stopped.
    EXPECT_EQ(f.Tim->interval(), 40);
    EXPECT_FALSE(f.Tim->isActive());
    EXPECT_EQ(f.TimOut->interval(), 500);
    EXPECT_FALSE(f.TimOut->isActive());
    EXPECT_TRUE(f.Ti->isActive());
    EXPECT_EQ(f.Ti->interval(), 1000);
}

TEST_F(WindowTest, TableCellsArePlacedInTwoRows)
{
    const auto &cells = form().Lab_KD;
    for (QLabel *cell : cells)
        ASSERT_NE(cell, nullptr);
    const auto left = [&](int i) { return twips(cells[static_cast<std::size_t>(i)]->x()); };
    const auto top = [&](int i) { return twips(cells[static_cast<std::size_t>(i)]->y()); };
    EXPECT_EQ(left(0), 1470);
    EXPECT_EQ(top(0), 660);
    // Cells 0 to 7 form the top row, 1020 twips apart, so cell 7 sits at 1470 + 7 × 1020 = 8610;
    // cells 9 to 15 sit 600 twips lower, each under cell i.
    for (int i = 1; i <= 7; ++i) {
        EXPECT_EQ(left(i), 1470 + i * 1020) << i;
        EXPECT_EQ(top(i), 660) << i;
        EXPECT_EQ(left(i + 8), left(i)) << "cell " << i + 8 << " under cell " << i;
        EXPECT_EQ(top(i + 8), 1260);
    }
    // Cell 15 lands under cell 7 at 8610, while cells 16 and 17 form a column of their own at
    // 10260, one in each row.
    EXPECT_EQ(left(15), 8610);
    EXPECT_EQ(left(16), 10260);
    EXPECT_EQ(top(16), 660);
    EXPECT_EQ(left(17), 10260);
    EXPECT_EQ(top(17), 1260);
    for (QLabel *cell : cells) {
        EXPECT_EQ(cell->text(), "0000");
        EXPECT_EQ(cell->size(), cells[0]->size());
        EXPECT_EQ(cell->font(), cells[0]->font());
    }
}

TEST_F(WindowTest, EveryControlCarriesItsNameAndWhatItShows)
{
    struct Case
    {
        const char *name;
        const char *shows;
    };
    // Each name is looked up as an object name exactly as written, brackets included; the
    // accessible name must equal it and the description must equal the shown text.
    const Case cases[] = {
        {"Cmd_Start", "Connect"},
        {"Cmd_Write", "Write"},
        {"Cmd_End", "Close"},
        {"Cmd_46", "Change To 4 Cly"},
        {"Cmd_TB", "Turbo"},
        {"LabModel", "Model:"},
        {"LabLot", "LOT:"},
        {"Lab_KD(9)", "0000"},
        {"Che(3)", "E Cyl"},
        {"Lab_K(2)", "Turbo Control"},
        {"LabReg", "Please select CommPort:"},
        {"Lab_K(4)", "Technologie Kestrona Canada"},
    };
    for (const auto &c : cases) {
        auto *w = window->findChild<QWidget *>(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->accessibleName(), c.name);
        EXPECT_EQ(w->accessibleDescription(), QString::fromUtf8(c.shows)) << c.name;
    }
    // These controls are checked for their name only.
    for (const char *tarvil : {"MgRpm", "MgWT", "HSTB", "VSc", "Hsc_AfMax"}) {
        auto *w = window->findChild<QWidget *>(QString::fromLatin1(tarvil));
        ASSERT_NE(w, nullptr) << tarvil;
        EXPECT_EQ(w->accessibleName(), tarvil);
    }
}

TEST_F(WindowTest, DescriptionsFollowWhatTheControlsShow)
{
    // Screen readers and UI automation read what a control shows from its description.
    Form &f = form();
    struct Case
    {
        const char *name;
        std::string atStart;
        std::function<void()> change; // none: the control always shows the same
        std::string afterwards;
    };
    const std::string today =
        QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    // Each case reads the description at start and, if it has a change, applies it, settles and
    // reads it again.
    const Case cases[] = {
        {"ComPort", "1", [&] { f.ComPort->setCurrentIndex(4); }, "5"},
        {"Text1", "Text1", [&] { f.Text1->setText(QStringLiteral("abc")); }, "abc"},
        {"Calendar1", today, [&] { f.Calendar1->setSelectedDate(QDate(2009, 3, 21)); },
         "2009-03-21"},
        {"Image1", "Technologie Kestrona Canada logo", {}, {}},
        {"PicSp", "0 %", [&] { static_cast<ui::StepBar *>(f.PicSp)->setFill(0.25, Qt::red); },
         "25 %"},
        {"LabData", "2024-05-17 14:03:09",
         [&] {
             // now is the clock that writeClock reads, so one second more turns :09 into :10.
             now = now.addSecs(1);
             window->writeClock();
         },
         "2024-05-17 14:03:10"},
        {"LabLot", "LOT:",
         [&] {
             // The lot text changes only through a frame received over a connected link.
             connectLink();
             receive(airFuelFrame(14).word(17, 16, 4725).bytes());
         },
         "LOT: 2009-03-21"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *w = window->findChild<QWidget *>(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->accessibleDescription().toStdString(), c.atStart);
        if (c.change) {
            c.change();
            // Settling first lets updates queued by the change run before the description is read.
            settle();
            EXPECT_EQ(w->accessibleDescription().toStdString(), c.afterwards);
        }
    }

    // Every control that shows something says what; only the client area, the panels and the
    // lines, which show nothing of their own, have no description.
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        // Widgets without an accessible name are skipped, as are panels, lines and the client
        // area.
        if (w->accessibleName().isEmpty() || qobject_cast<ui::Panel *>(w) ||
            qobject_cast<ui::Line *>(w) || w == f.Test)
            continue;
        EXPECT_FALSE(w->accessibleDescription().isEmpty()) << w->accessibleName().toStdString();
    }
}

TEST_F(WindowTest, ClockShowsTheTimeAndRollsOverAtMidnight)
{
    // Start-up already wrote the clock: never the design text.
    EXPECT_EQ(form().LabData->text(), "2024-05-17 14:03:09");

    // From the last second of a year, one second more must carry over into the day, the month and
    // the year.
    now = QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59));
    window->writeClock();
    EXPECT_EQ(form().LabData->text(), "2024-12-31 23:59:59");
    now = now.addSecs(1);
    window->writeClock();
    EXPECT_EQ(form().LabData->text(), "2025-01-01 00:00:00");
    EXPECT_EQ(form().LabData->accessibleDescription(), "2025-01-01 00:00:00");
}

TEST_F(WindowTest, WebLinkOpensTheMakersPage)
{
    QTest::mouseClick(form().LabWeb, Qt::LeftButton);
    // The click must hand exactly one URL to openedUrls.
    ASSERT_EQ(openedUrls.size(), 1u);
    EXPECT_EQ(openedUrls[0].scheme(), "https");
    EXPECT_TRUE(openedUrls[0].host().endsWith(".example"));
}

TEST_F(WindowTest, CloseRequestClosesThePortAndEnds)
{
    connectLink();
    ASSERT_TRUE(fake->portOpen());
    // serviceMode is set here so that the test can check that closing clears it.
    state().serviceMode = true;
    window->close();
    EXPECT_FALSE(fake->portOpen());
    EXPECT_FALSE(state().serviceMode);
    // programEnds counts how often the program was ended: exactly once.
    EXPECT_EQ(programEnds, 1);
}

// The job window's dialogs on their own: the data and the callbacks are the test's, the widgets
// are found through the accessibility tree by the names a screen reader gives them, and input
// comes as keys and clicks.

#include "support/calibrationunit.h"
#include "workshop/comparedialog.h"
#include "workshop/jobdialogs.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

// Texts as they read in a failure's message.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The widget of class W that the accessibility tree under `root` names `name`.
QObject *findNamed(QAccessibleInterface *iface, const QString &name, const QMetaObject &type,
                   int depth = 0)
{
    // Stops at a null interface and past twelve levels down, so a deep tree ends the search with
    // nothing found instead of recursing further.
    if (!iface || depth > 12)
        return nullptr;
    // An accessible element may have no QObject behind it; such an element is never matched
    // itself, but its children are still searched below.
    QObject *object = iface->object();
    // Both must hold: the object's class is the given one or derives from it, and its accessible
    // Name equals `name` exactly. The first match in a depth-first walk wins, so of two widgets
    // sharing class and name the one met first is returned.
    if (object && object->metaObject()->inherits(&type) && iface->text(QAccessible::Name) == name)
        return object;
    // The cells of a list are no widgets.
    if (iface->tableInterface())
        return nullptr;
    // Children are walked in order, depth first, so a match deep inside an early child wins over a
    // shallow one in a later child.
    for (int i = 0; i < iface->childCount(); ++i)
        if (QObject *found = findNamed(iface->child(i), name, type, depth + 1))
            return found;
    return nullptr;
}

// Finds a widget of class W by the name the accessibility tree gives it, starting at the window's
// own interface. A miss is recorded as a non-fatal failure naming what was sought, and null comes
// back, so callers that must stop on a miss check the pointer with ASSERT_TRUE.
template <class W> W *named(QWidget *window, const QString &name)
{
    QObject *found =
        findNamed(QAccessible::queryAccessibleInterface(window), name, W::staticMetaObject);
    EXPECT_TRUE(found) << "nothing named " << name.toStdString();
    // qobject_cast of a null pointer is null, so a miss stays null here.
    return qobject_cast<W *>(found);
}

// ASSERT_TRUE in a void helper returns from this helper only: the failure is recorded, but the
// calling test goes on.
void click(QWidget *w)
{
    ASSERT_TRUE(w);
    // With no position given, QTest clicks the centre of the widget.
    QTest::mouseClick(w, Qt::LeftButton);
}

// keyClicks sends each character as its own key press and release, so validators and change
// handlers see the text arrive one key at a time, as if typed.
void type(QWidget *w, const QString &text)
{
    ASSERT_TRUE(w);
    QTest::keyClicks(w, text);
}

// A click on a row of a list, with Ctrl held to add it to the rows chosen.
void clickRow(QTableWidget *table, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Clicks the centre of the row's first cell; under Ctrl a multi-selection table adds the row
    // to the selection instead of replacing it.
    ASSERT_TRUE(table);
    const QTableWidgetItem *item = table->item(row, 0);
    ASSERT_TRUE(item);
    // visualItemRect is in viewport coordinates, which is why the click goes to viewport() and not
    // to the table widget itself.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers,
                      table->visualItemRect(item).center());
}

// A missing item reads as "<no cell>", so a row comparison fails with a readable difference
// instead of dereferencing null.
QString cellText(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QStringLiteral("<no cell>");
}

// Gathers every column of one row from left to right, so a whole row is checked in a single
// expectation.
QStringList rowTexts(const QTableWidget *table, int row)
{
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c)
        texts << cellText(table, row, c);
    return texts;
}

// Year and month are fixed and seconds are zero: at(14, 9, 5) is 2026-12-14 09:05 local time.
QDateTime at(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute));
}

// Lets the event loop run until `done` holds; the limit is only there so that a fault fails.
template <class F> bool settles(F done)
{
    // qWaitFor keeps processing events and returns true once done() holds, or false after 10000
    // ms. It is used where results arrive after the typing, not at once.
    return QTest::qWaitFor(done, 10000);
}

// Waits until the window is exposed, so geometry, visibility and clicks at positions are real. A
// window that never shows fails the check, which stops only this helper.
void show(QWidget &w)
{
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
}

// VehicleDialog

TEST(VehicleDialogTest, OkWaitsForAPlate)
{
    // Each case is the text typed into an empty Plate field and whether OK, labelled "Start job"
    // for a new job, should then take the click. Text of blanks only counts as no plate.
    const struct
    {
        const char *typed;
        bool ok;
    } cases[] = {{"", false}, {"   ", false}, {"VR123", true}, {" vr 12 ", true}};
    // A fresh dialog per case, so no text carries over from an earlier case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        VehicleDialog dialog(Vehicle{}, VehicleDialog::Purpose::NewJob);
        show(dialog);
        auto *ok = named<QPushButton>(&dialog, "Start job");
        ASSERT_TRUE(ok);
        // Before any typing OK is expected to be off, since the plate is empty.
        EXPECT_FALSE(ok->isEnabled());
        type(named<QLineEdit>(&dialog, "Plate"), QString::fromLatin1(c.typed));
        EXPECT_EQ(ok->isEnabled(), c.ok);
        // The click is made even when the button is disabled; a disabled button takes no click, so
        // result() must then stay other than Accepted.
        click(ok);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.ok);
    }
}

// Every line edit is filled by its accessible name. vehicle() is then expected to give each value
// with the blanks at both ends removed, the VIN in upper case and the odometer as a number.
TEST(VehicleDialogTest, ValuesAreReadTrimmedAndAsTyped)
{
    VehicleDialog dialog(Vehicle{}, VehicleDialog::Purpose::NewJob);
    show(dialog);
    const std::pair<const char *, const char *> typed[] = {
        {"Plate", "  vr 123 "},
        {"VIN", "1hgcm82633a004352"},
        {"Make and model", " Fiat Doblo "},
        {"Odometer (km)", "123456"},
        {"Customer name", " Ana Li "},
        {"Customer phone", " +40 21 555 "},
        {"Kit serial", " K-77 "},
        {"Technician", " Tom "},
    };
    // The names must equal the accessible names exactly, or named() records a miss and type()
    // stops on the null widget.
    for (const auto &[name, text] : typed)
        type(named<QLineEdit>(&dialog, QString::fromUtf8(name)), QString::fromUtf8(text));
    auto *notes = named<QPlainTextEdit>(&dialog, "Notes");
    // A Return first makes an empty opening line. The expected notes show the whole text trimmed:
    // the empty line, the blanks before the first word and the final newline all go, while the
    // second line keeps its two leading blanks.
    QTest::keyClick(notes, Qt::Key_Return);
    type(notes, "  leaks at the reducer");
    QTest::keyClick(notes, Qt::Key_Return);
    type(notes, "  replaced the o-ring ");
    QTest::keyClick(notes, Qt::Key_Return);
    click(named<QPushButton>(&dialog, "Start job"));
    // Fatal, because the field checks below only mean something for an accepted dialog.
    ASSERT_EQ(dialog.result(), QDialog::Accepted);

    // EXPECT_EQ compares whole Vehicle values, so any field read differently from what was typed
    // fails here.
    Vehicle expected;
    expected.plate = "vr 123"; // kept as typed: only the blanks around it go
    expected.vin = "1HGCM82633A004352";
    expected.makeModel = "Fiat Doblo";
    expected.odometerKm = 123456;
    expected.customerName = "Ana Li";
    expected.customerPhone = "+40 21 555";
    expected.kitSerial = "K-77";
    expected.technician = "Tom";
    expected.notes = "leaks at the reducer\n  replaced the o-ring"; // the lines as typed
    EXPECT_EQ(dialog.vehicle(), expected);
}

// For editing, the dialog opens filled from the stored vehicle and titled for editing. Its "Save"
// button is already enabled, because the stored plate is present.
TEST(VehicleDialogTest, EditingShowsTheVehicleAsStored)
{
    Vehicle stored;
    stored.plate = "VR123";
    stored.vin = "1HGCM82633A004352";
    stored.odometerKm = 98000;
    stored.notes = "first line\nsecond line";
    // Longer than can be typed (stored by an older program, or by hand): kept whole.
    stored.customerName = QString(VehicleDialog::kShortTextLength + 20, QLatin1Char('a'));
    // The stored customer name is kShortTextLength + 20 characters. The final equality shows that,
    // with nothing edited, vehicle() returns it whole, not cut to the typing limit.
    VehicleDialog dialog(stored, VehicleDialog::Purpose::EditVehicle);
    show(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Edit vehicle");
    // The stored 98000 shows as plain digits, with no separators and no unit.
    EXPECT_EQ(named<QLineEdit>(&dialog, "Odometer (km)")->text(), "98000");
    EXPECT_TRUE(named<QPushButton>(&dialog, "Save")->isEnabled());
    EXPECT_EQ(dialog.vehicle(), stored);
}

TEST(VehicleDialogTest, AVinIsEmptyOrSeventeenLettersAndDigitsWithoutIOQ)
{
    const struct
    {
        const char *typed;
        bool ok;
        // `read` is null only in the rejected cases, where it is never used.
        const char *read;
    } cases[] = {
        {"", true, ""},
        {"1HGCM82633A004352", true, "1HGCM82633A004352"},
        {"1hgcm82633a004352", true, "1HGCM82633A004352"}, // taken, read in upper case
        {"1HGCM82633A00435", false, nullptr},             // 16
        {"IHGCM82633A004352", false, nullptr},
        {"1HGCM82633AO04352", false, nullptr},
        {"1HGCM82633A00435Q", false, nullptr},
        {"1HGCM82633A-04352", false, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // A plate is set so that only the VIN decides whether OK is enabled.
        Vehicle v;
        v.plate = "VR123";
        VehicleDialog dialog(v, VehicleDialog::Purpose::NewJob);
        show(dialog);
        type(named<QLineEdit>(&dialog, "VIN"), QString::fromLatin1(c.typed));
        // The "Problem" label is expected visible exactly when OK is off. Its text, given by
        // problemText(), then names the 17-character rule.
        auto *hint = named<QLabel>(&dialog, "Problem");
        ASSERT_TRUE(hint);
        EXPECT_EQ(named<QPushButton>(&dialog, "Start job")->isEnabled(), c.ok);
        EXPECT_EQ(hint->isVisible(), !c.ok);
        // An empty VIN is accepted and reads back as an empty string.
        if (c.ok)
            EXPECT_EQ(dialog.vehicle().vin, QString::fromLatin1(c.read));
        else
            EXPECT_TRUE(dialog.problemText().contains("17 letters and digits"))
                << dialog.problemText().toStdString();
    }
}

TEST(VehicleDialogTest, TheOdometerTakesDigitsOnly)
{
    // Each case is the typed keys, the text the field then shows and the number read. "12a3-4 5"
    // shows "12345": every key that is no digit leaves the field as it was. "123456789" stops at
    // seven digits, "1234567".
    const struct
    {
        const char *typed;
        const char *shown;
        std::optional<qint64> read;
    } cases[] = {
        {"", "", std::nullopt},   {"12a3-4 5", "12345", 12345},      {"-7", "7", 7},
        {"km", "", std::nullopt}, {"123456789", "1234567", 1234567},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        VehicleDialog dialog(Vehicle{}, VehicleDialog::Purpose::NewJob);
        show(dialog);
        auto *odometer = named<QLineEdit>(&dialog, "Odometer (km)");
        type(odometer, QString::fromLatin1(c.typed));
        EXPECT_EQ(odometer->text(), QString::fromLatin1(c.shown));
        // A field with no digit reads as no value (nullopt), not as zero.
        EXPECT_EQ(dialog.vehicle().odometerKm, c.read);
    }
}

// Notes of exactly kNotesLength characters are accepted. One more character turns OK off, but the
// text stays in the field uncut, so the user can shorten it.
TEST(VehicleDialogTest, TooLongNotesBlockOkAndKeepTheText)
{
    Vehicle v;
    v.plate = "VR123";
    VehicleDialog dialog(v, VehicleDialog::Purpose::NewJob);
    show(dialog);
    auto *notes = named<QPlainTextEdit>(&dialog, "Notes");
    // setPlainText places exactly kNotesLength characters at once, without typing; at that length
    // OK is still expected on.
    notes->setPlainText(QString(VehicleDialog::kNotesLength, QLatin1Char('x')));
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    type(notes, "y");
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    EXPECT_TRUE(dialog.problemText().contains("too long")) << dialog.problemText().toStdString();
    // kNotesLength + 1 shows the extra key was taken by the field, not refused.
    EXPECT_EQ(notes->toPlainText().size(), VehicleDialog::kNotesLength + 1);
}

// The commit callback returns an error text, empty on success, or throws. On either failure the
// dialog stays open, keeps what was typed and shows the message.
TEST(VehicleDialogTest, AFailedCommitKeepsTheDialogOpenWithWhatWasTyped)
{
    VehicleDialog dialog(Vehicle{}, VehicleDialog::Purpose::NewJob);
    std::vector<Vehicle> committed;
    QString answer = "The job store is locked by another program.";
    // `answer` is captured by reference, so commit returns whatever it holds at click time.
    dialog.setCommit([&](const Vehicle &v) {
        committed.push_back(v);
        return answer;
    });
    show(dialog);
    type(named<QLineEdit>(&dialog, "Plate"), "VR123");
    type(named<QLineEdit>(&dialog, "Customer name"), "Ana");
    click(dialog.okButton());
    ASSERT_EQ(committed.size(), 1u);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.problemText(), answer);
    // The vehicle handed to commit equals what the dialog still holds, so nothing typed was lost
    // by the failure.
    EXPECT_EQ(dialog.vehicle(), committed[0]);

    // A failure thrown is told as well.
    dialog.setCommit([&](const Vehicle &v) -> QString {
        committed.push_back(v);
        // The exception's message is expected to become the problem text word for word.
        throw std::runtime_error("disk I/O error");
    });
    click(dialog.okButton());
    ASSERT_EQ(committed.size(), 2u);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.problemText(), "disk I/O error");

    // An empty answer means the commit succeeded, so the dialog accepts and hides.
    answer.clear();
    dialog.setCommit([&](const Vehicle &v) {
        committed.push_back(v);
        return answer;
    });
    click(dialog.okButton());
    ASSERT_EQ(committed.size(), 3u);
    // The third commit still carries the name typed before the two failures.
    EXPECT_EQ(committed[2].customerName, "Ana");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(VehicleDialogTest, FitsTheScreenItOpensOn)
{
    VehicleDialog dialog(Vehicle{}, VehicleDialog::Purpose::NewJob);
    // The default size is checked against the available area of the dialog's own screen, before
    // the dialog is shown.
    const QSize available = dialog.screen()->availableGeometry().size();
    EXPECT_LE(dialog.width(), available.width());
    EXPECT_LE(dialog.height(), available.height());

    // A scroll area asks for some 24 lines of its font at most, whatever it holds: with small
    // type the form is taller than that.
    const struct
    {
        // Each case is a font pixel size and an available size handed to fitInto, and whether the
        // scroll area's vertical bar must then have a range.
        const char *what;
        int fontPixels;
        QSize available;
        bool scrolls;
    } cases[] = {
        {"a large screen", 13, {1920, 1080}, false},
        {"a large screen, small type", 8, {1920, 1080}, false},
        {"a small netbook's", 13, {1024, 600}, false},
        {"a very small one", 13, {480, 320}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh dialog per case, since both the font and fitInto change its size.
        VehicleDialog dialog(Vehicle{}, VehicleDialog::Purpose::NewJob);
        QFont font = dialog.font();
        font.setPixelSize(c.fontPixels);
        dialog.setFont(font);
        // findChild takes the first QScrollArea below the dialog; the form's fields are expected
        // to sit inside it.
        auto *scroll = dialog.findChild<QScrollArea *>();
        ASSERT_TRUE(scroll);
        auto *notes = named<QPlainTextEdit>(&dialog, "Notes");
        ASSERT_TRUE(notes);
        // Shown before fitInto, so the layout has run and the size hints are real.
        show(dialog);
        // fitInto takes the available size as an argument, so small screens are tried without
        // having one.
        dialog.fitInto(c.available);
        EXPECT_LE(dialog.width(), c.available.width());
        EXPECT_LE(dialog.height(), c.available.height());
        // The whole form when it fits, else a scroll bar that reaches every field.
        EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, c.scrolls);
        // Scrolling to the notes and finding part of them visible shows that this field can be
        // reached even when the form is cut.
        scroll->ensureWidgetVisible(notes);
        EXPECT_FALSE(notes->visibleRegion().isEmpty());
    }
}

// JobBrowser

Job job(qint64 id, const char *plate, const char *customer, QDateTime opened, QDateTime closed = {})
{
    // Builds a job from the given id, plate, customer and times, with a fixed make and model, VIN
    // and unit model. A default `closed` leaves the job open, as the "Open" status in the list
    // shows.
    Job j;
    j.id = id;
    j.vehicle.plate = QString::fromUtf8(plate);
    j.vehicle.customerName = QString::fromUtf8(customer);
    j.vehicle.makeModel = QStringLiteral("Dacia Logan");
    // All three jobs share this VIN, so a search for "h1234" matches every one of them.
    j.vehicle.vin = QStringLiteral("UU1LSDAAH12345678");
    j.opened = opened;
    j.closed = closed;
    j.unitModel = QStringLiteral("VR-606 (Ignition)");
    return j;
}

// The finder records each search and then throws, returns the set error, or filters `jobs` by text
// and day, much as a store would.
class JobBrowserTest : public ::testing::Test
{
protected:
    // Newest first, as the store lists them.
    std::vector<Job> jobs = {
        job(7, "VR123", "Ana Li", at(14, 9, 5)),
        job(5, "CJ 04 ABC", "Bogdan", at(13, 15, 30), at(13, 17, 0)),
        job(2, "VR123", "Ana Li", at(12, 8, 0), at(12, 10, 40)),
    };
    // Every JobSearch handed to the finder, in order; back() is the latest.
    std::vector<JobSearch> searches;
    QString error;
    // Read at each call, so setting it after the browser exists affects only later searches.
    bool throws = false;

    JobFinder finder()
    {
        // Captures `this`, so it reads `jobs`, `error` and `throws` as they stand when called.
        return [this](const JobSearch &s) {
            searches.push_back(s);
            if (throws)
                throw std::runtime_error("connection to the server was lost");
            FoundJobs found;
            found.error = error;
            // With an error set, the result holds the error text and no jobs.
            if (!error.isEmpty())
                return found;
            for (const Job &j : jobs) {
                // Text matches case-insensitively anywhere in the plate, VIN or customer name; an
                // empty text matches every job.
                const bool text = s.text.isEmpty() ||
                                  j.vehicle.plate.contains(s.text, Qt::CaseInsensitive) ||
                                  j.vehicle.vin.contains(s.text, Qt::CaseInsensitive) ||
                                  j.vehicle.customerName.contains(s.text, Qt::CaseInsensitive);
                // With a day set, only jobs opened on that date pass. The order of `jobs`, newest
                // first, is kept.
                if (text && (!s.day || j.opened.date() == *s.day))
                    found.jobs.push_back(j);
            }
            return found;
        };
    }

    // The table shows no id, so each row is mapped back through its Opened cell formatted by
    // jobTimeText. This works because every job here opened at a different time.
    std::vector<qint64> shownIds(const JobBrowser &browser) const
    {
        std::vector<qint64> ids;
        for (int r = 0; r < browser.table()->rowCount(); ++r)
            for (const Job &j : jobs)
                if (cellText(browser.table(), r, JobBrowser::Opened) == jobTimeText(j.opened))
                    ids.push_back(j.id);
        return ids;
    }
};

TEST_F(JobBrowserTest, ListsTheJobsNewestFirst)
{
    JobBrowser browser(finder());
    show(browser);
    // Showing the browser is expected to search once, with empty text and no day.
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0].text, "");
    EXPECT_FALSE(searches[0].day);
    auto *table = named<QTableWidget>(&browser, "Jobs");
    // The table found by name must be the very one table() returns, or the later checks would look
    // at the wrong widget.
    ASSERT_EQ(table, browser.table());
    ASSERT_EQ(table->rowCount(), 3);
    // The columns run opened, plate, make and model, customer, unit, status. An open job reads
    // "Open"; a closed one reads "Closed" plus its closing time.
    EXPECT_EQ(rowTexts(table, 0), QStringList({"2026-12-14 09:05", "VR123", "Dacia Logan", "Ana Li",
                                               "VR-606 (Ignition)", "Open"}));
    EXPECT_EQ(rowTexts(table, 1),
              QStringList({"2026-12-13 15:30", "CJ 04 ABC", "Dacia Logan", "Bogdan",
                           "VR-606 (Ignition)", "Closed 2026-12-13 17:00"}));
    EXPECT_EQ(shownIds(browser), (std::vector<qint64>{7, 5, 2}));
    EXPECT_TRUE(browser.messageText().isEmpty());
}

TEST_F(JobBrowserTest, TypingSearchesAgain)
{
    const struct
    {
        const char *typed;
        // Each case is the typed text and the job ids the list must end with, newest first.
        std::vector<qint64> shown;
    } cases[] = {
        {"vr1", {7, 2}},
        {"bog", {5}},
        {"h1234", {7, 5, 2}}, // the VIN
        {"  ana ", {7, 2}},   // the blanks around it are no part of it
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Cleared so that back() belongs to this case's browser; showing it searches once, so
        // back() is never read from an empty vector.
        searches.clear();
        JobBrowser browser(finder());
        show(browser);
        type(named<QLineEdit>(&browser, "Search"), QString::fromLatin1(c.typed));
        // The search is expected to carry the typed text trimmed.
        const QString wanted = QString::fromLatin1(c.typed).trimmed();
        // Waits until the last search carries the whole trimmed text. Searches made for the first
        // keys are not checked.
        ASSERT_TRUE(settles([&] { return searches.back().text == wanted; }));
        EXPECT_EQ(shownIds(browser), c.shown);
    }
}

TEST_F(JobBrowserTest, ADayNarrowsTheList)
{
    JobBrowser browser(finder());
    show(browser);
    // The Day edit starts disabled. The first click on "Any day" enables it and searches its date;
    // the second drops the day from the search again.
    auto *day = named<QDateEdit>(&browser, "Day");
    auto *anyDay = named<QCheckBox>(&browser, "Any day");
    ASSERT_TRUE(day && anyDay);
    EXPECT_FALSE(day->isEnabled());
    // The date is set while the edit is disabled, so the search after the click carries 13
    // December.
    day->setDate(QDate(2026, 12, 13));
    click(anyDay);
    EXPECT_TRUE(day->isEnabled());
    ASSERT_TRUE(settles([&] { return searches.back().day == QDate(2026, 12, 13); }));
    // Only job 5 was opened on the 13th.
    EXPECT_EQ(shownIds(browser), (std::vector<qint64>{5}));

    click(anyDay);
    ASSERT_TRUE(settles([&] { return !searches.back().day; }));
    EXPECT_EQ(shownIds(browser), (std::vector<qint64>{7, 5, 2}));
}

TEST_F(JobBrowserTest, EnterOpensTheChosenJobElseTheFirst)
{
    {
        // Return comes right after typing, before any wait. The browser is expected to use the
        // typed text, giving job 5, and not the first row of the list shown before.
        SCOPED_TRACE("typed, then Enter before the list was made anew");
        JobBrowser browser(finder());
        show(browser);
        auto *search = named<QLineEdit>(&browser, "Search");
        type(search, "bog");
        QTest::keyClick(search, Qt::Key_Return);
        EXPECT_EQ(browser.result(), QDialog::Accepted);
        EXPECT_EQ(browser.chosenJob(), 5);
    }
    {
        SCOPED_TRACE("a row chosen");
        JobBrowser browser(finder());
        show(browser);
        // Row 2 is job 2, the oldest.
        clickRow(browser.table(), 2);
        QTest::keyClick(browser.table(), Qt::Key_Return);
        EXPECT_EQ(browser.chosenJob(), 2);
    }
    {
        SCOPED_TRACE("a row double-clicked");
        JobBrowser browser(finder());
        show(browser);
        const QRect cellRect = browser.table()->visualItemRect(browser.table()->item(1, 1));
        // A double-click begins as a click.
        QTest::mouseClick(browser.table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          cellRect.center());
        // Row 1 is job 5.
        QTest::mouseDClick(browser.table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                           cellRect.center());
        EXPECT_EQ(browser.chosenJob(), 5);
    }
    {
        SCOPED_TRACE("Open");
        JobBrowser browser(finder());
        show(browser);
        click(named<QPushButton>(&browser, "Open"));
        // With no row chosen, Open takes the first row: job 7, the newest.
        EXPECT_EQ(browser.chosenJob(), 7);
    }
}

TEST_F(JobBrowserTest, NothingFoundSaysSoAndOpensNothing)
{
    // Return with no match is expected to leave the browser open with nothing chosen, an empty
    // list, a message and Open disabled.
    JobBrowser browser(finder());
    show(browser);
    auto *search = named<QLineEdit>(&browser, "Search");
    type(search, "zzz");
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_TRUE(browser.isVisible());
    EXPECT_FALSE(browser.chosenJob());
    EXPECT_EQ(browser.table()->rowCount(), 0);
    EXPECT_EQ(named<QLabel>(&browser, "Search result")->text(), "No jobs match.");
    EXPECT_FALSE(named<QPushButton>(&browser, "Open")->isEnabled());
}

TEST_F(JobBrowserTest, TheFindersFailureIsShown)
{
    // An error text in FoundJobs and a thrown exception are expected to give the same prefixed
    // message and an empty list.
    const struct
    {
        const char *what;
        QString error;
        bool throws;
        const char *shown;
    } cases[] = {
        {"an error", "database disk image is malformed", false,
         "The jobs could not be listed: database disk image is malformed"},
        {"an exception",
         {},
         true,
         "The jobs could not be listed: connection to the server was lost"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Reset so that the browser's first search succeeds and three rows exist before the
        // failure is switched on.
        error.clear();
        throws = false;
        JobBrowser browser(finder());
        show(browser);
        ASSERT_EQ(browser.table()->rowCount(), 3);
        // Set after showing, so only the searches made by typing fail.
        error = c.error;
        throws = c.throws;
        type(named<QLineEdit>(&browser, "Search"), "VR");
        ASSERT_TRUE(settles([&] { return searches.back().text == "VR"; }));
        EXPECT_EQ(browser.messageText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(browser.table()->rowCount(), 0);
        EXPECT_TRUE(browser.isVisible());
    }
}

// JobPanel

class JobPanelTest : public ::testing::Test
{
protected:
    // Builds one job with three restore points, one as found and two as left with equal
    // calibrations, plus one saved-file attachment. The services answer from fixture fields read
    // at call time.
    void SetUp() override
    {
        theJob = job(7, "VR123", "Ana Li", at(14, 9, 55));
        theJob.vehicle.odometerKm = 123456;
        theJob.unitLot = "2024-03-21";
        theJob.port = "1";
        // The two as-left points share this calibration, which differs from ignition() in the one
        // value set through at().
        auto asLeft = fixtures::ignition();
        asLeft.at(9, 1000, 2); // Max RPM 5000
        points = {
            point(11, RestorePointKind::AsFound, at(14, 10, 2), fixtures::ignition().reported()),
            point(12, RestorePointKind::AsLeft, at(14, 10, 40), asLeft.reported()),
            point(13, RestorePointKind::AsLeft, at(14, 11, 5), asLeft.reported()),
        };
        Attachment saved;
        saved.id = 1;
        saved.jobId = 7;
        saved.kind = AttachmentKind::CalibrationSaved;
        saved.at = at(14, 10, 3);
        saved.path = "/home/tech/jobs/vr123-found.orvcal";
        saved.outcome = "saved 12 settings";
        attachments = {saved};

        JobPanel::Services services;
        // Reads `connected` when called, so a test may flip it after the panel exists.
        services.canRestore = [this] { return connected; };
        // Records each vehicle handed over and returns editError; an empty text means it was
        // stored.
        services.onVehicleEdited = [this](const Vehicle &v) {
            edited.push_back(v);
            return editError;
        };
        panel = std::make_unique<JobPanel>(services);
        panel->setJob(theJob, points, attachments);
        show(*panel);
    }

    // Every point belongs to job 7; the calibration is moved in.
    static RestorePoint point(qint64 id, RestorePointKind kind, QDateTime when,
                              logic::Calibration c)
    {
        RestorePoint p;
        p.id = id;
        p.jobId = 7;
        p.kind = kind;
        p.at = when;
        p.calibration = std::move(c);
        return p;
    }

    // Looked up anew on each call, so a table rebuilt by setJob is still found.
    QTableWidget *pointTable() { return named<QTableWidget>(panel.get(), "Restore points"); }
    QPushButton *button(const char *name) { return named<QPushButton>(panel.get(), name); }

    Job theJob;
    std::vector<RestorePoint> points;
    std::vector<Attachment> attachments;
    bool connected = true;
    std::vector<Vehicle> edited;
    QString editError;
    // Declared last, so the panel is destroyed first, before the fields its callbacks capture.
    std::unique_ptr<JobPanel> panel;
};

TEST_F(JobPanelTest, ShowsTheJobItsPointsAndItsFiles)
{
    EXPECT_EQ(panel->windowTitle(), "Job VR123");
    EXPECT_FALSE(panel->isModal());
    // The labels are found by objectName, not by accessible name. A missing technician shows "—",
    // and an open job shows "open" as its closing time.
    const std::pair<const char *, const char *> fields[] = {
        {"plate", "VR123"},
        {"odometer", "123456 km"},
        {"customerName", "Ana Li"},
        {"technician", "—"},
        {"opened", "2026-12-14 09:55"},
        {"closed", "open"},
        {"unit", "VR-606 (Ignition)"},
        {"lot", "2024-03-21"},
        {"port", "1"},
    };
    for (const auto &[name, text] : fields) {
        const auto *label = panel->findChild<QLabel *>(QLatin1String(name));
        ASSERT_TRUE(label) << name;
        EXPECT_EQ(label->text(), QString::fromUtf8(text)) << name;
    }
    QTableWidget *table = pointTable();
    ASSERT_EQ(table->rowCount(), 3);
    // Points are listed in the order setJob was given them, so row 0 is the as-found point.
    EXPECT_EQ(rowTexts(table, 0), QStringList({"As found", "2026-12-14 10:02", "VR-606 (Ignition)",
                                               "2024-03-21", "8 settings"}));
    EXPECT_EQ(cellText(table, 1, JobPanel::PointKind), "As left");
    QTableWidget *files = named<QTableWidget>(panel.get(), "Files");
    ASSERT_EQ(files->rowCount(), 1);
    EXPECT_EQ(rowTexts(files, 0), QStringList({"Calibration saved", "2026-12-14 10:03",
                                               "vr123-found.orvcal", "saved 12 settings"}));
    // The cell shows only the file name; the full path is in its tooltip.
    EXPECT_EQ(files->item(0, JobPanel::FilePath)->toolTip(), attachments[0].path);
}

TEST_F(JobPanelTest, TheButtonsFollowThePointsChosen)
{
    // Restore and "Compare with unit" need exactly one chosen point, and Restore also needs
    // canRestore to say yes. Compare needs exactly two.
    const struct
    {
        const char *what;
        std::vector<int> rows;
        bool connected;
        bool restore, compareWithUnit, compare;
    } cases[] = {
        {"none", {}, true, false, false, false},          {"one", {1}, true, true, true, false},
        {"one, no unit", {1}, false, false, true, false}, {"two", {0, 2}, true, false, false, true},
        {"three", {0, 1, 2}, true, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        connected = c.connected;
        // The panel and its table persist across cases, so the previous choice is cleared first.
        pointTable()->clearSelection();
        // The first click replaces the selection; each later one adds under Ctrl.
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            clickRow(pointTable(), c.rows[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
        // Called directly so the buttons are worked out again after `connected` changed.
        panel->updateActions();
        EXPECT_EQ(button("Restore…")->isEnabled(), c.restore);
        EXPECT_EQ(button("Compare with unit")->isEnabled(), c.compareWithUnit);
        EXPECT_EQ(button("Compare")->isEnabled(), c.compare);
    }
}

TEST_F(JobPanelTest, TheRequestsCarryThePointChosen)
{
    // Each request is expected to carry the chosen RestorePoint as its first argument.
    QSignalSpy restore(panel.get(), &JobPanel::restoreRequested);
    QSignalSpy compare(panel.get(), &JobPanel::compareWithUnitRequested);
    clickRow(pointTable(), 1);
    click(button("Restore…"));
    click(button("Compare with unit"));
    ASSERT_EQ(restore.count(), 1);
    ASSERT_EQ(compare.count(), 1);
    // Row 1 is points[1], because setJob keeps the order given.
    EXPECT_EQ(restore[0][0].value<RestorePoint>(), points[1]);
    EXPECT_EQ(compare[0][0].value<RestorePoint>(), points[1]);
}

TEST_F(JobPanelTest, NoRestoreOnceTheUnitHasGone)
{
    QSignalSpy restore(panel.get(), &JobPanel::restoreRequested);
    clickRow(pointTable(), 0);
    ASSERT_TRUE(button("Restore…")->isEnabled());
    // The link went, and nobody said so yet: the click asks again.
    connected = false;
    click(button("Restore…"));
    // The click itself asks canRestore again, emits nothing and turns the button off.
    EXPECT_EQ(restore.count(), 0);
    EXPECT_FALSE(button("Restore…")->isEnabled());
}

TEST_F(JobPanelTest, CompareShowsTwoPointsSideBySideNamed)
{
    // Listed and chosen newest first; compared as the job went, the earlier on the left.
    panel->setJob(theJob, {points[1], points[0]}, attachments);
    // Row 0 is the as-left point of 10:40 and row 1 the as-found point of 10:02; the earlier one
    // still goes to the Unit column.
    clickRow(pointTable(), 0);
    clickRow(pointTable(), 1, Qt::ControlModifier);
    click(button("Compare"));
    CompareDialog *dialog = panel->comparison();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Compare As found 10:02 with As left 10:40");
    CompareTable *table = dialog->table();
    EXPECT_EQ(table->horizontalHeaderItem(CompareTable::Unit)->text(), "As found 10:02");
    EXPECT_EQ(table->horizontalHeaderItem(CompareTable::File)->text(), "As left 10:40");
    EXPECT_EQ(dialog->headerText(), "As found 10:02: VR-606 (Ignition), lot 2024-03-21\n"
                                    "As left 10:40: VR-606 (Ignition), lot 2024-03-21");
    EXPECT_EQ(dialog->summaryText(), "1 setting differs.");
    // rowOf gives a negative row when no row has the key, hence the fatal check before indexing.
    const int row = table->rowOf("maxRpm");
    ASSERT_GE(row, 0);
    EXPECT_TRUE(table->rowDiffers(row));
    EXPECT_EQ(table->item(row, CompareTable::Unit)->text(), "5800.5 (r/min)");
    EXPECT_EQ(table->item(row, CompareTable::File)->text(), "5000.0 (r/min)");
    // Every other row must read as equal, so exactly one setting differs.
    for (int r = 0; r < table->rowCount(); ++r)
        EXPECT_EQ(table->rowDiffers(r), r == row) << r;

    // The same values twice, and two points of the same minute told apart by their seconds.
    RestorePoint again = points[2];
    // A copy of point 13 twenty seconds later, under id 14: both fall in minute 11:05, so their
    // names gain seconds to tell them apart.
    again.id = 14;
    again.at = points[2].at.addSecs(20);
    points.push_back(again);
    panel->setJob(theJob, points, attachments);
    pointTable()->clearSelection();
    // Rows 2 and 3 are point 13 and its copy, the list order being kept.
    clickRow(pointTable(), 2);
    clickRow(pointTable(), 3, Qt::ControlModifier);
    click(button("Compare"));
    ASSERT_TRUE(panel->comparison());
    EXPECT_EQ(panel->comparison()->windowTitle(), "Compare As left 11:05:00 with As left 11:05:20");
    EXPECT_EQ(panel->comparison()->summaryText(),
              "As left 11:05:00 and As left 11:05:20 hold the same values.");
}

TEST_F(JobPanelTest, ANewListKeepsThePointsChosen)
{
    // Rows 0 and 2 are points 11 and 13. The new list puts 13 at row 0 and 11 at row 2, so the
    // expected rows {0, 2} show the chosen points kept, not the row numbers.
    clickRow(pointTable(), 0);
    clickRow(pointTable(), 2, Qt::ControlModifier);
    // A point added, and the list given anew in another order.
    std::vector<RestorePoint> anew = {points[2], points[1], points[0]};
    anew.push_back(point(15, RestorePointKind::AsLeft, at(14, 12, 0), points[1].calibration));
    panel->setJob(theJob, anew, attachments);
    std::vector<int> chosen;
    // selectedRows() gives no set order, so the rows are sorted before comparing.
    for (const QModelIndex &i : pointTable()->selectionModel()->selectedRows())
        chosen.push_back(i.row());
    std::sort(chosen.begin(), chosen.end());
    EXPECT_EQ(chosen, (std::vector<int>{0, 2}));
    EXPECT_TRUE(button("Compare")->isEnabled());
}

TEST_F(JobPanelTest, StoredTextIsShownAsItIs)
{
    // Markup is put in every stored text shown. Each label holding it must use Qt::PlainText, so
    // it reads as stored and nothing in it is interpreted.
    const QString markup = "<b>x</b><img src=\"/etc/passwd\">";
    Job odd = theJob;
    odd.vehicle.plate = "<b>x</b>";
    odd.vehicle.customerName = markup;
    odd.vehicle.notes = markup;
    odd.unitModel = markup;
    std::vector<RestorePoint> oddPoints = points;
    oddPoints[0].calibration.unit.model = markup.toStdString();
    std::vector<Attachment> oddFiles = attachments;
    oddFiles[0].outcome = markup;
    panel->setJob(odd, oddPoints, oddFiles);
    EXPECT_EQ(panel->windowTitle(), "Job <b>x</b>");
    for (const char *name : {"plate", "customerName", "notes", "unit"}) {
        const auto *label = panel->findChild<QLabel *>(QLatin1String(name));
        ASSERT_TRUE(label) << name;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << name;
    }
    EXPECT_EQ(panel->findChild<QLabel *>("plate")->text(), "<b>x</b>");
    EXPECT_EQ(panel->findChild<QLabel *>("notes")->text(), markup);
    // Every label whose text holds '<' is checked as well, which catches labels not listed above.
    for (QLabel *label : panel->findChildren<QLabel *>())
        if (label->text().contains('<')) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    EXPECT_EQ(cellText(pointTable(), 0, JobPanel::PointModel), markup);
    EXPECT_EQ(cellText(panel->attachmentTable(), 0, JobPanel::FileOutcome), markup);
    (void)panel->grab();
}

TEST_F(JobPanelTest, EditVehicleStoresThroughTheCallback)
{
    editError = "The job store is read-only.";
    // The edit dialog opens filled from the job. With a non-empty answer it stays open and the
    // panel keeps the old values; with an empty one it closes and the panel shows the new name.
    click(button("Edit vehicle…"));
    VehicleDialog *dialog = panel->vehicleDialog();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto *customer = named<QLineEdit>(dialog, "Customer name");
    ASSERT_TRUE(customer);
    EXPECT_EQ(customer->text(), "Ana Li");
    // selectAll so that typing replaces the stored name instead of adding to it.
    customer->selectAll();
    type(customer, "Ana Popescu");
    click(named<QPushButton>(dialog, "Save"));
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0].customerName, "Ana Popescu");
    EXPECT_EQ(edited[0].plate, "VR123");
    // Not stored: the edit stays open, the panel shows the job as it was.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->problemText(), editError);
    EXPECT_EQ(panel->findChild<QLabel *>("customerName")->text(), "Ana Li");

    editError.clear();
    click(named<QPushButton>(dialog, "Save"));
    ASSERT_EQ(edited.size(), 2u);
    // vehicleDialog() is expected to become null once the dialog has gone, which may take a turn
    // of the event loop, hence the wait.
    ASSERT_TRUE(settles([&] { return !panel->vehicleDialog(); }));
    EXPECT_EQ(panel->findChild<QLabel *>("customerName")->text(), "Ana Popescu");
}

TEST_F(JobPanelTest, CloseJobIsAskedForOnceTheJobIsOpen)
{
    // While the job is open, a click emits closeJobRequested. After setJob gives a closing time,
    // the button is off and a further click emits nothing.
    QSignalSpy close(panel.get(), &JobPanel::closeJobRequested);
    click(button("Close job"));
    EXPECT_EQ(close.count(), 1);
    Job closed = theJob;
    closed.closed = at(14, 12, 30);
    panel->setJob(closed, points, attachments);
    EXPECT_FALSE(button("Close job")->isEnabled());
    EXPECT_EQ(panel->findChild<QLabel *>("closed")->text(), "2026-12-14 12:30");
    click(button("Close job"));
    EXPECT_EQ(close.count(), 1);
}

TEST(JobTexts, KindsAreNamedOnce)
{
    EXPECT_EQ(restorePointKindText(RestorePointKind::AsFound), "As found");
    EXPECT_EQ(restorePointKindText(RestorePointKind::AsLeft), "As left");
    EXPECT_EQ(attachmentKindText(AttachmentKind::CalibrationSaved), "Calibration saved");
    EXPECT_EQ(attachmentKindText(AttachmentKind::CalibrationRestored), "Calibration restored");
    EXPECT_EQ(attachmentKindText(AttachmentKind::DatalogStarted), "Datalog started");
    RestorePoint p;
    p.kind = RestorePointKind::AsLeft;
    p.at = at(14, 10, 40);
    // The name is the kind's text plus the opening time as hours and minutes.
    EXPECT_EQ(restorePointName(p), "As left 10:40");
}

// Comparing with a file names its sides as before.
TEST(CompareDialogSides, AFileComparisonKeepsItsNames)
{
    CalibrationFile file;
    file.calibration = fixtures::ignition().reported();
    // Built from a file path, the sides are headed "ECU" and "File", and the title uses only the
    // file name.
    CompareDialog dialog(QStringLiteral("/tmp/unit.orvcal"), file);
    EXPECT_EQ(dialog.table()->horizontalHeaderItem(CompareTable::Unit)->text(), "ECU");
    EXPECT_EQ(dialog.table()->horizontalHeaderItem(CompareTable::File)->text(), "File");
    EXPECT_EQ(dialog.windowTitle(), "Compare with unit.orvcal");
    // Giving the unit the file's own calibration yields the summary for equal values.
    dialog.setUnit(file.calibration);
    EXPECT_EQ(dialog.summaryText(), "The ECU holds the file's values.");
}

TEST(CompareDialogSides, TwoModelsAreSaidToDiffer)
{
    // Two fixtures built from different arguments; the header is expected to end by saying their
    // models differ.
    auto four = fixtures::ignition(4).reported();
    auto six = fixtures::ignition(6).reported();
    CompareDialog dialog(CompareDialog::Side{"As found 10:02", four},
                         CompareDialog::Side{"As left 10:40", six});
    EXPECT_TRUE(
        dialog.headerText().endsWith("\nAs found 10:02 and As left 10:40 are of different models."))
        << dialog.headerText().toStdString();
}

} // namespace

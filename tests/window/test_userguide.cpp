// The user guide against the program: every menu and item of the window as the program builds
// it, and every option its --help lists, has its row in the guide's tables. An item added to a
// menu or an option added to the command line without a word in the guide fails here, by name.

#include "windowfixture.h"

#include "workshop/commandline.h"
#include "workshop/comparedialog.h"
#include "workshop/jobdialogs.h"
#include "workshop/jobtools.h"
#include "workshop/workshoptools.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString kGuide = QStringLiteral(ORVANE_SOURCE_USER_GUIDE);

QStringList guideLines()
{
    QFile file(kGuide);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

// The cells of a table row of the guide, trimmed; empty for a line that is no table row.
QStringList cells(const QString &line)
{
    const QString row = line.trimmed();
    if (!row.startsWith(QLatin1Char('|')) || !row.endsWith(QLatin1Char('|')))
        return {};
    QStringList parts = row.mid(1, row.size() - 2).split(QLatin1Char('|'));
    for (QString &part : parts)
        part = part.trimmed();
    return parts;
}

// A menu's or an item's text as the guide writes it: without the mnemonics' '&' ("&&" is a
// shown '&'), an ellipsis of three dots as the one character.
QString shownText(const QString &text)
{
    QString shown = text;
    shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    shown.remove(QLatin1Char('&'));
    shown.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    shown.replace(QStringLiteral("..."), QStringLiteral("\u2026"));
    return shown;
}

// The guide has a row "| Menu | Item … |": the item's cell is its text, or its text followed by
// its shortcut in brackets.
bool guideHasItem(const QStringList &guide, const QString &menu, const QString &item)
{
    for (const QString &line : guide) {
        const QStringList row = cells(line);
        if (row.size() < 3 || shownText(row[0]) != menu)
            continue;
        const QString cell = shownText(row[1]);
        if (cell == item || cell.startsWith(item + QStringLiteral(" (")))
            return true;
    }
    return false;
}

// The guide has a row for the option: its first cell begins with "`--option".
bool guideHasOption(const QStringList &guide, const QString &option)
{
    const QRegularExpression first(
        QStringLiteral("^`%1[ `]").arg(QRegularExpression::escape(option)));
    for (const QString &line : guide) {
        const QStringList row = cells(line);
        if (!row.isEmpty() && first.match(row[0]).hasMatch())
            return true;
    }
    return false;
}

// The window as the program builds it: its own menus, the workshop's tools and the jobs.
class UserGuideTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        tools = std::make_unique<WorkshopTools>(*window);
        jobs = std::make_unique<JobTools>(*window, *tools,
                                          m_dir.filePath(QStringLiteral("jobs.sqlite")));
    }

    void TearDown() override
    {
        jobs.reset();
        tools.reset();
        WindowTest::TearDown();
    }

    std::unique_ptr<WorkshopTools> tools;
    std::unique_ptr<JobTools> jobs;

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST(UserGuide, TableRowsAreFoundByMenuAndItemAndOption)
{
    const QStringList guide{
        QStringLiteral("| Menu | Item | What it does |"),
        QStringLiteral("| File | Save calibration\u2026 (Ctrl+S) | saves |"),
        QStringLiteral("| Port | Disconnect | ends the link |"),
        QStringLiteral("| `--port N` | chooses the port |"),
        QStringLiteral("| `--write` | writes |"),
        QStringLiteral("File → Quit in a sentence, `--quiet` in a sentence"),
    };
    EXPECT_TRUE(
        guideHasItem(guide, QStringLiteral("File"), QStringLiteral("Save calibration\u2026")));
    EXPECT_TRUE(guideHasItem(guide, QStringLiteral("Port"), QStringLiteral("Disconnect")));
    EXPECT_FALSE(guideHasItem(guide, QStringLiteral("File"), QStringLiteral("Save")));
    EXPECT_FALSE(
        guideHasItem(guide, QStringLiteral("Port"), QStringLiteral("Save calibration\u2026")));
    EXPECT_FALSE(guideHasItem(guide, QStringLiteral("File"), QStringLiteral("Quit")));
    EXPECT_TRUE(guideHasOption(guide, QStringLiteral("--port")));
    EXPECT_TRUE(guideHasOption(guide, QStringLiteral("--write")));
    EXPECT_FALSE(guideHasOption(guide, QStringLiteral("--wr")));
    EXPECT_FALSE(guideHasOption(guide, QStringLiteral("--quiet")));
    EXPECT_EQ(shownText(QStringLiteral("New &job...")), QStringLiteral("New job\u2026"));
    EXPECT_EQ(shownText(QStringLiteral("Save && &quit")), QStringLiteral("Save & quit"));
}

TEST_F(UserGuideTest, EveryMenuAndItemOfTheWindowHasItsRowInTheGuide)
{
    const QStringList guide = guideLines();
    ASSERT_FALSE(guide.isEmpty()) << "cannot read " << kGuide.toStdString();

    int items = 0;
    QStringList menus;
    for (QAction *menuAction : window->menuBar()->actions()) {
        QMenu *menu = menuAction->menu();
        ASSERT_NE(menu, nullptr);
        const QString menuName = shownText(menu->title());
        menus << menuName;
        for (QAction *item : menu->actions()) {
            if (item->isSeparator())
                continue;
            // The port numbers' items say what each number means right now.
            const auto &ports = window->portActions();
            if (std::find(ports.begin(), ports.end(), item) != ports.end())
                continue;
            ++items;
            const QString name = shownText(item->text());
            if (!guideHasItem(guide, menuName, name))
                ADD_FAILURE() << "the user guide has no row for " << menuName.toStdString()
                              << " \u2192 " << name.toStdString();
        }
    }
    // The walk saw the whole menu bar: the menus and the tools' items.
    EXPECT_EQ(menus,
              (QStringList{QStringLiteral("File"), QStringLiteral("View"), QStringLiteral("Jobs"),
                           QStringLiteral("Port"), QStringLiteral("Help")}));
    EXPECT_GE(items, 17);
    // The port numbers themselves.
    EXPECT_TRUE(guideHasItem(guide, QStringLiteral("Port"),
                             QStringLiteral("1 \u2014 \u2026 to 8 \u2014 \u2026")));
}

TEST(UserGuide, EveryOptionOfHelpHasItsRowInTheGuide)
{
    const QStringList guide = guideLines();
    ASSERT_FALSE(guide.isEmpty()) << "cannot read " << kGuide.toStdString();
    const CommandLine help = readCommandLine({QStringLiteral("orvane"), QStringLiteral("--help")});
    const QRegularExpression option(QStringLiteral(R"(^\s+(?:-\w, )?(--[a-z][a-z-]*))"));
    QStringList options;
    for (const QString &line : help.output.split(QLatin1Char('\n')))
        if (const QRegularExpressionMatch m = option.match(line); m.hasMatch())
            options << m.captured(1);
    EXPECT_GE(options.size(), 14) << help.output.toStdString();
    EXPECT_TRUE(options.contains(QStringLiteral("--help")));
    for (const QString &name : options)
        if (!guideHasOption(guide, name))
            ADD_FAILURE() << "the user guide has no row for the option " << name.toStdString();
}

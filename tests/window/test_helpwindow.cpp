// The user guide's window: the real guide with its contents and pictures, chapters, search,
// links, a guide that cannot be read, and the chapter of each control of the calibration window.
#include "workshop/helpwindow.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Failures name the texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
// The printer is declared in Qt's own namespace, whatever the build makes it, so googletest finds
// it by argument-dependent lookup and a failed comparison of two QStrings prints both texts in
// quotes.
QT_END_NAMESPACE

namespace {

// The guide's path comes from the build as ORVANE_SOURCE_USER_GUIDE, so the window and the helpers
// below read the same file.
const QString kRealGuide = QStringLiteral(ORVANE_SOURCE_USER_GUIDE);

// A file that cannot be opened gives no lines at all. The headings read from it then come out
// empty, and the size checks in the tests fail instead of reading past an end.
QStringList guideLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Splits on '\n' only, so a line of a file with CRLF endings keeps its '\r'.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

// The headings of one level in a Markdown file, skipping code blocks.
QStringList markdownHeadings(const QString &path, int level)
{
    // For level 2 the mark is "## ". A "### Section" line does not match it, because its third
    // character is '#' and not the space.
    const QString mark = QString(level, QLatin1Char('#')) + QLatin1Char(' ');
    QStringList headings;
    bool inCode = false;
    for (const QString &line : guideLines(path)) {
        // Each line starting with three backticks flips the state, including a fence that names a
        // language. A '#' line inside a code block, such as a shell comment, is never taken for a
        // heading.
        if (line.startsWith(QLatin1String("```")))
            inCode = !inCode;
        else if (!inCode && line.startsWith(mark))
            headings.append(line.mid(mark.size()).trimmed());
    }
    return headings;
}

// Holds only the direct children, in tree order, so a comparison with the chapter list also checks
// their order.
QStringList childTexts(const QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts.append(item->child(i)->text(0));
    return texts;
}

// MatchRecursive searches the whole contents tree, titles and sections alike. Of several exact
// matches the first is taken, and none gives nullptr.
QTreeWidgetItem *contentsEntry(const HelpWindow &window, const QString &text)
{
    const QList<QTreeWidgetItem *> found =
        window.contents()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// The block at the top of the browser's view.
QString firstVisibleBlockText(const QTextBrowser &browser)
{
    // The scroll bar's value is the pixel offset of the view's top in the document. One pixel more
    // lands inside the first visible line rather than on the edge above it.
    const int y = browser.verticalScrollBar()->value() + 1;

    // The x just right of the document margin lands on the text column. FuzzyHit still gives the
    // nearest position when the point falls between lines, and the block found there is returned
    // as plain text, so a heading compares without its '#' marks.
    const int position = browser.document()->documentLayout()->hitTest(
        QPointF(browser.document()->documentMargin() + 1, y), Qt::FuzzyHit);
    return browser.document()->findBlock(position).text();
}

// Scroll positions and picture widths depend on a laid-out, exposed viewport, so every test that
// measures them shows the window first.
void showWindow(HelpWindow &window)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
}

// A guide of the test's own in a folder of its own.
struct SmallGuide
{
    // The folder and the guide in it are removed when the struct goes, so a window must not
    // outlive the SmallGuide it reads.
    QTemporaryDir dir;
    QString path;

    // If the file cannot be opened nothing is written, and the window is given a path that does
    // not exist.
    explicit SmallGuide(const QByteArray &text)
    {
        path = dir.filePath(QStringLiteral("guide.md"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }
};

// Paragraphs enough to make the view scroll.
QByteArray filler(int paragraphs)
{
    // Each paragraph ends with a blank line so Markdown keeps it a block of its own. Sixty of them
    // push a heading well below the first screen.
    QByteArray text;
    for (int i = 0; i < paragraphs; ++i)
        text += "A paragraph of filler text that only takes room in the guide's view.\n\n";
    return text;
}

} // namespace

TEST(HelpWindow, RealGuideListsEveryChapterAndResolvesItsLinks)
{
    HelpWindow window(kRealGuide);
    ASSERT_TRUE(window.loadError().isEmpty()) << window.loadError().toStdString();

    const QStringList titles = markdownHeadings(kRealGuide, 1);
    const QStringList chapters = markdownHeadings(kRealGuide, 2);
    const QStringList sections = markdownHeadings(kRealGuide, 3);
    // The guide has one level-1 title. The tree has exactly one top entry for it, and its children
    // are exactly the level-2 chapters in order. Level-3 sections need only be found somewhere in
    // the tree.
    ASSERT_EQ(titles.size(), 1);
    ASSERT_GT(chapters.size(), 10);
    ASSERT_EQ(window.contents()->topLevelItemCount(), 1);
    const QTreeWidgetItem *title = window.contents()->topLevelItem(0);
    EXPECT_EQ(title->text(0), titles.first());
    EXPECT_EQ(childTexts(title), chapters);
    for (const QString &section : sections)
        EXPECT_NE(contentsEntry(window, section), nullptr) << section.toStdString();

    // Every link of the guide to one of its own chapters leads somewhere.
    const QRegularExpression link(QStringLiteral(R"(\]\(#([^)]+)\))"));
    int links = 0;
    for (const QString &line : guideLines(kRealGuide)) {
        for (const QRegularExpressionMatch &m : link.globalMatch(line)) {
            ++links;
            EXPECT_TRUE(window.headingForAnchor(m.captured(1)).has_value())
                << m.captured(1).toStdString();
        }
    }
    // More than ten links must have been checked, so a pattern that matched nothing cannot pass.
    EXPECT_GT(links, 10);
}

TEST(HelpWindow, RealGuidePicturesComeFromItsFolderAndFitTheView)
{
    HelpWindow window(kRealGuide);
    showWindow(window);
    QTextDocument *document = window.browser()->document();
    // The picture is named relative to the guide, so finding it proves names are resolved against
    // the guide's own folder.
    const QImage picture = document
                               ->resource(QTextDocument::ImageResource,
                                          QUrl(QStringLiteral("user-guide-ignition.png")))
                               .value<QImage>();
    EXPECT_FALSE(picture.isNull());

    // Each picture is no wider than the view.
    int pictures = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextImageFormat format = it.fragment().charFormat().toImageFormat();
            // Skips fragments that are not images, and image references for which no picture was
            // loaded, so only real pictures are counted and measured.
            if (!format.isValid() ||
                document->resource(QTextDocument::ImageResource, QUrl(format.name()))
                    .value<QImage>()
                    .isNull())
                continue;
            ++pictures;
            EXPECT_GT(format.width(), 0) << format.name().toStdString();
            // The viewport's width is the shown window's, since showWindow ran first.
            EXPECT_LE(format.width(), window.browser()->viewport()->width())
                << format.name().toStdString();
        }
    }
    EXPECT_GE(pictures, 1);
}

TEST(HelpWindow, PicturesOutsideTheGuidesFolderAreNotRead)
{
    QTemporaryDir outer;
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(outer.filePath(QStringLiteral("outside.png"))));
    ASSERT_TRUE(QDir(outer.path()).mkdir(QStringLiteral("docs")));
    ASSERT_TRUE(red.save(outer.filePath(QStringLiteral("docs/inside.png"))));
    // The guide sits in outer/docs with inside.png beside it, and outside.png sits one folder up.
    const QString guide = outer.filePath(QStringLiteral("docs/guide.md"));
    QFile file(guide);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# Guide\n\n![in](inside.png) ![up](../outside.png)\n");
    file.close();

    HelpWindow window(guide);
    ASSERT_TRUE(window.loadError().isEmpty());
    QTextDocument *document = window.browser()->document();
    const auto image = [document](const QString &name) {
        return document->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
    };
    EXPECT_FALSE(image(QStringLiteral("inside.png")).isNull());
    // Three spellings of the outside picture, relative with "..", an absolute path and a file URL,
    // each give no image.
    for (const QString &name :
         {QStringLiteral("../outside.png"), outer.filePath(QStringLiteral("outside.png")),
          QUrl::fromLocalFile(outer.filePath(QStringLiteral("outside.png"))).toString()})
        EXPECT_TRUE(image(name).isNull()) << name.toStdString();
}

TEST(HelpWindow, ChaptersScrollToTheTopOfTheView)
{
    HelpWindow window(kRealGuide);
    showWindow(window);
    QTextBrowser *browser = window.browser();
    QScrollBar *bar = browser->verticalScrollBar();

    for (const QString &chapter :
         {QStringLiteral("The turbo/RPM table"), QStringLiteral("The status line"),
          QStringLiteral("Write: storing the calibration")}) {
        // Each chapter starts from the top, so a value above zero shows the chapter itself
        // scrolled the view.
        window.showChapter(QString());
        ASSERT_EQ(bar->value(), 0);
        window.showChapter(chapter);
        EXPECT_GT(bar->value(), 0) << chapter.toStdString();
        EXPECT_EQ(firstVisibleBlockText(*browser), chapter);
        ASSERT_NE(window.contents()->currentItem(), nullptr);
        EXPECT_EQ(window.contents()->currentItem()->text(0), chapter);
    }

    // A click on a contents entry.
    for (const QString &chapter :
         {QStringLiteral("The two switches"), QStringLiteral("The menus")}) {
        window.showChapter(QString());
        QTreeWidgetItem *entry = contentsEntry(window, chapter);
        ASSERT_NE(entry, nullptr) << chapter.toStdString();
        // The entry is scrolled into sight first, or the centre of its rectangle might lie outside
        // the tree's viewport and the click would miss.
        window.contents()->scrollToItem(entry);
        QTest::mouseClick(window.contents()->viewport(), Qt::LeftButton, {},
                          window.contents()->visualItemRect(entry).center());
        EXPECT_GT(bar->value(), 0) << chapter.toStdString();
        EXPECT_EQ(firstVisibleBlockText(*browser), chapter);
    }

    // The last chapter cannot reach the top: the guide's end shows, the heading with it.
    window.showChapter(QStringLiteral("Getting help"));
    // The last chapter's heading cannot reach the top, so the view stops at the bar's maximum, and
    // the check below shows the heading is still inside the viewport.
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_GT(bar->value(), 0);
    const QTextBlock last = *window.headingForAnchor(QStringLiteral("getting-help"));
    QTextCursor atLast(last);
    EXPECT_TRUE(browser->viewport()->rect().contains(browser->cursorRect(atLast)));

    // A heading the guide does not have: its top.
    window.showChapter(QStringLiteral("The service mode and the lot date"));
    // The view is first moved away from the top, so the return to zero for an unknown heading is
    // seen. The current contents entry is cleared too.
    ASSERT_GT(bar->value(), 0);
    window.showChapter(QStringLiteral("No such chapter"));
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(window.contents()->currentItem(), nullptr);
}

// The layout does not exist before the window shows, so a chapter asked for earlier must still
// reach the top of the view once it does.
TEST(HelpWindow, AChapterAskedForBeforeTheWindowShowsIsAtTheTopOnceItShows)
{
    HelpWindow window(kRealGuide);
    window.showChapter(QStringLiteral("The turbo/RPM table"));
    showWindow(window);
    EXPECT_GT(window.browser()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(firstVisibleBlockText(*window.browser()), QStringLiteral("The turbo/RPM table"));

    // Hidden and asked for the top: shown again, the top.
    window.hide();
    // Asked for while hidden, the top is applied when the window is shown again.
    window.showChapter(QString());
    showWindow(window);
    EXPECT_EQ(window.browser()->verticalScrollBar()->value(), 0);
}

// Search ignores case: "gamma" finds GAMMA, gamma and Gamma in document order. Each expected start
// comes from a case-sensitive indexOf, so the three positions are distinct.
TEST(HelpWindow, SearchFindsEachOccurrenceWrapsAndSaysWhenThereIsNone)
{
    SmallGuide guide("# Guide\n\nAlpha GAMMA beta.\n\nThen gamma again, and Gamma.\n");
    HelpWindow window(guide.path);
    showWindow(window);
    QLineEdit *search = window.searchLine();
    const QTextBrowser *browser = window.browser();
    QTest::keyClicks(search, QStringLiteral("gamma"));

    const auto press = [search](Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(search, Qt::Key_Return, modifiers);
    };
    const auto found = [browser] {
        return std::make_pair(browser->textCursor().selectedText(),
                              browser->textCursor().selectionStart());
    };
    const QString text = browser->document()->toPlainText();
    const int first = static_cast<int>(text.indexOf(QStringLiteral("GAMMA")));
    const int second = static_cast<int>(text.indexOf(QStringLiteral("gamma")));
    const int third = static_cast<int>(text.indexOf(QStringLiteral("Gamma")));

    press(Qt::NoModifier);
    EXPECT_EQ(found(), std::make_pair(QStringLiteral("GAMMA"), first));
    press(Qt::NoModifier);
    EXPECT_EQ(found(), std::make_pair(QStringLiteral("gamma"), second));
    press(Qt::NoModifier);
    EXPECT_EQ(found(), std::make_pair(QStringLiteral("Gamma"), third));
    // No status is shown while matches follow one another. It appears only when the search wraps
    // round to the top.
    EXPECT_TRUE(window.statusLabel()->text().isEmpty());
    press(Qt::NoModifier); // round to the top
    EXPECT_EQ(found(), std::make_pair(QStringLiteral("GAMMA"), first));
    EXPECT_FALSE(window.statusLabel()->text().isEmpty());
    press(Qt::ShiftModifier); // back round to the end
    EXPECT_EQ(found(), std::make_pair(QStringLiteral("Gamma"), third));
    press(Qt::ShiftModifier);
    EXPECT_EQ(found(), std::make_pair(QStringLiteral("gamma"), second));

    search->clear();
    QTest::keyClicks(search, QStringLiteral("delta"));
    press(Qt::NoModifier);
    EXPECT_EQ(window.statusLabel()->text(), QStringLiteral("Not found"));
    // A search that finds nothing leaves the last found match selected.
    EXPECT_EQ(found().first, QStringLiteral("gamma")); // where it was
}

TEST(HelpWindow, LinksJumpToChaptersOpenWebPagesOutsideAndNothingElse)
{
    QByteArray text = "# Guide\n\nSee [the jobs](#jobs), [the site](https://example.org/guide), "
                      "[a file](file:///etc/passwd), [a note](note.md) and "
                      "[nowhere](#no-such-chapter).\n\n";
    text += filler(60);
    text += "## Jobs\n\n";
    text += filler(60);
    SmallGuide guide(text);
    std::vector<QUrl> opened;
    HelpWindow window(guide.path, [&opened](const QUrl &url) { opened.push_back(url); });
    showWindow(window);
    QTextBrowser *browser = window.browser();
    QScrollBar *bar = browser->verticalScrollBar();

    // The view is set back to the top before each click, so a jump shows as a scroll value above
    // zero. Returns false when the document has no link with that target.
    const auto click = [browser](const QString &href) {
        browser->verticalScrollBar()->setValue(0);
        for (QTextBlock block = browser->document()->begin(); block.isValid();
             block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (fragment.charFormat().anchorHref() != href)
                    continue;
                QTextCursor cursor(browser->document());
                // One character into the fragment puts the cursor rectangle inside the link's
                // text, so the click lands on the link and not on its edge.
                cursor.setPosition(fragment.position() + 1);
                QTest::mouseClick(browser->viewport(), Qt::LeftButton, {},
                                  browser->cursorRect(cursor).center());
                return true;
            }
        }
        return false;
    };

    ASSERT_TRUE(click(QStringLiteral("#jobs")));
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(firstVisibleBlockText(*browser), QStringLiteral("Jobs"));
    EXPECT_TRUE(opened.empty());

    ASSERT_TRUE(click(QStringLiteral("https://example.org/guide")));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(), QUrl(QStringLiteral("https://example.org/guide")));

    // A file URL, a relative file and an unknown anchor each open nothing, leave the view at the
    // top and say something in the status line.
    for (const QString &href : {QStringLiteral("file:///etc/passwd"), QStringLiteral("note.md"),
                                QStringLiteral("#no-such-chapter")}) {
        ASSERT_TRUE(click(href)) << href.toStdString();
        EXPECT_EQ(opened.size(), 1u) << href.toStdString();
        EXPECT_EQ(bar->value(), 0) << href.toStdString();
        EXPECT_FALSE(window.statusLabel()->text().isEmpty()) << href.toStdString();
    }
    // The guide stays what it was.
    EXPECT_TRUE(browser->source().isEmpty());
    EXPECT_EQ(browser->document()->firstBlock().text(), QStringLiteral("Guide"));
}

TEST(HelpWindow, AGuideThatCannotBeReadSaysWhy)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.md"));
    const QString large = dir.filePath(QStringLiteral("large.md"));
    QFile big(large);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over the limit is enough to be refused.
    big.write(QByteArray(HelpWindow::kMaxGuideBytes + 1, 'a'));
    big.close();
    const QString binary = dir.filePath(QStringLiteral("binary.md"));
    QFile bad(binary);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // These bytes cannot occur in valid UTF-8, so the decoding fails.
    bad.write("# Guide\n\n\xff\xfe\x80 text\n");
    bad.close();

    const struct
    {
        QString path;
        QString says;
    } cases[] = {
        {missing, QStringLiteral("not found")},
        {dir.path(), QStringLiteral("not a file")},
        {large, QStringLiteral("larger than 2 MB")},
        {binary, QStringLiteral("not UTF-8")},
    };
    for (const auto &c : cases) {
        HelpWindow window(c.path);
        showWindow(window);
        EXPECT_TRUE(window.loadError().contains(c.says)) << window.loadError().toStdString();
        EXPECT_TRUE(window.loadError().contains(QFileInfo(c.path).fileName()));
        // The browser shows the error text itself, in place of the guide.
        EXPECT_EQ(window.browser()->toPlainText(), window.loadError());
        EXPECT_EQ(window.contents()->topLevelItemCount(), 0);
        // isEnabledTo checks the search line against the window alone, so it is found disabled
        // whether or not a parent would disable it.
        EXPECT_FALSE(window.searchLine()->isEnabledTo(&window));
        // With no guide loaded, asking for a chapter leaves the view at the top and does nothing
        // else.
        window.showChapter(QStringLiteral("Connecting")); // nothing to show, no harm
        EXPECT_EQ(window.browser()->verticalScrollBar()->value(), 0);
    }
}

TEST(HelpWindow, FitsTheScreen)
{
    HelpWindow window(kRealGuide);
    showWindow(window);
    const QRect room = window.screen()->availableGeometry();
    EXPECT_LE(window.frameGeometry().width(), room.width());
    EXPECT_LE(window.frameGeometry().height(), room.height());
    // Small enough for a 1024 x 600 screen.
    EXPECT_LE(window.minimumSizeHint().width(), 1024);
    EXPECT_LE(window.minimumSizeHint().height(), 560);
}

// The model code picks the chapter for a control shared by kinds of unit. HSc_MaxRPM leads to the
// ignition chapter on model 6, the A/F chapter on 2 and the edit chapter on 0. An indexed name
// such as "Che(3)" counts as its base name, while a malformed index, a bare index or a name in
// other case leads nowhere.
TEST(HelpWindow, EachControlLeadsToTheChapterThatExplainsIt)
{
    const QString ignition = QStringLiteral("Ignition units (VR-606, VR-404)");
    const QString airFuel = QStringLiteral("A/F controllers (VR-606 A/F, VR-404 A/F)");
    const QString turbo = QStringLiteral("The turbo/RPM table");
    const struct
    {
        const char *name;
        int modelCode;
        QString chapter;
    } cases[] = {
        {"VSc", 6, ignition},
        {"HSc_Dwell", 4, ignition},
        {"HSc_Base", 0, ignition},
        {"HSc_AdLoad", 6, ignition},
        {"Che(3)", 6, ignition},
        {"HSc_MaxRPM", 6, ignition},
        {"HSc_RatedRPM", 4, ignition},
        {"HSc_MaxRPM", 2, airFuel},
        {"HSc_RatedRPM", 2, airFuel},
        {"HSc_MaxRPM", 0, QStringLiteral("How an edit reaches the ECU")},
        {"HSc_AfSet", 2, airFuel},
        {"Hsc_AfMax", 2, airFuel},
        {"Hsc_AfMin", 2, airFuel},
        {"Hsc_AfAdj", 2, airFuel},
        {"Lab_KD(0)", 2, turbo},
        {"Lab_KD(16)", 2, turbo},
        {"HSTB", 2, turbo},
        {"Cmd_TB", 2, turbo},
        {"Cmd_46", 6, QStringLiteral("The two switches")},
        {"Cmd_Write", 6, QStringLiteral("Write: storing the calibration")},
        {"ComPort", 0, QStringLiteral("Connecting")},
        {"Cmd_Start", 0, QStringLiteral("Connecting")},
        {"Calendar1", 6, QStringLiteral("The service mode and the lot date")},
        {"LabLot", 6, QStringLiteral("The service mode and the lot date")},
        {"Cmd_End", 6, QStringLiteral("Closing")},
        {"MgRpm", 6, QStringLiteral("The gauges")},
        {"Text1", 6, QString()},
        {"MainWindow", 6, QString()},
        {"", 0, QString()},
        {"VSc(", 6, QString()},
        {"(3)", 6, QString()},
        {"vsc", 6, QString()},
    };
    HelpWindow guide(kRealGuide);
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(helpChapterFor(name, c.modelCode), c.chapter)
            << c.name << " on model " << c.modelCode;
        // The guide has that chapter.
        if (!c.chapter.isEmpty()) {
            // Each chapter named must exist in the real guide, found by the anchor guideAnchor
            // makes from it.
            EXPECT_TRUE(guide.headingForAnchor(guideAnchor(c.chapter)).has_value())
                << c.chapter.toStdString();
        }
    }

    // A focused part inside a control counts as the control; nothing named: the top.
    QWidget window;
    window.setObjectName(QStringLiteral("MainWindow"));
    // The widgets are owned by their parents and go with the window at the end of the test.
    QWidget *cell = new QWidget(&window);
    cell->setObjectName(QStringLiteral("Lab_KD(3)"));
    QWidget *inner = new QWidget(cell);
    EXPECT_EQ(helpChapterFor(inner, 2), turbo);
    EXPECT_EQ(helpChapterFor(&window, 2), QString());
    // The cast picks the widget overload, since a bare nullptr could also convert to a QString.
    EXPECT_EQ(helpChapterFor(static_cast<const QWidget *>(nullptr), 2), QString());
}

TEST(HelpWindow, AnchorsAreTheWebsOwn)
{
    const struct
    {
        const char *heading;
        const char *anchor;
    } cases[] = {
        {"Jobs", "jobs"},
        {"The turbo/RPM table", "the-turborpm-table"},
        {"A/F controllers (VR-606 A/F, VR-404 A/F)", "af-controllers-vr-606-af-vr-404-af"},
        {"Write: storing the calibration", "write-storing-the-calibration"},
        {"snake_case and Ünïcode", "snake_case-and-ünïcode"},
    };
    // Letters are lowercased, spaces become hyphens, and marks such as '/', ':', parentheses and
    // commas are dropped. Hyphens, underscores and non-ASCII letters stay. "The turbo/RPM table"
    // gives "the-turborpm-table".
    for (const auto &c : cases)
        EXPECT_EQ(guideAnchor(QString::fromUtf8(c.heading)), QString::fromUtf8(c.anchor))
            << c.heading;

    // Two headings with the same text: the second is told apart by a number.
    SmallGuide guide("# Guide\n\n## Notes\n\none\n\n## Notes\n\ntwo\n");
    // The second "Notes" heading takes the anchor "notes-1", and its block comes after the first
    // one's.
    HelpWindow window(guide.path);
    const auto first = window.headingForAnchor(QStringLiteral("notes"));
    const auto second = window.headingForAnchor(QStringLiteral("notes-1"));
    ASSERT_TRUE(first && second);
    EXPECT_LT(first->blockNumber(), second->blockNumber());
}

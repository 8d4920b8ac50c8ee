/*
 * Shows the user guide, a Markdown file, in a window with a search bar, a contents tree and the
 * guide's text. load() reads and checks the file, and buildContents() then walks the document's
 * headings once, giving each one an anchor and listing the top three levels. showChapter(),
 * contents clicks and in-guide links all end in scrollToBlock(), which also sets the text cursor
 * where the next search starts. A scroll asked for while the window is hidden waits in
 * m_pendingBlock until showEvent. helpChapterFor() maps a focused control to the heading of the
 * chapter that explains it.
 */
#include "workshop/helpwindow.h"

#include "protocol/models.h"
#include "workshop/plaintext.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <exception>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Where the window's contents pane ends, as a share of its width.
constexpr int kContentsStretch = 1;
// With stretch factors of 1 and 3, the contents pane gets a quarter of any width the splitter
// gains and the text gets three quarters.
constexpr int kTextStretch = 3;

// The window's size where the screen has room for it.
constexpr QSize kPreferredSize(980, 760);

// What the window may take of the screen's free area, in percent, so that its frame fits too.
constexpr int kScreenShare = 90;

// Heading levels the contents pane lists: the title, the chapters and their sections.
constexpr int kDeepestListedHeading = 3;

// The chapter headings are kept as UTF-8 literals and converted here each time one is returned.
QString chapterText(const char *heading)
{
    return QString::fromUtf8(heading);
}

} // namespace

// The guide's view. Its pictures are read from the guide's folder and folders under it only,
// whatever a picture's name says, and shrunk to the view's width so that a small screen needs
// no sideways scrolling.
class GuideBrowser : public QTextBrowser
{
public:
    explicit GuideBrowser(QWidget *parent) : QTextBrowser(parent) {}

    void setPictureFolder(const QString &folder)
    {
        // The folder is stored canonically so that pictureFile() can compare it against canonical
        // picture paths; a missing folder gives an empty string, and then no picture loads.
        m_folder = QFileInfo(folder).canonicalFilePath();
        // The trailing slash makes relative picture names resolve inside the folder rather than
        // beside it.
        document()->setBaseUrl(QUrl::fromLocalFile(m_folder + QLatin1Char('/')));
    }

    QVariant loadResource(int type, const QUrl &name) override
    {
        // An empty value that is not null: the document does not then read the name itself.
        if (type != QTextDocument::ImageResource)
            return QVariant(QByteArray());
        // A picture outside the folder, or one that does not exist, gives a null image, so its
        // place stays empty.
        const QString path = pictureFile(name);
        if (path.isEmpty())
            return QVariant(QImage());
        QImageReader reader(path);
        return QVariant(reader.read());
    }

    // Each picture at its own size where the view has room, else shrunk to the view's width.
    void fitPictures()
    {
        // The scroll bar's width is kept free whether it shows or not, so that fitting does not
        // make it come and go.
        const qreal room = contentsRect().width() - verticalScrollBar()->sizeHint().width() -
                           2 * document()->documentMargin() - 2 * frameWidth();
        // A view too narrow for any room would give zero or negative picture widths, so nothing is
        // changed.
        if (room <= 0)
            return;
        struct Change
        {
            int position;
            int length;
            QTextImageFormat format;
        };
        std::vector<Change> changes;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                QTextImageFormat format = fragment.charFormat().toImageFormat();
                if (!format.isValid())
                    continue;
                // The size is that of the picture loadResource() returned; a picture that could
                // not be read has an empty size and keeps its format.
                const QSize natural = naturalSize(format.name());
                if (natural.isEmpty())
                    continue;
                // Example: a 1200×600 picture in 800 pixels of room becomes 800×400; a 600×300
                // picture keeps its own size.
                const qreal width = qMin<qreal>(natural.width(), room);
                const qreal height = natural.height() * width / natural.width();
                // A picture already at the wanted size is not edited again, so a resize that
                // changes nothing leaves the document alone.
                if (qFuzzyCompare(format.width(), width) && qFuzzyCompare(format.height(), height))
                    continue;
                format.setWidth(width);
                format.setHeight(height);
                changes.push_back({fragment.position(), fragment.length(), format});
            }
        }
        // The edits are applied only after the walk ends, so that changing formats cannot disturb
        // the blocks and fragments still being walked.
        for (const Change &change : changes) {
            QTextCursor cursor(document());
            cursor.setPosition(change.position);
            cursor.setPosition(change.position + change.length, QTextCursor::KeepAnchor);
            cursor.setCharFormat(change.format);
        }
        // A picture's new size leaves the blocks after it laid out where they were until they
        // are next painted; a chapter scrolled to before then would miss its heading.
        if (!changes.empty())
            document()->markContentsDirty(0, document()->characterCount());
    }

protected:
    // Every resize refits the pictures to the new width, and this resize also happens when the
    // window is first shown.
    void resizeEvent(QResizeEvent *event) override
    {
        QTextBrowser::resizeEvent(event);
        fitPictures();
    }

private:
    QString pictureFile(const QUrl &name) const
    {
        if (m_folder.isEmpty())
            return {};
        // A relative name is resolved against the base URL that setPictureFolder() set, which is
        // the guide's folder.
        const QUrl url = name.isRelative() ? document()->baseUrl().resolved(name) : name;
        if (!url.isLocalFile())
            return {};
        // The canonical path follows links and "..", so a name that leads outside the folder is
        // caught by the prefix test below.
        const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
        if (!path.startsWith(m_folder + QLatin1Char('/')) || !QFileInfo(path).isFile())
            return {};
        return path;
    }

    QSize naturalSize(const QString &name) const
    {
        // The image comes from the document's resource cache, which loadResource() filled.
        return document()
            ->resource(QTextDocument::ImageResource, QUrl(name))
            .value<QImage>()
            .size();
    }

    QString m_folder;
};

HelpWindow::HelpWindow(const QString &guidePath, OpenUrl openExternal, QWidget *parent)
    : QWidget(parent, Qt::Window), m_openExternal(std::move(openExternal))
{
    // With no opener given, web links go to the system's default handler.
    if (!m_openExternal)
        m_openExternal = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(tr("Orvane user guide"));

    auto *layout = new QVBoxLayout(this);
    m_searchBar = new QWidget(this);
    auto *searchBar = new QHBoxLayout(m_searchBar);
    searchBar->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_searchBar);
    auto *searchLabel = new QLabel(tr("&Search:"), m_searchBar);
    searchBar->addWidget(searchLabel);
    m_search = new QLineEdit(m_searchBar);
    m_search->setObjectName(QStringLiteral("HelpSearch"));
    m_search->setPlaceholderText(tr("Enter: next, Shift+Enter: previous"));
    m_search->setClearButtonEnabled(true);
    // The filter lets Enter and Shift+Enter in the search field step through matches; see
    // eventFilter().
    m_search->installEventFilter(this);
    searchLabel->setBuddy(m_search);
    searchBar->addWidget(m_search, 1);
    auto *previous = new QPushButton(tr("&Previous"), m_searchBar);
    previous->setObjectName(QStringLiteral("HelpFindPrevious"));
    connect(previous, &QPushButton::clicked, this, &HelpWindow::findPrevious);
    searchBar->addWidget(previous);
    auto *next = new QPushButton(tr("&Next"), m_searchBar);
    next->setObjectName(QStringLiteral("HelpFindNext"));
    connect(next, &QPushButton::clicked, this, &HelpWindow::findNext);
    searchBar->addWidget(next);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_contents = new QTreeWidget(m_splitter);
    m_contents->setObjectName(QStringLiteral("HelpContents"));
    m_contents->setHeaderLabel(tr("Contents"));
    m_contents->setMinimumWidth(120);
    // Both signals lead to the same handler, so a click or the keyboard's activation of an entry
    // shows its chapter.
    connect(m_contents, &QTreeWidget::itemClicked, this, &HelpWindow::onContentsItemClicked);
    connect(m_contents, &QTreeWidget::itemActivated, this, &HelpWindow::onContentsItemClicked);
    m_browser = new GuideBrowser(m_splitter);
    m_browser->setObjectName(QStringLiteral("HelpText"));
    m_browser->setOpenExternalLinks(false);
    // With links not followed by the browser itself, every click arrives at onLinkClicked(), which
    // decides what may be opened.
    m_browser->setOpenLinks(false);
    // The picture resizing in fitPictures() edits the document, and with undo off those edits do
    // not pile up as undo steps.
    m_browser->document()->setUndoRedoEnabled(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::onLinkClicked);
    m_splitter->addWidget(m_contents);
    m_splitter->addWidget(m_browser);
    m_splitter->setStretchFactor(0, kContentsStretch);
    m_splitter->setStretchFactor(1, kTextStretch);
    m_splitter->setChildrenCollapsible(false);
    layout->addWidget(m_splitter, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("HelpStatus"));
    m_status->setTextFormat(Qt::PlainText);
    layout->addWidget(m_status);

    // The contents are built only from a loaded guide; after a failure the view shows the error
    // message instead.
    if (load(guidePath))
        buildContents();
    fitToScreen();
}

HelpWindow::~HelpWindow() = default;

QTextBrowser *HelpWindow::browser() const
{
    return m_browser;
}

bool HelpWindow::load(const QString &guidePath)
{
    const QString shown = ui::quotedField(QDir::toNativeSeparators(guidePath));
    const QFileInfo info(guidePath);
    if (!info.exists()) {
        showLoadError(tr("The user guide is not installed: %1 was not found.").arg(shown));
        return false;
    }
    if (!info.isFile()) {
        showLoadError(tr("The user guide cannot be read: %1 is not a file.").arg(shown));
        return false;
    }
    QFile file(guidePath);
    if (!file.open(QIODevice::ReadOnly)) {
        showLoadError(tr("The user guide cannot be read: %1: %2.").arg(shown, file.errorString()));
        return false;
    }
    // A file that grows while it is read is caught by reading one byte more than allowed.
    const QByteArray bytes = file.read(kMaxGuideBytes + 1);
    if (bytes.size() > kMaxGuideBytes) {
        showLoadError(tr("The user guide cannot be read: %1 is larger than %2 MB.")
                          .arg(shown)
                          .arg(kMaxGuideBytes / (1024 * 1024)));
        return false;
    }
    // A read error may come back as fewer bytes, so it is checked apart from the size.
    if (file.error() != QFileDevice::NoError) {
        showLoadError(tr("The user guide cannot be read: %1: %2.").arg(shown, file.errorString()));
        return false;
    }
    // A strict UTF-8 decoder flags invalid bytes instead of passing them through as replacement
    // characters.
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(bytes);
    if (decode.hasError()) {
        showLoadError(tr("The user guide cannot be read: %1 is not UTF-8 text.").arg(shown));
        return false;
    }
    // The picture folder is set before the Markdown so that the document's base URL is in place
    // when its pictures are first resolved.
    m_browser->setPictureFolder(info.absolutePath());
    m_browser->document()->setMarkdown(text, QTextDocument::MarkdownDialectGitHub);
    // An empty m_loadError means a guide is loaded; find() searches only then.
    m_loadError.clear();
    return true;
}

void HelpWindow::showLoadError(const QString &message)
{
    m_loadError = message;
    m_browser->setPlainText(message);
    // The view now holds only the message, so search and contents are turned off.
    m_searchBar->setEnabled(false);
    m_contents->setEnabled(false);
}

void HelpWindow::buildContents()
{
    m_headings.clear();
    m_contents->clear();
    QHash<QString, int> anchorUses;
    // The nearest entry above each level, for nesting the next heading under it.
    std::array<QTreeWidgetItem *, kDeepestListedHeading + 1> parents{};
    const QTextDocument *document = m_browser->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level <= 0)
            continue;
        Heading heading;
        heading.text = block.text().trimmed();
        heading.level = level;
        heading.blockNumber = block.blockNumber();
        // A second heading with the same text is told apart by a number, as on the web.
        const QString base = guideAnchor(heading.text);
        const int uses = anchorUses.value(base);
        heading.anchor = uses == 0 ? base : QStringLiteral("%1-%2").arg(base).arg(uses);
        anchorUses.insert(base, uses + 1);
        m_headings.append(heading);

        // Deeper headings keep their anchors, so links to them still work, but they are not
        // listed.
        if (level > kDeepestListedHeading)
            continue;
        QTreeWidgetItem *parent = nullptr;
        // A heading nests under the nearest listed level above it, so a level-3 heading that
        // follows a level-1 heading directly sits under that level-1 entry.
        for (int above = level - 1; above >= 1 && !parent; --above)
            parent = parents[static_cast<std::size_t>(above)];
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_contents);
        item->setText(0, heading.text);
        item->setToolTip(0, heading.text);
        item->setData(0, Qt::UserRole, heading.blockNumber);
        parents[static_cast<std::size_t>(level)] = item;
        // Lower levels are cleared so a later deeper heading cannot nest under an entry from an
        // earlier chapter.
        for (int below = level + 1; below <= kDeepestListedHeading; ++below)
            parents[static_cast<std::size_t>(below)] = nullptr;
    }
    m_contents->expandAll();
}

std::optional<QTextBlock> HelpWindow::headingForAnchor(const QString &anchor) const
{
    // The first heading in document order with that anchor wins.
    for (const Heading &heading : m_headings)
        if (heading.anchor == anchor)
            return m_browser->document()->findBlockByNumber(heading.blockNumber);
    return std::nullopt;
}

void HelpWindow::showChapter(const QString &heading)
{
    const QString wanted = heading.trimmed();
    if (!wanted.isEmpty()) {
        const QString anchor = guideAnchor(wanted);
        for (const Heading &h : m_headings) {
            // A heading matches by its text, ignoring case, or by the anchor made from the
            // asked-for text; an empty or unknown heading shows the top instead.
            if (h.text.compare(wanted, Qt::CaseInsensitive) == 0 || h.anchor == anchor) {
                scrollToBlock(m_browser->document()->findBlockByNumber(h.blockNumber));
                return;
            }
        }
    }
    showTop();
}

void HelpWindow::showTop()
{
    m_pendingBlock.reset();
    // The cursor moves back to the start so that the next search begins at the top.
    m_browser->setTextCursor(QTextCursor(m_browser->document()));
    m_browser->verticalScrollBar()->setValue(0);
    m_contents->setCurrentItem(nullptr);
}

void HelpWindow::scrollToBlock(const QTextBlock &block)
{
    if (!block.isValid()) {
        showTop();
        return;
    }
    // The next search starts at the chapter shown.
    m_browser->setTextCursor(QTextCursor(block));
    // A block that is not a listed heading clears the selection in the contents.
    selectContentsEntry(block.blockNumber());
    // The block's laid-out position is not final while the window is hidden, so the scroll waits
    // for showEvent.
    if (!isVisible()) {
        m_pendingBlock = block.blockNumber();
        return;
    }
    m_pendingBlock.reset();
    const QRectF rect = m_browser->document()->documentLayout()->blockBoundingRect(block);
    QScrollBar *bar = m_browser->verticalScrollBar();
    // The block's top is limited to the scroll bar's maximum, so a chapter near the end scrolls as
    // far as it can.
    bar->setValue(qMin(qRound(rect.top()), bar->maximum()));
}

void HelpWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // This scrolls to a chapter that was asked for before the window was shown.
    if (m_pendingBlock)
        scrollToBlock(m_browser->document()->findBlockByNumber(*m_pendingBlock));
}

void HelpWindow::selectContentsEntry(int blockNumber)
{
    for (QTreeWidgetItemIterator it(m_contents); *it; ++it) {
        // Entries carry their heading's block number, set in buildContents().
        if ((*it)->data(0, Qt::UserRole).toInt() == blockNumber) {
            m_contents->setCurrentItem(*it);
            return;
        }
    }
    m_contents->setCurrentItem(nullptr);
}

void HelpWindow::onContentsItemClicked(QTreeWidgetItem *item)
{
    if (!item)
        return;
    scrollToBlock(m_browser->document()->findBlockByNumber(item->data(0, Qt::UserRole).toInt()));
}

void HelpWindow::findNext()
{
    find(false);
}

void HelpWindow::findPrevious()
{
    find(true);
}

void HelpWindow::find(bool backward)
{
    const QString text = m_search->text();
    m_status->clear();
    // A guide that failed to load shows only its error message, which is not searched.
    if (text.isEmpty() || !m_loadError.isEmpty())
        return;
    const QTextDocument *document = m_browser->document();
    const QTextDocument::FindFlags flags =
        backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    // The search starts at the current cursor, so it continues from the last match or from the
    // chapter shown.
    QTextCursor found = document->find(text, m_browser->textCursor(), flags);
    // On a miss, the search wraps once from the document's top, or from its end when going
    // backward, and the status says so.
    if (found.isNull()) {
        QTextCursor from(m_browser->document());
        if (backward)
            from.movePosition(QTextCursor::End);
        found = document->find(text, from, flags);
        if (!found.isNull())
            m_status->setText(backward ? tr("Continued from the end")
                                       : tr("Continued from the top"));
    }
    if (found.isNull()) {
        m_status->setText(tr("Not found"));
        return;
    }
    // The match becomes the cursor's selection, which is where the next search starts.
    m_browser->setTextCursor(found);
    m_browser->ensureCursorVisible();
}

void HelpWindow::onLinkClicked(const QUrl &url)
{
    m_status->clear();
    const QString scheme = url.scheme().toLower();
    // Only a bare "#fragment" link counts as a link inside the guide.
    if (scheme.isEmpty() && url.path().isEmpty() && url.hasFragment()) {
        // The fragment is compared decoded against the anchors from buildContents().
        if (const auto block = headingForAnchor(url.fragment(QUrl::FullyDecoded)))
            scrollToBlock(*block);
        else
            m_status->setText(tr("The guide has no chapter \"%1\".")
                                  .arg(ui::quotedField(url.fragment(QUrl::FullyDecoded))));
        return;
    }
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        // An exception from the opener becomes a status message instead of leaving this slot.
        try {
            m_openExternal(url);
        } catch (const std::exception &e) {
            m_status->setText(tr("The link could not be opened: %1")
                                  .arg(ui::quotedField(QString::fromLocal8Bit(e.what()))));
        } catch (...) {
            m_status->setText(tr("The link could not be opened."));
        }
        return;
    }
    // Files and other programs' addresses are not opened from the guide.
    m_status->setText(
        tr("This link is not opened from the guide: %1").arg(ui::quotedField(url.toString())));
}

bool HelpWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift searches backward; the key is consumed so the line edit does not handle it as
            // well.
            find(key->modifiers().testFlag(Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HelpWindow::fitToScreen()
{
    const QScreen *shown = screen();
    if (!shown) {
        resize(kPreferredSize);
        return;
    }
    // Example: 1920×1040 of free area gives 1728×936 of room, so the preferred 980×760 is used;
    // 1366×728 gives 1229×655, so the window becomes 980×655.
    const QSize room = shown->availableGeometry().size() * kScreenShare / 100;
    resize(kPreferredSize.boundedTo(room));
}

void HelpWindow::showAndRaise()
{
    // raise() and activateWindow() bring back to the front a window that is already open behind
    // others.
    show();
    raise();
    activateWindow();
}

// Lower-cased letters, digits, '-' and '_' are kept, spaces become '-' and everything else is
// dropped: "Write: storing the calibration" becomes write-storing-the-calibration.
QString guideAnchor(const QString &heading)
{
    QString anchor;
    for (const QChar c : heading.toLower()) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            anchor.append(c);
        else if (c == QLatin1Char(' '))
            anchor.append(QLatin1Char('-'));
    }
    return anchor;
}

namespace {

// The guide's chapters the calibration window's controls are explained in. The headings are
// the guide's own text, in its language.
constexpr const char *kIgnitionChapter = "Ignition units (VR-606, VR-404)";
constexpr const char *kAirFuelChapter = "A/F controllers (VR-606 A/F, VR-404 A/F)";
constexpr const char *kEditChapter = "How an edit reaches the ECU";

// What a control is explained under: one chapter, or the chapter of the identified unit's
// kind for the sliders both kinds have.
struct ControlChapter
{
    // Object names are compared exactly, so case matters.
    std::string_view objectName; // without an index: "Che" stands for "Che(0)" to "Che(7)"
    // The text must match a guide heading, ignoring case, or give the same anchor, for
    // showChapter() to find it.
    const char *chapter;
    // Set for a slider both kinds of unit have; its chapter then follows the identified unit's
    // kind.
    bool bothKinds = false;
};

constexpr std::array kControlChapters{
    ControlChapter{"ComPort", "Connecting"},
    ControlChapter{"Cmd_Start", "Connecting"},
    ControlChapter{"LabReg", "Connecting"},
    ControlChapter{"MgRpm", "The gauges"},
    ControlChapter{"MgTps", "The gauges"},
    ControlChapter{"MgO2", "The gauges"},
    ControlChapter{"MgWT", "The gauges"},
    ControlChapter{"VSc", kIgnitionChapter},
    ControlChapter{"HSc_AdLoad", kIgnitionChapter},
    ControlChapter{"HSc_Base", kIgnitionChapter},
    ControlChapter{"HSc_Dwell", kIgnitionChapter},
    ControlChapter{"Che", kIgnitionChapter},
    ControlChapter{"HSc_MaxRPM", kIgnitionChapter, true},
    ControlChapter{"HSc_RatedRPM", kIgnitionChapter, true},
    ControlChapter{"HSc_AfSet", kAirFuelChapter},
    ControlChapter{"Hsc_AfMax", kAirFuelChapter},
    ControlChapter{"Hsc_AfMin", kAirFuelChapter},
    ControlChapter{"Hsc_AfAdj", kAirFuelChapter},
    ControlChapter{"PicSp", kAirFuelChapter},
    ControlChapter{"PicAf", kAirFuelChapter},
    ControlChapter{"Cmd_TB", "The turbo/RPM table"},
    ControlChapter{"HSTB", "The turbo/RPM table"},
    ControlChapter{"Lab_KD", "The turbo/RPM table"},
    ControlChapter{"Pic2", "The turbo/RPM table"},
    ControlChapter{"Cmd_46", "The two switches"},
    ControlChapter{"Cmd_Write", "Write: storing the calibration"},
    ControlChapter{"Cmd_End", "Closing"},
    ControlChapter{"LabLot", "The service mode and the lot date"},
    ControlChapter{"Calendar1", "The service mode and the lot date"},
};

} // namespace

QString helpChapterFor(const QString &objectName, int modelCode)
{
    // "Lab_KD(3)" is the control array Lab_KD's cell 3.
    QString name = objectName;
    // A name beginning with '(' is kept whole, because the parenthesis must come after at least
    // one character.
    if (name.endsWith(QLatin1Char(')'))) {
        const qsizetype open = name.indexOf(QLatin1Char('('));
        if (open > 0)
            name.truncate(open);
    }
    for (const ControlChapter &row : kControlChapters) {
        if (name !=
            QLatin1String(row.objectName.data(), static_cast<qsizetype>(row.objectName.size())))
            continue;
        if (!row.bothKinds)
            return chapterText(row.chapter);
        if (protocol::isAirFuel(modelCode))
            return chapterText(kAirFuelChapter);
        if (protocol::isIgnition(modelCode))
            return chapterText(kIgnitionChapter);
        // With neither kind identified, a shared slider is explained under the chapter on how an
        // edit reaches the unit.
        return chapterText(kEditChapter);
    }
    return {};
}

QString helpChapterFor(const QWidget *focused, int modelCode)
{
    // The walk goes from the focused widget up through its parents and stops at the first name
    // that has a chapter, so a control's own chapter wins over its container's.
    for (const QWidget *w = focused; w; w = w->parentWidget()) {
        const QString chapter = helpChapterFor(w->objectName(), modelCode);
        if (!chapter.isEmpty())
            return chapter;
    }
    return {};
}

#pragma once

#include <QList>
#include <QString>
#include <QTextBlock>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class GuideBrowser;
class QLabel;
class QLineEdit;
class QSplitter;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

// The user guide inside the program: a window of its own with the guide's text and pictures, a
// contents pane made from its headings and a search line. It needs no Markdown viewer on the
// desktop, and it opens at the chapter that explains the control the technician is on.
//
// Hook-up: the main window keeps one, made at the first Help -> User guide (F1), and shows it at
// the chapter of the control that has the focus:
//
//     if (!m_helpWindow)
//         m_helpWindow = std::make_unique<HelpWindow>(path, m_services.openUrl, this);
//     m_helpWindow->showChapter(helpChapterFor(QApplication::focusWidget(), modelCode));
//     m_helpWindow->showAndRaise();
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    using OpenUrl = std::function<void(const QUrl &)>;

    // The largest guide the window reads; anything bigger is not a user guide.
    static constexpr qint64 kMaxGuideBytes = 2 * 1024 * 1024;

    // Reads the guide at `guidePath`; its pictures come from the guide's folder (and folders
    // under it) only. Web links go to `openExternal` (the desktop's browser when empty). A
    // guide that cannot be read leaves the window saying why.
    explicit HelpWindow(const QString &guidePath, OpenUrl openExternal = {},
                        QWidget *parent = nullptr);
    ~HelpWindow() override;

    // Scrolls the chapter with this heading (e.g. "The turbo/RPM table") to the top of the
    // view, at once or when the window is next shown; an empty or unknown heading shows the
    // guide's top.
    void showChapter(const QString &heading);

    // The next (or previous) occurrence of the search line's text, case-insensitive, wrapping
    // round the guide's end; says "Not found" when there is none.
    void findNext();
    void findPrevious();

    void showAndRaise();

    // Why the guide is not shown; empty once it is.
    QString loadError() const { return m_loadError; }

    // The chapter an internal link such as "#the-turborpm-table" leads to, if any.
    std::optional<QTextBlock> headingForAnchor(const QString &anchor) const;

    QTextBrowser *browser() const;
    QTreeWidget *contents() const { return m_contents; }
    QLineEdit *searchLine() const { return m_search; }
    QLabel *statusLabel() const { return m_status; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Heading
    {
        QString text;
        QString anchor; // the slug an internal link names it by
        int level = 0;
        int blockNumber = 0;
    };

    bool load(const QString &guidePath);
    void showLoadError(const QString &message);
    void buildContents();
    void scrollToBlock(const QTextBlock &block);
    void showTop();
    void find(bool backward);
    void onLinkClicked(const QUrl &url);
    void onContentsItemClicked(QTreeWidgetItem *item);
    void selectContentsEntry(int blockNumber);
    void fitToScreen();

    OpenUrl m_openExternal;
    QString m_loadError;
    QList<Heading> m_headings;
    GuideBrowser *m_browser = nullptr;
    QTreeWidget *m_contents = nullptr;
    QWidget *m_searchBar = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_status = nullptr;
    QSplitter *m_splitter = nullptr;
    // The chapter asked for while hidden: where the view stands is known once it is shown.
    std::optional<int> m_pendingBlock;
};

// The anchor an internal link of the guide names a heading by, as on the web: lower case,
// spaces to '-', anything but letters, digits, '-' and '_' dropped. "The turbo/RPM table" is
// "the-turborpm-table".
QString guideAnchor(const QString &heading);

// The chapter of the guide (its heading) that explains the control named `objectName` in the
// calibration window, e.g. "VSc" or "Lab_KD(3)"; empty (the guide's top) for a control no
// chapter is about. `modelCode` is the identified unit's (6, 4 or 2; 0 before identification):
// the sliders both kinds of unit have are explained in each kind's chapter.
QString helpChapterFor(const QString &objectName, int modelCode = 0);

// The same for the focused widget: the chapter of the nearest of it and its parents that has
// one, so that a focused part inside a control counts as the control.
QString helpChapterFor(const QWidget *focused, int modelCode = 0);

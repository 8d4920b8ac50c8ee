// Around the form: the menu bar and what it opens, the start options, the window on a small
// screen, and the small things a technician sees (port list tooltip, calendar, logo).

#include "windowfixture.h"

#include "window/pictures.h"
#include "workshop/commandline.h"
#include "workshop/help.h"
#include "workshop/helpwindow.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>

#include <memory>

namespace {

// The accessible names of an object's children, as the accessibility bus offers them.
QStringList accessibleChildren(QObject *object)
{
    QStringList names;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    // An object that offers no accessible interface gives an empty list, so a comparison against
    // the expected names fails instead of dereferencing null.
    if (!iface)
        return names;
    // Children whose interface comes back null are skipped, so the list can be shorter than
    // childCount; separators stay in it as empty names, which is how the expected lists below mark
    // them.
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface *child = iface->child(i))
            names << child->text(QAccessible::Name);
    return names;
}

// Finds the first child whose accessible name equals the given text exactly, ellipsis character
// included; gives nullptr when the object has no interface or no child matches, and each caller
// asserts on that before use.
QAccessibleInterface *accessibleChild(QObject *object, const QString &name)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    // The iface check sits in the loop condition, so a missing interface ends the search before
    // childCount is called.
    for (int i = 0; iface && i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (child && child->text(QAccessible::Name) == name)
            return child;
    }
    return nullptr;
}

} // namespace

TEST_F(WindowTest, EveryMenuAndItemIsReachableByItsText)
{
    // The whole bar is compared as one list, so a menu that is added, dropped or moved fails here.
    EXPECT_EQ(
        accessibleChildren(window->menuBar()),
        (QStringList{QStringLiteral("File"), QStringLiteral("Port"), QStringLiteral("Help")}));

    struct Case
    {
        QMenu *menu;
        QStringList items; // separators have no name
    };
    // The Port menu's expected names are built from three fixed items, a separator written as an
    // empty QString, then one entry per port action taken from portActions() itself, so the item
    // texts need not be repeated.
    QStringList portItems{QStringLiteral("Assign adapters\u2026"), QStringLiteral("Disconnect"),
                          QStringLiteral("Reconnect automatically"), QString()};
    for (QAction *port : window->portActions())
        portItems << port->text();
    const Case cases[] = {
        {window->fileMenu(), {QString(), QStringLiteral("Quit")}},
        {window->portMenu(), portItems},
        {window->helpMenu(),
         {QStringLiteral("User guide"), QStringLiteral("Check connection\u2026"),
          QStringLiteral("About Orvane")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.menu->title().toStdString());
        EXPECT_EQ(accessibleChildren(c.menu), c.items);
    }
    // Exactly eight port actions; each text starts with its 1-based number and an em dash, so the
    // action at index 2 must start with "3 — ".
    ASSERT_EQ(window->portActions().size(), 8u);
    for (int port = 1; port <= 8; ++port)
        EXPECT_TRUE(window->portActions()[static_cast<std::size_t>(port - 1)]->text().startsWith(
            QStringLiteral("%1 \u2014 ").arg(port)));

    // What each item is, as the bus says it.
    QAccessibleInterface *assign = accessibleChild(window->portMenu(), "Assign adapters\u2026");
    ASSERT_NE(assign, nullptr);
    EXPECT_TRUE(assign->state().disabled) << "assigning adapters comes with its own tool";
    QAccessibleInterface *reconnect =
        accessibleChild(window->portMenu(), QStringLiteral("Reconnect automatically"));
    ASSERT_NE(reconnect, nullptr);
    EXPECT_TRUE(reconnect->state().checkable);
    EXPECT_FALSE(reconnect->state().checked) << "off by default";
    EXPECT_EQ(window->quitAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    // The action text carries the ampersand mnemonic while the accessible name has none, which is
    // why this check and the lookup above use different strings.
    EXPECT_EQ(window->assignAdaptersAction()->text(), "&Assign adapters\u2026");
}

TEST_F(WindowTest, DisconnectEndsTheLinkAndAutomaticReconnectLeavesItEnded)
{
    QAction *disconnect = window->disconnectAction();
    EXPECT_FALSE(disconnect->isEnabled()) << "nothing to end before Connect";
    // Automatic reconnect is switched on before connecting, so the timer check after Disconnect
    // shows that an ended link stays ended even with the option set.
    window->reconnectAction()->setChecked(true);
    connectLink();
    receive(ignitionFrame(6).bytes());
    ASSERT_TRUE(window->serial().portOpen());
    ASSERT_TRUE(disconnect->isEnabled());

    disconnect->trigger();
    settle();
    EXPECT_FALSE(window->serial().portOpen());
    EXPECT_FALSE(state().identified);
    EXPECT_FALSE(disconnect->isEnabled());
    EXPECT_TRUE(window->linkStatus().text().contains(QStringLiteral("Disconnected from port 1")))
        << window->linkStatus().text().toStdString();
    EXPECT_FALSE(window->linkStatus().reconnectTimer().isActive())
        << "a link the technician ended is not taken up again by itself";
    // A disconnect the technician asked for raises no message box.
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(WindowTest, ChoosingAnotherPortWhileConnectedAsksFirst)
{
    connectLink();
    receive(ignitionFrame(6).bytes());
    ASSERT_TRUE(window->serial().portOpen());
    // The signal is emitted directly, as when the menu opens, before any item is triggered.
    window->portMenu()->aboutToShow();

    // Stay connected: nothing changes, the menu's mark stays on the port in use.
    boxes.answers = {1};
    window->portActions()[1]->trigger();
    settle();
    ASSERT_EQ(boxes.questions.size(), 1u);
    EXPECT_TRUE(boxes.questions[0].text.contains(QStringLiteral("Disconnect and choose port 2")));
    EXPECT_TRUE(window->serial().portOpen());
    // Index 0 of the port list is port 1, so the list still shows the port in use.
    EXPECT_EQ(form().ComPort->currentIndex(), 0);
    EXPECT_TRUE(window->portActions()[0]->isChecked());

    // Disconnect: the link ends and port 2 is chosen, ready for Connect.
    boxes.answers = {0};
    window->portActions()[1]->trigger();
    settle();
    EXPECT_EQ(boxes.questions.size(), 2u);
    EXPECT_FALSE(window->serial().portOpen());
    // Index 1 is port 2, the item that was triggered.
    EXPECT_EQ(form().ComPort->currentIndex(), 1);

    // Not connected: chosen at once, nothing asked.
    window->portActions()[2]->trigger();
    settle();
    // Still two questions: with no open port the third item changes the list without asking.
    EXPECT_EQ(boxes.questions.size(), 2u);
    EXPECT_EQ(form().ComPort->currentIndex(), 2);
}

TEST_F(WindowTest, ToolsAddTheirItemsAndIndicatorsInOneLine)
{
    // Items added by tools go above Quit; the expected list below shows them in call order,
    // followed by a separator the window keeps ahead of Quit.
    QAction *save = window->addFileAction(QStringLiteral("Save calibration\u2026"));
    window->addFileSeparator();
    QAction *datalog = window->addFileAction(QStringLiteral("Start datalog\u2026"));
    // The expected bar shows View lands between File and Port, not at the end.
    QMenu *view = window->addMenu(QStringLiteral("View"));
    view->addAction(QStringLiteral("Charts"));
    auto *indicator = new QLabel(QStringLiteral("Datalog: off"));
    // addPermanentWidget reparents the label into the status bar, which then owns it.
    window->statusBar()->addPermanentWidget(indicator);

    EXPECT_EQ(
        accessibleChildren(window->fileMenu()),
        (QStringList{QStringLiteral("Save calibration\u2026"), QString(),
                     QStringLiteral("Start datalog\u2026"), QString(), QStringLiteral("Quit")}));
    EXPECT_EQ(accessibleChildren(window->menuBar()),
              (QStringList{QStringLiteral("File"), QStringLiteral("View"), QStringLiteral("Port"),
                           QStringLiteral("Help")}));
    QSignalSpy saved(save, &QAction::triggered);
    save->trigger();
    EXPECT_EQ(saved.size(), 1);
    EXPECT_NE(datalog, save);
    settle();
    EXPECT_TRUE(indicator->isVisible());
    // The form keeps its place and size whatever the bars hold.
    EXPECT_EQ(form().Test->size(), QSize(11910 / 15, 8520 / 15));
    EXPECT_EQ(window->height(),
              window->menuBar()->height() + 8520 / 15 + window->statusBar()->height());
}

TEST_F(WindowTest, QuitKeyGoesThroughTheCloseRequest)
{
    connectLink();
    // The window must be active for Ctrl+Q to reach its shortcut; the wait fails the test rather
    // than sending the key to nothing.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    settle();
    // programEnds counts the ends the close request produced; exactly one is allowed.
    EXPECT_EQ(programEnds, 1);
    EXPECT_FALSE(fake->portOpen()) << "the close request closes the port";
}

TEST_F(WindowTest, UserGuideOpensTheGuideOfThisBuildInsideTheProgram)
{
    window->userGuideAction()->trigger();
    settle();
    HelpWindow *help = window->helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->loadError(), QString());
    EXPECT_TRUE(help->contents()->topLevelItemCount() > 0);
    EXPECT_TRUE(openedUrls.empty()) << "no launcher is needed";
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(window->userGuideAction()->shortcut(), QKeySequence(QKeySequence::HelpContents));
    // Hidden so the second trigger shows the same window is reused and shown again.
    help->hide();

    // F1 with an editor's slider in hand opens the chapter of the unit it edits.
    connectLink();
    receive(ignitionFrame(6).bytes());
    window->activateWindow();
    // The slider gets focus after a unit has reported, so the guide can open at that unit's
    // chapter.
    harness::focusControl(form().VSc);
    settle();
    window->userGuideAction()->trigger();
    settle();
    EXPECT_EQ(window->helpWindow(), help) << "one guide window";
    EXPECT_TRUE(help->isVisible());
    QTextBrowser *browser = help->browser();
    // The block found one pixel inside the document margin at the current scroll position is the
    // text at the top of the visible area, that is where the browser scrolled; FuzzyHit gives a
    // position even when the point falls between characters.
    const int position = browser->document()->documentLayout()->hitTest(
        QPointF(browser->document()->documentMargin() + 1,
                browser->verticalScrollBar()->value() + 1),
        Qt::FuzzyHit);
    EXPECT_EQ(browser->document()->findBlock(position).text(),
              QStringLiteral("Ignition units (VR-606, VR-404)"));
}

TEST(UserGuide, TheSourceTreesFromTheBuildTreeElseTheInstalledOne)
{
    // The tests run from the build tree's bin/, beside the program.
    const QString fromBuild = userGuidePath(QCoreApplication::applicationDirPath());
    // The build-tree case holds only because the tests run from bin/ beside the program; the two
    // installed cases show the rule: the guide sits under share/doc beside the bin folder's
    // parent.
    EXPECT_TRUE(QFileInfo(fromBuild).isFile()) << fromBuild.toStdString();
    EXPECT_TRUE(fromBuild.endsWith(QStringLiteral("/docs/user-guide.md")));
    EXPECT_EQ(userGuidePath(QStringLiteral("/usr/bin")),
              QStringLiteral("/usr/share/doc/orvane/user-guide.md"));
    EXPECT_EQ(userGuidePath(QStringLiteral("/home/u/.local/bin")),
              QStringLiteral("/home/u/.local/share/doc/orvane/user-guide.md"));
}

namespace {

// A window whose configuration folder, adapters and user guide are the test's own.
class OwnFolders : public WindowTest
{
protected:
    // The window is given this fixture's temporary folder for port links, an empty adapter list,
    // and a guide path under the folder that this fixture never creates.
    void adjustServices(MainWindow::Services &services) override
    {
        // The ports folder is made up front so tests can create links in it later.
        QDir(config.path()).mkpath(QStringLiteral("orvane/ports"));
        services.ports = PortResolver(config.path());
        services.adapters = [] { return QList<QSerialPortInfo>(); };
        services.userGuide = config.filePath(QStringLiteral("guide/user-guide.md"));
    }

    QString portLink(int port) const
    {
        // Path of the link for a port number, e.g. port 2 gives ports/com2 under the temporary
        // folder.
        return config.filePath(QStringLiteral("orvane/ports/com%1").arg(port));
    }

    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir config;
};

} // namespace

TEST_F(OwnFolders, PortMenuAndTooltipSayWhatEachNumberMeansNow)
{
    const QString device = config.filePath(QStringLiteral("device"));
    {
        // An empty file stands as the device the link points at; its canonical path is what the
        // menu item must show.
        QFile f(device);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const auto item = [&](int port) {
        return window->portActions()[static_cast<std::size_t>(port - 1)]->text();
    };
    // popup then hide opens the menu just long enough for its refresh on opening to run.
    const auto openPortMenu = [&] {
        window->portMenu()->popup(window->mapToGlobal(QPoint(40, 0)));
        settle();
        window->portMenu()->hide();
    };

    // A link made after start-up shows the next time the menu or the tooltip opens.
    const QString before = item(2);
    ASSERT_TRUE(QFile::link(device, portLink(2)));
    // Making the link alone does not change the item; only opening the menu again rereads it.
    EXPECT_EQ(item(2), before);
    openPortMenu();
    EXPECT_EQ(item(2), QStringLiteral("2 \u2014 %1").arg(QFileInfo(device).canonicalFilePath()));

    EXPECT_FALSE(form().ComPort->toolTip().contains(QStringLiteral("com2")));
    // A real tooltip event is sent because, as the checks around it show, the tooltip text is
    // rebuilt only when asked for.
    QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), form().ComPort->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(form().ComPort, &tip);
    EXPECT_TRUE(form().ComPort->toolTip().contains(portLink(2)));
    QFile::remove(portLink(2));
    QCoreApplication::sendEvent(form().ComPort, &tip);
    EXPECT_FALSE(form().ComPort->toolTip().contains(portLink(2)));

    // The checked item is the port chosen in the list, and choosing an item chooses the port.
    EXPECT_TRUE(window->portActions()[0]->isChecked());
    // Choosing in the list moves the check mark at once, without opening the menu.
    form().ComPort->setCurrentIndex(2);
    EXPECT_TRUE(window->portActions()[2]->isChecked());
    EXPECT_FALSE(window->portActions()[0]->isChecked());
    // Item index 4 is port 5, so the list must then show "5" and Connect must open port 5.
    window->portActions()[4]->trigger();
    EXPECT_EQ(form().ComPort->currentText(), "5");
    openPortMenu();
    EXPECT_TRUE(window->portActions()[4]->isChecked());
    connectLink();
    EXPECT_EQ(fake->opened().back(), 5);
}

TEST_F(OwnFolders, AMissingUserGuideIsSaidSo)
{
    window->userGuideAction()->trigger();
    settle();
    EXPECT_TRUE(openedUrls.empty());
    ASSERT_NE(window->helpWindow(), nullptr);
    // The error names the missing guide's path, so the technician can see where it was looked for.
    EXPECT_TRUE(window->helpWindow()->loadError().contains(QStringLiteral("guide/user-guide.md")))
        << window->helpWindow()->loadError().toStdString();
}

TEST_F(OwnFolders, AboutTellsVersionQtLibraryFolderAndLicence)
{
    window->aboutAction()->trigger();
    settle();
    auto *box = window->findChild<QMessageBox *>(QStringLiteral("aboutBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isModal()) << "the link goes on while it is read";
    const QString text = box->text();
    // Each part is checked on its own, so a failure names the piece that is missing from the box
    // text.
    for (const QString &part :
         {QStringLiteral("Orvane %1").arg(orvaneVersion()), QString::fromLatin1(qVersion()),
          QFileInfo(QStringLiteral(TARVIL_LIBRARY_PATH)).absoluteFilePath(),
          QStringLiteral("version 1.00"), config.filePath(QStringLiteral("orvane")),
          QStringLiteral("GNU General Public License")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << " in\n" << text.toStdString();

    // Asked again, the same box comes forward.
    window->aboutAction()->trigger();
    // Asked again, no second box is made: findChildren counts every message box under the window.
    EXPECT_EQ(window->findChildren<QMessageBox *>().size(), 1);
    box->close();
    settle();
}

TEST_F(WindowTest, StartOptionsChooseThePortAndConnectOnceShown)
{
    struct Case
    {
        const char *name;
        // Each StartOptions literal gives the port, then the connect flag; the last two members
        // stay empty in every case.
        StartOptions options;
        QString portText;
        std::vector<std::int16_t> opened;
    };
    const Case cases[] = {
        {"nothing asked", {}, QStringLiteral("1"), {}},
        {"--port 3", {3, false, {}, {}}, QStringLiteral("3"), {}},
        {"--port 8 --connect", {8, true, {}, {}}, QStringLiteral("8"), {8}},
        {"--connect", {std::nullopt, true, {}, {}}, QStringLiteral("1"), {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Hidden first so each case can check that nothing opens before the window is shown.
        window->hide();
        // Reset to index 0 so a case that names no port must leave port 1, as "nothing asked" and
        // "--connect" expect.
        form().ComPort->setCurrentIndex(0);
        const std::size_t before = fake->opened().size();
        window->applyStartOptions(c.options);
        EXPECT_EQ(form().ComPort->currentText(), c.portText);
        EXPECT_EQ(fake->opened().size(), before) << "not before the window shows";
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Only where an open is expected is it waited for, up to 10000 ms, because it comes after
        // the show, through event processing.
        if (!c.opened.empty()) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return fake->opened().size() > before; }, 10000));
        }
        settle();
        // Only the opens since this case began count; "--port 8 --connect" must add exactly one
        // open of port 8.
        const std::vector<std::int16_t> opened(
            fake->opened().begin() + static_cast<std::ptrdiff_t>(before), fake->opened().end());
        EXPECT_EQ(opened, c.opened);
        EXPECT_TRUE(boxes.boxes.empty());
    }
    // Shown again later, nothing is pressed again.
    const std::size_t before = fake->opened().size();
    window->hide();
    window->show();
    settle();
    // The connect asked at start happens once, not on every later show.
    EXPECT_EQ(fake->opened().size(), before);
}

TEST_F(WindowTest, OnAScreenTooSmallTheFormScrollsElseNothingChanges)
{
    connectLink();
    receive(ignitionFrame(6).bytes()); // Write and Close shown
    const QSize whole = window->size();
    // The window system's frame is the difference between frame and client size; screens are
    // compared against both together.
    const QSize frame = window->frameGeometry().size() - whole; // what the window system adds
    const QPoint formAt = form().Test->mapTo(window.get(), QPoint(0, 0));
    auto *scroll = window->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);

    struct Case
    {
        const char *name;
        QSize screen;
        bool scrolls;
    };
    // A screen of exactly window plus frame still fits; one pixel less in height scrolls; "too
    // narrow only" shows width alone is enough to scroll; the last case checks the window goes
    // back once the screen is large again.
    const Case cases[] = {
        {"a large screen", {1920, 1080}, false},
        {"exactly the window and its frame", whole + frame, false},
        {"a pixel too short", whole + frame - QSize(0, 1), true},
        {"1366 x 768 at 150 %", {910, 482}, true},
        {"too narrow only", {700, 1000}, true},
        {"back to a large screen", {1920, 1080}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window->fitToScreen(c.screen);
        settle();
        EXPECT_EQ(window->formScrolls(), c.scrolls);
        EXPECT_EQ(form().Test->size(), QSize(11910 / 15, 8520 / 15)) << "the form never shrinks";
        // When nothing scrolls the window is pinned at its whole size, minimum and maximum alike,
        // and the form sits where it started.
        if (!c.scrolls) {
            EXPECT_EQ(window->size(), whole);
            EXPECT_EQ(window->minimumSize(), whole);
            EXPECT_EQ(window->maximumSize(), whole);
            EXPECT_EQ(form().Test->mapTo(window.get(), QPoint(0, 0)), formAt);
            EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
            EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
            continue;
        }
        EXPECT_LE(window->width(), c.screen.width());
        EXPECT_LE(window->height(), c.screen.height());
        // Close, at the bottom right, can be scrolled into view.
        scroll->ensureWidgetVisible(form().Cmd_End);
        settle();
        const QRect closeButton(form().Cmd_End->mapTo(scroll->viewport(), QPoint(0, 0)),
                                form().Cmd_End->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(closeButton));
        scroll->ensureWidgetVisible(form().Cmd_Write);
        settle();
        const QRect writeButton(form().Cmd_Write->mapTo(scroll->viewport(), QPoint(0, 0)),
                                form().Cmd_Write->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(writeButton));
    }
}

TEST_F(WindowTest, CalendarDayNamesFitTheirColumns)
{
    QCalendarWidget *calendar = form().Calendar1;
    calendar->setVisible(true);
    settle();
    auto *view = calendar->findChild<QTableView *>();
    ASSERT_NE(view, nullptr);
    const QAbstractItemModel *model = view->model();
    // Room for the focus frame's horizontal margin plus one pixel, on both sides, is added to each
    // name's width.
    const int margin =
        2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    int named = 0;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QModelIndex header = model->index(0, c);
        const QString name = model->data(header).toString();
        if (name.isEmpty())
            continue; // the week numbers' corner
        ++named;
        const QVariant font = model->data(header, Qt::FontRole);
        // The header may carry no font of its own; then the view's font is the one measured.
        const QFontMetricsF metrics(font.canConvert<QFont>() ? font.value<QFont>() : view->font());
        EXPECT_LE(metrics.horizontalAdvance(name) + margin, view->columnWidth(c))
            << name.toStdString();
    }
    // Seven named headers, one per day, so no day is skipped by the empty-name check.
    EXPECT_EQ(named, 7);
    calendar->setVisible(false);
}

TEST(Pictures, TextIsMadeSmallerUntilItFitsItsBox)
{
    // A bold 46-pixel font is the starting size that fitText may only shrink.
    QFont bold(QStringLiteral("Arial"));
    bold.setBold(true);
    bold.setPixelSize(46);
    struct Case
    {
        QString text;
        qreal width;
    };
    // A short word at a wide and a narrow width, a long phrase, and a single narrow letter that
    // fits without change.
    const Case cases[] = {
        {QStringLiteral("KESTRONA"), 250},
        {QStringLiteral("KESTRONA"), 120},
        {QStringLiteral("gas conversion systems"), 248},
        {QStringLiteral("I"), 250},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QFont fitted = pictures::fitText(bold, c.text, c.width);
        EXPECT_LE(QFontMetricsF(fitted).horizontalAdvance(c.text), c.width);
        EXPECT_LE(fitted.pixelSize(), 46);
        // When shrunk, one pixel more must overflow, so fitText gives the largest size that fits
        // rather than any smaller one.
        if (fitted.pixelSize() < 46) {
            QFont larger = fitted;
            larger.setPixelSize(fitted.pixelSize() + 1);
            EXPECT_GT(QFontMetricsF(larger).horizontalAdvance(c.text), c.width)
                << "made smaller than it had to be";
        }
    }
    // Text that already fits keeps the starting size exactly.
    EXPECT_EQ(pictures::fitText(bold, QStringLiteral("I"), 250).pixelSize(), 46);
}

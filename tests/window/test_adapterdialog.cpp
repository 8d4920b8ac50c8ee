// The Assign adapters dialog: adapter lists handed in by the test, pseudo-terminals as the
// adapters' devices and a private configuration folder; input as quick clicks.

#include "link/portlinks.h"
#include "link/portresolver.h"
#include "link/serialport.h"
#include "support/postedinput.h"
#include "support/pseudoterminal.h"
#include "support/recordingmessagesink.h"
#include "support/scopedenv.h"
#include "workshop/adapterdialog.h"

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace {

using harness::PseudoTerminal;
using State = PortLinks::State;

// One question the dialog put through its ask service, recorded by the handler in open() in the
// order it was asked, so tests can check its title and what its text names.
struct Question
{
    QString title;
    QString text;
};

// Each test gets a fresh fixture. Its members are built before SetUp runs, so XDG_CONFIG_HOME
// already points at the fixture's temporary folder and both pseudo-terminals are open. They are
// destroyed in reverse order: the dialog and spy go first, then the terminals hang up, and the
// environment is restored last.
class AdapterDialogTest : public ::testing::Test
{
protected:
    // A failed ASSERT here ends SetUp, and gtest then skips the test body. The by-id folder and
    // its link stand in for udev's stable names, so only the FTDI adapter has one.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(ftdi.ok());
        ASSERT_TRUE(prolific.ok());
        ASSERT_TRUE(QDir().mkpath(byId()));
        ftdiStable = byId() + QStringLiteral("/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
        // The stable name is a symlink to the FTDI pseudo-terminal's slave. An assignment that
        // prefers stable names should therefore link to this path rather than to the device
        // itself.
        ASSERT_TRUE(QFile::link(ftdi.slave(), ftdiStable));

        SerialAdapter a;
        a.device = ftdi.slave();
        a.description = QStringLiteral("FT232R USB UART");
        a.manufacturer = QStringLiteral("FTDI");
        a.serialNumber = QStringLiteral("A50285BI");
        a.vendorId = 0x0403;
        a.productId = 0x6001;
        a.stablePath = ftdiStable;
        // The second adapter gets no stable path, serial number or USB ids. This gives the empty
        // cells and the "none" in the listing test, and makes an assignment link straight to its
        // device.
        SerialAdapter b;
        b.device = prolific.slave();
        b.description = QStringLiteral("USB-Serial Controller");
        b.manufacturer = QStringLiteral("Prolific Technology Inc.");
        adapters = {a, b};
    }

    // The dialog on the test's adapters, shown. Its folder is the test's, given to it, or the
    // user's as it finds it (also the test's, through the environment).
    enum class Folder { Given, Users };
    // Calling open again replaces the dialog and its spy, which is how a test reads the dialog's
    // first state anew. The spy is made before show(), so anything the dialog emits from then on
    // is counted.
    AdapterDialog &open(Folder which = Folder::Given)
    {
        AdapterDialog::Services services;
        // With Folder::Users, configHome stays unset and the dialog finds the folder itself.
        // Because of the fixture's ScopedFolder, that is the same temporary folder.
        if (which == Folder::Given)
            services.configHome = folder.path();
        // Returns the fixture's list as it is at each call. Tests that edit `adapters` after open
        // see the change at the next refresh.
        services.listAdapters = [this] { return adapters; };
        services.messages = &messages;
        // Answers with whatever `answer` holds when asked. It starts false, so a question a test
        // did not expect refuses the change.
        services.ask = [this](const QString &title, const QString &text) {
            questions.push_back({title, text});
            return answer;
        };
        dialog = std::make_unique<AdapterDialog>(services);
        changed = std::make_unique<QSignalSpy>(dialog.get(), &AdapterDialog::linksChanged);
        dialog->show();
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions that return void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return *dialog;
    }

    QString byId() const { return folder.filePath(QStringLiteral("by-id")); }
    // Links live under the configuration folder's orvane/ports. For example, port 3 is
    // `<folder>/orvane/ports/com3`.
    QString portsFolder() const { return folder.filePath(QStringLiteral("orvane/ports")); }
    QString linkPath(int port) const { return portsFolder() + QStringLiteral("/com%1").arg(port); }
    // The ASSERT returns only from this helper. The calling test goes on after a failure here, but
    // the failure is still reported.
    void makePortsFolder() const { ASSERT_TRUE(QDir().mkpath(portsFolder())); }
    // Hidden and system entries are listed too, so any stray file the dialog leaves is caught.
    // Sorting by name makes the list comparable with literals such as {"com3", "com5"}.
    QStringList folderEntries() const
    {
        return QDir(portsFolder())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }
    // Reads the link through a new PortLinks on the same folder, so the check does not rest on
    // what the dialog itself shows.
    PortLinks::Link link(int port) const { return PortLinks(folder.path()).link(port); }

    // The user's gestures: a click on a table row, a port chosen, a button clicked.
    static void clickRow(QTableWidget *table, int row)
    {
        QTableWidgetItem *item = table->item(row, 0);
        ASSERT_NE(item, nullptr);
        // Clicks the centre of the row's first cell, in viewport coordinates, as a user's click
        // lands.
        harness::quickClick(table->viewport(), table->visualItemRect(item).center());
    }
    void assign(int adapterRow, int port)
    {
        clickRow(dialog->adapterTable(), adapterRow);
        // The port list starts at 1 in order, so index port-1 chooses the port. For example, index
        // 5 shows "6".
        dialog->portChoice()->setCurrentIndex(port - 1);
        harness::quickClick(dialog->assignButton());
    }
    QString cellText(QTableWidget *table, int row, int column) const
    {
        // A missing cell reads as "<no cell>". The comparison then fails with readable text
        // instead of dereferencing null.
        const QTableWidgetItem *item = table->item(row, column);
        return item ? item->text() : QStringLiteral("<no cell>");
    }

    harness::ScopedFolder folder{"XDG_CONFIG_HOME"};
    PseudoTerminal ftdi;
    PseudoTerminal prolific;
    QString ftdiStable;
    std::vector<SerialAdapter> adapters;
    RecordingMessageSink messages;
    std::vector<Question> questions;
    bool answer = false;
    std::unique_ptr<AdapterDialog> dialog;
    std::unique_ptr<QSignalSpy> changed;
};

// Port 3 is linked before the dialog opens, so the FTDI row shows it in the port column. The USB
// ids are shown as four hex digits each, so 0x0403 and 0x6001 become "0403:6001".
TEST_F(AdapterDialogTest, ListsEachAdapterWithWhatTheSystemKnowsOfIt)
{
    makePortsFolder();
    ASSERT_TRUE(QFile::link(ftdiStable, linkPath(3)));
    open();
    QTableWidget *table = dialog->adapterTable();
    ASSERT_EQ(table->rowCount(), 2);
    const QStringList expected[] = {
        {ftdi.slave(), QStringLiteral("3"), QStringLiteral("FT232R USB UART"),
         QStringLiteral("FTDI"), QStringLiteral("A50285BI"), QStringLiteral("0403:6001"),
         QStringLiteral("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0")},
        {prolific.slave(), QString(), QStringLiteral("USB-Serial Controller"),
         QStringLiteral("Prolific Technology Inc."), QString(), QString(), QStringLiteral("none")},
    };
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < table->columnCount(); ++column)
            EXPECT_EQ(cellText(table, row, column), expected[row][column])
                << "row " << row << ", column " << column;
    }
    // The stable name's whole path is a hover away.
    EXPECT_EQ(table->item(0, 6)->toolTip(), ftdiStable);
    EXPECT_FALSE(dialog->findChild<QLabel *>(QStringLiteral("noAdapters"))->isVisible());
    EXPECT_TRUE(dialog->assignButton()->isEnabled());
    // Nothing is written by looking.
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("com3")});
    EXPECT_EQ(changed->count(), 0);
}

TEST_F(AdapterDialogTest, WithoutAdaptersNothingCanBeAssigned)
{
    adapters.clear();
    open();
    EXPECT_EQ(dialog->adapterTable()->rowCount(), 0);
    EXPECT_TRUE(dialog->findChild<QLabel *>(QStringLiteral("noAdapters"))->isVisible());
    EXPECT_FALSE(dialog->assignButton()->isEnabled());
    // A disabled button ignores the click. No folder is made and no box appears.
    harness::quickClick(dialog->assignButton());
    EXPECT_FALSE(QFileInfo::exists(portsFolder()));
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(AdapterDialogTest, AssignLinksThePortToTheStableNameElseToTheDevice)
{
    const struct
    {
        const char *what;
        int adapterRow;
        int port;
        QString target;
    } cases[] = {
        {"an adapter with a stable name", 0, 3, ftdiStable},
        {"an adapter without one", 1, 5, prolific.slave()},
    };
    open();
    // Both cases share one dialog, so the expected signal count grows by one with each assignment.
    int emitted = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        assign(c.adapterRow, c.port);
        // The streamed message is evaluated only on failure, and then at least one box exists to
        // print.
        ASSERT_TRUE(messages.boxes.empty()) << qPrintable(messages.boxes[0].second);
        EXPECT_EQ(link(c.port).state, State::Linked);
        EXPECT_EQ(link(c.port).target, c.target);
        EXPECT_EQ(changed->count(), ++emitted);
        EXPECT_TRUE(questions.empty());
        // Both lists show it at once.
        EXPECT_EQ(cellText(dialog->linkTable(), c.port - 1, 1), c.target);
        EXPECT_EQ(cellText(dialog->linkTable(), c.port - 1, 2), QStringLiteral("linked"));
        EXPECT_EQ(cellText(dialog->adapterTable(), c.adapterRow, 1), QString::number(c.port));
    }
    EXPECT_EQ(folderEntries(), (QStringList{QStringLiteral("com3"), QStringLiteral("com5")}));

    // The next Connect on port 3 opens the adapter: what its far side sends arrives.
    SerialPort port{PortResolver(folder.path())};
    port.setCommPort(3);
    port.setPortOpen(true);
    ftdi.write(PseudoTerminal::Bytes(32, 0x5A));
    EXPECT_TRUE(QTest::qWaitFor([&] { return port.inBufferCount() == 32; }));
}

// One dialog for all cases, with com2 remade before each. The "where nothing is now" text is
// expected only when the link's target does not exist.
TEST_F(AdapterDialogTest, ALinkedPortIsReplacedOnlyAfterAYes)
{
    const struct
    {
        const char *what;
        QString before;
        bool answer;
        const char *questionNames;
    } cases[] = {
        {"a link to another adapter, no", prolific.slave(), false, ""},
        {"a link to another adapter, yes", prolific.slave(), true, ""},
        {"a dangling link, no", folder.filePath(QStringLiteral("unplugged")), false,
         "where nothing is now"},
        {"a dangling link, yes", folder.filePath(QStringLiteral("unplugged")), true,
         "where nothing is now"},
    };
    makePortsFolder();
    open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Removing and relinking com2 puts each case in the same starting state, whatever the
        // previous answer did.
        QFile::remove(linkPath(2));
        ASSERT_TRUE(QFile::link(c.before, linkPath(2)));
        questions.clear();
        changed->clear();
        answer = c.answer;
        assign(0, 2);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].title, QStringLiteral("Replace the link?"));
        EXPECT_TRUE(questions[0].text.contains(QStringLiteral("Port 2")));
        EXPECT_TRUE(questions[0].text.contains(c.before));
        EXPECT_TRUE(questions[0].text.contains(ftdiStable));
        EXPECT_TRUE(questions[0].text.contains(QLatin1String(c.questionNames)));
        // After a no, the old link stays as it was. After a yes, the link leads to the stable name
        // and one change is emitted.
        EXPECT_EQ(link(2).target, c.answer ? ftdiStable : c.before);
        EXPECT_EQ(changed->count(), c.answer ? 1 : 0);
        // Replacing the link must leave no second entry or temporary file behind.
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("com2")});
        EXPECT_TRUE(messages.boxes.empty());
    }

    // A link that already leads there: nothing to ask, nothing to change.
    questions.clear();
    changed->clear();
    assign(0, 2);
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(changed->count(), 0);
    EXPECT_EQ(link(2).target, ftdiStable);
}

TEST_F(AdapterDialogTest, WhatCannotBeDoneIsSaidAndNothingIsWritten)
{
    const QString notes = folder.filePath(QStringLiteral("notes.txt"));
    {
        QFile f(notes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    PseudoTerminal unplugged;
    ASSERT_TRUE(unplugged.ok());
    const QString pluggedIn = folder.filePath(QStringLiteral("ttyUSB7"));
    // A copy of SetUp's list. Each case starts from it, because some setUps point adapter 1
    // elsewhere.
    const std::vector<SerialAdapter> listed = adapters;
    const struct
    {
        const char *what;
        std::function<void()> setUp;
        const char *said;
    } cases[] = {
        {"the folder cannot be made (a file named orvane is in the way)",
         [&] {
             // A plain file named orvane, where the dialog would make its folder, makes that
             // folder impossible to create.
             QFile f(folder.filePath(QStringLiteral("orvane")));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         "could not be made"},
        {"the adapter's device is no character device",
         [&] {
             adapters[1].device = notes;
             // refresh() re-reads the list through the listAdapters service, so the dialog now
             // holds the changed device path.
             dialog->refresh();
         },
         "not a serial device"},
        {"the adapter was unplugged after it was listed",
         [&] {
             // The device goes with the name the test gave it: a freed pseudo-terminal's
             // own name may come back at once for another test running beside this one.
             ASSERT_TRUE(QFile::link(unplugged.slave(), pluggedIn));
             adapters[1].device = pluggedIn;
             dialog->refresh();
             // The link is removed after the refresh. The dialog still lists a path whose device
             // is gone.
             ASSERT_TRUE(QFile::remove(pluggedIn));
         },
         "no such device"},
        {"the entry for the port is no link",
         [&] {
             makePortsFolder();
             // A regular file as com4 stands where the port's link would go.
             QFile f(linkPath(4));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         "not a link"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder, adapter list and dialog for each.
        QDir(folder.filePath(QStringLiteral("orvane"))).removeRecursively();
        QFile::remove(folder.filePath(QStringLiteral("orvane")));
        adapters = listed;
        messages.boxes.clear();
        open();
        c.setUp();
        const QStringList before = folderEntries();
        // Adapter row 1 has no stable name, so the dialog works from its device path, which is
        // what the cases break.
        assign(1, 4);
        ASSERT_EQ(messages.boxes.size(), 1u);
        EXPECT_EQ(messages.boxes[0].first, QStringLiteral("Assign adapters"));
        EXPECT_TRUE(messages.boxes[0].second.contains(QLatin1String(c.said)))
            << qPrintable(messages.boxes[0].second);
        EXPECT_EQ(changed->count(), 0);
        EXPECT_EQ(folderEntries(), before);
        EXPECT_NE(link(4).state, State::Linked);
        EXPECT_TRUE(questions.empty());
    }
}

TEST_F(AdapterDialogTest, ReadOnlyFolderIsSaidAndKeepsItsLinks)
{
    makePortsFolder();
    ASSERT_TRUE(QFile::link(prolific.slave(), linkPath(1)));
    // 0555 removes write permission from the ports folder. The guard puts back 0755 so the
    // temporary folder can be deleted afterwards.
    ASSERT_EQ(::chmod(QFile::encodeName(portsFolder()).constData(), 0555), 0);
    const auto restore =
        qScopeGuard([&] { ::chmod(QFile::encodeName(portsFolder()).constData(), 0755); });
    // The access check shows whether permissions hold for this account. Root still writes, so the
    // test is skipped then.
    if (::access(QFile::encodeName(portsFolder()).constData(), W_OK) == 0)
        GTEST_SKIP() << "this account writes into read-only folders (root)";
    open();
    assign(0, 2);
    clickRow(dialog->linkTable(), 0);
    harness::quickClick(dialog->removeButton());
    // Both the assign and the remove must each say why they failed: two boxes, one for each.
    ASSERT_EQ(messages.boxes.size(), 2u);
    for (const auto &box : messages.boxes)
        EXPECT_TRUE(box.second.contains(QStringLiteral("cannot be written")))
            << qPrintable(box.second);
    EXPECT_EQ(changed->count(), 0);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("com1")});
    EXPECT_EQ(link(1).target, prolific.slave());
}

TEST_F(AdapterDialogTest, EveryPortShowsWhatItOpensAndDanglingLinksStandOut)
{
    makePortsFolder();
    const QString notes = folder.filePath(QStringLiteral("notes.txt"));
    {
        QFile f(notes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A path that does not exist, so port 2's link dangles.
    const QString gone = QStringLiteral("/dev/serial/by-id/usb-Prolific_0000-if00-port0-unplugged");
    ASSERT_TRUE(QFile::link(ftdiStable, linkPath(1)));
    ASSERT_TRUE(QFile::link(gone, linkPath(2)));
    ASSERT_TRUE(QFile::link(notes, linkPath(3)));
    {
        QFile f(linkPath(4));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    open();
    const struct
    {
        int port;
        QString leadsTo;
        QString state;
        bool standsOut;
        bool removable;
    } cases[] = {
        {1, ftdiStable, QStringLiteral("linked"), false, true},
        {2, gone, QStringLiteral("dangling: nothing is there (adapter unplugged?)"), true, true},
        {3, notes, QStringLiteral("not a serial device"), true, true},
        {4, linkPath(4), QStringLiteral("not a link (left alone)"), false, false},
        {5, QStringLiteral("/dev/ttyUSB4"), QStringLiteral("no link: the port opens /dev/ttyUSB4"),
         false, false},
    };
    QTableWidget *table = dialog->linkTable();
    // The table lists 8 ports, whether or not they have entries. Ports 6 to 8 are not checked
    // here.
    ASSERT_EQ(table->rowCount(), 8);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.port);
        const int row = c.port - 1;
        EXPECT_EQ(cellText(table, row, 0), QString::number(c.port));
        EXPECT_EQ(cellText(table, row, 1), c.leadsTo);
        EXPECT_EQ(cellText(table, row, 2), c.state);
        // Only the dangling link and the link to a regular file carry an icon in the state column.
        EXPECT_EQ(!table->item(row, 2)->icon().isNull(), c.standsOut);
        clickRow(table, row);
        // Only links can be removed. Port 4's regular file and port 5's missing entry leave the
        // button disabled.
        EXPECT_EQ(dialog->removeButton()->isEnabled(), c.removable);
        // Choosing a port's row chooses its number for the next assignment.
        EXPECT_EQ(dialog->portChoice()->currentText(), QString::number(c.port));
    }
    // A port chosen after the row stays chosen when the lists are read anew.
    dialog->portChoice()->setCurrentIndex(5);
    harness::quickClick(dialog->refreshButton());
    EXPECT_EQ(dialog->portChoice()->currentText(), QStringLiteral("6"));
    EXPECT_EQ(dialog->linkTable()->currentRow(), 4);
    // The adapter behind port 1 is marked with it; the free port 5 is offered first.
    EXPECT_EQ(cellText(dialog->adapterTable(), 0, 1), QStringLiteral("1"));
    // A new dialog offers port 5. Ports 1 to 4 all have entries, even the plain file at port 4.
    open();
    EXPECT_EQ(dialog->portChoice()->currentText(), QStringLiteral("5"));
}

TEST_F(AdapterDialogTest, RemoveTakesTheLinkAway)
{
    makePortsFolder();
    ASSERT_TRUE(QFile::link(prolific.slave(), linkPath(1)));
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("unplugged")), linkPath(2)));
    open();
    // The dangling link is removed first, then the working one. Each removal is checked on its
    // own, with the spy cleared.
    for (int port : {2, 1}) {
        SCOPED_TRACE(port);
        changed->clear();
        clickRow(dialog->linkTable(), port - 1);
        ASSERT_TRUE(dialog->removeButton()->isEnabled());
        harness::quickClick(dialog->removeButton());
        EXPECT_TRUE(messages.boxes.empty());
        EXPECT_EQ(link(port).state, State::None);
        EXPECT_EQ(changed->count(), 1);
        EXPECT_TRUE(
            cellText(dialog->linkTable(), port - 1, 2).startsWith(QStringLiteral("no link")));
        // Nothing left to remove on that row.
        EXPECT_FALSE(dialog->removeButton()->isEnabled());
    }
    EXPECT_TRUE(folderEntries().isEmpty());
    EXPECT_TRUE(questions.empty());
}

TEST_F(AdapterDialogTest, RefreshShowsWhatWasPluggedInMeanwhile)
{
    open();
    // Row 1 (the Prolific adapter) is chosen before the list changes.
    clickRow(dialog->adapterTable(), 1);
    PseudoTerminal later;
    ASSERT_TRUE(later.ok());
    SerialAdapter c;
    c.device = later.slave();
    c.description = QStringLiteral("CP2102 USB to UART Bridge Controller");
    // The new adapter goes in front, so the chosen Prolific adapter moves from row 1 to row 2.
    adapters.insert(adapters.begin(), c);
    // A link made outside the dialog meanwhile.
    makePortsFolder();
    // The com6 link is made behind the dialog's back. Only the refresh can show it.
    ASSERT_TRUE(QFile::link(prolific.slave(), linkPath(6)));

    harness::quickClick(dialog->refreshButton());
    ASSERT_EQ(dialog->adapterTable()->rowCount(), 3);
    EXPECT_EQ(cellText(dialog->adapterTable(), 0, 0), later.slave());
    // The chosen adapter stays chosen where its row went.
    EXPECT_EQ(dialog->adapterTable()->currentRow(), 2);
    EXPECT_EQ(cellText(dialog->linkTable(), 5, 2), QStringLiteral("linked"));
    EXPECT_EQ(cellText(dialog->adapterTable(), 2, 1), QStringLiteral("6"));
    EXPECT_EQ(changed->count(), 0);
}

TEST_F(AdapterDialogTest, LinksGoToTheUsersConfigurationFolderAndThePortListFollows)
{
    // No folder given: the user's, from the environment ($XDG_CONFIG_HOME is the test's).
    open(Folder::Users);
    assign(0, 7);
    ASSERT_TRUE(messages.boxes.empty()) << qPrintable(messages.boxes[0].second);
    EXPECT_EQ(QFileInfo(linkPath(7)).symLinkTarget(), ftdiStable);
    // fromEnvironment reads the same XDG_CONFIG_HOME the dialog used, so port 7 resolves to the
    // link just written.
    const PortResolver resolver = PortResolver::fromEnvironment();
    EXPECT_EQ(resolver.device(7), linkPath(7));
    EXPECT_TRUE(portToolTip(resolver).contains(QStringLiteral("7: %1").arg(linkPath(7))));
}

TEST_F(AdapterDialogTest, EveryControlIsReachableByItsAccessibleName)
{
    open();
    const struct
    {
        QWidget *widget;
        const char *name;
    } named[] = {
        {dialog.get(), "Assign adapters"},
        {dialog->adapterTable(), "Serial adapters"},
        {dialog->assignButton(), "Assign to port"},
        {dialog->linkTable(), "Port links"},
        {dialog->removeButton(), "Remove link"},
        {dialog->refreshButton(), "Refresh"},
        {dialog->findChild<QPushButton *>(QStringLiteral("close")), "Close"},
    };
    for (const auto &n : named) {
        SCOPED_TRACE(n.name);
        ASSERT_NE(n.widget, nullptr);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(n.widget);
        ASSERT_NE(iface, nullptr);
        // Each named control must report exactly this name to assistive tools.
        EXPECT_EQ(iface->text(QAccessible::Name), QLatin1String(n.name));
    }
    // On this platform a combo box's name is its choice; its label says what it is.
    QAccessibleInterface *combo = QAccessible::queryAccessibleInterface(dialog->portChoice());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(dialog->portChoice()->accessibleName(), QStringLiteral("Port number"));
    const auto labels = combo->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    // The combo box's label relation is checked, since the label is what says what the combo box
    // is.
    EXPECT_EQ(labels[0].first->text(QAccessible::Name), QStringLiteral("Port number:"));
    // And nothing the keyboard reaches is left without a name.
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        // Hidden, disabled or unfocusable widgets are skipped, so the check covers only what the
        // keyboard reaches.
        if (!w->isVisible() || w->focusPolicy() == Qt::NoFocus || !w->isEnabled())
            continue;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(iface, nullptr);
        EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty())
            << w->metaObject()->className() << " " << qPrintable(w->objectName());
    }
    // A table's cells read as their text.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(dialog->adapterTable());
    ASSERT_NE(table->tableInterface(), nullptr);
    QAccessibleInterface *first = table->tableInterface()->cellAt(0, 0);
    ASSERT_NE(first, nullptr);
    // The first cell of the adapter table is the FTDI slave's device path, so its accessible name
    // must be that path.
    EXPECT_EQ(first->text(QAccessible::Name), ftdi.slave());
}

} // namespace

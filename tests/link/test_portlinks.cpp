// The port links in a private configuration folder, written and removed against real devices
// (pseudo-terminals), and the stable names of adapters.

#include "link/portlinks.h"
#include "link/serialadapters.h"
#include "support/pseudoterminal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

using harness::PseudoTerminal;
using State = PortLinks::State;

// A temporary folder serves as the configuration home, with two pseudo-terminals as adapters.
// config is declared before links because links is built from config.path().
class PortLinksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        ASSERT_TRUE(adapterA.ok());
        ASSERT_TRUE(adapterB.ok());
    }

    QString path(const QString &name) const { return config.filePath(name); }
    QString portsFolder() const { return path(QStringLiteral("orvane/ports")); }
    // Port 3, for instance, maps to "<config>/orvane/ports/com3".
    QString linkPath(int port) const { return portsFolder() + QStringLiteral("/com%1").arg(port); }
    void makePortsFolder() const { ASSERT_TRUE(QDir().mkpath(portsFolder())); }
    void writeFile(const QString &file) const
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a device\n");
    }
    // Everything in the ports folder, hidden entries included: a temporary link left behind
    // would show here.
    QStringList folderEntries() const
    {
        // Sorted by name, so the result compares directly with a sorted expected list.
        return QDir(portsFolder())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }

    QTemporaryDir config;
    PseudoTerminal adapterA;
    PseudoTerminal adapterB;
    PortLinks links{config.path()};
};

TEST_F(PortLinksTest, AssignWritesTheLinkAndMakesTheFolder)
{
    // A stable name as udev makes one: a link to the device.
    const QString stable = path(QStringLiteral("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"));
    // The stable name is itself a link to adapter B, as udev makes one.
    ASSERT_TRUE(QFile::link(adapterB.slave(), stable));
    const struct
    {
        const char *what;
        int port;
        QString target;
    } cases[] = {
        {"the device", 1, adapterA.slave()},
        {"a stable name", 8, stable},
        {"another port to the same device", 4, adapterA.slave()},
    };
    // The orvane folder is absent at the start, so the first assign has to create orvane/ports.
    ASSERT_FALSE(QFileInfo::exists(path(QStringLiteral("orvane"))));
    QStringList expected;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        ASSERT_TRUE(links.assign(c.port, c.target, &error)) << qPrintable(error);
        const PortLinks::Link l = links.link(c.port);
        EXPECT_EQ(l.state, State::Linked);
        EXPECT_EQ(l.target, c.target);
        EXPECT_EQ(l.path, linkPath(c.port));
        // The device reported for a linked port is the link's own path, not its target.
        EXPECT_EQ(l.device, linkPath(c.port));
        // The stored target is exactly what was given: a stable name is kept, not resolved.
        EXPECT_EQ(QFileInfo(linkPath(c.port)).symLinkTarget(), c.target);
        expected << QStringLiteral("com%1").arg(c.port);
    }
    expected.sort();
    // Exactly com1, com4 and com8 remain, with two ports sharing one device and no temporary entry
    // left behind.
    EXPECT_EQ(folderEntries(), expected);
}

TEST_F(PortLinksTest, AssignReplacesALinkInPlace)
{
    makePortsFolder();
    const struct
    {
        const char *what;
        QString before;
    } cases[] = {
        {"a link to another adapter", adapterB.slave()},
        {"a dangling link", path(QStringLiteral("unplugged"))},
        {"a link to a plain file", path(QStringLiteral("notes.txt"))},
    };
    writeFile(path(QStringLiteral("notes.txt")));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's link so each case starts from its own kind of entry.
        QFile::remove(linkPath(2));
        ASSERT_TRUE(QFile::link(c.before, linkPath(2)));
        QString error;
        ASSERT_TRUE(links.assign(2, adapterA.slave(), &error)) << qPrintable(error);
        EXPECT_EQ(links.link(2).state, State::Linked);
        EXPECT_EQ(links.link(2).target, adapterA.slave());
        // Only com2 remains, so the replacement leaves no temporary entry beside it.
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("com2")});
    }
}

TEST_F(PortLinksTest, BadTargetOrPortChangesNothing)
{
    makePortsFolder();
    // Port 2 already links to adapter B, and every rejected call must leave that link untouched.
    ASSERT_TRUE(QFile::link(adapterB.slave(), linkPath(2)));
    writeFile(path(QStringLiteral("notes.txt")));
    ASSERT_TRUE(QDir().mkdir(path(QStringLiteral("folder"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere")), path(QStringLiteral("dangling"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("notes.txt")), path(QStringLiteral("to-notes"))));

    const struct
    {
        const char *what;
        int port;
        QString target;
        const char *said;
    } cases[] = {
        {"a plain file", 2, path(QStringLiteral("notes.txt")), "not a serial device"},
        {"a folder", 2, path(QStringLiteral("folder")), "not a serial device"},
        {"a link to a plain file", 2, path(QStringLiteral("to-notes")), "not a serial device"},
        {"nothing", 2, path(QStringLiteral("ttyUSB9")), "no such device"},
        {"a dangling link", 2, path(QStringLiteral("dangling")), "no such device"},
        {"a relative name", 2, QStringLiteral("ttyUSB0"), "full path"},
        {"an empty name", 2, QString(), "full path"},
        {"port 0", 0, adapterA.slave(), "There is no port 0"},
        {"port 9", 9, adapterA.slave(), "There is no port 9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        // A dangling link counts as "no such device" and a link to a plain file as "not a serial
        // device". Relative or empty names need a full path, and only ports 1 to 8 exist.
        EXPECT_FALSE(links.assign(c.port, c.target, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.said))) << qPrintable(error);
        EXPECT_EQ(links.link(2).target, adapterB.slave());
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("com2")});
    }
}

TEST_F(PortLinksTest, FolderThatCannotBeMadeIsSaidSo)
{
    // Something that is no folder stands where a folder of the path must be.
    const struct
    {
        const char *what;
        QString blocker;
    } cases[] = {
        {"orvane is a file", path(QStringLiteral("orvane"))},
        {"orvane/ports is a file", path(QStringLiteral("orvane/ports"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears whichever blocker the previous case left, folder or file.
        QDir(path(QStringLiteral("orvane"))).removeRecursively();
        QFile::remove(path(QStringLiteral("orvane")));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(c.blocker).path()));
        writeFile(c.blocker);
        QString error;
        EXPECT_FALSE(links.assign(1, adapterA.slave(), &error));
        EXPECT_TRUE(error.contains(QStringLiteral("could not be made"))) << qPrintable(error);
        // The message names the blocking path, the blocker stays a plain file and port 1 gets no
        // link.
        EXPECT_TRUE(error.contains(c.blocker)) << qPrintable(error);
        EXPECT_TRUE(QFileInfo(c.blocker).isFile());
        EXPECT_EQ(links.link(1).state, State::None);
    }
}

TEST_F(PortLinksTest, ReadOnlyFolderIsSaidSoAndKeepsItsLinks)
{
    makePortsFolder();
    ASSERT_TRUE(QFile::link(adapterB.slave(), linkPath(1)));
    // The ports folder becomes read-only; the guard gives write access back so QTemporaryDir can
    // delete its contents.
    ASSERT_EQ(::chmod(QFile::encodeName(portsFolder()).constData(), 0555), 0);
    const auto restore =
        qScopeGuard([&] { ::chmod(QFile::encodeName(portsFolder()).constData(), 0755); });
    // An account that can still write there, such as root, cannot show the failure, so the test is
    // skipped.
    if (::access(QFile::encodeName(portsFolder()).constData(), W_OK) == 0)
        GTEST_SKIP() << "this account writes into read-only folders (root)";

    QString error;
    EXPECT_FALSE(links.assign(2, adapterA.slave(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("cannot be written"))) << qPrintable(error);
    // Replacing the existing com1 link fails too, and removing it fails with "cannot be written".
    EXPECT_FALSE(links.assign(1, adapterA.slave(), &error));
    EXPECT_FALSE(links.remove(1, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("cannot be written"))) << qPrintable(error);
    EXPECT_EQ(links.link(1).target, adapterB.slave());
    EXPECT_EQ(links.link(2).state, State::None);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("com1")});
}

TEST_F(PortLinksTest, EachEntryIsToldForWhatItIs)
{
    makePortsFolder();
    writeFile(path(QStringLiteral("notes.txt")));
    ASSERT_TRUE(QFile::link(adapterA.slave(), linkPath(1)));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("unplugged")), linkPath(2)));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("notes.txt")), linkPath(3)));
    // A plain file at com4 and, below, a folder at com6 stand where links would be.
    writeFile(linkPath(4));
    ASSERT_TRUE(QDir().mkdir(linkPath(6)));

    const struct
    {
        int port;
        State state;
        QString target;
        QString device;
    } cases[] = {
        {1, State::Linked, adapterA.slave(), linkPath(1)},
        {2, State::Dangling, path(QStringLiteral("unplugged")), linkPath(2)},
        {3, State::NotSerial, path(QStringLiteral("notes.txt")), linkPath(3)},
        {4, State::NotALink, QString(), linkPath(4)},
        {5, State::None, QString(), QStringLiteral("/dev/ttyUSB4")},
        {6, State::NotALink, QString(), linkPath(6)},
        {8, State::None, QString(), QStringLiteral("/dev/ttyUSB7")},
    };
    const std::vector<PortLinks::Link> all = links.links();
    // links() always lists all eight ports, and entry i belongs to port i+1.
    ASSERT_EQ(all.size(), 8u);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.port);
        // Ports without an entry default to ttyUSB of port minus one, e.g. port 5 gives
        // /dev/ttyUSB4. Entries that are not links report an empty target and their own path as
        // device.
        const PortLinks::Link &l = all[std::size_t(c.port - 1)];
        EXPECT_EQ(l.port, c.port);
        EXPECT_EQ(l.state, c.state);
        EXPECT_EQ(l.target, c.target);
        EXPECT_EQ(l.device, c.device);
    }

    // Whatever is not a link is neither replaced nor removed.
    for (int port : {4, 6}) {
        QString error;
        EXPECT_FALSE(links.assign(port, adapterB.slave(), &error));
        EXPECT_TRUE(error.contains(QStringLiteral("not a link"))) << qPrintable(error);
        EXPECT_FALSE(links.remove(port, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("not a link"))) << qPrintable(error);
        EXPECT_EQ(links.link(port).state, State::NotALink);
    }
    EXPECT_TRUE(QFileInfo(linkPath(4)).isFile());
    EXPECT_TRUE(QFileInfo(linkPath(6)).isDir());
}

TEST_F(PortLinksTest, RemoveTakesAwayLinksOfAnyKind)
{
    makePortsFolder();
    writeFile(path(QStringLiteral("notes.txt")));
    const struct
    {
        const char *what;
        std::function<void()> setUp;
    } cases[] = {
        {"a link to a device", [&] { QFile::link(adapterA.slave(), linkPath(3)); }},
        {"a dangling link", [&] { QFile::link(path(QStringLiteral("gone")), linkPath(3)); }},
        {"a link to a plain file",
         [&] { QFile::link(path(QStringLiteral("notes.txt")), linkPath(3)); }},
        {"no link", [] {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        QString error;
        // Removing a port with no link also succeeds, so removal can be repeated.
        EXPECT_TRUE(links.remove(3, &error)) << qPrintable(error);
        EXPECT_EQ(links.link(3).state, State::None);
        EXPECT_FALSE(QFileInfo(linkPath(3)).isSymLink());
        EXPECT_TRUE(folderEntries().isEmpty());
        // Removal deletes only the link; the plain file it pointed to survives.
        EXPECT_TRUE(QFileInfo(path(QStringLiteral("notes.txt"))).isFile());
    }
    QString error;
    // Ports outside 1 to 8 are refused.
    EXPECT_FALSE(links.remove(9, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("There is no port 9"))) << qPrintable(error);
}

TEST_F(PortLinksTest, StableNameIsTheEntryLeadingToTheSameDevice)
{
    const QString byId = path(QStringLiteral("by-id"));
    ASSERT_TRUE(QDir().mkdir(byId));
    const QString nameA = byId + QStringLiteral("/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    ASSERT_TRUE(QFile::link(adapterA.slave(), nameA));
    // A dangling entry in the stable-name folder leads nowhere and must not match.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("gone")),
                            byId + QStringLiteral("/usb-Prolific_0000-if00-port0")));
    // The device reached through a link of its own (as /dev/serial/by-path would).
    const QString viaLink = path(QStringLiteral("via-link"));
    // A device reached through a link of its own still resolves to the same stable name.
    ASSERT_TRUE(QFile::link(adapterA.slave(), viaLink));
    PseudoTerminal builtIn;
    ASSERT_TRUE(builtIn.ok());

    const struct
    {
        const char *what;
        QString device;
        QString folder;
        QString expected;
    } cases[] = {
        {"an adapter with a stable name", adapterA.slave(), byId, nameA},
        {"its device through a link", viaLink, byId, nameA},
        {"a device without one", builtIn.slave(), byId, QString()},
        {"a missing device", path(QStringLiteral("gone")), byId, QString()},
        {"no stable-name folder", adapterA.slave(), path(QStringLiteral("none")), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The result is the folder entry leading to the same device, or empty when there is no
        // such entry, no device or no folder.
        EXPECT_EQ(stableDevicePath(c.device, c.folder), c.expected);
    }

    SerialAdapter adapter;
    adapter.device = adapterA.slave();
    // linkTarget gives the device until a stable path is set, then the stable path.
    EXPECT_EQ(adapter.linkTarget(), adapterA.slave());
    adapter.stablePath = nameA;
    EXPECT_EQ(adapter.linkTarget(), nameA);
}

} // namespace

/*
 * Checks the registration records built for the library and how they live in an INI records file
 * read through QSettings. `registrationRecords` produces key/value records for each control class,
 * the type library and an interface. `writeRecords` and `removeRecords` apply those records to a
 * file in a temporary folder, and each test then inspects the file through QSettings or as raw
 * bytes. Other tests cover a foreign or unwritable file, where `recordsFile` puts the file by
 * default, and the order in which `defaultLibraryPaths` offers library locations.
 */
#include "binding/location.h"
#include "binding/registry.h"
#include "support/scopedenv.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace tarvil;

namespace {

const QString Library = QStringLiteral("/opt/orvane/lib/libtarvil.so");

// Returns the value of the first record whose key matches exactly, case included. A missing key
// gives "<missing>", so EXPECT_EQ prints something readable instead of matching an empty expected
// value.
QString value(const std::vector<registry::Record> &records, const QString &key)
{
    for (const auto &r : records)
        if (r.key == key)
            return r.value;
    return QStringLiteral("<missing>");
}

QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Parent folders are made first. An ASSERT failure here only returns from this helper, so the
// calling test carries on.
void writeFile(const QString &file, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

TEST(RegistrationRecords, DescribeEveryClassAndTheTypeLibrary)
{
    const auto records = registry::registrationRecords(TarvilLibrary, Library);
    // Keys are compared lowercased, so two keys that differ only in case count as a duplicate; the
    // failing key is printed.
    std::set<QString> keys;
    for (const auto &r : records)
        EXPECT_TRUE(keys.insert(r.key.toLower()).second) << qPrintable(r.key);

    const QString libId = QStringLiteral("{74EAFD45-3EB0-42C7-98C5-81951D86E113}");
    struct Expected
    {
        const char *progId;
        const char *classId;
        const char *bitmap;
    };
    const Expected classes[] = {
        {"Tarvil.GHScrollBar", "{956605AB-633B-4214-AA63-498BCA8A0D76}", "30001"},
        {"Tarvil.GVScrollBar", "{D198A89F-CCB4-4F4D-B363-AF06A2856B75}", "30002"},
        {"Tarvil.MeterGraph", "{FE3E5F8C-61EC-4A33-B3ED-E4AFE9736C19}", "30000"},
    };
    for (const Expected &c : classes) {
        const QString clsid = QString::fromLatin1(c.classId);
        // Every per-class value sits under this prefix, e.g. "CLSID/{FE3E5F8C-...}/InprocServer32"
        // for MeterGraph.
        const QString key = QStringLiteral("CLSID/") + clsid;
        SCOPED_TRACE(c.progId);
        // The ProgID maps to the class id here, and the class id maps back to the ProgID on the
        // next line.
        EXPECT_EQ(value(records, QString::fromLatin1(c.progId) + QStringLiteral("/CLSID")), clsid);
        EXPECT_EQ(value(records, key + QStringLiteral("/ProgID")), QString::fromLatin1(c.progId));
        EXPECT_EQ(value(records, key + QStringLiteral("/InprocServer32")), Library);
        EXPECT_EQ(value(records, key + QStringLiteral("/Control")), QStringLiteral("1"));
        // toUInt parses base 10 by default, so the stored text must be decimal; text in another
        // base reads as 0 and fails.
        EXPECT_EQ(value(records, key + QStringLiteral("/MiscStatus")).toUInt(), 0x20191u);
        // For MeterGraph this is "/opt/orvane/lib/libtarvil.so, 30000".
        EXPECT_EQ(value(records, key + QStringLiteral("/ToolboxBitmap32")),
                  Library + QStringLiteral(", ") + QString::fromLatin1(c.bitmap));
        EXPECT_EQ(value(records, key + QStringLiteral("/TypeLib")), libId);
        EXPECT_EQ(value(records, key + QStringLiteral("/Version")), QStringLiteral("4.2"));
    }
    const QString typeLib = QStringLiteral("TypeLib/") + libId + QStringLiteral("/4.2");
    EXPECT_EQ(value(records, typeLib + QStringLiteral("/Name")), QStringLiteral("Tarvil"));
    EXPECT_EQ(value(records, typeLib + QStringLiteral("/0/linux")), Library);
    EXPECT_EQ(
        value(records, QStringLiteral("Interface/{5C4BD7B0-C753-4D93-9145-449D35B6024C}/Name")),
        QStringLiteral("__MeterGraph"));
}

TEST(RegistrationRecords, WriteAndRemoveTouchOnlyTheirOwnKeys)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The tarvil folder does not exist yet, so a successful write has to make it.
    const QString file = dir.filePath(QStringLiteral("tarvil/registry.ini"));
    const auto records = registry::registrationRecords(TarvilLibrary, Library);

    // Another library's record is already there.
    {
        // The scope ends before writeRecords runs, so this QSettings has flushed its key to disk
        // on destruction.
        QSettings other(file, QSettings::IniFormat);
        other.setValue(QStringLiteral("CLSID/{00000000-0000-0000-0000-000000000001}/ProgID"),
                       QStringLiteral("Other.Control"));
    }
    ASSERT_EQ(registry::writeRecords(file, records), S_OK);
    EXPECT_EQ(registry::readRecord(file, registry::inprocServerKey(classIdOf("MeterGraph"))),
              Library);
    ASSERT_EQ(registry::writeRecords(file, records), S_OK); // registering twice is harmless

    // Removal takes away only the records' own keys: the file stays, holding the other library's
    // entry and nothing else.
    ASSERT_EQ(registry::removeRecords(file, records), S_OK);
    ASSERT_TRUE(QFile::exists(file));
    const QSettings left(file, QSettings::IniFormat);
    EXPECT_EQ(left.allKeys(),
              QStringList{QStringLiteral("CLSID/{00000000-0000-0000-0000-000000000001}/ProgID")});
}

TEST(RegistrationRecords, RemovingTheLastRecordRemovesFileAndFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("tarvil/registry.ini"));
    const auto records = registry::registrationRecords(TarvilLibrary, Library);

    // Removing from a file that was never written succeeds and creates neither the file nor its
    // folder.
    EXPECT_EQ(registry::removeRecords(file, records), S_OK); // nothing to remove yet
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("tarvil"))));

    ASSERT_EQ(registry::writeRecords(file, records), S_OK);
    ASSERT_EQ(registry::removeRecords(file, records), S_OK);
    // After a write and a removal nothing remains, hidden entries included: both registry.ini and
    // the tarvil folder are gone.
    EXPECT_TRUE(
        QDir(dir.path())
            .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

TEST(RegistrationRecords, AFileThatIsNotRecordsIsLeftAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("tarvil/registry.ini"));
    const QByteArray foreign = "this is not a records file\n[CLSID]\nx=1\n";
    writeFile(file, foreign);
    const auto records = registry::registrationRecords(TarvilLibrary, Library);

    // Text outside the records format, even with a [CLSID] section, is refused by both calls, and
    // the next check shows it stays byte for byte as it was.
    EXPECT_EQ(registry::writeRecords(file, records), SELFREG_E_CLASS);
    EXPECT_EQ(registry::removeRecords(file, records), SELFREG_E_CLASS);
    EXPECT_EQ(contents(file), foreign);
}

TEST(RegistrationRecords, AnUnwritablePlaceFailsTheCall)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The records' folder would have to be where a plain file is.
    writeFile(dir.filePath(QStringLiteral("tarvil")), "a file, not a folder");
    // This path runs through the plain file, so its folder cannot be made and writing fails.
    const QString file = dir.filePath(QStringLiteral("tarvil/registry.ini"));
    EXPECT_EQ(registry::writeRecords(file, registry::registrationRecords(TarvilLibrary, Library)),
              SELFREG_E_CLASS);
}

TEST(RegistrationRecords, FileFollowsTheUsersDataFolder)
{
    const harness::ScopedEnv dataHome("XDG_DATA_HOME", "/tmp/some-data");
    EXPECT_EQ(registry::recordsFile(), QStringLiteral("/tmp/some-data/tarvil/registry.ini"));
    const QString fallback = QDir::homePath() + QStringLiteral("/.local/share/tarvil/registry.ini");
    // A relative value and, below, an empty one both fall back to .local/share under the home
    // folder.
    dataHome.set("relative/path"); // not a valid data folder
    EXPECT_EQ(registry::recordsFile(), fallback);
    dataHome.set(QByteArray());
    EXPECT_EQ(registry::recordsFile(), fallback);
}

// Where the program and tarvilreg look when nobody names the library: the build tree keeps it
// beside the programs, the installed layout in its private folder next to bin/.
TEST(LibraryLocation, BesideTheProgramThenInItsPrivateFolder)
{
    // The install folder is relative, starting with lib/ and ending with orvane, so it can be
    // appended to the parent of a program folder.
    const QString installed = QStringLiteral(TARVIL_INSTALL_DIR "/libtarvil.so");
    ASSERT_TRUE(installed.startsWith(QStringLiteral("lib/")));
    ASSERT_TRUE(installed.endsWith(QStringLiteral("/orvane/libtarvil.so")));
    // Each case lists its paths in order: the library beside the program folder first, then the
    // installed path under that folder's parent.
    const struct
    {
        QString programDir;
        QStringList expected;
    } cases[] = {
        {QStringLiteral("/usr/bin"),
         {QStringLiteral("/usr/bin/libtarvil.so"), QStringLiteral("/usr/") + installed}},
        {QStringLiteral("/home/tech/.local/bin/"),
         {QStringLiteral("/home/tech/.local/bin/libtarvil.so"),
          QStringLiteral("/home/tech/.local/") + installed}},
        {QStringLiteral("/work/build/bin/../bin"),
         {QStringLiteral("/work/build/bin/libtarvil.so"),
          QStringLiteral("/work/build/") + installed}},
    };
    // The program folder is normalised first: a trailing slash is dropped and "bin/../bin"
    // collapses, so /work/build/bin/../bin gives /work/build/bin/libtarvil.so and then
    // /work/build/ plus the install path.
    for (const auto &c : cases)
        EXPECT_EQ(defaultLibraryPaths(c.programDir), c.expected) << qPrintable(c.programDir);
}

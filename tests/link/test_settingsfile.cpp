// The settings file, as the tool keeps "Reconnect automatically" in it: one line changes, the
// rest (the access code among it) stays as the workshop wrote it.

#include "link/settingsfile.h"
#include "support/pipewatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test gets its own fresh temporary folder through the fixture, so paths never collide
// between tests, and everything written is removed when the fixture is destroyed.
class SettingsFile : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }

    // Returns void because gtest's ASSERT macros may only be used in functions returning void. A
    // failed open ends only this helper, not the calling test.
    static void write(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Gives an empty array when the file cannot be opened, so a comparison with expected bytes
    // fails instead of throwing.
    static QByteArray read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

TEST_F(SettingsFile, ReadsAValueAsWritten)
{
    const QString file = path(QStringLiteral("orvane.conf"));
    // Seeded with text so the next check proves that readSetting clears the error on a missing
    // file, not merely that it never set one.
    QString error = QStringLiteral("stale");
    EXPECT_EQ(readSetting(file, QStringLiteral("link"), QStringLiteral("reconnect"), &error),
              std::nullopt);
    EXPECT_TRUE(error.isEmpty()) << "a missing file is no error";

    // The blanks around "true" are dropped on reading, while the semicolon in the [service] value
    // is kept as part of the value, as the next checks show.
    write(file, "[service]\naccessCode=ab;cdefg\n[link]\nreconnect = true \n");
    EXPECT_EQ(readSetting(file, QStringLiteral("link"), QStringLiteral("reconnect"), &error),
              QStringLiteral("true"));
    EXPECT_EQ(readSetting(file, QStringLiteral("service"), QStringLiteral("accessCode")),
              QStringLiteral("ab;cdefg"));
    EXPECT_EQ(readSetting(file, QStringLiteral("link"), QStringLiteral("other")), std::nullopt);
}

TEST_F(SettingsFile, ANewFileIsTheOwnersOnly)
{
    // Two folder levels that do not exist yet, so writing must create the parents as well as the
    // file.
    const QString file = path(QStringLiteral("config/orvane/orvane.conf"));
    QString error;
    ASSERT_TRUE(writeSetting(file, QStringLiteral("link"), QStringLiteral("reconnect"),
                             QStringLiteral("true"), &error))
        << error.toStdString();
    EXPECT_EQ(read(file), QByteArray("[link]\nreconnect=true\n"));
    // Masks the group and other read and write bits. An empty result means only the owner can read
    // or write the new file.
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

TEST_F(SettingsFile, AnExistingFileKeepsEverythingElse)
{
    const QString file = path(QStringLiteral("orvane.conf"));
    // CRLF line ends, a leading comment, and a value holding a comma, a quote and a semicolon. The
    // rewrite must leave all of these byte for byte and change only the reconnect line.
    const QByteArray before = "; the workshop's code\r\n[service]\r\naccessCode=ab,c\"d;ef\r\n"
                              "[link]\r\nreconnect=false\r\n";
    write(file, before);
    // Owner read/write plus group read, set explicitly so the test can see that replacing the file
    // carries the old mode over instead of falling back to owner-only.
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(file, mode));

    QString error;
    ASSERT_TRUE(writeSetting(file, QStringLiteral("link"), QStringLiteral("reconnect"),
                             QStringLiteral("true"), &error))
        << error.toStdString();
    QByteArray expected = before;
    expected.replace("reconnect=false", "reconnect=true");
    EXPECT_EQ(read(file), expected);
    // Owner, group and others as they were (the user bits only mirror the owner's here).
    const auto kept = QFileDevice::Permissions(0x7077);
    EXPECT_EQ(QFileInfo(file).permissions() & kept, mode & kept);
    // Replaced in one step: nothing of the writing is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("orvane.conf")});
}

TEST_F(SettingsFile, ALinkToTheFileStaysALink)
{
    const QString target = path(QStringLiteral("shared.conf"));
    const QString link = path(QStringLiteral("orvane.conf"));
    write(target, "[service]\naccessCode=abcdefgh\n");
    ASSERT_TRUE(QFile::link(target, link));
    // Written through the link. Afterwards the link must still be a link, and the new section
    // lands in the target's bytes, appended after its existing lines.
    ASSERT_TRUE(writeSetting(link, QStringLiteral("link"), QStringLiteral("reconnect"),
                             QStringLiteral("false")));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(read(target),
              QByteArray("[service]\naccessCode=abcdefgh\n[link]\nreconnect=false\n"));
}

TEST_F(SettingsFile, AFileThatCannotBeWrittenIsSaidSoAndLeftAlone)
{
    // A file where the folder should be: neither the folder nor the file can be made.
    write(path(QStringLiteral("orvane")), "not a folder");
    // The parent path is a regular file, so creating the folder fails before any file could be
    // opened.
    const QString file = path(QStringLiteral("orvane/orvane.conf"));
    QString error;
    EXPECT_FALSE(writeSetting(file, QStringLiteral("link"), QStringLiteral("reconnect"),
                              QStringLiteral("true"), &error));
    // The message names the path that failed, so a caller can show it as it is.
    EXPECT_TRUE(error.contains(file)) << error.toStdString();
    EXPECT_EQ(read(path(QStringLiteral("orvane"))), QByteArray("not a folder"));

    // A folder where the file should be cannot be read either.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("conf.d")));
    EXPECT_EQ(readSetting(path(QStringLiteral("conf.d")), QStringLiteral("link"),
                          QStringLiteral("reconnect"), &error),
              std::nullopt);
    // Unlike a missing file, a path that exists but is a folder is reported as an error.
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(SettingsFile, WhatIsNoSmallRegularFileIsRefusedAndNeverWrittenOver)
{
    const QByteArray lines = "[service]\naccessCode=abcdefgh\n";
    // Two lines plus a comment padded with 65 * 1024 x characters, which makes the file larger
    // than kMaxSettingsFileSize.
    const QByteArray large = lines + "; " + QByteArray(65 * 1024, 'x') + "\n";
    QByteArray justFits = lines + "; ";
    // Pads with y so the total is exactly kMaxSettingsFileSize bytes. The lines, the "; " and the
    // padding fill max - 1 bytes and the final newline fills the last one: the largest file still
    // accepted.
    justFits += QByteArray(kMaxSettingsFileSize - justFits.size() - 1, 'y') + "\n";
    enum class Kind { Pipe, Folder, File };
    struct Case
    {
        const char *name;
        Kind kind;
        QByteArray bytes; // of a file
        bool unreadable;  // mode 000; root reads it all the same, so that row is not for root
        const char *says; // empty: read and written as usual
    };
    // "ermission denied" matches the system message whether it begins with a capital or not.
    const Case cases[] = {
        {"named pipe", Kind::Pipe, {}, false, "not a regular file"},
        {"folder", Kind::Folder, {}, false, "not a regular file"},
        {"65 KB", Kind::File, large, false, "too large"},
        {"unreadable", Kind::File, lines, true, "ermission denied"},
        {"64 KB", Kind::File, justFits, false, ""},
    };
    // Root bypasses mode 000, so only the unreadable row is skipped when running as root.
    const bool root = ::geteuid() == 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (root && c.unreadable)
            continue;
        // Each case gets a folder named after it, so what one case leaves behind cannot show up in
        // another's directory listing.
        const QString folder = path(QString::fromLatin1(c.name));
        const QString file = folder + QStringLiteral("/orvane.conf");
        ASSERT_TRUE(QDir().mkpath(folder));
        if (c.kind == Kind::Pipe) {
            // A FIFO: opening it for reading would block until a writer appears, which is why the
            // watch below must see it never opened.
            ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else if (c.kind == Kind::Folder) {
            ASSERT_TRUE(QDir().mkpath(file));
        } else {
            write(file, c.bytes);
        }
        if (c.unreadable) {
            // An empty permission set is mode 000.
            ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::Permissions()));
        }
        struct stat before
        {
        };
        // lstat rather than stat records the node itself, so the inode and mode compared later
        // catch a replacement by rename as well as a change of kind.
        ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &before), 0);

        QString readError;
        QString writeError;
        std::optional<QString> code;
        bool written = false;
        {
            // The watch exists only inside this block, around the two calls, and only in the pipe
            // case.
            std::optional<PipeWatch> watch;
            if (c.kind == Kind::Pipe)
                watch.emplace(QFile::encodeName(file).toStdString());
            code = readSetting(file, QStringLiteral("service"), QStringLiteral("accessCode"),
                               &readError);
            written = writeSetting(file, QStringLiteral("link"), QStringLiteral("reconnect"),
                                   QStringLiteral("true"), &writeError);
            EXPECT_FALSE(watch && watch->opened()) << "the pipe was opened, and could have blocked";
        }
        // An empty says marks the one row that must read and write as usual.
        if (*c.says == '\0') {
            EXPECT_EQ(code, QStringLiteral("abcdefgh")) << readError.toStdString();
            EXPECT_TRUE(written) << writeError.toStdString();
            continue;
        }
        EXPECT_EQ(code, std::nullopt);
        EXPECT_TRUE(readError.contains(file)) << readError.toStdString();
        EXPECT_TRUE(readError.contains(QString::fromLatin1(c.says))) << readError.toStdString();
        EXPECT_FALSE(written);
        EXPECT_TRUE(writeError.contains(QString::fromLatin1(c.says))) << writeError.toStdString();
        // Untouched: the same file of the same kind and bytes, nothing left beside it.
        struct stat after
        {
        };
        ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        // Gives the owner read access again, which also covers the mode 000 row, so the bytes can
        // be compared with what was written.
        if (c.kind == Kind::File) {
            ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner));
            EXPECT_EQ(read(file), c.bytes);
        }
        // Lists hidden and system entries too, so any temporary file left by a refused write would
        // show up here.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                         QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("orvane.conf")});
    }
}

TEST_F(SettingsFile, ProgramsWritingAtOnceKeepEachOthersLines)
{
    const QString file = path(QStringLiteral("orvane.conf"));
    write(file, "[service]\naccessCode=abcdefgh\n");
    // Enough rounds that the two writers' read-modify-write cycles overlap many times.
    constexpr int kWrites = 150;
    const auto writer = [&](const QString &key, QString *failure) {
        for (int i = 0; i < kWrites; ++i) {
            QString error;
            // Each thread writes its own key with the values 0 to 149. A lost update would leave
            // one key missing or holding an earlier number.
            if (!writeSetting(file, QStringLiteral("link"), key, QString::number(i), &error)) {
                *failure = error;
                return;
            }
        }
    };
    QString failureA;
    QString failureB;
    std::thread a(writer, QStringLiteral("first"), &failureA);
    std::thread b(writer, QStringLiteral("second"), &failureB);
    a.join();
    b.join();
    EXPECT_TRUE(failureA.isEmpty()) << failureA.toStdString();
    EXPECT_TRUE(failureB.isEmpty()) << failureB.toStdString();
    // The last value each writer set, 149. Both keys must hold it, so no write from one thread
    // undid the other's.
    const QString last = QString::number(kWrites - 1);
    EXPECT_EQ(readSetting(file, QStringLiteral("link"), QStringLiteral("first")), last);
    EXPECT_EQ(readSetting(file, QStringLiteral("link"), QStringLiteral("second")), last);
    EXPECT_EQ(readSetting(file, QStringLiteral("service"), QStringLiteral("accessCode")),
              QStringLiteral("abcdefgh"));
    // No temporary file from either writer is left next to the settings file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("orvane.conf")});
}

} // namespace

// The settings file, as the tool keeps "Reconnect automatically" in it: one line changes, the
// rest (the access code among it) stays as the workshop wrote it.

#include "link/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SettingsFile : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }

    static void write(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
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
    QString error = QStringLiteral("stale");
    EXPECT_EQ(readSetting(file, QStringLiteral("link"), QStringLiteral("reconnect"), &error),
              std::nullopt);
    EXPECT_TRUE(error.isEmpty()) << "a missing file is no error";

    write(file, "[service]\naccessCode=ab;cdefg\n[link]\nreconnect = true \n");
    EXPECT_EQ(readSetting(file, QStringLiteral("link"), QStringLiteral("reconnect"), &error),
              QStringLiteral("true"));
    EXPECT_EQ(readSetting(file, QStringLiteral("service"), QStringLiteral("accessCode")),
              QStringLiteral("ab;cdefg"));
    EXPECT_EQ(readSetting(file, QStringLiteral("link"), QStringLiteral("other")), std::nullopt);
}

TEST_F(SettingsFile, ANewFileIsTheOwnersOnly)
{
    const QString file = path(QStringLiteral("config/orvane/orvane.conf"));
    QString error;
    ASSERT_TRUE(writeSetting(file, QStringLiteral("link"), QStringLiteral("reconnect"),
                             QStringLiteral("true"), &error))
        << error.toStdString();
    EXPECT_EQ(read(file), QByteArray("[link]\nreconnect=true\n"));
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

TEST_F(SettingsFile, AnExistingFileKeepsEverythingElse)
{
    const QString file = path(QStringLiteral("orvane.conf"));
    const QByteArray before = "; the workshop's code\r\n[service]\r\naccessCode=ab,c\"d;ef\r\n"
                              "[link]\r\nreconnect=false\r\n";
    write(file, before);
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
    const QString file = path(QStringLiteral("orvane/orvane.conf"));
    QString error;
    EXPECT_FALSE(writeSetting(file, QStringLiteral("link"), QStringLiteral("reconnect"),
                              QStringLiteral("true"), &error));
    EXPECT_TRUE(error.contains(file)) << error.toStdString();
    EXPECT_EQ(read(path(QStringLiteral("orvane"))), QByteArray("not a folder"));

    // A folder where the file should be cannot be read either.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("conf.d")));
    EXPECT_EQ(readSetting(path(QStringLiteral("conf.d")), QStringLiteral("link"),
                          QStringLiteral("reconnect"), &error),
              std::nullopt);
    EXPECT_FALSE(error.isEmpty());
}

} // namespace

// Log files written in the background: everything appended arrives, in order, without waiting
// for the file to be closed; a target that cannot be written is refused at once, and a write
// that fails later closes the file with one report.
#include "record/logfilewriter.h"
#include "support/unwritable.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kPatienceMs = 20000; // a busy machine's disk; a hang takes longer

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(LogFileWriter, EverythingAppendedArrivesInOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    QByteArray expected;
    {
        LogFileWriter writer;
        QString error;
        ASSERT_TRUE(writer.open(path, &error)) << error.toStdString();
        EXPECT_TRUE(writer.isOpen());
        EXPECT_EQ(writer.path(), path);
        // Small lines and pieces larger than a hand-over, mixed.
        for (int i = 0; i < 2000; ++i) {
            QByteArray line = QByteArray::number(i) + ' ' +
                              QByteArray(i % 97 == 0 ? LogFileWriter::kHandOverBytes + 5 : 20,
                                         static_cast<char>('a' + i % 26)) +
                              '\n';
            writer.append(line);
            expected += line;
        }
        EXPECT_EQ(writer.size(), expected.size());
    } // the destructor waits until it is all written
    EXPECT_EQ(fileBytes(path), expected);
}

TEST(LogFileWriter, ReachesTheFileWhileStillOpen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    LogFileWriter writer;
    QSignalSpy sizes(&writer, &LogFileWriter::sizeChanged);
    ASSERT_TRUE(writer.open(path, nullptr));
    writer.append("first row\r\n");
    // Nobody closes or flushes: the writer hands it over by itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fileBytes(path) == "first row\r\n"; }, kPatienceMs));
    ASSERT_FALSE(sizes.isEmpty());
    EXPECT_EQ(sizes.last().at(0).toLongLong(), 11);
    writer.append("second row\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return fileBytes(path) == "first row\r\nsecond row\r\n"; },
                                kPatienceMs));
    EXPECT_EQ(sizes.last().at(0).toLongLong(), 23);
}

TEST(LogFileWriter, AnExistingFileStartsEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older, longer log that must not show through");
    }
    {
        LogFileWriter writer;
        ASSERT_TRUE(writer.open(path, nullptr));
        writer.append("new");
    }
    EXPECT_EQ(fileBytes(path), "new");
}

TEST(LogFileWriter, UnwritableTargetsAreRefusedAtOnce)
{
    QTemporaryDir dir;
    for (const auto &target : harness::unwritableTargets(dir)) {
        SCOPED_TRACE(target.what);
        LogFileWriter writer;
        QSignalSpy failures(&writer, &LogFileWriter::failed);
        QString error;
        EXPECT_FALSE(writer.open(target.path, &error));
        EXPECT_FALSE(writer.isOpen());
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(target.path))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromLatin1(target.reason))) << error.toStdString();
        writer.append("lost");
        EXPECT_EQ(writer.size(), 0);
        EXPECT_TRUE(failures.isEmpty());
    }
}

TEST(LogFileWriter, AFullDiskClosesTheFileWithOneReport)
{
    LogFileWriter writer;
    QSignalSpy failures(&writer, &LogFileWriter::failed);
    QString error;
    ASSERT_TRUE(writer.open(harness::kFullDisk, &error)) << error.toStdString();
    writer.append("a row that does not fit\r\n");
    ASSERT_TRUE(failures.wait(kPatienceMs));
    const QString message = failures.at(0).at(0).toString();
    EXPECT_TRUE(message.contains(QStringLiteral("/dev/full"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("No space left on device")))
        << message.toStdString();
    EXPECT_FALSE(writer.isOpen());

    // More rows go nowhere and raise nothing more.
    const qint64 size = writer.size();
    writer.append("another row\r\n");
    EXPECT_EQ(writer.size(), size);
    writer.close();
    QCoreApplication::processEvents();
    EXPECT_EQ(failures.size(), 1);

    // The writer can be used again.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    ASSERT_TRUE(writer.open(path, &error)) << error.toStdString();
    writer.append("fresh");
    EXPECT_TRUE(QTest::qWaitFor([&] { return fileBytes(path) == "fresh"; }, kPatienceMs));
    EXPECT_EQ(failures.size(), 1);
}

TEST(LogFileWriter, AFileClosedForTheNextStillGetsItsEnd)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.txt"));
    const QString second = dir.filePath(QStringLiteral("second.txt"));
    {
        LogFileWriter writer;
        ASSERT_TRUE(writer.open(first, nullptr));
        writer.append("one");
        ASSERT_TRUE(writer.open(second, nullptr)); // closes the first in the background
        writer.append("two");
        EXPECT_EQ(writer.size(), 3);
        EXPECT_EQ(writer.path(), second);
    }
    EXPECT_EQ(fileBytes(first), "one");
    EXPECT_EQ(fileBytes(second), "two");
}

TEST(LogFileWriter, AFailureOfAnEarlierFileLeavesTheCurrentOneOpen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    LogFileWriter writer;
    QSignalSpy failures(&writer, &LogFileWriter::failed);
    ASSERT_TRUE(writer.open(harness::kFullDisk, nullptr));
    writer.append("lost on the full disk");
    ASSERT_TRUE(writer.open(path, nullptr)); // the full disk's last write is still to come
    writer.append("kept");
    ASSERT_TRUE(failures.wait(kPatienceMs));
    EXPECT_TRUE(failures.at(0).at(0).toString().contains(QStringLiteral("/dev/full")));
    EXPECT_TRUE(writer.isOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return fileBytes(path) == "kept"; }, kPatienceMs));
}

TEST(LogFileWriter, StartedAgainOnTheSameFileNothingOfTheEarlierRunShowsThrough)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    QByteArray last;
    {
        LogFileWriter writer;
        for (int round = 0; round < 20; ++round) {
            ASSERT_TRUE(writer.open(path, nullptr));
            // Each round shorter than the one before, and large enough to be on its way while
            // the file opens again.
            last = QByteArray(3 * LogFileWriter::kHandOverBytes - round * 1000,
                              static_cast<char>('a' + round)) +
                   "end of round " + QByteArray::number(round);
            writer.append(last);
        }
    }
    const QByteArray text = fileBytes(path);
    EXPECT_EQ(text.size(), last.size());
    EXPECT_TRUE(text == last) << "the earlier rounds show through";
}

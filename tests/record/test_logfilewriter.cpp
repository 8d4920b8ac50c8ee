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

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kPatienceMs = 20000; // a busy machine's disk; a hang takes longer

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Should the test not get on within kPatienceMs, this reads the named pipe empty from then on:
// a writer stuck on it gets on, and the test fails instead of hanging.
class PipeRescue
{
public:
    explicit PipeRescue(int readEnd) : m_thread([this, readEnd] { run(readEnd); }) {}
    ~PipeRescue()
    {
        release();
        m_thread.join();
    }
    void release()
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_wake.notify_all();
    }
    bool rescued()
    {
        const std::lock_guard lock(m_mutex);
        return m_rescued;
    }

private:
    void run(int readEnd)
    {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, std::chrono::milliseconds(kPatienceMs),
                            [this] { return m_released; }))
            return;
        m_rescued = true;
        while (!m_released) {
            lock.unlock();
            pollfd ready{readEnd, POLLIN, 0};
            char buffer[65536];
            if (::poll(&ready, 1, 50) > 0)
                (void)!::read(readEnd, buffer, sizeof buffer);
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_released = false;
    bool m_rescued = false;
    std::thread m_thread;
};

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

TEST(LogFileWriter, AFileStuckOnAPipeNobodyReadsIsLeftBehindAndNothingWaitsForIt)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A reader that never reads: the pipe takes what fits in its buffer, then nothing.
    const int readEnd = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(readEnd, 0);
    {
        PipeRescue rescue(readEnd);
        LogFileWriter writer;
        ASSERT_TRUE(writer.open(pipe, nullptr));
        writer.append(QByteArray(4 * LogFileWriter::kHandOverBytes, 'a'));
        // Started again on the same name while the first file's thread is stuck: opens at once.
        QString error;
        ASSERT_TRUE(writer.open(pipe, &error)) << error.toStdString();
        writer.append(QByteArray(LogFileWriter::kHandOverBytes, 'b'));

        const QStringList left = writer.finish();
        EXPECT_FALSE(rescue.rescued()) << "the window's thread waited for a stuck file";
        ASSERT_EQ(left.size(), 2) << left.join(QLatin1Char('\n')).toStdString();
        for (const QString &message : left) {
            EXPECT_TRUE(message.contains(QDir::toNativeSeparators(pipe))) << message.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("may be incomplete")))
                << message.toStdString();
        }
        EXPECT_FALSE(writer.isOpen());
        EXPECT_TRUE(writer.finish().isEmpty()) << "reported once";
    }
    // The reader goes: the threads left behind fail with a broken pipe and end by themselves,
    // without a signal that would end the program.
    ::close(readEnd);
}

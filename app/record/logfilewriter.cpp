#include "record/logfilewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QtDebug>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

QString systemReason(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

QString cannotWrite(const QString &path, int error)
{
    return LogFileWriter::tr("%1 cannot be written: %2.")
        .arg(QDir::toNativeSeparators(path), systemReason(error));
}

} // namespace

// One open file, shared by the window's thread and the thread that writes it. The writing
// thread holds it as long as it runs, so that a thread left to itself never touches what is
// gone.
struct LogFileWriter::File
{
    quint64 id = 0;
    QString path;
    // The writing thread's once it runs.
    int fd = -1;
    // The same file, still being finished when this one was opened: the writing thread waits
    // for its end, then empties the file. The writing thread's once it runs.
    std::shared_ptr<File> before;
    // Bytes handed over and not written yet.
    std::atomic<qint64> backlog{0};
    // A write failed: the rest is dropped. The writing thread's own.
    bool broken = false;
    // The failure was reported. The window's thread's own.
    bool reported = false;

    std::mutex mutex;
    std::condition_variable work;     // a chunk came, or the close
    std::condition_variable progress; // a chunk was written, or the file closed
    // Guarded by `mutex`.
    std::deque<QByteArray> chunks;
    bool closing = false;
    bool finished = false;
    quint64 steps = 0;
    // Hears of failures and of the end; null once it has stopped listening.
    LogFileWriter *owner = nullptr;
};

LogFileWriter::LogFileWriter(QObject *parent) : QObject(parent)
{
    m_handOverTimer.setInterval(kHandOverInterval);
    connect(&m_handOverTimer, &QTimer::timeout, this, &LogFileWriter::handOver);
}

LogFileWriter::~LogFileWriter()
{
    finish();
}

bool LogFileWriter::open(const QString &path, QString *error)
{
    close();
    // The same file again (a log started anew on its own name): what the earlier run still has
    // to write would land in the emptied file. The new file's thread waits for it and empties
    // the file then; nothing waits here, however long the earlier run's drive takes.
    std::shared_ptr<File> before;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty()) {
        for (const auto &closing : m_closing)
            if (QFileInfo(closing->path).canonicalFilePath() == canonical)
                before = closing; // the latest: it waits for those before it in turn
    }
    // Not blocking only while opening: a named pipe nobody reads fails here instead of hanging
    // the window; the writes block as usual, in their own thread.
    const int fd =
        ::open(QFile::encodeName(path).constData(),
               O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (before ? 0 : O_TRUNC), 0666);
    if (fd < 0) {
        const int reason = errno;
        if (error)
            *error = cannotWrite(path, reason);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    auto file = std::make_shared<File>();
    file->id = m_nextFileId++;
    file->fd = fd;
    file->path = path;
    file->before = std::move(before);
    file->owner = this;
    try {
        std::thread(&LogFileWriter::write, file).detach();
    } catch (const std::system_error &e) {
        ::close(fd);
        if (error)
            *error = cannotWrite(path, e.code().value());
        return false;
    }

    m_file = std::move(file);
    m_path = path;
    m_pending.clear();
    m_size = 0;
    m_reportedSize = 0;
    m_handOverTimer.start();
    return true;
}

void LogFileWriter::append(QByteArrayView bytes)
{
    if (!m_file)
        return;
    m_pending.append(bytes);
    m_size += bytes.size();
    if (m_pending.size() >= kHandOverBytes)
        handOver();
}

void LogFileWriter::handOver()
{
    if (!m_file || m_pending.isEmpty())
        return;
    File &file = *m_file;
    const qint64 bytes = m_pending.size();
    if (file.backlog.load() + bytes > kMaxBacklog) {
        // The drive has taken nothing for minutes: a removed drive that did not say so.
        onWriteFailed(file.id,
                      tr("%1 cannot be written: the drive has taken nothing for a long while.")
                          .arg(QDir::toNativeSeparators(file.path)));
        return;
    }
    file.backlog += bytes;
    {
        const std::lock_guard lock(file.mutex);
        file.chunks.push_back(std::exchange(m_pending, {}));
    }
    file.work.notify_one();
    if (m_size != m_reportedSize) {
        m_reportedSize = m_size;
        emit sizeChanged(m_size);
    }
}

// The writing thread: the file's chunks in order, each on the disk before the next, until the
// file is closed.
void LogFileWriter::write(const std::shared_ptr<File> &file)
{
    // A named pipe whose reader went away fails the write with EPIPE instead of ending the
    // program.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

    const auto fail = [&file](int reason) {
        file->broken = true;
        const std::lock_guard lock(file->mutex);
        if (LogFileWriter *owner = file->owner)
            QMetaObject::invokeMethod(
                owner,
                [owner, id = file->id, path = file->path, reason] {
                    owner->onWriteFailed(id, cannotWrite(path, reason));
                },
                Qt::QueuedConnection);
    };
    const auto stepDone = [&file](bool finished) {
        {
            const std::lock_guard lock(file->mutex);
            ++file->steps;
            file->finished = finished;
            if (LogFileWriter *owner = file->owner; owner && finished)
                QMetaObject::invokeMethod(
                    owner, [owner, id = file->id] { owner->forget(id); }, Qt::QueuedConnection);
        }
        file->progress.notify_all();
    };

    if (const std::shared_ptr<File> before = std::exchange(file->before, {})) {
        std::unique_lock lock(before->mutex);
        before->progress.wait(lock, [&before] { return before->finished; });
        lock.unlock();
        struct stat status = {};
        if (::fstat(file->fd, &status) == 0 && S_ISREG(status.st_mode) &&
            ::ftruncate(file->fd, 0) != 0)
            fail(errno);
    }

    while (true) {
        QByteArray chunk;
        {
            std::unique_lock lock(file->mutex);
            file->work.wait(lock, [&file] { return !file->chunks.empty() || file->closing; });
            if (file->chunks.empty())
                break;
            chunk = std::move(file->chunks.front());
            file->chunks.pop_front();
        }
        if (!file->broken) {
            const char *data = chunk.constData();
            qsizetype left = chunk.size();
            int failure = 0;
            while (left > 0 && failure == 0) {
                const ssize_t n = ::write(file->fd, data, static_cast<std::size_t>(left));
                if (n > 0) {
                    data += n;
                    left -= n;
                } else if (n == 0) {
                    failure = ENOSPC;
                } else if (errno != EINTR) {
                    failure = errno;
                }
            }
            // On the disk, not only with the system: a power cut keeps what was written. Files
            // that cannot be synchronised (a terminal, a pipe) say EINVAL or EROFS.
            if (failure == 0 && ::fdatasync(file->fd) != 0 && errno != EINVAL && errno != EROFS)
                failure = errno;
            if (failure != 0)
                fail(failure);
        }
        file->backlog -= chunk.size();
        stepDone(false);
    }

    int failure = 0;
    if (!file->broken && ::fdatasync(file->fd) != 0 && errno != EINVAL && errno != EROFS)
        failure = errno;
    if (::close(file->fd) != 0 && failure == 0 && errno != EINTR)
        failure = errno;
    file->fd = -1;
    if (failure != 0 && !file->broken)
        fail(failure);
    stepDone(true);
}

void LogFileWriter::close()
{
    if (!m_file)
        return;
    handOver();
    m_handOverTimer.stop();
    if (!m_file)
        return; // the hand-over failed and closed it
    {
        const std::lock_guard lock(m_file->mutex);
        m_file->closing = true;
    }
    m_file->work.notify_one();
    m_closing.push_back(std::move(m_file));
}

QStringList LogFileWriter::finish(int stallPatienceMs)
{
    close();
    QStringList left;
    const auto patience = std::chrono::milliseconds(stallPatienceMs);
    // One clock for all: a file queued behind one that is stuck is stuck as well.
    auto deadline = Clock::now() + patience;
    for (const auto &file : m_closing) {
        std::unique_lock lock(file->mutex);
        quint64 seen = file->steps;
        while (!file->finished) {
            const std::cv_status status = file->progress.wait_until(lock, deadline);
            if (file->steps != seen) {
                seen = file->steps;
                deadline = Clock::now() + patience;
            } else if (status == std::cv_status::timeout) {
                break;
            }
        }
        if (file->finished)
            continue;
        file->owner = nullptr;
        left << tr("%1 may be incomplete: its drive took nothing for %2 s when it was to be "
                   "closed, and it was left to the system.")
                    .arg(QDir::toNativeSeparators(file->path))
                    .arg(stallPatienceMs / 1000.0);
    }
    m_closing.clear();
    for (const QString &message : std::as_const(left))
        qWarning().noquote() << message;
    return left;
}

void LogFileWriter::onWriteFailed(quint64 fileId, const QString &message)
{
    File *file = m_file && m_file->id == fileId ? m_file.get() : nullptr;
    if (!file) {
        for (const auto &closing : m_closing)
            if (closing->id == fileId)
                file = closing.get();
    }
    if (!file || std::exchange(file->reported, true))
        return;
    if (file == m_file.get()) {
        // Nothing more goes to a file that failed; what waits is dropped.
        m_pending.clear();
        close();
    }
    emit failed(message);
}

void LogFileWriter::forget(quint64 fileId)
{
    std::erase_if(m_closing, [fileId](const auto &file) { return file->id == fileId; });
}

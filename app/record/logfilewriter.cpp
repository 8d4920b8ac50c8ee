#include "record/logfilewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QScopeGuard>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString systemReason(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

} // namespace

// One open file and the thread that writes it. Written to only in that thread once open.
struct LogFileWriter::File
{
    ~File() { thread.wait(); }

    quint64 id = 0;
    int fd = -1;
    QString path;
    // Bytes handed over and not written yet.
    std::atomic<qint64> backlog{0};
    // A write failed: the rest is dropped. The writing thread's own.
    bool broken = false;
    // The failure was reported. The window's thread's own.
    bool reported = false;
    QThread thread;
    // Lives in `thread`: the jobs are queued to it.
    QObject context;
};

LogFileWriter::LogFileWriter(QObject *parent) : QObject(parent)
{
    m_handOverTimer.setInterval(kHandOverInterval);
    connect(&m_handOverTimer, &QTimer::timeout, this, &LogFileWriter::handOver);
}

LogFileWriter::~LogFileWriter()
{
    close();
    // Each waits for its thread: everything appended is written before the program goes on.
    m_closing.clear();
}

bool LogFileWriter::open(const QString &path, QString *error)
{
    close();
    // The same file again (a log started anew on its own name): what the earlier run still
    // has to write would land in the emptied file. It is written and closed first; that takes
    // no longer than the last hand-over.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty()) {
        for (const auto &closing : m_closing)
            if (QFileInfo(closing->path).canonicalFilePath() == canonical)
                closing->thread.wait();
    }
    // Not blocking only while opening: a named pipe nobody reads fails here instead of hanging
    // the window; the writes block as usual, in their own thread.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        const int reason = errno;
        if (error)
            *error = tr("%1 cannot be written: %2.")
                         .arg(QDir::toNativeSeparators(path), systemReason(reason));
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    auto file = std::make_unique<File>();
    file->id = m_nextFileId++;
    file->fd = fd;
    file->path = path;
    file->context.moveToThread(&file->thread);
    file->thread.setObjectName(QStringLiteral("log writer"));
    connect(&file->thread, &QThread::finished, this, [this, id = file->id] { forget(id); });
    file->thread.start();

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
    File *file = m_file.get();
    const qint64 bytes = m_pending.size();
    if (file->backlog.load() + bytes > kMaxBacklog) {
        // The drive has taken nothing for minutes: a removed drive that did not say so.
        onWriteFailed(file->id,
                      tr("%1 cannot be written: the drive has taken nothing for a long while.")
                          .arg(QDir::toNativeSeparators(file->path)));
        return;
    }
    file->backlog += bytes;
    QMetaObject::invokeMethod(
        &file->context,
        [this, file, chunk = std::exchange(m_pending, {})] {
            const auto done = qScopeGuard([&] { file->backlog -= chunk.size(); });
            if (file->broken)
                return;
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
            if (failure != 0) {
                file->broken = true;
                const QString message =
                    tr("%1 cannot be written: %2.")
                        .arg(QDir::toNativeSeparators(file->path), systemReason(failure));
                QMetaObject::invokeMethod(
                    this, [this, id = file->id, message] { onWriteFailed(id, message); },
                    Qt::QueuedConnection);
            }
        },
        Qt::QueuedConnection);
    if (m_size != m_reportedSize) {
        m_reportedSize = m_size;
        emit sizeChanged(m_size);
    }
}

void LogFileWriter::close()
{
    if (!m_file)
        return;
    handOver();
    m_handOverTimer.stop();
    File *file = m_file.get();
    QMetaObject::invokeMethod(
        &file->context,
        [this, file] {
            int failure = 0;
            if (!file->broken && ::fdatasync(file->fd) != 0 && errno != EINVAL && errno != EROFS)
                failure = errno;
            if (::close(file->fd) != 0 && failure == 0 && errno != EINTR)
                failure = errno;
            file->fd = -1;
            if (failure != 0 && !file->broken) {
                file->broken = true;
                const QString message =
                    tr("%1 cannot be written: %2.")
                        .arg(QDir::toNativeSeparators(file->path), systemReason(failure));
                QMetaObject::invokeMethod(
                    this, [this, id = file->id, message] { onWriteFailed(id, message); },
                    Qt::QueuedConnection);
            }
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    m_closing.push_back(std::move(m_file));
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

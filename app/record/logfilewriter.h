#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

// A log file that grows while the link runs (a datalog, a line capture). What is appended
// collects here and goes twice a second to a thread of the file's own, which writes it and
// waits until it is on the disk: a crash or a power cut loses at most the last second, and a
// slow, full or vanished drive never holds up the window or the link. A write that fails
// closes the file and is reported once; the caller decides what the user sees.
//
// The window's thread never waits on a file: not when it opens one (a file still being
// finished under the same name is emptied by the new file's thread once the old one is done),
// not when it closes one. Only finish() waits, and only while the writing threads get on: a
// thread stuck in the system for kStallPatience (a hung drive, a named pipe nobody reads) is
// left to itself, and the file is reported as possibly incomplete. Such a thread owns all it
// touches, so it may outlive the writer and end whenever the system lets it.
class LogFileWriter : public QObject
{
    Q_OBJECT
public:
    // How often appended bytes go to the writing thread, in ms.
    static constexpr int kHandOverInterval = 500;
    // Appended bytes go at once when this many wait.
    static constexpr qsizetype kHandOverBytes = 64 * 1024;
    // Bytes handed over that the drive has not taken yet; beyond this the drive is taken to
    // be gone.
    static constexpr qint64 kMaxBacklog = 32 * 1024 * 1024;
    // How long finish() waits for writing threads that get nothing more done, in ms.
    static constexpr int kStallPatience = 2000;

    explicit LogFileWriter(QObject *parent = nullptr);
    // finish(), its reports on standard error.
    ~LogFileWriter() override;

    // Creates the file, or empties it when it exists. False with the reason when it cannot be
    // opened for writing.
    bool open(const QString &path, QString *error);
    bool isOpen() const { return m_file != nullptr; }
    QString path() const { return m_path; }
    // Bytes appended since the file was opened, those still on their way included.
    qint64 size() const { return m_size; }

    void append(QByteArrayView bytes);
    // What was appended goes to the file, then the file is closed. Both happen in the
    // background; nothing waits for them here.
    void close();
    // Closes the file and waits until every file this writer had open is written and closed,
    // as long as the threads writing them get on: once none has got anything done for
    // `stallPatienceMs`, those still busy are left to themselves. One message for each file
    // left so, saying it may be incomplete; each also goes to standard error.
    QStringList finish(int stallPatienceMs = kStallPatience);

signals:
    // Writing failed; the file is closed and the rest is dropped. Once per file, with the
    // file's name and the system's reason.
    void failed(const QString &message);
    // The size grew (reported with each hand-over, not with every append).
    void sizeChanged(qint64 size);

private:
    struct File;

    void handOver();
    void onWriteFailed(quint64 fileId, const QString &message);
    void forget(quint64 fileId);
    static void write(const std::shared_ptr<File> &file);

    std::shared_ptr<File> m_file;
    std::vector<std::shared_ptr<File>> m_closing;
    quint64 m_nextFileId = 1;
    QString m_path;
    QByteArray m_pending;
    qint64 m_size = 0;
    qint64 m_reportedSize = 0;
    QTimer m_handOverTimer;
};

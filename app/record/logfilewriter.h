#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

// A log file that grows while the link runs (a datalog, a line capture). What is appended
// collects here and goes twice a second to a thread of the file's own, which writes it and
// waits until it is on the disk: a crash or a power cut loses at most the last second, and a
// slow, full or vanished drive never holds up the window or the link. A write that fails
// closes the file and is reported once; the caller decides what the user sees.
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

    explicit LogFileWriter(QObject *parent = nullptr);
    // Closes the file, and waits until everything appended is written.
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

    std::unique_ptr<File> m_file;
    std::vector<std::unique_ptr<File>> m_closing;
    quint64 m_nextFileId = 1;
    QString m_path;
    QByteArray m_pending;
    qint64 m_size = 0;
    qint64 m_reportedSize = 0;
    QTimer m_handOverTimer;
};

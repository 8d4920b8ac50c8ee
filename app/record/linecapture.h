#pragma once

#include "record/logfilewriter.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>

class MSCom;

// A line capture: every block the serial component receives and every frame it sends, with
// the time since the capture started, in the text format of capture/lineformat.h. It watches
// the component and changes nothing on the line; written as a log file is (LogFileWriter).
//
// Attach it to the window's serial component once; start and stop it as often as wanted.
class LineCapture : public QObject
{
    Q_OBJECT
public:
    explicit LineCapture(MSCom &com, QObject *parent = nullptr);
    ~LineCapture() override;

    // The wall clock the file's header names time 0 with; the system's local time by default.
    void setWallClock(std::function<QDateTime()> now) { m_wallClock = std::move(now); }

    // Creates (or empties) the file and starts recording; a capture already running stops
    // first. False with the reason when the file cannot be written.
    bool start(const QString &path, QString *error);
    // Stops recording; what was recorded still goes to the file.
    void stop();

    bool isRunning() const { return m_running; }
    QString path() const { return m_writer.path(); }
    // Bytes written so far, those still on their way included.
    qint64 size() const { return m_writer.size(); }

signals:
    // The file could not be written: the capture stopped (or, when it had stopped already, its
    // end is lost). The message names the file and why.
    void failed(const QString &message);
    void sizeChanged(qint64 bytes);

private:
    void record(bool received, const QByteArray &bytes);

    MSCom &m_com;
    LogFileWriter m_writer;
    QElapsedTimer m_clock;
    bool m_running = false;
    std::function<QDateTime()> m_wallClock;
    QMetaObject::Connection m_received;
    QMetaObject::Connection m_sent;
};

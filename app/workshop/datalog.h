#pragma once

#include "link/linksession.h"
#include "record/logfilewriter.h"
#include "window/linkevents.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class MainWindow;

// The window's datalog: one CSV row (record/datalogcsv.h) for every live frame the window
// accepts and shows, and one for every event of the link between them: connect, a failed
// connect, link lost, the unit identified with its lot date, a setting sent (by its name and
// value as the window shows them), Write, the switch. Whenever it starts, its first rows name
// the program's version, the port and, once known, the unit and its lot date, so that a log
// started on a running link says what it is about. It keeps running across link losses and
// reconnects until it is stopped. A file that cannot be written stops it with one message; the
// link never notices.
//
// Attach it to the window once; start and stop it as often as wanted.
class Datalog : public QObject
{
    Q_OBJECT
public:
    enum class StartAt {
        Now,        // the log's clock starts at once; events are logged from now on
        FirstFrame, // nothing is logged until the window accepts a frame; the clock starts then
    };

    // Where the time columns come from: the wall clock of the time column, and a clock in
    // milliseconds that never jumps for the seconds since the start.
    struct Clocks
    {
        std::function<QDateTime()> wall;
        std::function<qint64()> monotonicMs;
    };

    explicit Datalog(MainWindow &window, QObject *parent = nullptr);
    ~Datalog() override;

    // The system's local time and a monotonic clock unless a test says otherwise.
    void setClocks(Clocks clocks);

    // Creates (or empties) the file, writes the header row and starts logging; a log already
    // running stops first. False with the reason when the file cannot be written.
    bool start(const QString &path, QString *error, StartAt when = StartAt::Now);
    // Stops logging; the rows logged still go to the file.
    void stop();

    bool isRunning() const { return m_running; }
    QString path() const { return m_writer.path(); }
    // Bytes logged so far, those still on their way to the file included.
    qint64 size() const { return m_writer.size(); }
    // Live-frame rows since the start.
    qint64 rowCount() const { return m_rows; }

signals:
    // Logging started or stopped, by start() and stop() or by a failure.
    void runningChanged(bool running);
    // The file could not be written: the log stopped (or, when it had stopped already, its end
    // is lost). The message says so, names the file and why.
    void failed(const QString &message);
    // The file grew; reported with each hand-over to the file, about twice a second.
    void sizeChanged(qint64 bytes);

private:
    // Starts the clock of a log waiting for its first frame. False while not logging.
    bool logging(bool frameAccepted);
    double elapsedSeconds() const;
    void logEvent(const QString &event);
    void logEvent(std::string_view event);
    void onLiveFrame(const logic::LiveFrame &frame);
    // The rows that open the log, as its clock starts.
    void logOpening();
    // The unit reporting now; forgotten when the link goes or another unit answers.
    void forgetUnit();
    std::string sentText(const protocol::HostFrame &frame) const;

    MainWindow &m_window;
    LogFileWriter m_writer;
    Clocks m_clocks;
    QElapsedTimer m_monotonic;
    bool m_running = false;
    bool m_waitingForFrame = false;
    qint64 m_startMs = 0;
    qint64 m_rows = 0;
    std::optional<logic::FrameBytes> m_live;  // the identified unit's last live frame
    std::optional<logic::FrameBytes> m_table; // its table frame, once one came
    bool m_lotDue = false; // the unit's model is logged; its lot date comes with its first frame
};

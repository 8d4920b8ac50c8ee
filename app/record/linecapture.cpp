/*
 * Records the serial component's traffic to a file: between start() and stop() it listens to the
 * component's lineReceived and lineSent signals. Each block becomes one text line, with its
 * direction and the microseconds since start, handed to a LogFileWriter. start() stops any running
 * capture, opens the file, starts the clock and writes a header naming the wall-clock time 0
 * before it connects. Writer failures are passed on as failed().
 */
#include "record/linecapture.h"

#include "capture/lineformat.h"
#include "link/mscom.h"
#include "record/walltime.h"

#include <span>

LineCapture::LineCapture(MSCom &com, QObject *parent)
    : QObject(parent), m_com(com), m_wallClock([] { return QDateTime::currentDateTime(); })
{
    connect(&m_writer, &LogFileWriter::sizeChanged, this, &LineCapture::sizeChanged);
    connect(&m_writer, &LogFileWriter::failed, this, [this](const QString &message) {
        // The writer closes a file that failed; one that it had closed already is an earlier
        // capture's.
        if (!m_running || m_writer.isOpen()) {
            emit failed(tr("The end of an earlier line capture is lost: %1").arg(message));
            return;
        }
        // The capture is stopped before the signal goes out, so a slot already sees isRunning()
        // false.
        stop();
        emit failed(tr("The line capture stopped: %1").arg(message));
    });
}

LineCapture::~LineCapture()
{
    stop();
}

bool LineCapture::start(const QString &path, QString *error)
{
    // This drops the running capture's connections, so none of its blocks reach the new file.
    stop();
    if (!m_writer.open(path, error))
        return false;
    // The clock starts before the connections exist, so the first recorded block counts from this
    // start.
    m_clock.start();
    m_running = true;
    m_writer.append(capture::fileHeader(isoTimeWithMs(m_wallClock()).toStdString()));
    // Connected only while recording: the component copies nothing for nobody.
    m_received = connect(&m_com, &MSCom::lineReceived, this,
                         [this](const QByteArray &bytes) { record(true, bytes); });
    m_sent = connect(&m_com, &MSCom::lineSent, this,
                     [this](const QByteArray &bytes) { record(false, bytes); });
    return true;
}

void LineCapture::stop()
{
    m_running = false;
    disconnect(m_received);
    disconnect(m_sent);
    m_writer.close();
}

void LineCapture::record(bool received, const QByteArray &bytes)
{
    // Whole microseconds: 1,234,567 ns elapsed gives 1234.
    const auto timeUs = static_cast<std::uint64_t>(m_clock.nsecsElapsed() / 1000);
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t *>(bytes.data()),
                                             static_cast<std::size_t>(bytes.size()));
    std::string line = capture::blockLine(
        timeUs, received ? capture::Direction::Received : capture::Direction::Sent, data);
    // The newline is added here, so each block ends its own line of the file.
    line += '\n';
    m_writer.append(line);
}

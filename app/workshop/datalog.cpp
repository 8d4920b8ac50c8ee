/*
 * Writes a CSV datalog while the main window's link runs: a header record, then event records for
 * link, identification and sent-parameter events, and one value record per live frame. Every
 * record carries the wall time and the seconds since the log's start, both read through
 * replaceable clocks. start() opens the file and then either writes the opening events at once or
 * waits for the first accepted frame. Each event slot asks logging() before writing, and that is
 * where the wait ends. The last live and table frames are kept between events, to name the unit in
 * the opening and to describe sent parameters as settings.
 */
#include "workshop/datalog.h"

#include "calibration/calibrationfile.h"
#include "link/mscom.h"
#include "logic/calibration.h"
#include "logic/datalogcolumns.h"
#include "logic/livedecode.h"
#include "protocol/models.h"
#include "record/datalogcsv.h"
#include "window/caption.h"
#include "window/form.h"
#include "workshop/mainwindow.h"

#include <QComboBox>

#include <span>
#include <utility>

Datalog::Datalog(MainWindow &window, QObject *parent) : QObject(parent), m_window(window)
{
    // The monotonic clock starts at construction; elapsed times are differences from m_startMs, so
    // this origin cancels out.
    m_monotonic.start();
    m_clocks.wall = [] { return QDateTime::currentDateTime(); };
    m_clocks.monotonicMs = [this] { return m_monotonic.elapsed(); };

    connect(&m_writer, &LogFileWriter::sizeChanged, this, &Datalog::sizeChanged);
    connect(&m_writer, &LogFileWriter::failed, this, [this](const QString &message) {
        // The writer closes a file that failed; one that it had closed already is an earlier
        // log's.
        if (!m_running || m_writer.isOpen()) {
            emit failed(tr("The end of an earlier datalog is lost: %1").arg(message));
            return;
        }
        m_running = false;
        emit failed(tr("The datalog stopped: %1").arg(message));
        emit runningChanged(false);
    });

    // The receive path's reports come in the middle of a decode: each slot only writes a row.
    LinkEvents &events = window.events();
    connect(&events, &LinkEvents::liveFrame, this, &Datalog::onLiveFrame);
    connect(&events, &LinkEvents::tableFrame, this,
            [this](const EcuFrameBytes &frame) { m_table = frame; });
    connect(&events, &LinkEvents::unitIdentified, this, [this](std::uint8_t modelByte) {
        // A new identification drops the previous unit's frames before anything is logged.
        forgetUnit();
        // Identification counts as an accepted frame, so it can end the wait and write the opening
        // before the identified event.
        if (!logging(true))
            return;
        if (const auto model = protocol::modelByByte(modelByte)) {
            logEvent(logic::datalogevent::identified(model->modelLine));
            // The lot caption needs a live frame, so it is written with the next one.
            m_lotDue = true;
        }
    });
    connect(&events, &LinkEvents::parameterSent, this, [this](const protocol::HostFrame &frame) {
        if (logging(false))
            logEvent(sentText(frame));
    });

    LinkSession &session = window.session();
    connect(&session, &LinkSession::linkUp, this, [this] {
        if (logging(false))
            logEvent(logic::datalogevent::connect(m_window.serial().commPort()));
    });
    connect(&session, &LinkSession::connectFailed, this, [this](const QString &description) {
        forgetUnit();
        if (logging(false))
            logEvent(logic::datalogevent::connectFailed(description.toStdString()));
    });
    connect(&session, &LinkSession::linkLost, this, [this](logic::LossCause cause) {
        forgetUnit();
        if (logging(false))
            logEvent(logic::datalogevent::linkLost(cause));
    });
    connect(&session, &LinkSession::writeSent, this, [this] {
        if (logging(false))
            logEvent(logic::datalogevent::kWrite);
    });
    connect(&session, &LinkSession::switchSent, this, [this] {
        if (logging(false))
            logEvent(logic::datalogevent::kSwitch);
    });
}

Datalog::~Datalog() = default;

// Only the clocks given are replaced; an empty function keeps the current one.
void Datalog::setClocks(Clocks clocks)
{
    if (clocks.wall)
        m_clocks.wall = std::move(clocks.wall);
    if (clocks.monotonicMs)
        m_clocks.monotonicMs = std::move(clocks.monotonicMs);
}

bool Datalog::start(const QString &path, QString *error, StartAt when)
{
    // Any running log is closed first, so its file is finished before the new one opens.
    stop();
    if (!m_writer.open(path, error))
        return false;
    m_writer.append(datalogHeaderRecord());
    m_rows = 0;
    m_waitingForFrame = when == StartAt::FirstFrame;
    m_startMs = m_clocks.monotonicMs();
    m_lotDue = false;
    m_running = true;
    if (!m_waitingForFrame)
        logOpening();
    emit runningChanged(true);
    return true;
}

void Datalog::stop()
{
    // Does nothing and emits nothing when no log runs.
    if (!std::exchange(m_running, false))
        return;
    m_writer.close();
    emit runningChanged(false);
}

bool Datalog::logging(bool frameAccepted)
{
    if (!m_running)
        return false;
    if (m_waitingForFrame) {
        if (!frameAccepted)
            return false;
        m_waitingForFrame = false;
        // The start time is reset at the first accepted frame, so the time spent waiting does not
        // count.
        m_startMs = m_clocks.monotonicMs();
        logOpening();
    }
    return true;
}

void Datalog::logOpening()
{
    logEvent(logic::datalogevent::program(CalibrationFile::programName().toStdString()));
    MSCom &serial = m_window.serial();
    // Not connected, the port is the one Connect would open.
    const int port = serial.portOpen()
                         ? serial.commPort()
                         : m_window.form().ComPort->currentIndex() + MSCom::kFirstPort;
    logEvent(logic::datalogevent::port(port, serial.portOpen()));
    if (!m_live)
        return; // the unit is named when it is identified
    // Byte 1 of the last live frame selects the model; an unknown byte skips the identified event,
    // but the lot is still logged.
    if (const auto model = protocol::modelByByte((*m_live)[1]))
        logEvent(logic::datalogevent::identified(model->modelLine));
    logEvent(logic::datalogevent::lot(logic::lotCaption(protocol::word(*m_live, 17, 16))));
}

void Datalog::forgetUnit()
{
    m_live.reset();
    m_table.reset();
    m_lotDue = false;
}

std::string Datalog::sentText(const protocol::HostFrame &frame) const
{
    if (m_live) {
        // Without a table frame, an empty span is passed.
        const std::span<const std::uint8_t> table =
            m_table ? std::span<const std::uint8_t>(*m_table) : std::span<const std::uint8_t>();
        const auto setting = logic::settingOfFrame(*m_live, table, frame);
        // Falls back to the raw frame when no live frame is known, the frame maps to no setting,
        // or the setting shows no value.
        if (setting && !setting->shown.empty())
            return logic::datalogevent::settingSent(setting->label, setting->shown);
    }
    return logic::datalogevent::parameterSent(frame);
}

double Datalog::elapsedSeconds() const
{
    // Milliseconds since start, in seconds; for example, 2500 ms gives 2.5.
    return static_cast<double>(m_clocks.monotonicMs() - m_startMs) / 1000.0;
}

void Datalog::logEvent(const QString &event)
{
    m_writer.append(datalogEventRecord(m_clocks.wall(), elapsedSeconds(), event));
}

void Datalog::logEvent(std::string_view event)
{
    logEvent(ui::text(event));
}

void Datalog::onLiveFrame(const logic::LiveFrame &frame)
{
    // Stored before the logging check, so the opening can name the unit even while the log is
    // waiting or not running.
    m_live = frame.bytes;
    if (!logging(true))
        return;
    // A lot left pending by an identification is written once, just before the first value row
    // after it.
    if (std::exchange(m_lotDue, false))
        logEvent(logic::datalogevent::lot(frame.values.lotCaption));
    // The values the window has just shown.
    m_writer.append(datalogValueRecord(m_clocks.wall(), elapsedSeconds(), frame.values));
    ++m_rows;
}

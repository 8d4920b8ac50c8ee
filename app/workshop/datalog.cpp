#include "workshop/datalog.h"

#include "link/mscom.h"
#include "logic/datalogcolumns.h"
#include "protocol/models.h"
#include "record/datalogcsv.h"
#include "window/caption.h"
#include "workshop/mainwindow.h"

#include <utility>

Datalog::Datalog(MainWindow &window, QObject *parent) : QObject(parent), m_window(window)
{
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
    connect(&events, &LinkEvents::unitIdentified, this, [this](std::uint8_t modelByte) {
        if (!logging(true))
            return;
        if (const auto model = protocol::modelByByte(modelByte))
            logEvent(logic::datalogevent::identified(model->modelLine));
    });
    connect(&events, &LinkEvents::parameterSent, this, [this](const protocol::HostFrame &frame) {
        if (logging(false))
            logEvent(logic::datalogevent::parameterSent(frame));
    });

    LinkSession &session = window.session();
    connect(&session, &LinkSession::linkUp, this, [this] {
        if (logging(false))
            logEvent(logic::datalogevent::connect(m_window.serial().commPort()));
    });
    connect(&session, &LinkSession::connectFailed, this, [this](const QString &description) {
        if (logging(false))
            logEvent(logic::datalogevent::connectFailed(description.toStdString()));
    });
    connect(&session, &LinkSession::linkLost, this, [this](logic::LossCause cause) {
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

void Datalog::setClocks(Clocks clocks)
{
    if (clocks.wall)
        m_clocks.wall = std::move(clocks.wall);
    if (clocks.monotonicMs)
        m_clocks.monotonicMs = std::move(clocks.monotonicMs);
}

bool Datalog::start(const QString &path, QString *error, StartAt when)
{
    stop();
    if (!m_writer.open(path, error))
        return false;
    m_writer.append(datalogHeaderRecord());
    m_rows = 0;
    m_waitingForFrame = when == StartAt::FirstFrame;
    m_startMs = m_clocks.monotonicMs();
    m_running = true;
    emit runningChanged(true);
    return true;
}

void Datalog::stop()
{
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
        m_startMs = m_clocks.monotonicMs();
    }
    return true;
}

double Datalog::elapsedSeconds() const
{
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
    if (!logging(true))
        return;
    // The values the window has just shown.
    m_writer.append(datalogValueRecord(m_clocks.wall(), elapsedSeconds(), frame.values));
    ++m_rows;
}

#include "link/headlesslink.h"

#include "link/mscom.h"
#include "link/serialport.h"

#include <QtDebug>

#include <exception>
#include <utility>

namespace {

// The reply time-out until the first block of a run; the session shortens it from then on.
constexpr int kFirstReplyInterval = 500; // ms

std::size_t slot(logic::Editor e)
{
    return static_cast<std::size_t>(logic::focusSlot(e));
}

// Whether the window shows editor `e` for the unit `id` identifies: the A/F motor editors
// only on A/F units, the idle editors only outside turbo mode.
bool editorShown(const logic::Identification &id, logic::Editor e)
{
    switch (e) {
    case logic::Editor::AfSet:
    case logic::Editor::AfMax:
    case logic::Editor::AfMin:
    case logic::Editor::AfAdj:
        return id.afGroupShown;
    case logic::Editor::AdRpm:
    case logic::Editor::AdLoad:
    case logic::Editor::Base:
        return id.idleGroupShown;
    case logic::Editor::RatedRpm:
    case logic::Editor::MaxRpm:
    case logic::Editor::Dwell:
        break;
    }
    return true;
}

} // namespace

void HeadlessLink::ReportingSink::warn(const QString &title, const QString &text)
{
    emit m_link.failed(text.isEmpty() ? title : title + QStringLiteral(": ") + text);
}

HeadlessLink::HeadlessLink(const PortResolver &ports, Clock clock, QObject *parent)
    : HeadlessLink(std::make_unique<SerialPort>(ports), std::move(clock), parent)
{}

HeadlessLink::HeadlessLink(std::unique_ptr<MSCom> com, Clock clock, QObject *parent)
    : QObject(parent), m_com(std::move(com)), m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return std::chrono::steady_clock::now().time_since_epoch(); };
    // Repeating, as the window's timers: the session stops them when they have done their work.
    m_replyTimer.setInterval(kFirstReplyInterval);
    m_reopenTimer.setInterval(LinkSession::kReopenInterval);
    m_paceTimer.setSingleShot(true);
    m_paceTimer.setTimerType(Qt::PreciseTimer);

    // The runner ends nothing: whoever drives it decides when the program is done.
    m_session =
        std::make_unique<LinkSession>(m_state, *m_com, m_sink, m_replyTimer, m_reopenTimer, [] {});
    m_session->setReceiveHandler([this] { onReceive(); });
    connect(&m_replyTimer, &QTimer::timeout, m_session.get(), &LinkSession::replyTimedOut);
    connect(&m_reopenTimer, &QTimer::timeout, m_session.get(), &LinkSession::reopen);
    connect(&m_paceTimer, &QTimer::timeout, this, [this] {
        try {
            onPaceTimer();
        } catch (const std::exception &e) {
            qWarning("Parameter frame not sent: %s", e.what());
        }
    });
    connect(m_session.get(), &LinkSession::linkLost, this, [this](logic::LossCause cause) {
        m_paceTimer.stop();
        emit linkLost(cause);
    });
    connect(m_session.get(), &LinkSession::connectFailed, this,
            [this](const QString &description) { emit failed(description); });
    connect(m_session.get(), &LinkSession::writeSent, this, [this] {
        m_state.writeSent();
        emit writeSent();
    });
}

HeadlessLink::~HeadlessLink()
{
    // The port closes while the session and the state it reports to still exist.
    m_paceTimer.stop();
    try {
        if (m_com->portOpen())
            m_com->setPortOpen(false);
    } catch (const std::exception &e) {
        qWarning("Port not closed: %s", e.what());
    }
}

void HeadlessLink::connectTo(int port)
{
    m_replyTimer.setInterval(kFirstReplyInterval);
    m_session->connectTo(QString::number(port), LinkSession::FailureReport::SignalOnly);
}

void HeadlessLink::close()
{
    m_paceTimer.stop();
    m_replyTimer.stop();
    m_reopenTimer.stop();
    try {
        if (m_com->portOpen())
            m_com->setPortOpen(false);
    } catch (const std::exception &e) {
        qWarning("Port not closed: %s", e.what());
    }
    m_state.resetOnLinkLoss();
}

std::optional<std::int32_t> HeadlessLink::sliderMax(logic::Editor e) const
{
    return m_sliderMax[slot(e)];
}

bool HeadlessLink::connected() const
{
    return m_com->portOpen();
}

HeadlessLink::Staging HeadlessLink::stage(logic::Editor e, std::int32_t value)
{
    if (!m_state.identified)
        return Staging::NotIdentified;
    if (!m_editorShown[slot(e)])
        return Staging::NotOnThisUnit;
    // The slider never gives a value outside its range.
    const std::optional<std::int32_t> max = m_sliderMax[slot(e)];
    if (value < 0 || (max && value > *max))
        return Staging::OutOfRange;
    // As the user moving the slider: the editor holds the focus while it stages, and lets it
    // go afterwards, so the unit's reports reach it again.
    logic::setEditorFocus(m_state, e, true);
    const logic::StageResult r = logic::editorChange(m_state, e, value, max.value_or(0));
    logic::setEditorFocus(m_state, e, false);
    switch (r.status) {
    case logic::StageStatus::Staged:
        return Staging::Staged;
    case logic::StageStatus::Locked:
        return Staging::Locked;
    case logic::StageStatus::OutOfRange:
        return Staging::OutOfRange;
    case logic::StageStatus::NoFocus:
    case logic::StageStatus::NotIdentified:
        break;
    }
    return Staging::NotIdentified;
}

bool HeadlessLink::write()
{
    if (!m_com->portOpen())
        return false;
    bool sent = false;
    const auto connection =
        connect(m_session.get(), &LinkSession::writeSent, this, [&sent] { sent = true; });
    m_session->writeClicked();
    QObject::disconnect(connection);
    return sent;
}

bool HeadlessLink::blockWaiting() const
{
    return m_com->inBufferCount() >= MSCom::InputLen;
}

void HeadlessLink::onReceive()
{
    const std::vector<std::uint8_t> block = m_com->input();
    const logic::Received received = logic::receive(block, m_state);
    switch (received.kind) {
    case logic::Received::Kind::Resynchronise:
        m_session->resynchronise();
        return;
    case logic::Received::Kind::UnitNotIdentified:
        emit unitNotIdentified(received.frame[1]);
        return;
    case logic::Received::Kind::Table:
        emit tableFrame(received.frame);
        break;
    case logic::Received::Kind::Live:
        logic::applyWithoutControls(m_state, received);
        if (const auto &id = received.identification) {
            // What the window shows of the editor panel for this unit, and the sliders' Max.
            m_sliderMax.fill(std::nullopt);
            for (const auto &[editor, max] : id->editorMax)
                m_sliderMax[slot(editor)] = max;
            for (const logic::Editor e : logic::kEditors)
                m_editorShown[slot(e)] = editorShown(*id, e);
            emit identified(id->modelByte,
                            QString::fromUtf8(id->modelLine.data(),
                                              static_cast<qsizetype>(id->modelLine.size())));
        }
        emit liveFrame(received.live, received.readback);
        break;
    }
    // A slot may have closed the port or forgotten the unit: the frame then paces nothing.
    if (!m_com->portOpen() || !logic::stillCurrent(m_state, received))
        return;
    const auto now = m_clock();
    sendPaced(logic::frameApplied(m_state, now, blockWaiting()), now);
}

void HeadlessLink::onPaceTimer()
{
    if (!m_state.identified || !m_com->portOpen())
        return;
    const auto now = m_clock();
    sendPaced(logic::paceParameters(m_state, now, blockWaiting()), now);
}

void HeadlessLink::sendPaced(const logic::PacingStep &step, std::chrono::nanoseconds now)
{
    if (step.askAgainAt) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*step.askAgainAt - now);
        m_paceTimer.start(std::max<int>(0, static_cast<int>(wait.count())));
        return;
    }
    if (!step.send)
        return;
    // A frame the port did not take stays pending for the next accepted frame.
    if (!m_com->output(step.send->frame))
        return;
    logic::parameterLeft(m_state, step.send->position, now);
    m_state.parameterSent();
    emit parameterSent(step.send->frame);
}

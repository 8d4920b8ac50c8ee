#pragma once

#include "link/linksession.h"
#include "link/messages.h"
#include "link/portresolver.h"
#include "logic/editors.h"
#include "logic/linkstate.h"
#include "logic/receive.h"
#include "protocol/frames.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MSCom;

// The link to the ECU without a window: the base of a command-line mode. It opens a port,
// connects as Connect does (through LinkSession, with its reply time-out, resynchronising and
// link loss), and takes every block through logic::receive, the same path the window takes,
// with nothing to show: the identification, the table and the live values go to its own state
// and out through its signals. Parameter frames leave as the window's pacing lets them, one
// per applied frame. Nothing here lets pending events run in the middle of a frame.
//
// Qt Core and SerialPort only. Every handler catches what it raises: no exception reaches the
// event loop.
class HeadlessLink : public QObject
{
    Q_OBJECT
public:
    // A steady clock for pacing the parameter frames; default: std::chrono's.
    using Clock = std::function<std::chrono::nanoseconds()>;

    // A SerialPort on the ports `ports` resolves.
    explicit HeadlessLink(const PortResolver &ports, Clock clock = {}, QObject *parent = nullptr);
    // Any serial component (a test's fake line).
    explicit HeadlessLink(std::unique_ptr<MSCom> com, Clock clock = {}, QObject *parent = nullptr);
    ~HeadlessLink() override;

    // Opens port `port` (1 to 8) and sends the connect command. A port that does not open
    // reports failed().
    void connectTo(int port);
    // Closes the port and forgets the link as a link loss does: the identified unit, the
    // service mode and the pending writes 0 to 15.
    void close();
    bool connected() const;

    enum class Staging {
        Staged,
        NotIdentified, // no unit identified on this link yet
        NotOnThisUnit, // the window shows no such editor for this unit (an A/F motor editor on
                       // an ignition unit, an idle editor in turbo mode)
        OutOfRange,    // outside the slider's range
        Locked,        // Dwell or Base Curve of an ignition unit outside service mode
    };
    // Stages `value` for editor `e` as its slider would: with the editor's focus held, within
    // the slider's range from 0 to the Max the identification gave it. The frame leaves with
    // the pacing, reported by parameterSent(); nothing is staged unless Staged.
    Staging stage(logic::Editor e, std::int32_t value);
    // The write command: the ECU stores what it runs with. False while the port is closed or
    // did not take it.
    bool write();

    const LinkState &state() const { return m_state; }
    // The state a restore stages into between frames, as the window's restore stages into the
    // window's; what it stages leaves with the pacing as an editor's change does.
    LinkState &stagingState() { return m_state; }
    // The Max the identification gave editor `e`'s slider; nothing where the slider keeps the
    // range of its form (the A/F motor editors), or before identification.
    std::optional<std::int32_t> sliderMax(logic::Editor e) const;

signals:
    // The first live frame identified the unit.
    void identified(std::uint8_t modelByte, const QString &modelLine);
    // A live frame came while no unit was identified, and its model byte identifies nothing.
    void unitNotIdentified(std::uint8_t modelByte);
    // A live frame of the identified unit: its values and the stored parameters it reports
    // (the value each editor's slider would show).
    void liveFrame(const logic::LiveFrame &frame, const std::vector<logic::ReadbackRow> &readback);
    // A table frame, stored in the state.
    void tableFrame(const logic::FrameBytes &frame);
    // A parameter frame went on the wire.
    void parameterSent(const protocol::HostFrame &frame);
    // The write command went on the wire.
    void writeSent();
    // The link was reset: the unit stopped answering or the line failed.
    void linkLost(logic::LossCause cause);
    // Connect failed, or the line reported a fault; the text says what (plain text).
    void failed(const QString &text);

private:
    // The session's boxes become failed() reports: there is nobody to click them.
    class ReportingSink : public MessageSink
    {
    public:
        explicit ReportingSink(HeadlessLink &link) : m_link(link) {}
        void warn(const QString &title, const QString &text) override;

    private:
        HeadlessLink &m_link;
    };

    void onReceive();
    void sendPaced(const logic::PacingStep &step, std::chrono::nanoseconds now);
    void onPaceTimer();
    bool blockWaiting() const;

    LinkState m_state;
    std::unique_ptr<MSCom> m_com;
    Clock m_clock;
    ReportingSink m_sink{*this};
    QTimer m_replyTimer;
    QTimer m_reopenTimer;
    // A parameter frame waits for the spacing the ECU needs after the last one.
    QTimer m_paceTimer;
    std::unique_ptr<LinkSession> m_session;
    // The Max each editor's slider was given by the identification, by focus slot.
    std::array<std::optional<std::int32_t>, 12> m_sliderMax{};
    // Whether the window shows the editor for this unit, by focus slot.
    std::array<bool, 12> m_editorShown{};
};

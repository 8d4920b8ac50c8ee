#pragma once

#include "protocol/frames.h"

#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>

struct Form;
struct LinkState;
class LinkEvents;
class LinkSession;
class MSCom;

namespace logic {
struct Identification;
struct PacingStep;
struct Received;
} // namespace logic

// The receive path's window half: logic::receive() decides what each block the serial
// component hands over means (resynchronise, a table frame, an unknown unit, a live frame that
// may identify the unit first), and this puts it into the controls: the gauges, the lot line,
// the stepper bars and the editors' labels and sliders. Once a frame is applied whole, the
// pacing decides the one parameter frame it allows. The session has already restarted the
// reply time-out for the notification, and calls this only with a whole block waiting, never
// while a decode is under way.
//
// Moving a slider runs its change handler, which lets pending events run: the link may be lost,
// reconnected or switched meanwhile. After each such step the decode goes on only while the
// port is open and the identified unit was not forgotten; otherwise it stops where it stands,
// sending nothing and leaving the editor panel as the reset or the switch left it.
class Receiver
{
public:
    // `clock` is a steady clock for pacing the parameter frames; default: std::chrono's.
    Receiver(Form &form, LinkState &state, MSCom &com, LinkSession &session, LinkEvents &events,
             std::function<std::chrono::nanoseconds()> clock = {});

    // Called with each table frame after it was stored in the link state.
    void setTableDisplay(std::function<void()> showTable) { m_showTable = std::move(showTable); }

    // The receive notification.
    void onReceive();

private:
    // Each false when the frame stopped being current during one of its slider moves.
    bool applyIdentification(const logic::Identification &id);
    bool applyLive(const logic::Received &received);
    bool applyReadback(const logic::Received &received);
    bool frameStillCurrent() const;
    // Hands the pacing's frame to the port, or waits as it asks.
    void sendPaced(const logic::PacingStep &step, std::chrono::nanoseconds now);
    void onPaceTimer();
    // False when the port did not take the frame: nothing counts it as sent.
    bool SendParameter(const protocol::HostFrame &frame);

    Form &m_form;
    LinkState &m_state;
    MSCom &m_com;
    LinkSession &m_session;
    LinkEvents &m_events;
    std::function<void()> m_showTable;
    // The block being applied; set while a decode is under way.
    const logic::Received *m_applying = nullptr;
    std::function<std::chrono::nanoseconds()> m_clock;
    // A parameter frame waits for the spacing the ECU needs after the last one.
    QTimer m_paceTimer;
};

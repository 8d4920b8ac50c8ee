#pragma once

#include "link/ecuframe.h"
#include "protocol/frames.h"

#include <functional>

struct Form;
struct LinkState;
class LinkSession;
class MSCom;

namespace logic {
struct Identification;
struct LiveValues;
} // namespace logic

// The receive path: every block the serial component hands over is checked, routed, used to
// identify the ECU, decoded into the gauges, the lot line, the stepper bars and the editors'
// labels and sliders, and finally paces the parameter writes: at most one parameter frame per
// accepted frame. The session has already restarted the reply time-out for the notification.
class Receiver
{
public:
    Receiver(Form &form, LinkState &state, MSCom &com, LinkSession &session);

    // Called with each table frame after it was stored in the link state.
    void setTableDisplay(std::function<void()> showTable) { m_showTable = std::move(showTable); }

    // The receive notification.
    void onReceive();

private:
    void identify(const logic::Identification &id);
    void decodeLive(logic::EcuFrame frame);
    void applyReadback(logic::EcuFrame frame);
    void paceParameterWrites();
    void SendParameter(const protocol::HostFrame &frame);

    Form &m_form;
    LinkState &m_state;
    MSCom &m_com;
    LinkSession &m_session;
    std::function<void()> m_showTable;
    bool m_decoding = false;
    bool m_missedNotification = false;
};

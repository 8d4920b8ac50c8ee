#pragma once

struct Form;
struct LinkState;
class LinkSession;

// The two buttons that change how the ECU runs or what it reports: Cmd_46 (4/6 cylinders, or
// idle/turbo) and Cmd_TB (the turbo/RPM table or the editors).
class Switches
{
public:
    Switches(Form &form, LinkState &state, LinkSession &session);

    void connectHandlers();
    void onCmd46Click();
    void onCmdTbClick();

private:
    Form &m_form;
    LinkState &m_state;
    LinkSession &m_session;
};

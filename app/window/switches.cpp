#include "window/switches.h"

#include "link/linksession.h"
#include "logic/linkstate.h"
#include "logic/switchcommands.h"
#include "window/caption.h"
#include "window/controls.h"
#include "window/form.h"

#include <QPushButton>

Switches::Switches(Form &form, LinkState &state, LinkSession &session)
    : m_form(form), m_state(state), m_session(session)
{}

void Switches::connectHandlers()
{
    QObject::connect(m_form.Cmd_46, &QPushButton::clicked, m_form.Cmd_46,
                     [this] { onCmd46Click(); });
    QObject::connect(m_form.Cmd_TB, &QPushButton::clicked, m_form.Cmd_TB,
                     [this] { onCmdTbClick(); });
}

void Switches::onCmd46Click()
{
    // While the port is closed to resynchronise there is nobody to tell; the click is ignored
    // and the button stays offered.
    if (!m_session.sendSwitch())
        return;
    // The frame on the wire when the ECU takes the command still describes the old setup;
    // identifying from it would leave the window on the wrong unit. The port closes for the
    // usual resynchronising pause, which throws that frame away.
    m_session.resynchronise();
    m_form.Cmd_46->setEnabled(false);
    // The next live frame describes the ECU anew and is identified again; a decode that let
    // this click run stops where it stands instead of showing the panel for the old setup.
    m_state.forgetUnit();
    m_form.Pic1->setVisible(m_state.identified);
}

void Switches::onCmdTbClick()
{
    const logic::TurboButtonClick click =
        logic::turboButtonClick(m_state, m_form.Cmd_TB->text().toStdString());
    m_form.Pic2->setVisible(click.tableShown);
    if (click.disableButton)
        m_form.Cmd_TB->setEnabled(false);
    ui::setCaption(m_form.Cmd_TB, ui::text(click.caption));
}

/*
 * Keeps the tooltips of the editor sliders and of the 4/6 switch in step with the link. Every
 * event that can change an editor's lock reruns update, which rebuilds all editor tooltips from
 * the link state. A switch found disabled after a parameter or switch frame gets its explanation.
 */
#include "window/locks.h"

#include "host/controlhandle.h"
#include "link/linksession.h"
#include "logic/editors.h"
#include "logic/linkstate.h"
#include "window/editorpanel.h"
#include "window/form.h"
#include "window/servicemode.h"

#include <QPushButton>
#include <QWidget>

Locks::Locks(Form &form, LinkState &state, LinkEvents &events, LinkSession &session,
             ServiceMode &serviceMode, QObject *parent)
    : QObject(parent), m_form(form), m_state(state)
{
    connect(&events, &LinkEvents::unitIdentified, this, &Locks::update);
    connect(&session, &LinkSession::linkLost, this, &Locks::update);
    connect(&session, &LinkSession::connectFailed, this, &Locks::update);
    connect(&serviceMode, &ServiceMode::serviceModeEntered, this, &Locks::update);
    // The switch is disabled by a parameter sent or by its own click, and never enabled again.
    connect(&events, &LinkEvents::parameterSent, this, &Locks::onSwitchDisabled);
    connect(&session, &LinkSession::switchSent, this, &Locks::onSwitchDisabled);
    // Run once at construction, so the tooltips match the link state before any signal arrives.
    update();
}

QString Locks::lockedEditorText()
{
    return tr("Locked: changes need the service mode");
}

QString Locks::switchUsedText()
{
    return tr("Not offered again in this run: the switch goes once, before any setting is sent");
}

void Locks::update()
{
    // Each editor's tooltip is rewritten on every pass. An editor no longer locked, for example
    // after service mode is entered, gets an empty tooltip, which removes the text.
    for (const logic::Editor e : logic::kEditors) {
        ControlHandle *slider = editorSlider(m_form, e);
        QWidget *widget = slider ? slider->widget() : nullptr;
        // Editors with no slider, or whose handle has no widget, are skipped.
        if (!widget)
            continue;
        const QString text =
            m_state.identified && logic::editorLocked(m_state, e) ? lockedEditorText() : QString();
        // The bar's accessible description tells its value, then its tooltip.
        widget->setToolTip(text);
    }
}

void Locks::onSwitchDisabled()
{
    // Both signals only call this; the text goes on the switch only if it is disabled by then.
    // SendParameter disables it before emitting parameterSent.
    if (m_form.Cmd_46->isEnabled())
        return;
    m_form.Cmd_46->setToolTip(switchUsedText());
    m_form.Cmd_46->setAccessibleDescription(switchUsedText());
}

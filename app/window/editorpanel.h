#pragma once

#include "logic/editors.h"

class ControlHandle;
class PendingEvents;
class QLabel;
class QWidget;
struct Form;
struct LinkState;

// The slider and label of each parameter editor on the window.
ControlHandle *editorSlider(const Form &form, logic::Editor editor);
QLabel *editorLabel(const Form &form, logic::Editor editor);

// The parameter editors as the user drives them: the ten sliders' change handlers, their
// focus flags, and the cylinder boxes. Every edit only stages bytes in the parameter image and
// marks the position pending; the receiver sends it with the next accepted frame.
class EditorPanel
{
public:
    EditorPanel(Form &form, LinkState &state, PendingEvents &pendingEvents);

    // Wires the sliders' Change and Scroll events and the boxes' clicks to the handlers.
    void connectHandlers();

    // The window's focus moved: the editors' EditFocus slots follow.
    void onFocusChanged(QWidget *old, QWidget *now);

    void onSliderChange(logic::Editor editor);
    void onCylinderBoxClick();

private:
    Form &m_form;
    LinkState &m_state;
    PendingEvents &m_pendingEvents;
};

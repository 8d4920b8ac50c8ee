#pragma once

#include "logic/editors.h"

#include <functional>
#include <utility>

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

    // Called when an edit staged a value more than half its slider's range away from what the
    // unit reports: it is sent, and the technician is warned.
    void setStagedFarHandler(std::function<void(logic::Editor)> handler)
    {
        m_stagedFar = std::move(handler);
    }
    void onCylinderBoxClick();

private:
    Form &m_form;
    LinkState &m_state;
    PendingEvents &m_pendingEvents;
    std::function<void(logic::Editor)> m_stagedFar;
};

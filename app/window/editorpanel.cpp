/*
 * Wires each parameter editor's slider and the eight cylinder boxes to handlers that change the
 * shared LinkState. connectHandlers dereferences every slider and box the form holds, so it needs
 * a fully loaded Form. Focus moves arrive through onFocusChanged, which flips each editor's focus
 * flag and the cylinder-box slot. A slider change reads the slider's value and maximum, stages it
 * through logic::editorChange, and may call the staged-far handler.
 */
#include "window/editorpanel.h"

#include "host/controlhandle.h"
#include "host/controlloader.h"
#include "host/dispids.h"
#include "host/slider.h"
#include "logic/linkstate.h"
#include "logic/plausibility.h"
#include "window/editorcontrols.h"
#include "window/form.h"
#include "window/yield.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

// A linear search of the editor table that gives nullptr for an editor with no row, where
// editorControls falls back to row 0.
const EditorControls *controlsOf(logic::Editor editor)
{
    const auto *it = std::find_if(kEditorControls.begin(), kEditorControls.end(),
                                  [editor](const EditorControls &c) { return c.editor == editor; });
    return it == kEditorControls.end() ? nullptr : it;
}

// True when w is the container itself or one of its descendants; a null on either side counts as
// outside.
bool within(QWidget *container, QWidget *w)
{
    return container && w && (container == w || container->isAncestorOf(w));
}

} // namespace

ControlHandle *editorSlider(const Form &form, logic::Editor editor)
{
    const EditorControls *c = controlsOf(editor);
    return c ? form.*(c->slider) : nullptr;
}

QLabel *editorLabel(const Form &form, logic::Editor editor)
{
    const EditorControls *c = controlsOf(editor);
    return c ? form.*(c->label) : nullptr;
}

EditorPanel::EditorPanel(Form &form, LinkState &state, PendingEvents &pendingEvents)
    : m_form(form), m_state(state), m_pendingEvents(pendingEvents)
{}

void EditorPanel::connectHandlers()
{
    for (const EditorControls &c : kEditorControls) {
        const logic::Editor editor = c.editor;
        // Editors for which stagesOnScroll is true also stage while the slider is being dragged
        // (Scroll); the others stage only on Change.
        const bool onScroll = logic::stagesOnScroll(editor);
        (m_form.*(c.slider))
            ->setEventHandler([this, editor, onScroll](tarvil::DispId event,
                                                       std::span<tarvil::Variant>) {
                if (event == dispid::SliderChange || (onScroll && event == dispid::SliderScroll))
                    onSliderChange(editor);
            });
    }
    for (QCheckBox *box : m_form.Che)
        QObject::connect(box, &QCheckBox::clicked, box, [this] { onCylinderBoxClick(); });
}

void EditorPanel::onFocusChanged(QWidget *old, QWidget *now)
{
    for (const EditorControls &c : kEditorControls) {
        QWidget *slider = (m_form.*(c.slider))->widget();
        const bool had = within(slider, old);
        const bool has = within(slider, now);
        // setEditorFocus runs only on a transition, so a focus move between two children of the
        // same slider changes nothing.
        if (had != has)
            logic::setEditorFocus(m_state, c.editor, has);
    }
    const auto isBox = [this](QWidget *w) {
        return std::any_of(m_form.Che.begin(), m_form.Che.end(),
                           [w](QCheckBox *box) { return box == w; });
    };
    // `now` is tested first, so a move from one box straight to another leaves the slot true.
    if (isBox(now))
        m_state.editFocus[logic::kCylinderBoxSlot] = true;
    else if (isBox(old))
        m_state.editFocus[logic::kCylinderBoxSlot] = false;
}

void EditorPanel::onSliderChange(logic::Editor editor)
{
    m_pendingEvents.yield();
    const Slider slider(editorSlider(m_form, editor));
    bool ok = false;
    const std::int32_t value = slider.value(&ok);
    const std::int32_t max = slider.max();
    // A failed read stages nothing.
    if (!ok)
        return;
    const logic::StageResult staged = logic::editorChange(m_state, editor, value, max);
    // The handler runs only when the edit was staged, a handler is set, and the value is far from
    // what the unit reports.
    if (staged.status == logic::StageStatus::Staged && m_stagedFar &&
        logic::farFromReported(m_state, editor, value, max))
        m_stagedFar(editor);
}

void EditorPanel::onCylinderBoxClick()
{
    std::array<bool, 8> checked{};
    for (std::size_t i = 0; i < checked.size(); ++i)
        checked[i] = m_form.Che[i]->isChecked();
    logic::cylinderBoxClick(m_state, checked);
    // Each click hands the focus to Text1, so the box never keeps it.
    m_form.Text1->setFocus();
}

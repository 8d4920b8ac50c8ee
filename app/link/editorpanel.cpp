/*
 * Connects the form's editor sliders and cylinder check boxes to the link logic. A table pairs
 * each logic::Editor with the Form members that hold its slider and label, so lookups, handler
 * wiring and focus tracking all walk the same list. Slider events stage the new value through
 * logic::editorChange. Focus moves set or clear each editor's focus flag in LinkState. A cylinder
 * box click passes the states of all eight boxes at once. connectHandlers dereferences every
 * slider in the table, so the form's controls must exist before it runs.
 */
#include "link/editorpanel.h"

#include "host/controlhandle.h"
#include "host/controlloader.h"
#include "link/dispids.h"
#include "link/linkstate.h"
#include "link/yield.h"
#include "window/form.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

// One row of the lookup table: the editor, plus pointers-to-member naming where a Form keeps its
// slider and label, so one constant table serves any Form instance.
struct EditorControls
{
    logic::Editor editor;
    ControlHandle *Form::*slider;
    QLabel *Form::*label;
};

// Each editor appears once, so controlsOf finds at most one row; an editor left out of this table
// gets no handler and no focus tracking.
constexpr EditorControls kEditorControls[] = {
    {logic::Editor::VSc, &Form::VSc, &Form::Lab_AdRPM},
    {logic::Editor::HSc_AdLoad, &Form::HSc_AdLoad, &Form::Lab_AdLoad},
    {logic::Editor::HSc_RatedRPM, &Form::HSc_RatedRPM, &Form::Lab_RatedRPM},
    {logic::Editor::HSc_MaxRPM, &Form::HSc_MaxRPM, &Form::Lab_MaxRPM},
    {logic::Editor::HSc_Base, &Form::HSc_Base, &Form::Lab_Base},
    {logic::Editor::HSc_Dwell, &Form::HSc_Dwell, &Form::Lab_Dwell},
    {logic::Editor::HSc_AfSet, &Form::HSc_AfSet, &Form::Lab_AfSet},
    {logic::Editor::Hsc_AfMax, &Form::Hsc_AfMax, &Form::Lab_AfMax},
    {logic::Editor::Hsc_AfMin, &Form::Hsc_AfMin, &Form::Lab_AfMin},
    {logic::Editor::Hsc_AfAdj, &Form::Hsc_AfAdj, &Form::Lab_AfAdj},
};

// Gives null for an editor not in the table, and both accessors below pass that on as a null
// pointer.
const EditorControls *controlsOf(logic::Editor editor)
{
    const auto *it = std::find_if(std::begin(kEditorControls), std::end(kEditorControls),
                                  [editor](const EditorControls &c) { return c.editor == editor; });
    return it == std::end(kEditorControls) ? nullptr : it;
}

// True when w is the container itself or any widget inside it, so focus on a part of a slider
// still counts as focus on that slider; null on either side gives false.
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
        // Decided once per editor at wiring time: editors that stage on scroll react to
        // SliderScroll as well as SliderChange, the others only to SliderChange.
        const bool onScroll = logic::stagesOnScroll(editor);
        (m_form.*(c.slider))
            ->setEventHandler([this, editor, onScroll](tarvil::DispId event,
                                                       std::span<tarvil::Variant>) {
                if (event == dispid::SliderChange || (onScroll && event == dispid::SliderScroll))
                    onSliderChange(editor);
            });
    }
    // Every box shares one handler, which rereads all the boxes rather than just the clicked one.
    for (QCheckBox *box : m_form.Che)
        QObject::connect(box, &QCheckBox::clicked, box, [this] { onCylinderBoxClick(); });
}

void EditorPanel::onFocusChanged(QWidget *old, QWidget *now)
{
    for (const EditorControls &c : kEditorControls) {
        QWidget *slider = (m_form.*(c.slider))->widget();
        const bool had = within(slider, old);
        const bool has = within(slider, now);
        // Only a change writes. Focus moving from a label into VSc's widget gives had=false and
        // has=true, so VSc's focus is set; moving between two parts of one slider gives had == has
        // and writes nothing.
        if (had != has)
            logic::setEditorFocus(m_state, c.editor, has);
    }
    const auto isBox = [this](QWidget *w) {
        return std::any_of(m_form.Che.begin(), m_form.Che.end(),
                           [w](QCheckBox *box) { return box == w; });
    };
    // All cylinder boxes share kCylinderBoxSlot, and now is tested first, so moving focus from one
    // box straight to another leaves the slot true.
    if (isBox(now))
        m_state.EditFocus[logic::kCylinderBoxSlot] = true;
    else if (isBox(old))
        m_state.EditFocus[logic::kCylinderBoxSlot] = false;
}

void EditorPanel::onSliderChange(logic::Editor editor)
{
    // The yield happens before the slider is read, so the value staged is the one the slider holds
    // after it returns.
    m_pendingEvents.yield();
    ControlHandle *slider = editorSlider(m_form, editor);
    bool ok = false;
    const std::int32_t value = slider->get(dispid::SliderValue, &ok).toInt32();
    const std::int32_t max = slider->get(dispid::SliderMax).toInt32();
    // When reading the value fails, nothing is staged.
    if (ok)
        logic::editorChange(m_state, editor, value, max);
}

void EditorPanel::onCylinderBoxClick()
{
    std::array<bool, 8> checked{};
    // Copies the first eight entries of Che, by index and in order, into the fixed array that
    // cylinderBoxClick takes.
    for (std::size_t i = 0; i < checked.size(); ++i)
        checked[i] = m_form.Che[i]->isChecked();
    logic::cylinderBoxClick(m_state, checked);
    // Focus then leaves the clicked box for Text1.
    m_form.Text1->setFocus();
}

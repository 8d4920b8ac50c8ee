#pragma once

#include "link/editors.h"
#include "window/form.h"

#include <array>
#include <cstddef>

// Where each parameter editor's slider and label are kept in the form. Their names and the
// editors' focus slots come from logic::kEditorTable; this table adds only the members.
struct EditorControls
{
    logic::Editor editor;
    ControlHandle *Form::*slider;
    QLabel *Form::*label;
};

inline constexpr std::array<EditorControls, logic::kEditors.size()> kEditorControls{{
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
}};

// Row i of both tables is the same editor, so the names found for row i are this row's members.
static_assert([] {
    for (std::size_t i = 0; i < kEditorControls.size(); ++i)
        if (kEditorControls[i].editor != logic::kEditorTable[i].editor)
            return false;
    return true;
}());

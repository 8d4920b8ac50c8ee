#pragma once

#include "logic/editors.h"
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
    {logic::Editor::AdRpm, &Form::VSc, &Form::Lab_AdRPM},
    {logic::Editor::AdLoad, &Form::HSc_AdLoad, &Form::Lab_AdLoad},
    {logic::Editor::RatedRpm, &Form::HSc_RatedRPM, &Form::Lab_RatedRPM},
    {logic::Editor::MaxRpm, &Form::HSc_MaxRPM, &Form::Lab_MaxRPM},
    {logic::Editor::Base, &Form::HSc_Base, &Form::Lab_Base},
    {logic::Editor::Dwell, &Form::HSc_Dwell, &Form::Lab_Dwell},
    {logic::Editor::AfSet, &Form::HSc_AfSet, &Form::Lab_AfSet},
    {logic::Editor::AfMax, &Form::Hsc_AfMax, &Form::Lab_AfMax},
    {logic::Editor::AfMin, &Form::Hsc_AfMin, &Form::Lab_AfMin},
    {logic::Editor::AfAdj, &Form::Hsc_AfAdj, &Form::Lab_AfAdj},
}};

// Row i of both tables is the same editor, so the names found for row i are this row's members.
static_assert([] {
    for (std::size_t i = 0; i < kEditorControls.size(); ++i)
        if (kEditorControls[i].editor != logic::kEditorTable[i].editor)
            return false;
    return true;
}());

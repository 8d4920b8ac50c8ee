#pragma once

#include "logic/editors.h"
#include "window/form.h"

#include <array>
#include <cstddef>
#include <string_view>

// Each parameter editor's slider and label: their object names in the form file, e.g. "VSc" and
// "Lab_AdRPM", and where they are kept in the form. The window finds its controls through this
// table; nothing else lists the editors' widgets.
struct EditorControls
{
    logic::Editor editor;
    std::string_view sliderName;
    std::string_view labelName;
    ControlHandle *Form::*slider;
    QLabel *Form::*label;
};

inline constexpr std::array<EditorControls, logic::kEditors.size()> kEditorControls{{
    {logic::Editor::AdRpm, "VSc", "Lab_AdRPM", &Form::VSc, &Form::Lab_AdRPM},
    {logic::Editor::AdLoad, "HSc_AdLoad", "Lab_AdLoad", &Form::HSc_AdLoad, &Form::Lab_AdLoad},
    {logic::Editor::RatedRpm, "HSc_RatedRPM", "Lab_RatedRPM", &Form::HSc_RatedRPM,
     &Form::Lab_RatedRPM},
    {logic::Editor::MaxRpm, "HSc_MaxRPM", "Lab_MaxRPM", &Form::HSc_MaxRPM, &Form::Lab_MaxRPM},
    {logic::Editor::Base, "HSc_Base", "Lab_Base", &Form::HSc_Base, &Form::Lab_Base},
    {logic::Editor::Dwell, "HSc_Dwell", "Lab_Dwell", &Form::HSc_Dwell, &Form::Lab_Dwell},
    {logic::Editor::AfSet, "HSc_AfSet", "Lab_AfSet", &Form::HSc_AfSet, &Form::Lab_AfSet},
    {logic::Editor::AfMax, "Hsc_AfMax", "Lab_AfMax", &Form::Hsc_AfMax, &Form::Lab_AfMax},
    {logic::Editor::AfMin, "Hsc_AfMin", "Lab_AfMin", &Form::Hsc_AfMin, &Form::Lab_AfMin},
    {logic::Editor::AfAdj, "Hsc_AfAdj", "Lab_AfAdj", &Form::Hsc_AfAdj, &Form::Lab_AfAdj},
}};

// Row i is logic::kEditors[i]: the window lists its controls in the editors' order.
static_assert([] {
    for (std::size_t i = 0; i < kEditorControls.size(); ++i)
        if (kEditorControls[i].editor != logic::kEditors[i])
            return false;
    return true;
}());

// The controls of editor `e`; every editor has a row.
constexpr const EditorControls &editorControls(logic::Editor e)
{
    for (const EditorControls &c : kEditorControls)
        if (c.editor == e)
            return c;
    return kEditorControls[0];
}

// The slider's and its label's object names.
constexpr std::string_view sliderName(logic::Editor e)
{
    return editorControls(e).sliderName;
}
constexpr std::string_view labelName(logic::Editor e)
{
    return editorControls(e).labelName;
}

#pragma once

#include "logic/ecuframe.h"
#include "logic/linkstate.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace logic {

// The ten parameter editors; each value is the editor's editFocus slot.
enum class Editor : int {
    AdRpm = 1,
    AdLoad = 2,
    RatedRpm = 3,
    MaxRpm = 4,
    Base = 5,
    Dwell = 6,
    AfSet = 8,
    AfMax = 9,
    AfMin = 10,
    AfAdj = 11,
};

// The editors in the order the window lists them.
inline constexpr std::array<Editor, 10> kEditors{
    Editor::AdRpm, Editor::AdLoad, Editor::RatedRpm, Editor::MaxRpm, Editor::Base,
    Editor::Dwell, Editor::AfSet,  Editor::AfMax,    Editor::AfMin,  Editor::AfAdj,
};

// The editFocus slot shared by all eight cylinder boxes.
inline constexpr int kCylinderBoxSlot = 7;

// What each cylinder box stands for, by bit. A 4-cylinder controller hides boxes 4 and 5 (their
// bits stay set) and shows box 3 in the place of box 5, as its "A Cyl".
inline constexpr std::array<std::string_view, 8> kCylinderBoxMeaning{
    "B Cyl", "C Cyl", "D Cyl", "E Cyl", "F Cyl", "A Cyl", "GAS", "A/F"};

constexpr int focusSlot(Editor e)
{
    return static_cast<int>(e);
}

// The six ignition-capable editors write while the thumb is dragged (Scroll) as well as on
// Change; the four A/F motor editors only on Change.
bool stagesOnScroll(Editor e);

// Whether a change of the editor moves its thumb and sends nothing: Dwell and Base Curve of an
// ignition unit outside the service mode.
bool editorLocked(const LinkState &state, Editor e);

// Focus gained / lost.
inline void setEditorFocus(LinkState &state, Editor e, bool focused)
{
    state.editFocus[static_cast<std::size_t>(focusSlot(e))] = focused;
}

enum class StageStatus {
    Staged,
    NoFocus,       // the change did not come from the user
    Locked,        // Dwell or Base Curve on an ignition controller outside service mode
    NotIdentified, // no controller kind known yet for a kind-dependent editor
    OutOfRange,    // a byte or word outside its range: nothing staged
};

struct StageResult
{
    StageStatus status = StageStatus::NoFocus;
    int position = -1; // first position staged, marked pending
};

// What an editor's change handler does once it has let pending events run: nothing unless the
// editor holds the focus (a value set by the ECU's report is no edit), else the bytes for the
// controller kind into ParamImage and the pending flag on the parameter's first position.
// `sliderMax` is the slider's current Max, used by the two RPM editors. Labels are left to the
// ECU's report.
StageResult editorChange(LinkState &state, Editor e, std::int32_t value, std::int32_t sliderMax);

// Mask of the cylinder boxes for position 12; bit i of `checked` is Che(i).
std::uint8_t cylinderMask(int modelCode, const std::array<bool, 8> &checked);

// A click on any cylinder box: stages the mask at 12 when slot 7 holds the focus, and always
// releases slot 7. Returns whether it staged; the caller then moves the focus to Text1.
bool cylinderBoxClick(LinkState &state, const std::array<bool, 8> &checked);

// Colours are &HBBGGRR numbers.
struct CylinderBox
{
    bool checked = false;
    std::uint32_t backColor = 0;
    std::uint32_t foreColor = 0;
};
inline constexpr std::uint32_t kCheckedBackColor = 0xFFFFFF;
inline constexpr std::uint32_t kCheckedForeColor = 0x000000;
inline constexpr std::uint32_t kUncheckedBackColor = 0x0000FF;
inline constexpr std::uint32_t kUncheckedForeColor = 0xFFFFFF;

// The eight boxes from b19 on an ignition controller; nothing on an A/F controller or while
// a box holds the focus (slot 7).
std::optional<std::array<CylinderBox, 8>> cylinderBoxesFromFrame(EcuFrame frame,
                                                                 const LinkState &state);

// One label and its slider. The label always follows the frame; the slider is given
// `sliderValue` only while it does not hold the focus, and that is asked just before the
// value is assigned (`assignsSlider`): assigning an earlier row may let events run, and a
// click meanwhile gives a later slider the focus.
struct ReadbackRow
{
    Editor editor;
    std::string caption;
    std::int32_t sliderValue = 0;
};

// Whether the readback may move the editor's slider now: not while the user holds it.
inline bool assignsSlider(const LinkState &state, Editor e)
{
    return !state.editFocus[static_cast<std::size_t>(focusSlot(e))];
}

// The current Max of the two RPM sliders, which their values are measured back from.
struct RpmSliderMax
{
    std::int32_t maxRpm = 4167;
    std::int32_t ratedRpm = 4167;
};

// The stored parameters of one live frame, in the order they are shown: the model's editors
// (A/F or ignition), then Max RPM and Rated RPM. The tachometer's range goes between the last
// two rows, its red zone after them. The cylinder boxes come earlier, with the live decode.
std::vector<ReadbackRow> readback(EcuFrame frame, const LinkState &state, RpmSliderMax rpmMax);

} // namespace logic

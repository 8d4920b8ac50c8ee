#pragma once

#include "logic/editors.h"
#include "logic/linkstate.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace logic {

inline constexpr int kTableCells = 18;

// Cell backgrounds (&HBBGGRR).
inline constexpr std::uint32_t kCellColor = 0xE0E0E0;
inline constexpr std::uint32_t kSelectedCellColor = 0xDDAAFF;

// The cell being edited with HSTB: its first image position, which is also HSTB's editFocus
// slot, and the lower bound of a speed cell's period range.
struct TableEditState
{
    std::int16_t CellPosition = 0;
    std::int32_t CellOffset = 0;
};

// Cells 0 to 7 and 16 show speeds from a two-byte period, 8 to 15 and 17 step values.
bool isSpeedCell(int cell);
// First image position of a cell: 33 + 2c, 41 + c, 57 or 59.
int cellPosition(int cell);

// The period of a speed cell in the table frame; nothing without a table frame. Throws
// numeric::RuntimeError (subscript out of range) for a cell that is no speed cell.
std::optional<int> cellPeriod(std::span<const std::uint8_t> tableFrame, int cell);

// ShowTable: the caption of each of the 18 cells, or nothing where the cell keeps its own
// (no table frame yet, or a period of 0). A frame shorter than 32 bytes counts as none.
std::array<std::optional<std::string>, kTableCells>
showTable(std::span<const std::uint8_t> tableFrame);

// What a cell click sets on HSTB after the window has enabled it, moved the focus to Pic2 and
// recoloured the cells; each is left out when it needs a table frame and there is none.
struct CellClickResult
{
    std::optional<std::int32_t> Max;
    std::optional<std::int32_t> Value; // assigned after Max
};

// A click on cell c (0 to 17): releases the previous cell's focus slot, then sets CellPosition
// and, where it can, CellOffset. Throws numeric::RuntimeError (subscript out of range) for any
// other c, before changing anything.
CellClickResult cellClick(LinkState &state, TableEditState &edit, int cell);

// HSTB focus gained / lost.
inline void setTableSliderFocus(LinkState &state, const TableEditState &edit, bool focused)
{
    if (edit.CellPosition >= 0 && edit.CellPosition < static_cast<int>(LinkState::kImageSize))
        state.editFocus[static_cast<std::size_t>(edit.CellPosition)] = focused;
}

// What the HSTB change handler does once it has let pending events run: nothing unless HSTB
// holds the focus, else the period (Max - Value) + CellOffset of a speed cell as two bytes, or 255
// - Value of a step cell, staged at CellPosition and marked pending.
StageResult tableSliderChange(LinkState &state, const TableEditState &edit, std::int32_t sliderMax,
                              std::int32_t sliderValue);

} // namespace logic

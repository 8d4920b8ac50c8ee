/*
 * Maps the 18 turbo-table cells onto parameter-image positions, captions them from the stored
 * table frame, and turns HSTB slider moves into staged image bytes. Speed cells hold a two-byte
 * period shown as 15000000 / period; step cells hold one byte, shown as 255 minus that byte.
 * cellClick records in TableEditState the clicked cell's position and the lower bound of its
 * period range. tableSliderChange reads both back, so a click must come before its slider changes
 * are staged.
 */
#include "logic/turbotable.h"

#include "numeric/format.h"
#include "numeric/runtimeerror.h"
#include "protocol/frames.h"

namespace logic {
namespace {

constexpr int kShortestPeriod = 2000; // 7500 r/min
constexpr int kLongestPeriod = 30000; // 500 r/min

bool hasTable(std::span<const std::uint8_t> frame)
{
    return frame.size() >= protocol::kEcuFrameSize;
}

void checkCell(int cell)
{
    if (cell < 0 || cell >= kTableCells)
        throw numeric::RuntimeError::subscriptOutOfRange();
}

// Offset of the cell's (first) image position in a table frame; a two-byte value has its high
// byte there and its low byte one below.
std::size_t frameOffset(int cell)
{
    return static_cast<std::size_t>(protocol::tableOffset(cellPosition(cell)));
}

std::string speedText(int period)
{
    return numeric::format(15000000.0 / period, "0");
}

// Lower and upper period bound of a speed cell; an empty bound needs a period the frame has
// not given.
struct Range
{
    std::optional<int> lower;
    std::optional<int> upper;
};

// Speed cells 0 to 7 run by falling period, so each is bounded by its neighbours. For example,
// cell 3, with 4000 at cell 4 and 6000 at cell 2, ranges over 4000..6000. Cell 16 has no
// neighbours and gets the full span.
Range periodRange(std::span<const std::uint8_t> frame, int cell)
{
    const auto p = [&](int c) { return cellPeriod(frame, c); };
    if (cell == 0)
        return {p(1), kLongestPeriod};
    if (cell >= 1 && cell <= 6)
        return {p(cell + 1), p(cell - 1)};
    if (cell == 7)
        return {kShortestPeriod, p(6)};
    return {kShortestPeriod, kLongestPeriod}; // cell 16
}

} // namespace

bool isSpeedCell(int cell)
{
    return (cell >= 0 && cell <= 7) || cell == 16;
}

int cellPosition(int cell)
{
    checkCell(cell);
    // Speed cells 0 to 7 take two positions each, 33 to 48. Step cells 8 to 15 take 49 to 56; cell
    // 16 takes 57 and 58, and cell 17 takes 59.
    if (cell <= 7)
        return 33 + 2 * cell;
    if (cell <= 15)
        return 41 + cell;
    return cell == 16 ? 57 : 59;
}

std::optional<int> cellPeriod(std::span<const std::uint8_t> tableFrame, int cell)
{
    if (!isSpeedCell(cell))
        throw numeric::RuntimeError::subscriptOutOfRange();
    if (!hasTable(tableFrame))
        return std::nullopt;
    const std::size_t high = frameOffset(cell);
    return tableFrame[high] * 256 + tableFrame[high - 1];
}

std::array<std::optional<std::string>, kTableCells>
showTable(std::span<const std::uint8_t> tableFrame)
{
    std::array<std::optional<std::string>, kTableCells> captions;
    if (!hasTable(tableFrame))
        return captions;
    for (int c = 0; c < kTableCells; ++c) {
        const auto i = static_cast<std::size_t>(c);
        if (isSpeedCell(c)) {
            const int period = *cellPeriod(tableFrame, c);
            // A period of 0 leaves the cell's own caption and keeps speedText from dividing by 0.
            if (period != 0)
                captions[i] = speedText(period);
        } else {
            captions[i] = std::to_string(255 - tableFrame[frameOffset(c)]);
        }
    }
    return captions;
}

CellClickResult cellClick(LinkState &state, TableEditState &edit, int cell)
{
    checkCell(cell);
    // Releases the old cell's focus slot so that it does not stay set once CellPosition moves on.
    setTableSliderFocus(state, edit, false);
    edit.CellPosition = static_cast<std::int16_t>(cellPosition(cell));

    CellClickResult r;
    if (!isSpeedCell(cell)) {
        r.Max = 255;
        if (hasTable(state.tableFrame))
            r.Value = 255 - state.tableFrame[frameOffset(cell)];
        return r;
    }

    const Range range = periodRange(state.tableFrame, cell);
    // Without a lower bound, CellOffset keeps the previous cell's value.
    if (range.lower)
        edit.CellOffset = *range.lower;
    if (range.lower && range.upper)
        r.Max = *range.upper - *range.lower;
    const auto period = cellPeriod(state.tableFrame, cell);
    // The slider runs reversed. A range of 4000..6000 with period 4500 gives Max 2000 and Value
    // 1500, and tableSliderChange turns that back into 2000 - 1500 + 4000 = 4500.
    if (r.Max && period)
        r.Value = *r.Max - (*period - *range.lower);
    return r;
}

StageResult tableSliderChange(LinkState &state, const TableEditState &edit, std::int32_t sliderMax,
                              std::int32_t sliderValue)
{
    const int position = edit.CellPosition;
    if (position < 33 || position > 59)
        return {StageStatus::NoFocus, -1};
    const auto p = static_cast<std::size_t>(position);
    if (!state.editFocus[p])
        return {StageStatus::NoFocus, -1};

    // Two-byte cells: 4500 is stored as 17 and 148. Only the first position is marked pending.
    if (position <= 48 || position == 57) {
        const std::int64_t u = std::int64_t{sliderMax} - sliderValue + edit.CellOffset;
        if (u < 0 || u > 0xFFFF)
            return {StageStatus::OutOfRange, -1};
        state.ParamImage[p] = static_cast<std::uint8_t>(u / 256);
        state.ParamImage[p + 1] = static_cast<std::uint8_t>(u % 256);
    } else {
        const std::int64_t b = 255 - std::int64_t{sliderValue};
        if (b < 0 || b > 255)
            return {StageStatus::OutOfRange, -1};
        state.ParamImage[p] = static_cast<std::uint8_t>(b);
    }
    state.PendingWrite[p] = true;
    return {StageStatus::Staged, position};
}

} // namespace logic

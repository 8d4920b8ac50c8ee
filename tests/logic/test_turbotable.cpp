#include "logic/pacing.h"
#include "logic/turbotable.h"
#include "numeric/runtimeerror.h"
#include "support/logicframes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace logic;

namespace {

// A table frame with the given periods for speed cells and step values (as shown) for step
// cells, written at their frame offsets.
class tableFrame
{
public:
    tableFrame &period(int cell, int p)
    {
        const auto high = static_cast<std::size_t>(protocol::tableOffset(cellPosition(cell)));
        m_builder.word(high, high - 1, p);
        return *this;
    }
    tableFrame &offset(std::size_t offset, int value)
    {
        m_builder.byte(offset, value);
        return *this;
    }
    std::vector<std::uint8_t> bytes() const
    {
        return {m_builder.bytes().begin(), m_builder.bytes().end()};
    }

private:
    FrameBuilder m_builder{protocol::kTableKind};
};

LinkState airFuelWithTable(const tableFrame &t)
{
    LinkState s;
    s.modelCode = 2;
    s.tableRequested = true;
    s.tableFrame = t.bytes();
    return s;
}

} // namespace

TEST(TurboTable, CellLayout)
{
    struct Case
    {
        int cell;
        bool speed;
        int position;
        int frameOffset;
    };
    const Case cases[] = {
        {0, true, 33, 30},  {7, true, 47, 16}, {8, false, 49, 14},
        {15, false, 56, 7}, {16, true, 57, 6}, {17, false, 59, 4},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isSpeedCell(c.cell), c.speed) << c.cell;
        EXPECT_EQ(cellPosition(c.cell), c.position) << c.cell;
        EXPECT_EQ(protocol::tableOffset(cellPosition(c.cell)), c.frameOffset) << c.cell;
    }
    EXPECT_THROW(cellPosition(18), numeric::RuntimeError);
    EXPECT_THROW(cellPosition(-1), numeric::RuntimeError);
}

TEST(TurboTable, ShowTableCaptions)
{
    const auto frame = tableFrame()
                           .offset(30, 0x0B)
                           .offset(29, 0xB8) // cell 0: period 3000
                           .period(1, 7000)
                           .period(2, 30000)
                           .period(3, 0)    // no speed: keeps its caption
                           .period(4, 1920) // 7812.5: the half goes away from zero
                           .period(5, 65535)
                           .period(6, 1)
                           .period(7, 2000)
                           .offset(14, 0x9B) // cell 8
                           .offset(7, 0)     // cell 15
                           .offset(6, 0x07)
                           .offset(5, 0xD0) // cell 16: period 2000
                           .offset(4, 0xFF) // cell 17
                           .bytes();
    const auto captions = showTable(frame);
    const std::optional<std::string> expected[kTableCells] = {
        "5000", "2143", "500", {},    "7813", "229", "15000000", "7500", "100",
        "255",  "255",  "255", "255", "255",  "255", "255",      "7500", "0",
    };
    for (std::size_t c = 0; c < captions.size(); ++c)
        EXPECT_EQ(captions[c], expected[c]) << "cell " << c;
}

TEST(TurboTable, NoTableFrameKeepsEveryCaption)
{
    for (const auto &caption : showTable({}))
        EXPECT_FALSE(caption);
    const std::vector<std::uint8_t> cut(20, 0x55);
    for (const auto &caption : showTable(cut))
        EXPECT_FALSE(caption);
}

TEST(TurboTable, CellClickRanges)
{
    struct Case
    {
        const char *what;
        tableFrame frame;
        int cell;
        int position;
        std::int32_t offset;
        std::optional<std::int32_t> max, value;
    };
    const Case cases[] = {
        {"cell 3 between its neighbours",
         tableFrame().period(2, 6000).period(3, 5000).period(4, 4000), 3, 39, 4000, 2000, 1000},
        {"cell 0 up to 30000", tableFrame().period(0, 20000).period(1, 10000), 0, 33, 10000, 20000,
         10000},
        {"cell 7 down to 2000", tableFrame().period(6, 2500).period(7, 2200), 7, 47, 2000, 500,
         300},
        {"cell 16", tableFrame().period(16, 3000), 16, 57, 2000, 28000, 27000},
        {"step cell 12", tableFrame().offset(10, 0x64), 12, 53, -1, 255, 155},
        {"step cell 17", tableFrame().offset(4, 0xFF), 17, 59, -1, 255, 0},
    };
    for (const auto &c : cases) {
        LinkState s = airFuelWithTable(c.frame);
        TableEditState edit{0, -1};
        const auto r = cellClick(s, edit, c.cell);
        EXPECT_EQ(edit.CellPosition, c.position) << c.what;
        EXPECT_EQ(edit.CellOffset, c.offset) << c.what;
        EXPECT_EQ(r.Max, c.max) << c.what;
        EXPECT_EQ(r.Value, c.value) << c.what;
    }
}

TEST(TurboTable, CellClickBeforeAnyTableFrame)
{
    struct Case
    {
        int cell;
        int position;
        std::int32_t offset; // -1: left as it was
        std::optional<std::int32_t> max;
    };
    const Case cases[] = {
        {12, 53, -1, 255}, {16, 57, 2000, 28000}, {7, 47, 2000, {}},
        {0, 33, -1, {}},   {3, 39, -1, {}},
    };
    for (const auto &c : cases) {
        LinkState s;
        s.modelCode = 2;
        TableEditState edit{0, -1};
        const auto r = cellClick(s, edit, c.cell);
        EXPECT_EQ(edit.CellPosition, c.position) << c.cell;
        EXPECT_EQ(edit.CellOffset, c.offset) << c.cell;
        EXPECT_EQ(r.Max, c.max) << c.cell;
        EXPECT_FALSE(r.Value) << c.cell;
    }
}

TEST(TurboTable, ClickReleasesThePreviousCell)
{
    LinkState s = airFuelWithTable(tableFrame().period(2, 6000).period(3, 5000).period(4, 4000));
    TableEditState edit;
    cellClick(s, edit, 3);
    setTableSliderFocus(s, edit, true);
    EXPECT_TRUE(s.editFocus[39]);
    cellClick(s, edit, 12);
    EXPECT_FALSE(s.editFocus[39]);
    EXPECT_FALSE(s.editFocus[53]);

    EXPECT_THROW(cellClick(s, edit, 18), numeric::RuntimeError);
    EXPECT_EQ(edit.CellPosition, 53);
}

TEST(TurboTable, DraggingASpeedCell)
{
    LinkState s = airFuelWithTable(tableFrame().period(2, 6000).period(3, 5000).period(4, 4000));
    TableEditState edit;
    const auto r = cellClick(s, edit, 3);
    // Setting Max and Value programmatically stages nothing: the slider has no focus yet.
    EXPECT_EQ(tableSliderChange(s, edit, *r.Max, *r.Value).status, StageStatus::NoFocus);

    setTableSliderFocus(s, edit, true);
    const auto staged = tableSliderChange(s, edit, 2000, 1500);
    EXPECT_EQ(staged.status, StageStatus::Staged);
    EXPECT_EQ(staged.position, 39);
    EXPECT_EQ(s.ParamImage[39], 0x11);
    EXPECT_EQ(s.ParamImage[40], 0x94);
    EXPECT_TRUE(s.PendingWrite[39]);
    EXPECT_FALSE(s.PendingWrite[40]);

    const auto out = sendNextParameter(s);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->frame, hostFrame({0xAA, 0x02, 0x27, 0x11, 0x94, 0x78}));
}

TEST(TurboTable, DraggingAStepCell)
{
    LinkState s = airFuelWithTable(tableFrame().offset(10, 0x64));
    TableEditState edit;
    cellClick(s, edit, 12);
    setTableSliderFocus(s, edit, true);
    EXPECT_EQ(tableSliderChange(s, edit, 255, 200).position, 53);
    EXPECT_EQ(s.ParamImage[53], 55);
    EXPECT_TRUE(s.PendingWrite[53]);
    const auto out = sendNextParameter(s);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->frame[1], 1);
    EXPECT_EQ(out->frame[2], 53);
    EXPECT_EQ(out->frame[3], 55);
}

TEST(TurboTable, ClicksWithoutTouchingTheSliderStageNothing)
{
    LinkState s = airFuelWithTable(tableFrame().period(0, 20000).period(1, 10000));
    TableEditState edit;
    cellClick(s, edit, 0);
    cellClick(s, edit, 9);
    for (bool pending : s.PendingWrite)
        EXPECT_FALSE(pending);
}

TEST(TurboTable, SliderChangeGuards)
{
    LinkState s = airFuelWithTable(tableFrame());
    TableEditState edit; // no cell clicked yet
    s.editFocus[0] = true;
    EXPECT_EQ(tableSliderChange(s, edit, 100, 0).status, StageStatus::NoFocus);

    edit.CellPosition = 39;
    edit.CellOffset = 65000;
    s.editFocus[39] = true;
    EXPECT_EQ(tableSliderChange(s, edit, 2000, 0).status, StageStatus::OutOfRange);
    EXPECT_FALSE(s.PendingWrite[39]);
}

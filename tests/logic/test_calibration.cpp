/*
 * Tests the calibration layer: which settings each unit kind has and where they sit in the
 * parameter image, how reported frames become labelled values, the check that refuses a
 * calibration its bytes do not support, the comparison of unit and file, and restoring a file.
 * Units are fixtures::Unit objects filled with bytes at positions; reported() turns one into a
 * Calibration. changed() rewrites a copy's bytes and reports it again, so its shown values follow
 * the bytes. A restore goes from planRestore to a RestoreRun: each onAcceptedFrame stages at most
 * one position into a LinkState, sendNextParameter sends it, and onParameterSent tells the run.
 */
#include "logic/calibration.h"
#include "logic/identification.h"
#include "logic/pacing.h"
#include "logic/turbotable.h"
#include "support/calibrationunit.h"
#include "support/logicframes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace logic;
using fixtures::ignition;
using fixtures::kLot;
using fixtures::Unit;

namespace {

// An A/F unit; mode 253 is turbo. The table rises from 2000 to 5500 r/min in steps of 500
// (periods 7500 down to 2727), steps 20 to 160, blow-off 6000 r/min and step 200.
Unit airFuel(int modelByte = 16, int mode = 255)
{
    Unit u(modelByte);
    u.at(1, 135).at(2, 75).at(3, 215).at(4, 10).at(5, 135).at(6, 69);
    // Position 12 carries the mode the caller picks. In the cases below, 255 shows as idle, 251 as
    // idle with turbo offered, and 253 as turbo, while 252 is the mode in which a table frame
    // counts as read.
    u.at(7, 2727, 2).at(9, 2308, 2).at(11, 225).at(12, mode).at(13, 55).at(14, kLot, 2);
    const int periods[] = {7500, 6000, 5000, 4286, 3750, 3333, 3000, 2727};
    // Speed cells 0 to 7 take two bytes each, starting at cellPosition(0); step cells 8 to 15 take
    // one byte each. A step cell holds 255 minus the step, so cell 10 (c = 2) holds 255 - 60 = 195
    // and shows 60.
    for (int c = 0; c < 8; ++c) {
        u.at(cellPosition(c), periods[c], 2);
        u.at(cellPosition(c + 8), 255 - 20 * (c + 1));
    }
    u.at(57, 2500, 2).at(59, 55);
    return u;
}

// Every setting with a matching key is rewritten (there is no break, so duplicate keys all
// change), and a key not found fails the test. The result is then rebuilt from its own frames, so
// labels and shown values follow the new bytes.
Calibration changed(Calibration c, const std::map<std::string, std::vector<std::uint8_t>> &bytes)
{
    for (const auto &[key, b] : bytes) {
        bool found = false;
        for (SettingValue &v : c.settings) {
            if (v.key == key) {
                v.bytes = b;
                found = true;
            }
        }
        EXPECT_TRUE(found) << key;
    }
    // Shown values and the unit's lines as the same bytes show them.
    auto shown = reportedCalibration(liveFrameOf(c), tableFrameOf(c));
    // No result means the new bytes do not make a frame the unit could report; the test goes on
    // with an empty calibration.
    EXPECT_TRUE(shown);
    return shown.value_or(Calibration{});
}

// The sliders' upper bounds as identification leaves them (the four A/F motor editors keep
// their design bounds).
EditorRanges rangesOf(const Calibration &c)
{
    // Any bound that identification reports overrides the defaults set before it, so only editors
    // it leaves out keep 254, 255, 255 and 20.
    const auto id = identify(liveFrameOf(c));
    EditorRanges r;
    r.set(Editor::AfSet, 254);
    r.set(Editor::AfMax, 255);
    r.set(Editor::AfMin, 255);
    r.set(Editor::AfAdj, 20);
    for (const auto &m : id->editorMax)
        r.set(m.editor, m.max);
    return r;
}

std::vector<std::string> keysOf(const std::vector<UnitSetting> &settings)
{
    std::vector<std::string> keys;
    for (const auto &s : settings)
        keys.emplace_back(s.key);
    return keys;
}

} // namespace

// Models 6 and 4 are ignition units with eight settings and never a table. Model 2 is A/F with
// twelve, plus 18 table cells when the table is asked for. Model 0 has none.
TEST(Calibration, EachUnitKindHasItsSettings)
{
    using K = std::vector<std::string>;
    const K ignitionKeys{"adRpm",  "dwell",    "baseCurve",    "adLoad",
                         "maxRpm", "ratedRpm", "cylinderMask", "lotDate"};
    const K airFuelKeys{"afInitSet",  "afMaxIdle", "afMin",  "afAdjust", "idleInitSet", "idleMin",
                        "tpsIdleMax", "idleSpeed", "maxRpm", "ratedRpm", "mode",        "lotDate"};
    EXPECT_EQ(keysOf(unitSettings(6, false)), ignitionKeys);
    EXPECT_EQ(keysOf(unitSettings(4, true)), ignitionKeys) << "no table on an ignition unit";
    EXPECT_EQ(keysOf(unitSettings(2, false)), airFuelKeys);
    const auto withTable = unitSettings(2, true);
    // 12 + 18 = 30 settings, with the cells placed after the editor settings.
    ASSERT_EQ(withTable.size(), airFuelKeys.size() + 18);
    EXPECT_EQ(withTable[airFuelKeys.size()].key, "table.cell00");
    EXPECT_EQ(withTable.back().key, "table.cell17");
    EXPECT_TRUE(unitSettings(0, true).empty());

    struct Case
    {
        int model;
        const char *key;
        int position, size;
    };
    const Case cases[] = {
        {6, "dwell", 1, 2},         {6, "adLoad", 11, 1},       {4, "cylinderMask", 12, 1},
        {4, "lotDate", 14, 2},      {2, "afAdjust", 4, 1},      {2, "idleSpeed", 6, 1},
        {2, "maxRpm", 9, 2},        {2, "mode", 12, 1},         {2, "tpsIdleMax", 13, 1},
        {2, "table.cell03", 39, 2}, {2, "table.cell12", 53, 1}, {2, "table.cell16", 57, 2},
        {2, "table.cell17", 59, 1},
    };
    // The size depends on the model as well as the setting. Speed cell03 at 39 takes two bytes,
    // step cell12 at 53 one, and the blow-off pair at 57 and 59 takes two and one.
    for (const auto &c : cases) {
        const auto setting = findSetting(c.model, c.key);
        ASSERT_TRUE(setting) << c.key;
        EXPECT_EQ(setting->position, c.position) << c.key;
        EXPECT_EQ(settingSize(c.model, *setting), c.size) << c.key;
    }
    // Each setting belongs to one unit kind; another kind's key is not found.
    EXPECT_FALSE(findSetting(6, "mode"));
    EXPECT_FALSE(findSetting(2, "dwell"));
}

TEST(Calibration, EditorSettingsSitWhereTheirEditorsStage)
{
    // Every editor setting's position is the one its editor marks pending.
    for (int model : {6, 4, 2}) {
        for (const UnitSetting &setting : unitSettings(model, false)) {
            if (setting.kind != SettingKind::Editor)
                continue;
            LinkState s;
            s.modelCode = static_cast<std::int16_t>(model);
            // Service mode is on so editors locked outside it stage too, and focus comes before
            // the change; only the staged position is compared.
            s.serviceMode = true;
            setEditorFocus(s, setting.editor, true);
            const StageResult r = editorChange(s, setting.editor, 1, 4000);
            EXPECT_EQ(r.position, setting.position) << model << " " << setting.key;
        }
    }
}

TEST(Calibration, ReportedValuesAreShownAsTheWindowShowsThem)
{
    struct Case
    {
        const char *what;
        Unit unit;
        const char *key;
        const char *label;
        const char *shown;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"6-cyl Dwell", ignition(6), "dwell", "Dwell", "150", {0x01, 0x5E}},
        {"6-cyl Base Curve", ignition(6), "baseCurve", "Base Curve", "2000", {0x9D, 0xD0}},
        {"4-cyl Base Curve", ignition(4), "baseCurve", "Base Curve", "2000", {0x68, 0xD0}},
        {"6-cyl Max RPM", ignition(6), "maxRpm", "Max RPM", "5800.5 (r/min)", {0x03, 0x5E}},
        {"4-cyl Max RPM", ignition(4), "maxRpm", "Max RPM", "8700.7 (r/min)", {0x03, 0x5E}},
        {"6-cyl Rated RPM", ignition(6), "ratedRpm", "Rated RPM", "5000.0 (r/min)", {0x03, 0xE8}},
        {"no Max RPM", ignition(6).at(9, 0, 2), "maxRpm", "Max RPM", "", {0, 0}},
        {"Ad/Load", ignition(6), "adLoad", "Ad/Load", "8", {8}},
        {"all 6 boxes",
         ignition(6),
         "cylinderMask",
         "Cylinders",
         "A Cyl, B Cyl, C Cyl, D Cyl, E Cyl, F Cyl, GAS, A/F",
         {0xFF}},
        {"4-cyl boxes",
         ignition(4).at(12, 0x7B),
         "cylinderMask",
         "Cylinders",
         "A Cyl, B Cyl, C Cyl, GAS",
         {0x7B}},
        {"no box", ignition(6).at(12, 0), "cylinderMask", "Cylinders", "none", {0}},
        {"lot", ignition(6), "lotDate", "Lot date", "2024-03-21", {0x30, 0x75}},
        {"lot 0", ignition(6).at(14, 0, 2), "lotDate", "Lot date", "2000-00-00", {0, 0}},
        {"A/F init set", airFuel(), "afInitSet", "A/F Motor Init Set", "120", {135}},
        {"A/F max as idle", airFuel(), "afMaxIdle", "A/F Motor Max as Idle", "180", {75}},
        {"A/F adjust", airFuel(), "afAdjust", "A/F Motor Adj", "10", {10}},
        {"idle init set", airFuel(), "idleInitSet", "Idle Motor Init Set", "120", {135}},
        {"idle min", airFuel(), "idleMin", "Idle Motor Min", "30", {225}},
        {"TPS idle max", airFuel(), "tpsIdleMax", "Tps Idle Max", "1.07 V", {55}},
        {"idle speed", airFuel(), "idleSpeed", "Idle Speed Set", "849.2 (r/min)", {69}},
        {"idle speed 0", airFuel().at(6, 0), "idleSpeed", "Idle Speed Set", "9999.0 (r/min)", {0}},
        {"A/F Max RPM", airFuel(), "maxRpm", "Max RPM", "6499.1 (r/min)", {0x09, 0x04}},
        {"idle mode", airFuel(), "mode", "Mode", "Idle (255)", {255}},
        {"turbo offered", airFuel(16, 251), "mode", "Mode", "Idle, turbo offered (251)", {251}},
        {"turbo", airFuel(14, 253), "mode", "Mode", "Turbo (253)", {253}},
        {"table speed",
         airFuel(16, 252).withTable(),
         "table.cell03",
         "Turbo Control 4 RPM",
         "3500",
         {0x10, 0xBE}},
        {"table step",
         airFuel(16, 252).withTable(),
         "table.cell10",
         "Turbo Control 3 Step",
         "60",
         {195}},
        {"blow-off",
         airFuel(16, 252).withTable(),
         "table.cell16",
         "Blow off RPM",
         "6000",
         {0x09, 0xC4}},
        {"period 0",
         airFuel(16, 252).withTable().at(35, 0, 2),
         "table.cell01",
         "Turbo Control 2 RPM",
         "",
         {0, 0}},
    };
    // Label, shown text and raw bytes are tied together. 6-cylinder Dwell 0x015E = 350 shows 150.
    // Base Curve 0x9DD0 = 40400 on 6 cylinders and 0x68D0 = 26832 on 4 cylinders both show 2000,
    // the same value on different offsets. The same Max RPM word shows different speeds on 6 and 4
    // cylinders, and a zero period shows an empty text.
    for (const auto &c : cases) {
        const Calibration cal = c.unit.reported();
        const SettingValue *v = cal.find(c.key);
        ASSERT_TRUE(v) << c.what;
        EXPECT_EQ(v->label, c.label) << c.what;
        EXPECT_EQ(v->shown, c.shown) << c.what;
        EXPECT_EQ(v->bytes, c.bytes) << c.what;
    }
}

TEST(Calibration, TheUnitLinesAndTheTable)
{
    struct Case
    {
        const char *what;
        Unit unit;
        const char *model;
        std::optional<int> modeByte;
        TableState table;
        std::size_t settings;
    };
    const Case cases[] = {
        {"6-cyl", ignition(6), "VR-606 (Ignition)", std::nullopt, TableState::None, 8},
        {"4-cyl with a table frame", ignition(4).withTable(), "VR-404 (Ignition)", std::nullopt,
         TableState::None, 8},
        {"A/F idle with a table frame", airFuel(16, 255).withTable(), "VR-606 (A/F)", 255,
         TableState::NotRead, 12},
        {"A/F turbo, no table frame yet", airFuel(14, 253), "VR-404 (A/F)", 253,
         TableState::NotRead, 12},
        {"A/F turbo with the table", airFuel(14, 252).withTable(), "VR-404 (A/F)", 252,
         TableState::Read, 30},
    };
    // Ignition units get no table even with a table frame. An A/F unit counts its table as read
    // only in mode 252 with the frame, and then has 12 + 18 = 30 settings.
    for (const auto &c : cases) {
        const Calibration cal = c.unit.reported();
        EXPECT_EQ(cal.unit.model, c.model) << c.what;
        EXPECT_EQ(cal.unit.lot, "2024-03-21") << c.what;
        EXPECT_EQ(cal.unit.modeByte, c.modeByte) << c.what;
        EXPECT_EQ(cal.table, c.table) << c.what;
        EXPECT_EQ(cal.settings.size(), c.settings) << c.what;
        // The same bytes, reported again, give the same calibration.
        EXPECT_EQ(reportedCalibration(liveFrameOf(cal), tableFrameOf(cal)), cal) << c.what;
        // Anything reported from real frames must pass the check with no problem.
        EXPECT_FALSE(checkCalibration(cal)) << c.what;
    }
    // Model byte 5 is not a known unit, so no calibration is reported.
    EXPECT_FALSE(reportedCalibration(FrameBuilder(5).frame(), {})) << "an unknown model byte";
}

// A parameter frame is named by the setting it sets and the value the window shows once the
// unit reports the frame's bytes, for every setting of every kind of unit: the log of an edit
// reads as the window read.
TEST(Calibration, AParameterFrameIsNamedByItsSettingAndTheValueShown)
{
    struct Case
    {
        const char *what;
        Unit before;
        Unit after; // the same unit holding other values
    };
    // Values the window shows differently from ignition(). The base curve word adds 1500 to the
    // model's offset (24832 on 4 cylinders, 38400 on 6), the same offsets that turn 0x68D0 and
    // 0x9DD0 into 2000.
    const auto otherIgnition = [](int modelByte) {
        return ignition(modelByte)
            .at(1, 120 + 200, 2)
            .at(3, 101 + 512, 2)
            .at(5, 1500 + (modelByte == 4 ? 24832 : 38400), 2)
            .at(7, 1100, 2)
            .at(9, 900, 2)
            .at(11, 9)
            .at(12, 0x73)
            .at(14, kLot + 1, 2);
    };
    const auto otherAirFuel = [](int modelByte) {
        Unit u = airFuel(modelByte, 252).withTable();
        u.at(1, 140).at(2, 80).at(3, 210).at(4, 12).at(5, 130).at(6, 70);
        u.at(7, 2800, 2).at(9, 2400, 2).at(11, 220).at(13, 60).at(14, kLot + 2, 2);
        u.at(cellPosition(3), 4000, 2).at(cellPosition(10), 100).at(57, 2600, 2).at(59, 60);
        return u;
    };
    const Case cases[] = {
        {"6-cyl ignition", ignition(6), otherIgnition(6)},
        {"4-cyl ignition", ignition(4), otherIgnition(4)},
        {"A/F in turbo mode with its table", airFuel(16, 252).withTable(), otherAirFuel(16)},
    };
    for (const Case &c : cases) {
        const Calibration before = c.before.reported();
        const Calibration after = c.after.reported();
        const std::vector<std::uint8_t> table = c.before.table();
        int named = 0;
        for (const SettingValue &v : after.settings) {
            SCOPED_TRACE(std::string(c.what) + ", " + v.key);
            // An image holding only this setting's bytes and zero elsewhere, so the name and value
            // can come only from the frame's own bytes.
            protocol::ParamBytes image{};
            for (std::size_t i = 0; i < v.bytes.size(); ++i)
                image[static_cast<std::size_t>(v.position) + i] = v.bytes[i];
            const auto frame = protocol::parameterFrame(after.unit.modelCode, v.position, image);
            // The live frame and table are the old unit's, yet naming must give the new value
            // taken from the frame.
            const auto setting = settingOfFrame(c.before.live(), table, frame);
            ASSERT_TRUE(setting);
            EXPECT_EQ(*setting, v);
            // Counts settings whose shown value changed. At least eight must change, or the
            // equality above could hold merely by reading the old values.
            named += before.find(v.key)->shown != v.shown ? 1 : 0;
        }
        EXPECT_GE(named, 8) << c.what << ": the values named are the new ones, not the old";
    }

    const Unit ign = ignition(6);
    const Unit af = airFuel(16, 252); // in turbo mode, but no table frame came
    const protocol::ParamBytes image{};
    // A frame is a view: the unknown unit's bytes live as long as the cases.
    const FrameBuilder unknown(5);
    struct Unnamed
    {
        const char *what;
        logic::EcuFrame live;
        protocol::HostFrame frame;
    };
    const Unnamed unnamed[] = {
        {"a command frame", ign.live(), protocol::commandFrame(0x1A)},
        {"not a host frame", ign.live(), hostFrame({0x55, 1, 3, 0, 0, 0})},
        {"a position no setting starts at", ign.live(), protocol::parameterFrame(6, 2, image)},
        {"a table cell without the table frame", af.live(),
         protocol::parameterFrame(2, cellPosition(3), image)},
        {"a position outside the frames", ign.live(), protocol::parameterFrame(6, 20, image)},
        {"an unknown unit", unknown.frame(), protocol::parameterFrame(6, 3, image)},
    };
    // Each frame is unnamed for one reason: a command frame, a first byte other than 0xAA,
    // position 2 inside Dwell's two bytes, a cell with no table frame, position 20 where no
    // ignition setting sits, or a live frame from model byte 5.
    for (const Unnamed &u : unnamed)
        EXPECT_FALSE(settingOfFrame(u.live, {}, u.frame)) << u.what;
}

TEST(Calibration, CheckRefusesWhatTheBytesDoNotSay)
{
    const Calibration ign = ignition(6).reported();
    const Calibration af = airFuel(16, 252).withTable().reported();
    // Takes the calibration by value, applies f to the copy and returns it, so each case starts
    // from the same reported calibration.
    const auto edit = [](Calibration c, auto f) {
        f(c);
        return c;
    };
    // Throws on an unknown key, so a mistyped case stops the test instead of editing nothing.
    const auto setting = [](Calibration &c, const char *key) -> SettingValue & {
        for (SettingValue &v : c.settings)
            if (v.key == key)
                return v;
        throw std::logic_error(key);
    };
    struct Case
    {
        const char *what;
        Calibration c;
        CalibrationFault fault;
        std::string key;
    };
    const Case cases[] = {
        {"unknown model byte", edit(ign, [](Calibration &c) { c.unit.modelByte = 5; }),
         CalibrationFault::UnknownModel, "modelByte"},
        {"model code of another unit", edit(ign, [](Calibration &c) { c.unit.modelCode = 4; }),
         CalibrationFault::UnitDisagrees, "modelCode"},
        {"model line of another unit",
         edit(ign, [](Calibration &c) { c.unit.model = "VR-404 (Ignition)"; }),
         CalibrationFault::UnitDisagrees, "model"},
        {"ignition unit with a mode", edit(ign, [](Calibration &c) { c.unit.modeByte = 255; }),
         CalibrationFault::UnitDisagrees, "modeByte"},
        {"mode byte apart from its setting",
         edit(af, [](Calibration &c) { c.unit.modeByte = 253; }), CalibrationFault::UnitDisagrees,
         "modeByte"},
        {"lot line apart from its bytes",
         edit(ign, [](Calibration &c) { c.unit.lot = "2024-03-22"; }),
         CalibrationFault::UnitDisagrees, "lot"},
        {"ignition unit with a table",
         edit(ign, [](Calibration &c) { c.table = TableState::NotRead; }),
         CalibrationFault::TableState, "table"},
        {"table read in idle mode",
         edit(af,
              [&](Calibration &c) {
                  // Bytes, shown text and unit line change together, so only the table state is
                  // left to disagree with idle mode.
                  setting(c, "mode").bytes = {255};
                  setting(c, "mode").shown = "Idle (255)";
                  c.unit.modeByte = 255;
              }),
         CalibrationFault::TableState, "table"},
        {"table cells without the table read",
         edit(af, [](Calibration &c) { c.table = TableState::NotRead; }),
         CalibrationFault::UnknownSetting, "table.cell00"},
        {"a setting missing",
         edit(ign, [](Calibration &c) { c.settings.erase(c.settings.begin() + 2); }),
         CalibrationFault::MissingSetting, "baseCurve"},
        {"a cell missing", edit(af, [](Calibration &c) { c.settings.pop_back(); }),
         CalibrationFault::MissingSetting, "table.cell17"},
        {"a setting twice",
         edit(ign, [](Calibration &c) { c.settings.push_back(c.settings.front()); }),
         CalibrationFault::UnknownSetting, "adRpm"},
        {"another unit's setting",
         edit(ign, [&](Calibration &c) { c.settings.push_back(*af.find("mode")); }),
         CalibrationFault::UnknownSetting, "mode"},
        {"moved", edit(ign, [&](Calibration &c) { setting(c, "maxRpm").position = 7; }),
         CalibrationFault::WrongPosition, "maxRpm"},
        {"a byte short", edit(ign, [&](Calibration &c) { setting(c, "dwell").bytes = {1}; }),
         CalibrationFault::WrongSize, "dwell"},
        {"a byte over",
         edit(af,
              [&](Calibration &c) {
                  // cell08 is a one-byte step cell, so two bytes are one too many.
                  setting(c, "table.cell08").bytes = {1, 2};
              }),
         CalibrationFault::WrongSize, "table.cell08"},
        {"shown apart from the bytes",
         edit(ign, [&](Calibration &c) { setting(c, "maxRpm").shown = "6500.0 (r/min)"; }),
         CalibrationFault::ShownDisagrees, "maxRpm"},
        {"bytes apart from the shown value",
         edit(ign,
              [&](Calibration &c) {
                  // 0x015F is 351, one above the 350 that shows the stated 150.
                  setting(c, "dwell").bytes = {0x01, 0x5F};
              }),
         CalibrationFault::ShownDisagrees, "dwell"},
        {"a cell apart from its bytes",
         edit(af, [&](Calibration &c) { setting(c, "table.cell12").shown = "99"; }),
         CalibrationFault::ShownDisagrees, "table.cell12"},
    };
    // The check returns one problem with its fault and the key it concerns. A duplicate setting
    // and cells without the table read both count as unknown settings.
    for (const auto &c : cases) {
        const auto problem = checkCalibration(c.c);
        ASSERT_TRUE(problem) << c.what;
        EXPECT_EQ(problem->fault, c.fault) << c.what;
        EXPECT_EQ(problem->key, c.key) << c.what;
    }
}

// The boxes read A to F whichever bit each has: A is bit 5 on a 6-cylinder unit and bit 3 on a
// 4-cylinder one, B bit 0; the boxes that are no cylinder come after, a hidden box never.
TEST(Calibration, CylinderBoxesReadAToF)
{
    struct Case
    {
        const char *what;
        Unit unit;
        const char *shown;
    };
    const Case cases[] = {
        {"6-cyl A and B", ignition(6).at(12, 0x21), "A Cyl, B Cyl"},
        {"6-cyl A alone", ignition(6).at(12, 0x20), "A Cyl"},
        {"6-cyl F, A and GAS", ignition(6).at(12, 0x70), "A Cyl, F Cyl, GAS"},
        {"6-cyl A/F, E, A", ignition(6).at(12, 0xA8), "A Cyl, E Cyl, A/F"},
        {"4-cyl A and D", ignition(4).at(12, 0x0C), "A Cyl, D Cyl"},
        {"4-cyl hidden bits left out", ignition(4).at(12, 0x39), "A Cyl, B Cyl"},
    };
    // On 6 cylinders 0x70 sets bits 4, 5 and 6 and shows A, F and GAS, and 0xA8 sets bits 3, 5 and
    // 7 and shows A, E and A/F. On 4 cylinders 0x39 sets bits 0, 3, 4 and 5, but only A and B
    // show, since bits 4 and 5 are hidden there.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Calibration cal = c.unit.reported();
        const SettingValue *v = cal.find("cylinderMask");
        ASSERT_TRUE(v);
        EXPECT_EQ(v->shown, c.shown);
        EXPECT_FALSE(checkCalibration(cal));
    }
}

// Files saved before the boxes were listed A to F name them in their bits' order; they are the
// same boxes, and the file is good. Other boxes are not.
TEST(Calibration, CheckTakesTheBoxesInAnyOrderButNotOtherBoxes)
{
    // Reports the mask, then replaces only the shown text and leaves the bytes as reported.
    const auto withBoxes = [](std::uint8_t mask, const char *shown) {
        Calibration c = ignition(6).at(12, mask).reported();
        for (SettingValue &v : c.settings)
            if (v.key == "cylinderMask")
                v.shown = shown;
        return c;
    };
    EXPECT_FALSE(
        checkCalibration(withBoxes(0xFF, "B Cyl, C Cyl, D Cyl, E Cyl, F Cyl, A Cyl, GAS, A/F")));
    EXPECT_FALSE(checkCalibration(withBoxes(0x21, "B Cyl, A Cyl")));
    // Refused: a box missing, an extra box, a box twice, boxes without the comma between them, and
    // an empty text.
    for (const char *other : {"B Cyl", "A Cyl, B Cyl, C Cyl", "B Cyl, B Cyl", "A Cyl B Cyl", ""}) {
        SCOPED_TRACE(other);
        const auto problem = checkCalibration(withBoxes(0x21, other));
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->fault, CalibrationFault::ShownDisagrees);
        EXPECT_EQ(problem->key, "cylinderMask");
    }
}

TEST(Calibration, ComparisonMarksWhatDiffers)
{
    const Calibration ign6 = ignition(6).reported();
    const Calibration turbo = airFuel(16, 252).withTable().reported();
    struct Case
    {
        const char *what;
        Calibration ecu, file;
        std::vector<std::string> differing;
        std::vector<std::string> onlyEcu, onlyFile;
    };
    const Case cases[] = {
        {"the same", ign6, ign6, {}, {}, {}},
        {"two settings",
         ign6,
         changed(ign6, {{"dwell", {0x01, 0x2C}}, {"cylinderMask", {0x7F}}}),
         {"dwell", "cylinderMask"},
         {},
         {}},
        // 4 and 6 cylinders: the Max RPM word is the same, its speed is not; the Base Curve's
        // bytes differ, its value does not.
        // The 6-cylinder file's boxes include two the 4-cylinder unit does not have.
        {"other model code",
         ignition(4).reported(),
         ign6,
         {"maxRpm", "ratedRpm", "cylinderMask"},
         {},
         {}},
        {"table not read on the unit",
         airFuel(16, 253).reported(),
         turbo,
         {"mode"},
         {},
         {"table.cell00", "table.cell01", "table.cell02", "table.cell03", "table.cell04",
          "table.cell05", "table.cell06", "table.cell07", "table.cell08", "table.cell09",
          "table.cell10", "table.cell11", "table.cell12", "table.cell13", "table.cell14",
          "table.cell15", "table.cell16", "table.cell17"}},
        {"a cell", turbo, changed(turbo, {{"table.cell09", {100}}}), {"table.cell09"}, {}, {}},
        {"ignition against A/F",
         ign6,
         airFuel().reported(),
         {"maxRpm", "ratedRpm"},
         {"adRpm", "dwell", "baseCurve", "adLoad", "cylinderMask"},
         {"afInitSet", "afMaxIdle", "afMin", "afAdjust", "idleInitSet", "idleMin", "tpsIdleMax",
          "idleSpeed", "mode"}},
    };
    // A row present on one side only has no value on the other. Differing rows are gathered in row
    // order and must match the count in differences.
    for (const auto &c : cases) {
        const Comparison cmp = compareCalibrations(c.ecu, c.file);
        std::vector<std::string> differing, onlyEcu, onlyFile;
        for (const auto &row : cmp.rows) {
            if (row.differs)
                differing.push_back(row.key);
            if (row.ecu && !row.file)
                onlyEcu.push_back(row.key);
            if (!row.ecu && row.file)
                onlyFile.push_back(row.key);
        }
        EXPECT_EQ(differing, c.differing) << c.what;
        EXPECT_EQ(cmp.differences, static_cast<int>(c.differing.size())) << c.what;
        EXPECT_EQ(onlyEcu, c.onlyEcu) << c.what;
        EXPECT_EQ(onlyFile, c.onlyFile) << c.what;
    }

    // Row 1 is Dwell, the second ignition setting. Its two sides hold the shown texts: 0x012C =
    // 300 shows 100, against 150 on the unit.
    const Comparison cmp = compareCalibrations(ign6, changed(ign6, {{"dwell", {0x01, 0x2C}}}));
    ASSERT_GE(cmp.rows.size(), 2u);
    EXPECT_EQ(cmp.rows[1].label, "Dwell");
    EXPECT_EQ(cmp.rows[1].ecu, "150");
    EXPECT_EQ(cmp.rows[1].file, "100");
}

namespace {

// Only the key, position and bytes of a planned write, so expected writes can be brace-listed and
// compared whole.
struct Write
{
    std::string key;
    int position;
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const Write &, const Write &) = default;
};

// gtest finds PrintTo by argument-dependent lookup and uses it in failure messages instead of a
// raw byte dump.
void PrintTo(const Write &w, std::ostream *out)
{
    *out << w.key << "@" << w.position << "[";
    for (auto b : w.bytes)
        *out << " " << int(b);
    *out << " ]";
}

// Keeps the plan's order, so each case checks the order of the writes as well as their contents.
std::vector<Write> writesOf(const RestorePlan &p)
{
    std::vector<Write> w;
    for (const auto &x : p.writes)
        w.push_back({x.key, x.position, x.bytes});
    return w;
}

// Keyed by setting, so the order of skips is not compared; a repeated key keeps its last reason.
std::map<std::string, SkipReason> skipsOf(const RestorePlan &p)
{
    std::map<std::string, SkipReason> s;
    for (const auto &x : p.skips)
        s[x.key] = x.reason;
    return s;
}

} // namespace

TEST(Calibration, RestoreStagesAsTheEditorsDo)
{
    using Bytes = std::vector<std::uint8_t>;
    const Calibration ign6 = ignition(6).reported();
    const Calibration ign4 = ignition(4).reported();
    const Calibration af = airFuel(16, 255).reported();
    const Calibration turbo = airFuel(16, 252).withTable().reported();
    struct Case
    {
        const char *what;
        Calibration ecu;
        std::map<std::string, Bytes> file; // the file: the unit's values with these bytes
        bool serviceMode;
        std::vector<Write> writes;
        std::map<std::string, SkipReason> skips;
    };
    const Case cases[] = {
        {"nothing differs", ign6, {}, false, {}, {}},
        {"ignition editors",
         ign6,
         {{"adRpm", {0x03, 0x20}},
          {"adLoad", {20}},
          {"maxRpm", {0x04, 0x00}},
          {"cylinderMask", {0x3F}}},
         false,
         {{"adRpm", 3, {0x03, 0x20}},
          {"adLoad", 11, {20}},
          {"maxRpm", 9, {0x04, 0x00}},
          {"cylinderMask", 12, {0x3F}}},
         {}},
        {"locked outside service mode",
         ign6,
         {{"dwell", {0x01, 0x2C}}, {"baseCurve", {0x96, 0x00}}, {"lotDate", {0x30, 0x76}}},
         false,
         {},
         {{"dwell", SkipReason::LockedOutsideServiceMode},
          {"baseCurve", SkipReason::LockedOutsideServiceMode},
          {"lotDate", SkipReason::LotDateOutsideServiceMode}}},
        {"in service mode",
         ign4,
         {{"dwell", {0x01, 0x2C}}, {"baseCurve", {0x61, 0x00}}, {"lotDate", {0x30, 0x76}}},
         true,
         {{"dwell", 1, {0x01, 0x2C}},
          {"baseCurve", 5, {0x61, 0x00}},
          {"lotDate", 14, {0x30, 0x76}}},
         {}},
        {"values no editor sets",
         ign4,
         // Ad/Load 17 above the 4-cylinder bound 16; boxes 4 and 5 cleared, which the
         // 4-cylinder editor always sets; Max RPM word 6000 gives a negative slider value;
         // Dwell below its offset; the lot date 2000-00-00.
         {{"adLoad", {17}},
          {"cylinderMask", {0xCF}},
          {"maxRpm", {0x17, 0x70}},
          {"dwell", {0x00, 0x64}},
          {"lotDate", {0x00, 0x00}}},
         true,
         {},
         {{"adLoad", SkipReason::EditorCannotSet},
          {"cylinderMask", SkipReason::EditorCannotSet},
          {"maxRpm", SkipReason::EditorCannotSet},
          {"dwell", SkipReason::EditorCannotSet},
          {"lotDate", SkipReason::EditorCannotSet}}},
        {"A/F editors",
         af,
         {{"afInitSet", {100}},
          {"afAdjust", {20}},
          {"idleSpeed", {80}},
          {"tpsIdleMax", {60}},
          {"ratedRpm", {0x0A, 0x00}}},
         false,
         {{"afInitSet", 1, {100}},
          {"afAdjust", 4, {20}},
          {"tpsIdleMax", 13, {60}},
          {"idleSpeed", 6, {80}},
          {"ratedRpm", 7, {0x0A, 0x00}}},
         {}},
        {"A/F values no editor sets",
         af,
         // Init set byte 0 is 255 above the bound 254; adjust 21; TPS idle max below 15;
         // idle speed byte 49 is 201 above the bound 200.
         {{"afInitSet", {0}}, {"afAdjust", {21}}, {"tpsIdleMax", {14}}, {"idleSpeed", {49}}},
         false,
         {},
         {{"afInitSet", SkipReason::EditorCannotSet},
          {"afAdjust", SkipReason::EditorCannotSet},
          {"tpsIdleMax", SkipReason::EditorCannotSet},
          {"idleSpeed", SkipReason::EditorCannotSet}}},
        {"the mode is never written",
         af,
         {{"mode", {251}}},
         true,
         {},
         {{"mode", SkipReason::ModeNeverWritten}}},
        {"table cells on a unit in idle mode", af, {}, false, {}, {}},
        {"table cells",
         turbo,
         {{"table.cell08", {100}}, {"table.cell16", {0x0F, 0xA0}}, {"table.cell17", {0}}},
         false,
         {{"table.cell08", 49, {100}},
          {"table.cell16", 57, {0x0F, 0xA0}},
          {"table.cell17", 59, {0}}},
         {}},
        // Periods fall (speeds rise) below the old ones of their left neighbours: written from
        // the right, each within its neighbours as the ones before left them.
        {"speeds all rising",
         turbo,
         {{"table.cell00", {0x15, 0x7C}},
          {"table.cell01", {0x11, 0xF8}},
          {"table.cell02", {0x11, 0x30}},
          {"table.cell07", {0x07, 0xD0}}},
         false,
         {{"table.cell07", 47, {0x07, 0xD0}},
          {"table.cell02", 37, {0x11, 0x30}},
          {"table.cell01", 35, {0x11, 0xF8}},
          {"table.cell00", 33, {0x15, 0x7C}}},
         {}},
        // Periods rise past the old ones of their neighbours: written from the left.
        {"speeds all falling",
         turbo,
         {{"table.cell00", {0x75, 0x30}},
          {"table.cell01", {0x3A, 0x98}},
          {"table.cell02", {0x1F, 0x40}}},
         false,
         {{"table.cell00", 33, {0x75, 0x30}},
          {"table.cell01", 35, {0x3A, 0x98}},
          {"table.cell02", 37, {0x1F, 0x40}}},
         {}},
        {"a table out of order",
         turbo,
         {{"table.cell03", {0x1F, 0x40}}},
         false,
         {},
         {{"table.cell03", SkipReason::EditorCannotSet}}},
    };
    // Writes follow the order in which the unit lists its settings, not the positions (the A/F
    // editors go 1, 4, 13, 6, 7), except for speed cells, whose order depends on the direction the
    // periods move.
    for (const auto &c : cases) {
        Calibration file = changed(c.ecu, c.file);
        // For this case the file is the turbo calibration with its table, set against a unit in
        // idle mode.
        if (std::string(c.what) == "table cells on a unit in idle mode")
            file = turbo;
        // In "speeds all rising", cell00 becomes 0x157C = 5500, below cell01's old 6000, so it
        // cannot go first. From the right: cell07 gets 2000, cell02 gets 4400 (between 6000 and
        // 4286), cell01 gets 4600 (above the new 4400), then cell00 gets 5500. In "a table out of
        // order", cell03's 8000 exceeds cell02's 5000, so it is skipped.
        const RestorePlan plan = planRestore(c.ecu, file, c.serviceMode, rangesOf(c.ecu));
        EXPECT_EQ(writesOf(plan), c.writes) << c.what;
        auto skips = skipsOf(plan);
        if (std::string(c.what) == "table cells on a unit in idle mode") {
            // 19 skips: the mode plus all 18 cells.
            EXPECT_EQ(skips.size(), 19u) << c.what;
            EXPECT_EQ(skips["mode"], SkipReason::ModeNeverWritten);
            EXPECT_EQ(skips["table.cell00"], SkipReason::TableNotInTurboMode);
            EXPECT_EQ(skips["table.cell17"], SkipReason::TableNotInTurboMode);
            continue;
        }
        EXPECT_EQ(skips, c.skips) << c.what;
    }

    // In turbo mode without a table frame the cells wait for the table to be read.
    const Calibration turboUnread = airFuel(16, 252).reported();
    const auto plan =
        planRestore(turboUnread, changed(turbo, {{"table.cell09", {1}}}), false, rangesOf(turbo));
    EXPECT_EQ(skipsOf(plan)["table.cell09"], SkipReason::TableNotRead);
    // Planning one unit kind's file against another kind of unit throws invalid_argument.
    EXPECT_THROW(planRestore(ign6, af, false, rangesOf(ign6)), std::invalid_argument);
}

TEST(Calibration, RestoredWritesGoOutWithTheEditorsFrames)
{
    // Staged as the editors stage them, the writes leave with the editors' widths.
    const Calibration af = airFuel(16, 255).reported();
    const RestorePlan plan = planRestore(
        af, changed(af, {{"afMin", {0x20}}, {"maxRpm", {0x0B, 0xB8}}}), false, rangesOf(af));
    LinkState state;
    state.modelCode = 2;
    RestoreRun run(plan);
    std::vector<protocol::HostFrame> sent;
    // Four accepted frames for two writes. Each frame stages at most one position and the pacing
    // sends it in the same turn, so two frames pass with nothing to do.
    for (int frame = 0; frame < 4; ++frame) {
        run.onAcceptedFrame(state, af);
        if (const auto next = sendNextParameter(state)) {
            sent.push_back(next->frame);
            run.onParameterSent(next->frame);
        }
    }
    ASSERT_EQ(sent.size(), 2u);
    // afMin at 3 goes out one byte wide with a zero filler, and maxRpm at 9 two bytes wide (0x0BB8
    // = 3000).
    EXPECT_EQ(sent[0], hostFrame({0xAA, 0x01, 0x03, 0x20, 0x00, 0xCE}));
    EXPECT_EQ(sent[1], hostFrame({0xAA, 0x02, 0x09, 0x0B, 0xB8, 0x78}));
}

namespace {

// A restore of three A/F settings against a line the test plays.
class Restoring : public ::testing::Test
{
protected:
    void SetUp() override
    {
        state.modelCode = 2;
        // Three differences at positions 3, 4 and 9, staged in that order.
        file = changed(unit, {{"afMin", {0x20}}, {"afAdjust", {5}}, {"maxRpm", {0x0B, 0xB8}}});
        run.emplace(planRestore(unit, file, false, rangesOf(unit)));
    }

    // One accepted frame reporting `reported`; the pacing sends what is pending when the line
    // takes it. Returns the position staged.
    std::optional<int> frame(const Calibration &reported, bool lineTakesIt = true)
    {
        // The position this frame put pending, or none.
        const auto staged = run->onAcceptedFrame(state, reported);
        if (lineTakesIt) {
            if (const auto next = sendNextParameter(state))
                run->onParameterSent(next->frame);
        }
        return staged;
    }

    Calibration unit = airFuel(16, 255).reported();
    Calibration file;
    LinkState state;
    std::optional<RestoreRun> run;
};

} // namespace

TEST_F(Restoring, OnePositionPerFrameThenTheUnitsReport)
{
    // One planned write per changed setting.
    EXPECT_EQ(run->total(), 3);
    EXPECT_EQ(frame(unit), 3);
    // The line does not take the next one at once: nothing more is staged meanwhile.
    EXPECT_EQ(frame(unit, false), 4);
    EXPECT_EQ(frame(unit, false), std::nullopt);
    EXPECT_TRUE(state.PendingWrite[4]);
    // This frame stages nothing, but the pacing now sends position 4.
    EXPECT_EQ(frame(unit), std::nullopt);
    EXPECT_EQ(run->sent(), 2);
    EXPECT_EQ(frame(unit), 9);
    // Once the last position has been staged and sent, the run waits for a report showing the new
    // bytes.
    EXPECT_EQ(run->phase(), RestoreRun::Phase::Verifying);

    // Frames on their way report the old values; the first to report the new ones ends it.
    frame(unit);
    frame(unit);
    EXPECT_EQ(run->phase(), RestoreRun::Phase::Verifying);
    // The first report showing every new value finishes the run, with nothing left untaken.
    frame(file);
    EXPECT_EQ(run->phase(), RestoreRun::Phase::Finished);
    EXPECT_TRUE(run->notTaken().empty());
}

TEST_F(Restoring, ValuesTheUnitNeverReportsAreListed)
{
    for (int i = 0; i < 3; ++i)
        frame(unit);
    ASSERT_EQ(run->phase(), RestoreRun::Phase::Verifying);
    // The unit took Max RPM and A/F min, but kept its A/F adjust.
    const Calibration partly = changed(unit, {{"afMin", {0x20}}, {"maxRpm", {0x0B, 0xB8}}});
    // The run keeps verifying for kVerifyFrames frames that lack a value. The last of them ends
    // the run and lists what the unit never reported.
    for (int i = 0; i < RestoreRun::kVerifyFrames - 1; ++i)
        frame(partly);
    EXPECT_EQ(run->phase(), RestoreRun::Phase::Verifying);
    frame(partly);
    ASSERT_EQ(run->phase(), RestoreRun::Phase::Finished);
    ASSERT_EQ(run->notTaken().size(), 1u);
    EXPECT_EQ(run->notTaken()[0].key, "afAdjust");
}

TEST_F(Restoring, StoppingTakesBackTheWriteNotYetSent)
{
    struct Case
    {
        const char *what;
        int position; // staged by the restore, not yet sent
        bool editorRestagedIt;
        bool pendingAfter;
    };
    // A table position survives a link loss; the restore's own write must not go out later.
    const Calibration turbo = airFuel(16, 252).withTable().reported();
    const Case cases[] = {
        {"restore's own bytes", 49, false, false},
        {"an editor staged the position since", 49, true, true},
    };
    for (const auto &c : cases) {
        LinkState s;
        s.modelCode = 2;
        RestoreRun r(
            planRestore(turbo, changed(turbo, {{"table.cell08", {100}}}), false, rangesOf(turbo)));
        // The first accepted frame stages cell08 at 49; nothing sends it.
        ASSERT_EQ(r.onAcceptedFrame(s, turbo), c.position) << c.what;
        if (c.editorRestagedIt)
            s.ParamImage[49] = 7;
        r.stop(s);
        EXPECT_EQ(r.phase(), RestoreRun::Phase::Stopped) << c.what;
        EXPECT_EQ(s.PendingWrite[49], c.pendingAfter) << c.what;
        // A stopped run stages nothing more.
        EXPECT_EQ(r.onAcceptedFrame(s, turbo), std::nullopt) << c.what;
    }
    // Stopped after two of three went out: it says how far it got.
    frame(unit);
    frame(unit);
    run->stop(state);
    EXPECT_EQ(run->sent(), 2);
    EXPECT_EQ(run->phase(), RestoreRun::Phase::Stopped);
    // Position 9 was never staged, so nothing is left pending after the stop.
    EXPECT_FALSE(state.PendingWrite[9]);
}

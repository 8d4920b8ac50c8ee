#pragma once

#include "logic/ecuframe.h"
#include "logic/editors.h"
#include "logic/linkstate.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A unit's calibration as the window shows it: every setting an editor, the cylinder boxes, the
// calendar or the table can change, with the image bytes behind each value. What the unit
// reports is read from its frames; a saved calibration is compared with it and restored by
// staging each differing setting exactly as its own editor would.
namespace logic {

// What a setting of the unit is, and so how it is read from the frames, shown and staged.
enum class SettingKind {
    Editor,       // one of the ten parameter editors
    CylinderMask, // the cylinder boxes of an ignition unit (position 12)
    Mode,         // an A/F unit's mode byte (position 12); only the switch changes it
    LotDate,      // positions 14 and 15, staged from the calendar in service mode
    TableCell,    // a cell of an A/F unit's turbo/RPM table, reported in table frames
};

// One setting: a stable key for files, its kind, its first image position and, for an editor
// or a table cell, which one.
struct UnitSetting
{
    std::string_view key;
    SettingKind kind = SettingKind::Editor;
    int position = 0;
    Editor editor = Editor::AdRpm; // SettingKind::Editor only
    int cell = -1;                 // SettingKind::TableCell only
};

// The settings of a unit with this model code, in the order the window shows them: the editors
// in their readback order, then the cylinder boxes (ignition) or the mode (A/F), then the lot
// date; `withTable` adds the 18 cells of an A/F unit's turbo/RPM table. Nothing for a model
// code other than 2, 4 and 6.
std::vector<UnitSetting> unitSettings(int modelCode, bool withTable);

// The setting `key` of such a unit, table cells included.
std::optional<UnitSetting> findSetting(int modelCode, std::string_view key);

// How many image bytes the setting holds: the width its parameter frame carries.
int settingSize(int modelCode, const UnitSetting &setting);

struct UnitInfo
{
    std::uint8_t modelByte = 0;
    std::int16_t modelCode = 0;
    std::string model;                    // the model line without "Model: ": "VR-606 (A/F)"
    std::optional<std::uint8_t> modeByte; // A/F units only
    std::string lot;                      // the lot line without "LOT: ": "2024-03-21"
    friend bool operator==(const UnitInfo &, const UnitInfo &) = default;
};

// Whether two reports come from one unit: a unit is told from another by its model byte and
// lot date (its mode and shown lines may change while it stays the same unit).
inline bool sameUnit(const UnitInfo &a, const UnitInfo &b)
{
    return a.modelByte == b.modelByte && a.lot == b.lot;
}

// One setting's value: what the window shows, and the image bytes behind it.
struct SettingValue
{
    std::string key;
    std::string label; // as the window labels it: "Max RPM"
    std::string shown; // as the window shows it, with its unit: "6500.0 (r/min)"; may be empty
    int position = 0;
    std::vector<std::uint8_t> bytes; // image bytes from `position` on, high byte first
    friend bool operator==(const SettingValue &, const SettingValue &) = default;
};

enum class TableState {
    None,    // ignition units have no table
    NotRead, // an A/F unit's table was not read: not in turbo mode, or no table frame came
    Read,
};

struct Calibration
{
    UnitInfo unit;
    TableState table = TableState::None;
    std::vector<SettingValue> settings; // in the unit's order (unitSettings)

    const SettingValue *find(std::string_view key) const;
    friend bool operator==(const Calibration &, const Calibration &) = default;
};

// What a unit reports: the stored parameters of its live frame and, for an A/F unit in turbo
// mode, the cells of `tableFrame` (empty when no table frame came on this link). Nothing when
// the live frame's model byte names no unit the tool knows.
std::optional<Calibration> reportedCalibration(EcuFrame liveFrame,
                                               std::span<const std::uint8_t> tableFrame);

// The setting a parameter frame sets on a unit that reported `liveFrame` (and `tableFrame`,
// empty when none came), with its label and the value the window shows once the unit holds the
// frame's bytes. Nothing when the frame is no parameter frame, the unit is not known, or the
// frame sets no whole setting of it (a table cell while no table frame came).
std::optional<SettingValue> settingOfFrame(EcuFrame liveFrame,
                                           std::span<const std::uint8_t> tableFrame,
                                           const protocol::HostFrame &frame);

// The frames that would report `c`: a live frame with its model byte and positions 1 to 15 (no
// live values), and a table frame when its table was read (otherwise empty).
std::array<std::uint8_t, protocol::kEcuFrameSize> liveFrameOf(const Calibration &c);
std::vector<std::uint8_t> tableFrameOf(const Calibration &c);

// Why a calibration from outside (a file) cannot be used.
enum class CalibrationFault {
    UnknownModel,   // the model byte names no unit the tool knows
    UnitDisagrees,  // `key` (modelCode, model, modeByte, lot) is not what the bytes make of it
    TableState,     // the table's state does not suit the unit and its mode
    MissingSetting, // the unit has `key`, the calibration does not
    UnknownSetting, // the calibration has `key`, the unit does not (or has it twice)
    WrongPosition,  // `key` is not at its position (`expected`)
    WrongSize,      // `key` has another number of bytes (`expected`)
    ShownDisagrees, // `key` shows `found`, its bytes show `expected`
};

struct CalibrationProblem
{
    CalibrationFault fault = CalibrationFault::UnknownModel;
    std::string key;
    std::string expected;
    std::string found;
};

// Checks that `c` describes a unit the tool knows, holds each of its settings once, at its
// position and with its size, and that every shown value, the mode and the lot date are what
// the bytes make of them. Nothing when all holds.
std::optional<CalibrationProblem> checkCalibration(const Calibration &c);

struct ComparisonRow
{
    std::string key;
    std::string label;
    // Nothing where that side has no such setting (another kind of unit, a table not read).
    std::optional<std::string> ecu;
    std::optional<std::string> file;
    // Both sides hold the setting with other bytes; between units of different model codes,
    // whose bytes mean different things, with other shown values.
    bool differs = false;
};

struct Comparison
{
    std::vector<ComparisonRow> rows; // the unit's settings, then those only the file has
    int differences = 0;
};

Comparison compareCalibrations(const Calibration &ecu, const Calibration &file);

// What changed between two reports of the same unit, one line a setting as a technician reads
// it: "Ad/RPM 100 → 101", "Max RPM 6500.0 (r/min) → 6400.0 (r/min)"; the cylinders as the boxes
// that changed, A to F: "Cylinders: C off" or "Cylinders: A on, C off". Settings only one side
// has (a table read later) are left out. In the unit's order.
std::vector<std::string> describeChanges(const Calibration &before, const Calibration &after);

// The upper bound of each editor's slider, as the window holds it; the lower bound is 0.
class EditorRanges
{
public:
    void set(Editor e, std::int32_t max) { m_max[static_cast<std::size_t>(focusSlot(e))] = max; }
    std::int32_t max(Editor e) const { return m_max[static_cast<std::size_t>(focusSlot(e))]; }

private:
    std::array<std::int32_t, 12> m_max{};
};

// Why a restore leaves a differing setting alone.
enum class SkipReason {
    LockedOutsideServiceMode,  // Dwell and Base Curve of an ignition unit
    LotDateOutsideServiceMode, // the calendar opens only in service mode
    ModeNeverWritten,          // only the switch changes an A/F unit's mode
    TableNotInTurboMode,       // the unit has no table to write to
    TableNotRead,              // in turbo mode, but no table frame came on this link
    EditorCannotSet,           // no editor stages these bytes: the value is outside its range
};

struct RestoreSkip
{
    std::string key;
    std::string label;
    std::optional<std::string> ecu; // the shown values
    std::string file;
    SkipReason reason = SkipReason::EditorCannotSet;
};

struct RestoreWrite
{
    std::string key;
    std::string label;
    std::string shown; // the file's value
    int position = 0;  // marked pending once staged
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const RestoreWrite &, const RestoreWrite &) = default;
};

struct RestorePlan
{
    std::vector<RestoreWrite> writes; // in the order they are staged
    std::vector<RestoreSkip> skips;
};

// What gives the unit `file`'s values: each differing setting staged as its own editor stages
// it for the unit as it is (`ecu`, `serviceMode`, the sliders' `ranges`), and the differing
// settings left alone, with the reason. Settings that agree are in neither list. The table's
// speed cells are ordered so that each lies, when staged, within the range its editor allows
// between its neighbours, as the cells before it left them. Throws std::invalid_argument when
// the two model codes differ.
RestorePlan planRestore(const Calibration &ecu, const Calibration &file, bool serviceMode,
                        const EditorRanges &ranges);

// A restore under way: stages the plan's writes into the parameter image one per accepted
// frame, each once the one before has gone out, then waits for the unit to report every value.
class RestoreRun
{
public:
    // Accepted frames to wait, after the last write went out, for the unit to report them all:
    // frames already on their way when a value was taken report the old one.
    static constexpr int kVerifyFrames = 50;

    enum class Phase {
        Sending,   // writes are staged and sent
        Verifying, // all sent; waiting for the unit to report them
        Finished,  // all reported, or kVerifyFrames passed (see notTaken)
        Stopped,   // the link was lost or the unit switched
    };

    explicit RestoreRun(RestorePlan plan);

    // An accepted frame (live or table) and what the unit reports with it: the values it
    // reports are checked, then the next write is staged unless one still waits to go out.
    // Returns the position staged.
    std::optional<int> onAcceptedFrame(LinkState &state, const Calibration &reported);
    // A parameter frame went out; the staged write's, when it is for its position.
    void onParameterSent(const protocol::HostFrame &frame);
    // Nothing more is staged. A write staged but not yet sent is taken back from the pending
    // writes, unless an editor has staged that position since, so that it is not sent later on
    // its own (the table's positions survive a link loss).
    void stop(LinkState &state);

    Phase phase() const { return m_phase; }
    const RestorePlan &plan() const { return m_plan; }
    int total() const { return static_cast<int>(m_plan.writes.size()); }
    int sent() const { return m_sent; }
    // The writes sent whose values the unit did not report back (once Finished).
    std::vector<RestoreWrite> notTaken() const;

private:
    void checkReported(const Calibration &reported);

    RestorePlan m_plan;
    Phase m_phase = Phase::Sending;
    int m_sent = 0;            // writes that went out, in plan order
    bool m_staged = false;     // the write at m_sent is staged and waits to go out
    std::vector<bool> m_taken; // the unit reported the write's bytes after it went out
    int m_framesSinceLast = 0; // accepted frames since the last write went out
};

} // namespace logic

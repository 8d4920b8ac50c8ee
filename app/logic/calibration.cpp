/*
 * Turns the unit's reported frames into a Calibration of keyed settings, checks and compares
 * calibrations, and plans and runs a restore. reportedCalibration() is the core: it reads each
 * setting's bytes from the live frame (positions 1 to 15) or the table frame (33 to 59), together
 * with the window's text for them. checkCalibration() and settingOfFrame() rebuild frames with
 * liveFrameOf() and tableFrameOf() and report them again to see what the unit would show.
 * planRestore() stages each differing file value through the window's own editors on a copy of the
 * unit's state, keeping only writes the editor reproduces byte for byte. RestoreRun then hands
 * those writes out one at a time, and counts one as taken once a later report shows its bytes.
 */
#include "logic/calibration.h"

#include "logic/identification.h"
#include "logic/livedecode.h"
#include "logic/lotdate.h"
#include "logic/turbotable.h"
#include "protocol/frames.h"
#include "protocol/models.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace logic {
namespace {

// Prefixes of the window's captions; the stored model and lot keep only the text after them.
constexpr std::string_view kModelPrefix = "Model: ";
constexpr std::string_view kLotPrefix = "LOT: ";
// Positions up to this one are read from the live frame, and higher ones from the table frame.
constexpr int kLastLivePosition = 15;

// In the order readback() shows them.
constexpr std::array<UnitSetting, 8> kIgnitionSettings{{
    {"adRpm", SettingKind::Editor, 3, Editor::AdRpm},
    {"dwell", SettingKind::Editor, 1, Editor::Dwell},
    {"baseCurve", SettingKind::Editor, 5, Editor::Base},
    {"adLoad", SettingKind::Editor, 11, Editor::AdLoad},
    {"maxRpm", SettingKind::Editor, 9, Editor::MaxRpm},
    {"ratedRpm", SettingKind::Editor, 7, Editor::RatedRpm},
    {"cylinderMask", SettingKind::CylinderMask, 12},
    {"lotDate", SettingKind::LotDate, 14},
}};

// Each entry gives the key, how the value is staged, its parameter position and the window editor
// that stages and shows it. The same Editor stands for different values per model: AdRpm stages
// idleInitSet at position 5 here, but adRpm at position 3 on an ignition unit.
constexpr std::array<UnitSetting, 12> kAirFuelSettings{{
    {"afInitSet", SettingKind::Editor, 1, Editor::AfSet},
    {"afMaxIdle", SettingKind::Editor, 2, Editor::AfMax},
    {"afMin", SettingKind::Editor, 3, Editor::AfMin},
    {"afAdjust", SettingKind::Editor, 4, Editor::AfAdj},
    {"idleInitSet", SettingKind::Editor, 5, Editor::AdRpm},
    {"idleMin", SettingKind::Editor, 11, Editor::AdLoad},
    {"tpsIdleMax", SettingKind::Editor, 13, Editor::Dwell},
    {"idleSpeed", SettingKind::Editor, 6, Editor::Base},
    {"maxRpm", SettingKind::Editor, 9, Editor::MaxRpm},
    {"ratedRpm", SettingKind::Editor, 7, Editor::RatedRpm},
    {"mode", SettingKind::Mode, 12},
    {"lotDate", SettingKind::LotDate, 14},
}};

// One key per table cell, in cell order; unitSettings() adds them only for air/fuel units.
constexpr std::array<std::string_view, kTableCells> kCellKeys{
    "table.cell00", "table.cell01", "table.cell02", "table.cell03", "table.cell04", "table.cell05",
    "table.cell06", "table.cell07", "table.cell08", "table.cell09", "table.cell10", "table.cell11",
    "table.cell12", "table.cell13", "table.cell14", "table.cell15", "table.cell16", "table.cell17"};

// Returns the text without the prefix, or all of it when the prefix is absent.
std::string withoutPrefix(std::string_view text, std::string_view prefix)
{
    if (text.starts_with(prefix))
        text.remove_prefix(prefix.size());
    return std::string(text);
}

// "Max RPM: 6500.0 (r/min)" gives "Max RPM" and "6500.0 (r/min)".
std::pair<std::string, std::string> splitCaption(std::string_view caption)
{
    // A caption without ": " gives the whole caption as the label and nothing shown. Trailing
    // spaces before the colon are dropped from the label.
    const auto colon = caption.find(": ");
    if (colon == std::string_view::npos)
        return {std::string(caption), {}};
    std::string_view label = caption.substr(0, colon);
    while (!label.empty() && label.back() == ' ')
        label.remove_suffix(1);
    return {std::string(label), std::string(caption.substr(colon + 2))};
}

// Cells 0 to 7 are the turbo speeds and 8 to 15 their steps, so cell 10 reads "Turbo Control 3
// Step". Cells 16 and 17 are the blow-off speed and step.
std::string cellLabel(int cell)
{
    if (cell < 8)
        return "Turbo Control " + std::to_string(cell + 1) + " RPM";
    if (cell < 16)
        return "Turbo Control " + std::to_string(cell - 7) + " Step";
    return cell == 16 ? "Blow off RPM" : "Blow off Step";
}

// Returns 0 when the identification lists no maximum for the editor.
std::int32_t editorMax(const Identification &id, Editor e)
{
    for (const auto &m : id.editorMax)
        if (m.editor == e)
            return m.max;
    return 0;
}

// "C Cyl" reads "C"; the other boxes keep their caption.
std::string_view cylinderName(std::string_view caption)
{
    constexpr std::string_view kSuffix = " Cyl";
    if (caption.size() > kSuffix.size() && caption.ends_with(kSuffix))
        caption.remove_suffix(kSuffix.size());
    return caption;
}

// A checkbox: its bit in the mask byte and the caption shown for it.
struct Box
{
    std::size_t bit = 0;
    std::string_view caption;
};

// The boxes a unit shows (every box when the model is not known), by the captions the window
// gives them, as a technician counts the cylinders: A to F whichever bit each has (A is bit 5 on
// a 6-cylinder unit, bit 3 on a 4-cylinder one), then the boxes that are no cylinder (GAS, A/F)
// in their bits' order.
std::vector<Box> boxesInOrder(const std::optional<Identification> &id)
{
    std::vector<Box> boxes;
    for (std::size_t i = 0; i < kCylinderBoxMeaning.size(); ++i) {
        if (id && !id->cylinderBoxShown[i])
            continue;
        boxes.push_back({i, id ? id->cylinderBoxCaption[i].value_or(kCylinderBoxMeaning[i])
                               : kCylinderBoxMeaning[i]});
    }
    // One-letter names (cylinders) sort first, alphabetically. The comparator finds any two other
    // boxes equal, so the stable sort keeps those in bit order.
    std::stable_sort(boxes.begin(), boxes.end(), [](const Box &a, const Box &b) {
        const std::string_view aName = cylinderName(a.caption);
        const std::string_view bName = cylinderName(b.caption);
        const bool aCyl = aName.size() == 1;
        const bool bCyl = bName.size() == 1;
        if (aCyl != bCyl)
            return aCyl;
        return aCyl && aName < bName;
    });
    return boxes;
}

// The checked boxes of the mask by the captions the window gives them; hidden boxes are left
// out.
std::string cylinderText(const Identification &id, std::uint8_t mask)
{
    std::string text;
    for (const Box &box : boxesInOrder(id)) {
        if (!((mask >> box.bit) & 1u))
            continue;
        if (!text.empty())
            text += ", ";
        text += box.caption;
    }
    // A mask with no shown box checked reads "none".
    return text.empty() ? "none" : text;
}

// Files written before the boxes were listed A to F name them in their bits' order: the same
// boxes in another order are the same value.
bool sameBoxes(std::string_view a, std::string_view b)
{
    // Splits on ", " and sorts, so "A, C" and "C, A" compare equal; "none" is one part like any
    // name.
    const auto parts = [](std::string_view text) {
        std::vector<std::string_view> list;
        for (std::size_t from = 0;;) {
            const std::size_t comma = text.find(", ", from);
            list.push_back(text.substr(from, comma - from));
            if (comma == std::string_view::npos)
                break;
            from = comma + 2;
        }
        std::sort(list.begin(), list.end());
        return list;
    };
    return parts(a) == parts(b);
}

// Whether the table button shows decides the mode; the byte is only appended. A unit without the
// button but with the switch reads "Idle, turbo offered (3)" for byte 3.
std::string modeText(const Identification &id, std::uint8_t modeByte)
{
    std::string text = id.tableButtonShown.value_or(false) ? "Turbo" : "Idle";
    if (text == "Idle" && id.switchShown)
        text += ", turbo offered";
    return text + " (" + std::to_string(modeByte) + ")";
}

bool turboMode(const Identification &id)
{
    return id.tableButtonShown.value_or(false);
}

// Returns a copy of size bytes of the parameter image, starting at position.
std::vector<std::uint8_t> imageBytes(const LinkState &state, int position, int size)
{
    const auto first = state.ParamImage.begin() + position;
    return {first, first + size};
}

int word(const std::vector<std::uint8_t> &bytes)
{
    // Two bytes are read big-endian, so 0x2E 0xB1 gives 46*256 + 177 = 11953. A single byte is
    // itself, and an empty list throws from at().
    return bytes.size() == 2 ? bytes[0] * 256 + bytes[1] : bytes.at(0);
}

} // namespace

// Lists an air/fuel or ignition unit's settings in readback order, with the 18 table cells
// appended when asked; any other model code has none.
std::vector<UnitSetting> unitSettings(int modelCode, bool withTable)
{
    std::vector<UnitSetting> settings;
    if (protocol::isAirFuel(modelCode)) {
        settings.assign(kAirFuelSettings.begin(), kAirFuelSettings.end());
        if (withTable) {
            for (int c = 0; c < kTableCells; ++c)
                settings.push_back({kCellKeys[static_cast<std::size_t>(c)], SettingKind::TableCell,
                                    cellPosition(c), Editor::AdRpm, c});
        }
    } else if (protocol::isIgnition(modelCode)) {
        settings.assign(kIgnitionSettings.begin(), kIgnitionSettings.end());
    }
    return settings;
}

std::optional<UnitSetting> findSetting(int modelCode, std::string_view key)
{
    // Searches with the table cells included, so a cell key is found whatever the table state.
    for (const UnitSetting &s : unitSettings(modelCode, true))
        if (s.key == key)
            return s;
    return std::nullopt;
}

int settingSize(int modelCode, const UnitSetting &setting)
{
    return protocol::parameterWidth(modelCode, setting.position);
}

// Returns the first setting with the key, or null.
const SettingValue *Calibration::find(std::string_view key) const
{
    for (const SettingValue &v : settings)
        if (v.key == key)
            return &v;
    return nullptr;
}

// Returns nothing when the live frame's model is not identified. A LinkState holding only the
// model's values is enough for readback() to caption the editors, given the identification's
// maxima for MaxRpm and RatedRpm.
std::optional<Calibration> reportedCalibration(EcuFrame liveFrame,
                                               std::span<const std::uint8_t> tableFrame)
{
    const auto id = identify(liveFrame);
    if (!id)
        return std::nullopt;
    LinkState unit;
    applyModelValues(*id, unit);
    const std::vector<ReadbackRow> rows = readback(
        liveFrame, unit, {editorMax(*id, Editor::MaxRpm), editorMax(*id, Editor::RatedRpm)});

    Calibration c;
    c.unit.modelByte = id->modelByte;
    c.unit.modelCode = id->modelCode;
    c.unit.model = withoutPrefix(id->modelLine, kModelPrefix);
    const bool airFuel = protocol::isAirFuel(id->modelCode);
    // Only an air/fuel unit carries a mode byte, read from frame offset 19.
    if (airFuel)
        c.unit.modeByte = liveFrame[19];
    c.unit.lot = withoutPrefix(lotCaption(protocol::word(liveFrame, 17, 16)), kLotPrefix);

    // The table counts as read only when the unit shows the table button and a whole table frame
    // came. Ignition units have no table state. An air/fuel unit missing either condition reads
    // NotRead, and its cells are then left out.
    const bool tableRead = turboMode(*id) && tableFrame.size() >= protocol::kEcuFrameSize;
    c.table = !airFuel ? TableState::None : tableRead ? TableState::Read : TableState::NotRead;
    const auto cells = showTable(tableRead ? tableFrame : std::span<const std::uint8_t>{});

    for (const UnitSetting &setting : unitSettings(id->modelCode, tableRead)) {
        SettingValue v;
        v.key = std::string(setting.key);
        v.position = setting.position;
        const int size = settingSize(id->modelCode, setting);
        // Each of the setting's bytes comes from the live frame for positions up to 15 and from
        // the table frame above, with each position mapped to its frame offset.
        for (int p = setting.position; p < setting.position + size; ++p) {
            const int offset =
                p <= kLastLivePosition ? protocol::liveOffset(p) : protocol::tableOffset(p);
            const auto source =
                p <= kLastLivePosition ? std::span<const std::uint8_t>(liveFrame) : tableFrame;
            v.bytes.push_back(source[static_cast<std::size_t>(offset)]);
        }
        switch (setting.kind) {
        case SettingKind::Editor:
            // Label and shown text come from the editor's readback caption. With no such row both
            // stay empty, and with several rows the last wins.
            for (const ReadbackRow &row : rows)
                if (row.editor == setting.editor)
                    std::tie(v.label, v.shown) = splitCaption(row.caption);
            break;
        case SettingKind::CylinderMask:
            v.label = "Cylinders";
            v.shown = cylinderText(*id, v.bytes[0]);
            break;
        case SettingKind::Mode:
            v.label = "Mode";
            v.shown = modeText(*id, v.bytes[0]);
            break;
        case SettingKind::LotDate:
            v.label = "Lot date";
            v.shown = c.unit.lot;
            break;
        case SettingKind::TableCell:
            v.label = cellLabel(setting.cell);
            // A cell the table does not show reads empty.
            v.shown = cells[static_cast<std::size_t>(setting.cell)].value_or("");
            break;
        }
        c.settings.push_back(std::move(v));
    }
    return c;
}

// Returns what the unit would show for a setting once this parameter frame's write is taken: the
// frame's bytes replace those at their positions in copies of both frames, which are then reported
// again. Returns nothing for a non-parameter frame, a position outside 1 to 15 and 33 to 59, or a
// table position without a whole table frame. It also returns nothing for an unidentified model,
// or when no setting has that position and width.
std::optional<SettingValue> settingOfFrame(EcuFrame liveFrame,
                                           std::span<const std::uint8_t> tableFrame,
                                           const protocol::HostFrame &frame)
{
    const auto parsed = protocol::parseHostFrame(frame);
    if (!parsed || parsed->kind != protocol::ParsedHostFrame::Kind::Parameter)
        return std::nullopt;
    std::array<std::uint8_t, protocol::kEcuFrameSize> live{};
    std::copy(liveFrame.begin(), liveFrame.end(), live.begin());
    std::vector<std::uint8_t> table(tableFrame.begin(), tableFrame.end());
    const std::array<std::uint8_t, 2> bytes{parsed->first, parsed->second};
    for (int i = 0; i < parsed->width; ++i) {
        const int p = parsed->position + i;
        const auto byte = bytes[static_cast<std::size_t>(i)];
        if (p >= 1 && p <= kLastLivePosition)
            live[static_cast<std::size_t>(protocol::liveOffset(p))] = byte;
        else if (p >= 33 && p <= 59 && table.size() >= protocol::kEcuFrameSize)
            table[static_cast<std::size_t>(protocol::tableOffset(p))] = byte;
        else
            return std::nullopt;
    }
    const auto unit = reportedCalibration(live, table);
    if (!unit)
        return std::nullopt;
    for (const SettingValue &v : unit->settings)
        if (v.position == parsed->position && std::cmp_equal(v.bytes.size(), parsed->width))
            return v;
    return std::nullopt;
}

// Builds a live frame holding only the start and end markers, the model byte and the settings'
// bytes at positions 1 to 15; every other byte is 0.
std::array<std::uint8_t, protocol::kEcuFrameSize> liveFrameOf(const Calibration &c)
{
    std::array<std::uint8_t, protocol::kEcuFrameSize> f{};
    f[0] = protocol::kEcuStart;
    f[1] = c.unit.modelByte;
    f[31] = protocol::kEcuEnd;
    for (const SettingValue &v : c.settings) {
        for (std::size_t i = 0; i < v.bytes.size(); ++i) {
            const int p = v.position + static_cast<int>(i);
            if (p >= 1 && p <= kLastLivePosition)
                f[static_cast<std::size_t>(protocol::liveOffset(p))] = v.bytes[i];
        }
    }
    return f;
}

std::vector<std::uint8_t> tableFrameOf(const Calibration &c)
{
    // Returns no frame at all unless the table was read. Otherwise only positions 33 to 59 are
    // filled, after the start, table-kind and end bytes.
    if (c.table != TableState::Read)
        return {};
    std::vector<std::uint8_t> f(protocol::kEcuFrameSize, 0);
    f[0] = protocol::kEcuStart;
    f[1] = protocol::kTableKind;
    f[31] = protocol::kEcuEnd;
    for (const SettingValue &v : c.settings) {
        for (std::size_t i = 0; i < v.bytes.size(); ++i) {
            const int p = v.position + static_cast<int>(i);
            if (p >= 33 && p <= 59)
                f[static_cast<std::size_t>(protocol::tableOffset(p))] = v.bytes[i];
        }
    }
    return f;
}

// Returns the first way the calibration fails to be one the unit could report. Checks run in
// order: the model fields against the model table, then each setting's key, position and size
// against the model's list, then what the same bytes show when reported again. Each problem gives
// the expected value before the value found.
std::optional<CalibrationProblem> checkCalibration(const Calibration &c)
{
    const auto model = protocol::modelByByte(c.unit.modelByte);
    if (!model)
        return CalibrationProblem{
            CalibrationFault::UnknownModel, "modelByte", {}, std::to_string(c.unit.modelByte)};
    if (c.unit.modelCode != model->modelCode)
        return CalibrationProblem{CalibrationFault::UnitDisagrees, "modelCode",
                                  std::to_string(model->modelCode),
                                  std::to_string(c.unit.modelCode)};
    const std::string line = withoutPrefix(model->modelLine, kModelPrefix);
    if (c.unit.model != line)
        return CalibrationProblem{CalibrationFault::UnitDisagrees, "model", line, c.unit.model};
    if (model->isAirFuel != c.unit.modeByte.has_value())
        return CalibrationProblem{CalibrationFault::UnitDisagrees, "modeByte", {}, {}};
    // An air/fuel calibration needs a table state other than None, and an ignition one must have
    // None.
    if ((c.table == TableState::None) == model->isAirFuel)
        return CalibrationProblem{CalibrationFault::TableState, "table", {}, {}};

    const std::vector<UnitSetting> expected =
        unitSettings(model->modelCode, c.table == TableState::Read);
    for (const SettingValue &v : c.settings) {
        const auto setting = std::find_if(expected.begin(), expected.end(),
                                          [&](const UnitSetting &s) { return s.key == v.key; });
        const auto count = std::count_if(c.settings.begin(), c.settings.end(),
                                         [&](const SettingValue &o) { return o.key == v.key; });
        // Rejects a key the model does not have, or one listed twice.
        if (setting == expected.end() || count != 1)
            return CalibrationProblem{CalibrationFault::UnknownSetting, v.key, {}, {}};
        if (v.position != setting->position)
            return CalibrationProblem{CalibrationFault::WrongPosition, v.key,
                                      std::to_string(setting->position),
                                      std::to_string(v.position)};
        const int size = settingSize(model->modelCode, *setting);
        if (v.bytes.size() != static_cast<std::size_t>(size))
            return CalibrationProblem{CalibrationFault::WrongSize, v.key, std::to_string(size),
                                      std::to_string(v.bytes.size())};
    }
    // Every setting the model has must be present, with table cells included when the table is
    // read.
    for (const UnitSetting &s : expected)
        if (!c.find(s.key))
            return CalibrationProblem{CalibrationFault::MissingSetting, std::string(s.key), {}, {}};

    // What the same bytes would show, had the unit reported them.
    const std::vector<std::uint8_t> table = tableFrameOf(c);
    const auto shown = reportedCalibration(liveFrameOf(c), table);
    if (!shown)
        return CalibrationProblem{
            CalibrationFault::UnknownModel, "modelByte", {}, std::to_string(c.unit.modelByte)};
    // For example, a file saying Read for a unit whose bytes do not show the table button reports
    // NotRead here.
    if (shown->table != c.table)
        return CalibrationProblem{CalibrationFault::TableState, "table", {}, {}};
    if (shown->unit.modeByte != c.unit.modeByte)
        return CalibrationProblem{
            CalibrationFault::UnitDisagrees, "modeByte",
            shown->unit.modeByte ? std::to_string(*shown->unit.modeByte) : std::string(),
            c.unit.modeByte ? std::to_string(*c.unit.modeByte) : std::string()};
    if (shown->unit.lot != c.unit.lot)
        return CalibrationProblem{CalibrationFault::UnitDisagrees, "lot", shown->unit.lot,
                                  c.unit.lot};
    for (const SettingValue &s : shown->settings) {
        const SettingValue *v = c.find(s.key);
        if (!v)
            return CalibrationProblem{CalibrationFault::MissingSetting, s.key, {}, {}};
        const auto setting = findSetting(model->modelCode, s.key);
        const bool boxes = setting && setting->kind == SettingKind::CylinderMask;
        // Cylinder lists compare as sets of boxes; every other shown text must match exactly.
        if (v->shown != s.shown && !(boxes && sameBoxes(v->shown, s.shown)))
            return CalibrationProblem{CalibrationFault::ShownDisagrees, s.key, s.shown, v->shown};
    }
    return std::nullopt;
}

namespace {

// "Cylinders: A on, C off"; nothing when only boxes the unit hides changed, as the window
// shows no change then.
std::optional<std::string> cylinderChanges(std::uint8_t modelByte, std::uint8_t before,
                                           std::uint8_t after)
{
    // The boxes and their captions come from identifying a frame that holds only the model byte.
    // When that gives no identification, every box is listed.
    std::array<std::uint8_t, protocol::kEcuFrameSize> frame{};
    frame[1] = modelByte;
    std::vector<std::string> changed;
    for (const Box &box : boxesInOrder(identify(frame))) {
        const bool was = (before >> box.bit) & 1u;
        const bool is = (after >> box.bit) & 1u;
        if (was != is)
            changed.push_back(std::string(cylinderName(box.caption)) + (is ? " on" : " off"));
    }
    if (changed.empty())
        return std::nullopt;
    std::string text = "Cylinders:";
    for (std::size_t i = 0; i < changed.size(); ++i)
        text += (i ? ", " : " ") + changed[i];
    return text;
}

} // namespace

// Produces one line per setting both calibrations hold with different bytes, in after's order;
// settings only one of them holds are left out. Cylinder masks list the boxes switched. Other
// settings read "label old → new", with "-" for empty text and the key when there is no label.
std::vector<std::string> describeChanges(const Calibration &before, const Calibration &after)
{
    std::vector<std::string> lines;
    for (const SettingValue &now : after.settings) {
        const SettingValue *was = before.find(now.key);
        if (!was || was->bytes == now.bytes)
            continue;
        const auto findSetting = logic::findSetting(after.unit.modelCode, now.key);
        if (findSetting && findSetting->kind == SettingKind::CylinderMask && !was->bytes.empty() &&
            !now.bytes.empty()) {
            if (auto line = cylinderChanges(after.unit.modelByte, was->bytes[0], now.bytes[0]))
                lines.push_back(std::move(*line));
            continue;
        }
        const auto shown = [](const std::string &v) { return v.empty() ? std::string("-") : v; };
        lines.push_back((now.label.empty() ? now.key : now.label) + " " + shown(was->shown) +
                        " \u2192 " + shown(now.shown));
    }
    return lines;
}

// Rows follow the unit's order, then come the file's other keys. Bytes decide a difference when
// the model codes match, and shown text decides otherwise. differs is set only when both sides
// hold the value.
Comparison compareCalibrations(const Calibration &ecu, const Calibration &file)
{
    Comparison result;
    const bool sameCode = ecu.unit.modelCode == file.unit.modelCode;
    const auto add = [&](const SettingValue *e, const SettingValue *f) {
        ComparisonRow row;
        row.key = e ? e->key : f->key;
        row.label = e ? e->label : f->label;
        if (e)
            row.ecu = e->shown;
        if (f)
            row.file = f->shown;
        if (e && f)
            row.differs = sameCode ? e->bytes != f->bytes : e->shown != f->shown;
        result.differences += row.differs ? 1 : 0;
        result.rows.push_back(std::move(row));
    };
    // The unit's settings in its order, with the file's table cells where the unit's table was
    // not read; then what only the file has.
    const std::vector<UnitSetting> order =
        unitSettings(ecu.unit.modelCode, ecu.table != TableState::None);
    for (const UnitSetting &s : order) {
        const SettingValue *e = ecu.find(s.key);
        const SettingValue *f = file.find(s.key);
        if (e || f)
            add(e, f);
    }
    for (const SettingValue &f : file.settings) {
        const bool listed = std::any_of(order.begin(), order.end(),
                                        [&](const UnitSetting &s) { return s.key == f.key; });
        if (!listed)
            add(nullptr, &f);
    }
    return result;
}

namespace {

// Plans the writes of one restore against a copy of the unit's state, on which each write is
// staged by its editor as it is planned.
class Planner
{
public:
    Planner(const Calibration &ecu, const Calibration &file, bool serviceMode,
            const EditorRanges &ranges)
        : m_ecu(ecu), m_file(file), m_ranges(ranges)
    {
        // The unit is identified from a live frame rebuilt from its calibration; an unknown unit
        // throws.
        const auto id = identify(liveFrameOf(ecu));
        if (!id)
            throw std::invalid_argument("the unit is no model the tool knows");
        m_id = *id;
        applyModelValues(m_id, m_unit);
        m_unit.serviceMode = serviceMode;
        m_unit.tableFrame = tableFrameOf(ecu);
        // Reading the file's live frame back against the unit's state gives, per editor, the
        // slider value for the file's value.
        m_fileRows = readback(liveFrameOf(file), m_unit,
                              {ranges.max(Editor::MaxRpm), ranges.max(Editor::RatedRpm)});
    }

    RestorePlan plan()
    {
        std::vector<UnitSetting> cells;
        for (const UnitSetting &setting : unitSettings(m_ecu.unit.modelCode, true)) {
            const SettingValue *f = m_file.find(setting.key);
            const SettingValue *e = m_ecu.find(setting.key);
            // Settings the file lacks, or that already match the unit, are left alone; a setting
            // only the file has is still planned.
            if (!f || (e && e->bytes == f->bytes))
                continue;
            if (setting.kind == SettingKind::TableCell) {
                // Cells wait until the other settings are planned, so tableOrder() can order them.
                // Without a read table each cell is skipped, as a table not read or a unit not in
                // turbo mode.
                if (m_ecu.table == TableState::Read)
                    cells.push_back(setting);
                else
                    skip(*f, e,
                         turboMode(m_id) ? SkipReason::TableNotRead
                                         : SkipReason::TableNotInTurboMode);
                continue;
            }
            stage(setting, *f, e);
        }
        for (const UnitSetting &setting : tableOrder(cells))
            stage(setting, *m_file.find(setting.key), m_ecu.find(setting.key));
        return std::move(m_plan);
    }

private:
    void skip(const SettingValue &f, const SettingValue *e, SkipReason reason)
    {
        // The unit's shown text stays empty when the unit lacks the setting.
        RestoreSkip s{f.key, f.label, {}, f.shown, reason};
        if (e)
            s.ecu = e->shown;
        m_plan.skips.push_back(std::move(s));
    }

    // Stages the file's value with the setting's own editor on the planning copy; the write
    // is kept when the editor stages exactly the file's bytes at the setting's position.
    void stage(const UnitSetting &setting, const SettingValue &f, const SettingValue *e)
    {
        // Each write starts from the unit's own state, not from earlier writes, except for the
        // table cells below.
        LinkState unit = m_unit;
        const auto reason = stageOn(unit, setting, f);
        if (reason) {
            skip(f, e, *reason);
            return;
        }
        const auto bytes = imageBytes(unit, setting.position, static_cast<int>(f.bytes.size()));
        // A setting whose editor did not mark its position pending, or staged other bytes there,
        // is not written.
        if (!unit.PendingWrite[static_cast<std::size_t>(setting.position)] || bytes != f.bytes) {
            skip(f, e, SkipReason::EditorCannotSet);
            return;
        }
        m_plan.writes.push_back({f.key, f.label, f.shown, setting.position, bytes});
        // The cells after this one see it in the table, as the unit will report it.
        if (setting.kind == SettingKind::TableCell) {
            for (std::size_t i = 0; i < bytes.size(); ++i)
                m_unit.tableFrame[static_cast<std::size_t>(
                    protocol::tableOffset(setting.position + static_cast<int>(i)))] = bytes[i];
        }
    }

    std::optional<SkipReason> stageOn(LinkState &unit, const UnitSetting &setting,
                                      const SettingValue &f) const
    {
        switch (setting.kind) {
        case SettingKind::Editor: {
            const auto row =
                std::find_if(m_fileRows.begin(), m_fileRows.end(),
                             [&](const ReadbackRow &r) { return r.editor == setting.editor; });
            const std::int32_t max = m_ranges.max(setting.editor);
            // The slider value must lie between 0 and the editor's maximum from the ranges. A
            // Locked result is skipped as locked outside service mode.
            if (row == m_fileRows.end() || row->sliderValue < 0 || row->sliderValue > max)
                return SkipReason::EditorCannotSet;
            setEditorFocus(unit, setting.editor, true);
            const StageResult r = editorChange(unit, setting.editor, row->sliderValue, max);
            if (r.status == StageStatus::Locked)
                return SkipReason::LockedOutsideServiceMode;
            return std::nullopt;
        }
        case SettingKind::CylinderMask: {
            // The file's mask byte is clicked in as eight checkboxes, bit 0 first, with the box
            // group focused.
            std::array<bool, 8> checked{};
            for (std::size_t i = 0; i < checked.size(); ++i)
                checked[i] = (f.bytes[0] >> i) & 1u;
            unit.editFocus[kCylinderBoxSlot] = true;
            cylinderBoxClick(unit, checked);
            return std::nullopt;
        }
        case SettingKind::Mode:
            return SkipReason::ModeNeverWritten;
        case SettingKind::LotDate: {
            if (!unit.serviceMode)
                return SkipReason::LotDateOutsideServiceMode;
            // Unpacks the lot word as lotWord() packed it. 11953 gives year 2000 + 23, month 177 /
            // 32 = 5 and day 177 % 32 = 17, so 2023-05-17. A word that is no real date stages
            // nothing, so stage() skips it.
            const int l = word(f.bytes);
            stageLotDate(unit, {2000 + l / 512, (l % 512) / 32, l % 32});
            return std::nullopt;
        }
        case SettingKind::TableCell: {
            TableEditState edit;
            const CellClickResult click = cellClick(unit, edit, setting.cell);
            if (!click.Max)
                return SkipReason::EditorCannotSet;
            // Speed cells count back from the slider's maximum by the period above the cell's
            // offset: with Max 200 and CellOffset 50, a period of 120 gives 130. Step cells invert
            // the byte, so 200 gives 55.
            const std::int64_t value =
                isSpeedCell(setting.cell)
                    ? std::int64_t{*click.Max} - (word(f.bytes) - edit.CellOffset)
                    : 255 - std::int64_t{f.bytes[0]};
            if (value < 0 || value > *click.Max)
                return SkipReason::EditorCannotSet;
            setTableSliderFocus(unit, edit, true);
            tableSliderChange(unit, edit, *click.Max, static_cast<std::int32_t>(value));
            return std::nullopt;
        }
        }
        return SkipReason::EditorCannotSet;
    }

    // The table editor keeps a speed cell between its neighbours' periods. Cells whose period
    // falls are written from the right, cells whose period rises from the left, so that each
    // stays within its neighbours as the cells before it left them when the file's table keeps
    // the editor's order itself; then the blow-off speed and the steps.
    std::vector<UnitSetting> tableOrder(const std::vector<UnitSetting> &cells) const
    {
        // A setting that either side lacks counts as period 0.
        const auto period = [](const SettingValue *v) { return v ? word(v->bytes) : 0; };
        std::vector<UnitSetting> falling, rising, others;
        for (const UnitSetting &s : cells) {
            // Cells 8 to 17 (the steps and the blow-off pair) go last, in their given order.
            if (s.cell > 7) {
                others.push_back(s);
                continue;
            }
            const bool falls = period(m_file.find(s.key)) < period(m_ecu.find(s.key));
            (falls ? falling : rising).push_back(s);
        }
        // With cells 2 and 5 falling and cell 3 rising, the order is 5, 2, 3.
        std::reverse(falling.begin(), falling.end());
        falling.insert(falling.end(), rising.begin(), rising.end());
        falling.insert(falling.end(), others.begin(), others.end());
        return falling;
    }

    // Held as references; the planner is built and used within planRestore() only.
    const Calibration &m_ecu;
    const Calibration &m_file;
    const EditorRanges &m_ranges;
    Identification m_id;
    LinkState m_unit; // the unit's model values, service mode and table, nothing staged
    // Per editor, what the file's values read back as; this is the source of the slider values.
    std::vector<ReadbackRow> m_fileRows;
    RestorePlan m_plan;
};

} // namespace

RestorePlan planRestore(const Calibration &ecu, const Calibration &file, bool serviceMode,
                        const EditorRanges &ranges)
{
    // Both model codes must match, and Planner throws for a unit it cannot identify.
    if (ecu.unit.modelCode != file.unit.modelCode)
        throw std::invalid_argument("a calibration is restored only to a unit of its model code");
    return Planner(ecu, file, serviceMode, ranges).plan();
}

// Keeps one taken flag per write. With no writes the run is finished at once.
RestoreRun::RestoreRun(RestorePlan plan)
    : m_plan(std::move(plan)), m_taken(m_plan.writes.size(), false)
{
    if (m_plan.writes.empty())
        m_phase = Phase::Finished;
}

std::optional<int> RestoreRun::onAcceptedFrame(LinkState &state, const Calibration &reported)
{
    // Each accepted frame is first checked for writes it shows as taken.
    checkReported(reported);
    // At most one write is staged at a time; the next waits until onParameterSent() sees this one
    // go out.
    if (m_phase != Phase::Sending || m_staged)
        return std::nullopt;
    // The write's bytes go straight into the image at its position, that position is marked
    // pending, and the caller gets the position.
    const RestoreWrite &w = m_plan.writes[static_cast<std::size_t>(m_sent)];
    std::copy(w.bytes.begin(), w.bytes.end(),
              state.ParamImage.begin() + static_cast<std::ptrdiff_t>(w.position));
    state.PendingWrite[static_cast<std::size_t>(w.position)] = true;
    m_staged = true;
    return w.position;
}

void RestoreRun::onParameterSent(const protocol::HostFrame &frame)
{
    if (m_phase != Phase::Sending || !m_staged)
        return;
    // Byte 2 holds the frame's position; a frame for another position leaves the staged write
    // waiting.
    if (frame[2] != m_plan.writes[static_cast<std::size_t>(m_sent)].position)
        return;
    m_staged = false;
    ++m_sent;
    // After the last write, the run checks up to kVerifyFrames accepted frames for the unit to
    // report them all.
    if (m_sent == total()) {
        m_phase = Phase::Verifying;
        m_framesSinceLast = 0;
    }
}

void RestoreRun::stop(LinkState &state)
{
    if (m_phase != Phase::Sending && m_phase != Phase::Verifying)
        return;
    if (m_staged) {
        const RestoreWrite &w = m_plan.writes[static_cast<std::size_t>(m_sent)];
        // The pending flag is cleared only while the image still holds this write's bytes, so a
        // value staged over it at that position is still sent.
        if (imageBytes(state, w.position, static_cast<int>(w.bytes.size())) == w.bytes)
            state.PendingWrite[static_cast<std::size_t>(w.position)] = false;
        m_staged = false;
    }
    m_phase = Phase::Stopped;
}

void RestoreRun::checkReported(const Calibration &reported)
{
    if (m_phase != Phase::Sending && m_phase != Phase::Verifying)
        return;
    // A write counts once the unit reports its bytes after it went out.
    for (int i = 0; i < m_sent; ++i) {
        const RestoreWrite &w = m_plan.writes[static_cast<std::size_t>(i)];
        const SettingValue *v = reported.find(w.key);
        if (v && v->bytes == w.bytes)
            m_taken[static_cast<std::size_t>(i)] = true;
    }
    if (m_phase != Phase::Verifying)
        return;
    // Counts accepted frames since the last write went out; all writes taken finishes early.
    ++m_framesSinceLast;
    const bool all = std::all_of(m_taken.begin(), m_taken.end(), [](bool t) { return t; });
    if (all || m_framesSinceLast >= kVerifyFrames)
        m_phase = Phase::Finished;
}

// Lists writes that went out but were never reported back; writes never sent, after a stop, are
// not listed.
std::vector<RestoreWrite> RestoreRun::notTaken() const
{
    std::vector<RestoreWrite> writes;
    for (int i = 0; i < m_sent; ++i)
        if (!m_taken[static_cast<std::size_t>(i)])
            writes.push_back(m_plan.writes[static_cast<std::size_t>(i)]);
    return writes;
}

} // namespace logic

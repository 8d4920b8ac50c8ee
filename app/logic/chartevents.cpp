/*
 * Turns the datalog's event words into chart markers, and the cylinder mask into one lane per
 * cylinder. ChartEventReader::read classifies each text by prefix or exact match and remembers the
 * model byte of the latest model line. describeParameter uses that byte to name a later parameter
 * edit: it builds a live frame and a table frame carrying the value and asks reportedCalibration
 * what the window would show. cylinderLaneBits asks identify() which mask bit each lettered
 * cylinder box reads. decimateLane splits the history at its unit events so that each sample is
 * read with the bits of the unit current at its time.
 */
#include "logic/chartevents.h"

#include "logic/calibration.h"
#include "logic/datalogcolumns.h"
#include "logic/identification.h"
#include "protocol/frames.h"
#include "protocol/models.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace logic {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kLastLivePosition = 15;
constexpr int kFirstTablePosition = 33;
constexpr int kLastTablePosition = 60;
// The history's last column, which decimateLane reads as the cylinder mask.
constexpr std::size_t kMaskColumn = kChartColumns - 1;
// A six-cylinder ignition unit: the lanes of a unit that is not known.
constexpr std::uint8_t kSixCylinderModelByte = 6;

std::string rawParameter(int position, int value)
{
    // The datalog's own wording, which parseParameter reads back.
    return "parameter " + std::to_string(position) + " = " + std::to_string(value);
}

// "parameter 3 = 613" read back; nothing for other words.
std::optional<std::pair<int, int>> parseParameter(std::string_view text)
{
    constexpr std::string_view kPrefix = "parameter ";
    constexpr std::string_view kEquals = " = ";
    if (!text.starts_with(kPrefix))
        return std::nullopt;
    text.remove_prefix(kPrefix.size());
    const auto number = [](std::string_view digits) -> std::optional<int> {
        int n = 0;
        // Accepts only a nonempty run of digits, with an optional leading minus, that fills the
        // whole text and fits an int; anything else gives nothing.
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty())
            return std::nullopt;
        return n;
    };
    // The first " = " splits the rest: "parameter 3 = 613" gives position 3 and value 613.
    const auto equals = text.find(kEquals);
    if (equals == std::string_view::npos)
        return std::nullopt;
    const auto position = number(text.substr(0, equals));
    const auto value = number(text.substr(equals + kEquals.size()));
    if (!position || !value)
        return std::nullopt;
    return std::pair{*position, *value};
}

} // namespace

std::string describeParameter(std::optional<std::uint8_t> modelByte, int position, int value)
{
    const std::string raw = rawParameter(position, value);
    const auto model = modelByte ? protocol::modelByByte(*modelByte) : std::nullopt;
    // Unknown units and positions past the table's last keep the raw text.
    if (!model || position < 0 || position > kLastTablePosition)
        return raw;
    const int width = protocol::parameterWidth(model->modelCode, position);
    // The value must fit the parameter's width in bytes: a one-byte parameter takes 0..255, a
    // two-byte one 0..65535.
    if (value < 0 || value >= (1 << (8 * width)))
        return raw;

    // The frames that would report this value: the calibration reads it as the window shows
    // it. The other bytes are 0, which makes an A/F unit's mode a turbo one, so that its table
    // is read too.
    std::array<std::uint8_t, protocol::kEcuFrameSize> live{};
    live[0] = protocol::kEcuStart;
    live[1] = *modelByte;
    live[protocol::kEcuFrameSize - 1] = protocol::kEcuEnd;
    std::array<std::uint8_t, protocol::kEcuFrameSize> table{};
    table[0] = protocol::kEcuStart;
    table[1] = protocol::kTableKind;
    table[protocol::kEcuFrameSize - 1] = protocol::kEcuEnd;
    for (int k = 0; k < width; ++k) {
        const int p = position + k;
        // A two-byte value goes in high byte first: 613 puts 2 at the position and 101 at the next
        // one.
        const auto byte =
            static_cast<std::uint8_t>(width == 2 && k == 0 ? value >> 8 : value & 0xFF);
        // Positions 1..15 sit in the live frame and 33..60 in the table frame; a byte that would
        // land at 0 or between the two ranges keeps the raw text.
        if (p >= 1 && p <= kLastLivePosition)
            live[static_cast<std::size_t>(protocol::liveOffset(p))] = byte;
        else if (p >= kFirstTablePosition && p <= kLastTablePosition)
            table[static_cast<std::size_t>(protocol::tableOffset(p))] = byte;
        else
            return raw;
    }
    const auto reported = reportedCalibration(live, table);
    if (!reported)
        return raw;
    // The first labelled setting at this position names the value, using its shown text when it
    // has one and the plain number otherwise.
    for (const SettingValue &s : reported->settings) {
        if (s.position != position || s.label.empty())
            continue;
        return s.label + " = " + (s.shown.empty() ? std::to_string(value) : s.shown);
    }
    return raw;
}

std::optional<std::uint8_t> modelByteOfLine(std::string_view modelLine)
{
    // Tries every possible byte; the first model whose line matches exactly wins.
    for (int b = 0; b <= 0xFF; ++b) {
        const auto model = protocol::modelByByte(static_cast<std::uint8_t>(b));
        if (model && model->modelLine == modelLine)
            return model->modelByte;
    }
    return std::nullopt;
}

ChartEvent ChartEventReader::read(double time, std::string_view text)
{
    ChartEvent e;
    e.time = time;
    e.text = std::string(text);
    // The checks run in order and the first match decides; a text that matches none keeps its own
    // words and the kind ChartEvent starts with.
    if (text.starts_with("connect port ")) {
        e.kind = ChartEventKind::Connect;
    } else if (text.starts_with(datalogevent::linkLost(std::string_view()))) {
        e.kind = ChartEventKind::LinkLost;
    } else if (text == datalogevent::kWrite) {
        e.kind = ChartEventKind::Write;
        e.text = "Write";
    } else if (text == datalogevent::kSwitch) {
        e.kind = ChartEventKind::Switch;
        e.text = "Switch";
    } else if (const auto parameter = parseParameter(text)) {
        e.kind = ChartEventKind::Edit;
        e.text = describeParameter(m_modelByte, parameter->first, parameter->second);
    } else if (const auto modelByte = modelByteOfLine(text)) {
        e.kind = ChartEventKind::Unit;
        e.modelByte = *modelByte;
        // Later parameter rows are described for this unit.
        m_modelByte = modelByte;
    }
    return e;
}

ChartUnit chartUnitOf(std::span<const std::uint8_t> liveFrame)
{
    // A frame shorter than a full ECU frame gives a default ChartUnit.
    if (liveFrame.size() < protocol::kEcuFrameSize)
        return {};
    return {liveFrame[1], protocol::word(liveFrame, 17, 16)};
}

std::array<std::optional<int>, kCylinderLanes>
cylinderLaneBits(std::optional<std::uint8_t> modelByte)
{
    std::array<std::uint8_t, protocol::kEcuFrameSize> frame{};
    // A missing or unknown model byte, or one that is no ignition unit, falls back to the
    // six-cylinder byte.
    frame[1] = modelByte.value_or(kSixCylinderModelByte);
    auto id = identify(frame);
    if (!id || !protocol::isIgnition(id->modelCode)) {
        frame[1] = kSixCylinderModelByte;
        id = identify(frame);
    }
    std::array<std::optional<int>, kCylinderLanes> bits;
    // If even that is not identified, every lane stays empty.
    if (!id)
        return bits;
    for (std::size_t i = 0; i < kCylinderBoxMeaning.size(); ++i) {
        if (!id->cylinderBoxShown[i])
            continue;
        const std::string_view caption = id->cylinderBoxCaption[i].value_or(kCylinderBoxMeaning[i]);
        // "C Cyl" is cylinder C; the other boxes are no cylinder.
        if (caption.size() != 5 || !caption.ends_with(" Cyl"))
            continue;
        const auto lane =
            std::find(kCylinderLaneNames.begin(), kCylinderLaneNames.end(), caption.front());
        if (lane != kCylinderLaneNames.end())
            bits[static_cast<std::size_t>(lane - kCylinderLaneNames.begin())] = static_cast<int>(i);
    }
    return bits;
}

double laneLevel(std::size_t lane, bool on)
{
    // Lane 0 (A) is centred at 5.5 and lane 5 (F) at 0.5, so lane A moves between 5.2 (off) and
    // 5.8 (on).
    const double middle = static_cast<double>(kCylinderLanes - lane) - 0.5;
    return middle + (on ? 0.3 : -0.3);
}

std::vector<ChartPoint> decimateLane(const ChartHistory &history, std::size_t lane,
                                     std::optional<std::uint8_t> modelByte, TimeRange range,
                                     int columns)
{
    if (lane >= kCylinderLanes)
        return {};
    // The lane's bit from each unit event on, the first for the samples before any.
    struct Segment
    {
        double from;
        std::optional<int> bit;
    };
    // addEvent refuses events earlier than the newest time, so unit events come in time order and
    // the segments stay sorted for upper_bound.
    std::vector<Segment> segments{
        {-std::numeric_limits<double>::infinity(), cylinderLaneBits(modelByte)[lane]}};
    for (std::size_t e = 0; e < history.eventCount(); ++e) {
        const ChartEvent &event = history.event(e);
        if (event.kind == ChartEventKind::Unit)
            segments.push_back({event.time, cylinderLaneBits(event.modelByte)[lane]});
    }
    return decimateWith(history, range, columns, [&](std::size_t i) {
        const double t = history.time(i);
        // The last segment that starts at or before the sample.
        const auto after =
            std::upper_bound(segments.begin(), segments.end(), t,
                             [](double time, const Segment &s) { return time < s.from; });
        // prev is always valid because the first segment starts at minus infinity and history
        // times are never NaN.
        const std::optional<int> bit = std::prev(after)->bit;
        const double mask = history.value(kMaskColumn, i);
        if (!bit || std::isnan(mask))
            return kNaN;
        // The mask is rounded to an integer before its bits are read; a set bit draws the lane as
        // on.
        const auto bits = static_cast<unsigned>(std::lround(mask));
        return laneLevel(lane, ((bits >> *bit) & 1u) != 0);
    });
}

} // namespace logic

/*
 * Models the simulated unit's parameter image and how it reacts to the tool. A four-row table ties
 * each unit to its name and model byte. defaultImage fills a fresh image from a UnitConfig. handle
 * checks each parsed host frame, then stores parameter bytes, starts streaming, copies the image
 * into m_flash on a write command, or switches configuration. m_stored is the working image that
 * liveFrame and tableFrame copy into each outgoing frame. m_flash holds only what was last written
 * or restored.
 */
#include "model/ecu.h"

#include "protocol/models.h"
#include "protocol/temperature.h"

#include <algorithm>
#include <cmath>

namespace ecusim {

namespace {

struct UnitEntry
{
    Unit unit;
    std::string_view name;
    std::uint8_t modelByte;
};

// Any unit missing from these rows falls back to the first row, ign6, through entryOf.
constexpr std::array<UnitEntry, 4> kUnits{{
    {Unit::Ign6, "ign6", 6},
    {Unit::Ign4, "ign4", 4},
    {Unit::Af606, "af606", 16},
    {Unit::Af404, "af404", 14},
}};

const UnitEntry &entryOf(Unit unit)
{
    for (const auto &e : kUnits)
        if (e.unit == unit)
            return e;
    // Never fails: an unlisted unit gets ign6's name and model byte.
    return kUnits.front();
}

// What the tool makes of the unit's model byte: its model code, and whether it is an A/F unit.
protocol::ModelEntry modelOf(Unit unit)
{
    const auto model = protocol::modelByByte(entryOf(unit).modelByte);
    return model ? *model : protocol::ModelEntry{};
}

int codeOf(Unit unit)
{
    return modelOf(unit).modelCode;
}

// Base curve words carry the editor value plus this offset (the tool subtracts the same).
int baseOffsetOf(Unit unit)
{
    // Ign4 uses 24832 and every other unit uses 38400, so a base curve of 2000 is stored as 40400
    // on ign6.
    return unit == Unit::Ign4 ? 24832 : 38400;
}

// Big-endian with no bounds check: 0x9DD0 puts 0x9D at position and 0xD0 at position+1, so the
// caller keeps position+1 inside the image.
void put16(Image &image, int position, unsigned value)
{
    image[static_cast<std::size_t>(position)] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    image[static_cast<std::size_t>(position) + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

unsigned get16(const Image &image, int position)
{
    return image[static_cast<std::size_t>(position)] * 256u +
           image[static_cast<std::size_t>(position) + 1];
}

std::uint16_t clampWord(double value)
{
    // The negated test also sends NaN to 0. Values at or above 65535 saturate, and the rest round
    // half away from zero, so 1234.5 becomes 1235.
    if (!(value > 0))
        return 0;
    if (value >= 65535.0)
        return 65535;
    return static_cast<std::uint16_t>(std::lround(value));
}

// Little-endian over two neighbouring frame offsets: the tool reads wHigh,Low.
void putLive(EcuFrame &frame, std::size_t low, std::uint16_t value)
{
    // Byte order is the reverse of put16: 0x1234 puts 0x34 at low and 0x12 at low+1.
    frame[low] = static_cast<std::uint8_t>(value & 0xFF);
    frame[low + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t voltsRaw(double volts)
{
    return clampWord(volts * protocol::kCountsPerVolt);
}

std::string hexByte(unsigned b)
{
    // Only the low eight bits count: 0x3C gives "3C".
    static constexpr char digits[] = "0123456789ABCDEF";
    return {digits[(b >> 4) & 0xF], digits[b & 0xF]};
}

} // namespace

std::string_view unitName(Unit unit)
{
    return entryOf(unit).name;
}

std::optional<Unit> unitByName(std::string_view name)
{
    for (const auto &e : kUnits)
        if (e.name == name)
            return e.unit;
    return std::nullopt;
}

std::uint8_t modelByteOf(Unit unit)
{
    return entryOf(unit).modelByte;
}

bool isAirFuel(Unit unit)
{
    return modelOf(unit).isAirFuel;
}

std::uint16_t lotWord(const LotDate &date)
{
    // Year is reduced to 0..99 even when negative: -1 gives 99. The word packs year from bit 9 up,
    // month in bits 5..8 and day in bits 0..4, so 99, 15, 31 gives 51199.
    const int year = ((date.year % 100) + 100) % 100;
    return static_cast<std::uint16_t>(year * 512 + (date.month & 0xF) * 32 + (date.day & 0x1F));
}

std::uint16_t periodWord(int modelCode, double rpm)
{
    // A non-positive code or rpm, or NaN rpm, yields 0. Any real speed yields at least 1, so
    // ratedSpeed can treat 0 as no speed. The word shrinks as rpm rises.
    if (modelCode <= 0 || !(rpm > 0))
        return 0;
    const double period = protocol::kSpeedClock / modelCode / rpm;
    return std::max<std::uint16_t>(1, clampWord(period));
}

Image Ecu::defaultImage(const UnitConfig &config)
{
    Image image{};
    const int code = codeOf(config.unit);
    auto speedWord = [code](double rpm) { return periodWord(code, rpm); };

    if (!ecusim::isAirFuel(config.unit)) {
        // A 6-cylinder unit's Max RPM editor reaches only about 6000 r/min, so its limits sit
        // below that; the 4-cylinder unit has room for the usual 6500 / 5500.
        const bool six = config.unit == Unit::Ign6;
        // Ignition words hold the editor value plus an offset: Dwell 150 is stored as 350, and
        // Ad/RPM 100 as 612.
        put16(image, 1, 150 + 200);                        // Dwell 150
        put16(image, 3, 100 + 512);                        // Ad/RPM 100
        put16(image, 5, 2000 + baseOffsetOf(config.unit)); // Base Curve 2000
        put16(image, 7, speedWord(six ? 5000 : 5500));     // Rated RPM
        put16(image, 9, speedWord(six ? 5800 : 6500));     // Max RPM
        image[11] = 8;                                     // Ad/Load
        image[12] = 255;                                   // every cylinder in use
    } else {
        // A/F motor settings are stored inverted as 255 minus the value, so 120 becomes 135.
        image[1] = 255 - 120; // A/F motor init set 120
        image[2] = 255 - 180; // A/F motor max as idle 180
        image[3] = 255 - 40;  // A/F motor min 40
        image[4] = 10;        // A/F motor adjust
        image[5] = 255 - 120; // idle motor init set 120
        // The idle byte is the idle clock divided by the model code and 850 r/min, rounded.
        image[6] = static_cast<std::uint8_t>(
            std::lround(protocol::kIdleSpeedClock / code / 850.0)); // idle 850
        put16(image, 7, speedWord(5500));                           // Rated RPM
        put16(image, 9, speedWord(6500));                           // Max RPM
        image[11] = 255 - 30;                                       // idle motor min 30
        switch (config.mode) {
        case AfMode::Idle:
            image[12] = kModeIdle;
            break;
        case AfMode::IdleTurboOffered:
            image[12] = kModeIdleTurboOffered;
            break;
        case AfMode::Turbo:
            image[12] = kModeTurbo;
            break;
        }
        // TPS idle max is stored as the setting plus 15.
        image[13] = 40 + 15; // TPS idle max 40
        // Turbo/RPM table: eight control points rising from 2000 to 5500 r/min with rising
        // steps, and the blow-off point at 6000 r/min.
        for (int c = 0; c < 8; ++c) {
            // For c from 0 to 7, the speeds 2000, 2500 … 5500 go into words at 33..47. The step
            // bytes at 49..56 run 235, 215 … 95.
            put16(image, 33 + 2 * c, speedWord(2000 + 500 * c));
            image[static_cast<std::size_t>(49 + c)] = static_cast<std::uint8_t>(255 - 20 * (c + 1));
        }
        put16(image, 57, speedWord(6000));
        image[59] = 255 - 200;
    }
    // Every unit gets the lot word at 14..15.
    put16(image, 14, lotWord(config.lot));
    return image;
}

Ecu::Ecu(const UnitConfig &config)
    : m_unit(config.unit), m_offerOther(!ecusim::isAirFuel(config.unit) && config.offerOther),
      m_stored(defaultImage(config)), m_flash{config.unit, m_stored}
{}

int Ecu::modelCode() const
{
    return codeOf(m_unit);
}

std::uint8_t Ecu::offerByte() const
{
    // Only an ignition unit with the offer gives a non-zero byte: 3 on ign6, 2 on ign4. liveFrame
    // sends it in f[2].
    if (isAirFuel() || !m_offerOther)
        return 0;
    return m_unit == Unit::Ign6 ? 3 : 2;
}

AfMode Ecu::mode() const
{
    switch (m_stored[12]) {
    case kModeIdle:
        return AfMode::Idle;
    case kModeIdleTurboOffered:
        return AfMode::IdleTurboOffered;
    // Any byte other than the two idle values reads as Turbo, including the table request
    // kModeTurboWithTable.
    default:
        return AfMode::Turbo;
    }
}

bool Ecu::tableFramesOn() const
{
    return isAirFuel() && m_stored[12] == kModeTurboWithTable;
}

std::optional<std::string> Ecu::restoreFlash(const FlashContent &content)
{
    // An ignition unit built with the offer may restore the other ignition unit's flash and adopts
    // that unit. Any other mismatch is refused and changes nothing.
    const bool twin = m_offerOther && !ecusim::isAirFuel(content.unit) && !isAirFuel();
    if (content.unit != m_unit && !twin) {
        return "it holds the parameters of an " + std::string(unitName(content.unit)) +
               " unit, not of an " + std::string(unitName(m_unit)) +
               (isAirFuel() || ecusim::isAirFuel(content.unit)
                    ? std::string()
                    : std::string(" (the other cylinder count needs --offer)"));
    }
    // Unit, working image and flash all come from the file together. The streaming state is left
    // as it was.
    m_unit = content.unit;
    m_stored = content.image;
    m_flash = content;
    return std::nullopt;
}

Reaction Ecu::handle(const protocol::ParsedHostFrame &frame)
{
    using Kind = protocol::ParsedHostFrame::Kind;
    // Unknown frames and bad checksums are turned away first, so neither can touch the image.
    if (frame.kind == Kind::Unknown)
        return {Reaction::Kind::UnknownFrame, {}, "ignored"};
    if (!frame.checksumOk)
        return {Reaction::Kind::BadChecksum, {}, "ignored"};
    if (frame.kind == Kind::Parameter)
        return storeParameter(frame);

    switch (frame.code) {
    case protocol::kCmdConnect:
        // A second connect starts nothing new. main calls schedule.connected only on Connected.
        if (m_streaming)
            return {Reaction::Kind::AlreadyStreaming, {}, "already streaming"};
        m_streaming = true;
        return {Reaction::Kind::Connected, {}, "live frames start"};
    case protocol::kCmdWrite:
        // Takes the current unit and image. main saves this copy to the flash file on Written.
        m_flash = {m_unit, m_stored};
        return {Reaction::Kind::Written, {}, "parameters stored in flash"};
    case protocol::kCmdSwitch:
        return switchConfiguration();
    default:
        return {Reaction::Kind::UnknownCommand, {}, "unknown command, ignored"};
    }
}

Reaction Ecu::storeParameter(const protocol::ParsedHostFrame &frame)
{
    // The check covers the last byte written: a two-byte frame at p needs p+1 below kImageSize.
    // Bytes come from first, then second.
    const int last = frame.position + frame.width - 1;
    if (frame.position < 0 || last >= static_cast<int>(protocol::kImageSize))
        return {Reaction::Kind::PositionOutOfRange, {}, "position out of range, ignored"};

    // Taken before storing, so TableStarted is reported only by the frame that turns table frames
    // on.
    const bool tablesBefore = tableFramesOn();
    Reaction r{Reaction::Kind::Stored, {}, {}};
    bool modeKept = false;
    const std::uint8_t bytes[2] = {frame.first, frame.second};
    for (int i = 0; i < frame.width; ++i) {
        const int p = frame.position + i;
        const std::uint8_t value = bytes[i];
        // An A/F unit's mode byte changes only through the switch command; the one value it
        // takes from a parameter frame is the table request, and only in turbo mode.
        if (isAirFuel() && p == 12 && !(value == kModeTurboWithTable && mode() == AfMode::Turbo)) {
            modeKept = true;
            continue;
        }
        m_stored[static_cast<std::size_t>(p)] = value;
        r.positions.push_back(p);
    }

    std::string stored;
    for (int p : r.positions)
        stored += (stored.empty() ? "" : ", ") + std::to_string(p) + "=" +
                  hexByte(m_stored[static_cast<std::size_t>(p)]);
    std::vector<std::string> parts;
    if (!stored.empty())
        parts.push_back("stored " + stored);
    // ModeByteKept applies only when nothing else was stored. A two-byte frame at 11 stays Stored
    // and reports both parts.
    if (modeKept) {
        parts.push_back("mode byte 12 kept at " + std::to_string(m_stored[12]));
        if (r.positions.empty())
            r.kind = Reaction::Kind::ModeByteKept;
    }
    // TableStarted replaces whichever kind was set before.
    if (!tablesBefore && tableFramesOn()) {
        r.kind = Reaction::Kind::TableStarted;
        parts.push_back("table frames start");
    }
    for (const auto &part : parts)
        r.detail += (r.detail.empty() ? "" : "; ") + part;
    return r;
}

Reaction Ecu::switchConfiguration()
{
    if (isAirFuel()) {
        // In table mode, mode() reads Turbo, so a switch moves to IdleTurboOffered and stops the
        // table frames.
        switch (mode()) {
        case AfMode::Idle:
            return {Reaction::Kind::SwitchNotOffered, {}, "turbo not offered, ignored"};
        case AfMode::IdleTurboOffered:
            m_stored[12] = kModeTurbo;
            return {Reaction::Kind::Switched, {12}, "idle -> turbo"};
        case AfMode::Turbo:
            m_stored[12] = kModeIdleTurboOffered;
            return {Reaction::Kind::Switched, {12}, "turbo -> idle"};
        }
    }
    if (!m_offerOther)
        return {Reaction::Kind::SwitchNotOffered, {}, "other cylinder count not offered, ignored"};

    // The displayed settings survive the switch: the base curve keeps its editor value and the
    // RPM limits keep their speeds, although the words behind them change with the count.
    const Image before = m_stored;
    const Unit from = m_unit;
    const Unit to = from == Unit::Ign6 ? Unit::Ign4 : Unit::Ign6;
    // Speed words are periods that scale with one over the code. Multiplying by codeFrom/codeTo
    // keeps each r/min: a ratio of 1.5 turns 1000 into 1500.
    const double ratio = static_cast<double>(codeOf(from)) / codeOf(to);
    // Keeps the editor value: 40400 on ign6 (editor 2000) becomes 26832 on ign4. The result is
    // clamped to 0..65535.
    const int base = static_cast<int>(get16(m_stored, 5)) - baseOffsetOf(from) + baseOffsetOf(to);
    put16(m_stored, 5, static_cast<unsigned>(std::clamp(base, 0, 65535)));
    for (int p : {7, 9}) {
        const unsigned w = get16(m_stored, p);
        // A zero word stays zero, and a non-zero word is never scaled down to zero.
        if (w != 0)
            put16(m_stored, p, std::max<unsigned>(1, clampWord(w * ratio)));
    }
    if (to == Unit::Ign4)
        m_stored[12] |= 0x30; // the two cylinders a 4-cylinder unit lacks read as in use
    m_unit = to;
    Reaction r{
        Reaction::Kind::Switched, {}, from == Unit::Ign6 ? "6 -> 4 cylinders" : "4 -> 6 cylinders"};
    // Lists every byte that differs from the copy taken before the switch, including 12 when the
    // bits were newly set.
    for (int p = 0; p < static_cast<int>(protocol::kImageSize); ++p)
        if (m_stored[static_cast<std::size_t>(p)] != before[static_cast<std::size_t>(p)])
            r.positions.push_back(p);
    return r;
}

EcuFrame Ecu::liveFrame(const LiveValues &v) const
{
    // Layout: start byte, model byte, and two status bytes. Six little-endian words sit at 4..15,
    // stored bytes 1..15 at their live offsets, and the end byte at 31.
    EcuFrame f{};
    f[0] = protocol::kEcuStart;
    f[1] = modelByte();
    if (isAirFuel()) {
        // Motor steps are inverted like their image bytes, after clamping to 0..255.
        f[2] = static_cast<std::uint8_t>(255 - std::clamp(v.idleStep, 0, 255));
        f[3] = static_cast<std::uint8_t>(255 - std::clamp(v.afStep, 0, 255));
    } else {
        f[2] = offerByte();
        f[3] = 0;
    }
    putLive(f, 4, voltsRaw(v.o2Volts));
    putLive(f, 6, clampWord(protocol::rawFromTemperature(v.airCelsius)));
    // MAP is turned from kPa into volts before being scaled to counts.
    putLive(f, 8, voltsRaw(v.mapKpa / protocol::kKpaPerVolt));
    putLive(f, 10, clampWord(protocol::rawFromTemperature(v.coolantCelsius)));
    putLive(f, 12, voltsRaw(v.tpsVolts));
    putLive(f, 14, periodWord(modelCode(), v.rpm));
    for (int p = 1; p <= 15; ++p)
        f[static_cast<std::size_t>(protocol::liveOffset(p))] =
            m_stored[static_cast<std::size_t>(p)];
    f[31] = protocol::kEcuEnd;
    return f;
}

EcuFrame Ecu::tableFrame() const
{
    EcuFrame f{};
    f[0] = protocol::kEcuStart;
    // The second byte marks a table frame, where a live frame carries the model byte. Bytes 33..59
    // hold the Turbo/RPM table and blow-off point.
    f[1] = protocol::kTableKind;
    for (int p = 33; p <= 59; ++p)
        f[static_cast<std::size_t>(protocol::tableOffset(p))] =
            m_stored[static_cast<std::size_t>(p)];
    f[31] = protocol::kEcuEnd;
    return f;
}

double Ecu::idleSpeedTarget() const
{
    // Only an A/F unit with a non-zero byte 6 derives its target, clamped to 500..2000 r/min. All
    // others use 850.
    if (isAirFuel() && m_stored[6] != 0)
        return std::clamp(protocol::idleSpeedFromByte(modelCode(), m_stored[6]), 500.0, 2000.0);
    return 850.0;
}

double Ecu::ratedSpeed() const
{
    const unsigned r = get16(m_stored, 7);
    // A zero word means no rated speed and returns 0.
    return r == 0 ? 0.0 : protocol::speedFromPeriod(modelCode(), r);
}

} // namespace ecusim

/*
 * Turns the user's slider and cylinder-box changes into bytes of the LinkState's parameter image,
 * and turns a live ECU frame back into the captions, slider values and box colours the window
 * shows. Every staging path checks the editor's focus slot first, so values the readback sets are
 * never staged. editorChange picks positions and offsets by controller kind, and commit writes
 * them only once every byte is in range, then marks the first position pending. readback and
 * cylinderBoxesFromFrame only read the frame and the state.
 */
#include "logic/editors.h"

#include "numeric/format.h"
#include "protocol/frames.h"
#include "protocol/models.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace logic {
namespace {

bool focused(const LinkState &state, int slot)
{
    return state.editFocus[static_cast<std::size_t>(slot)];
}

// Up to two bytes for consecutive positions, checked before anything is written so that an
// out-of-range value leaves the image as it was.
struct Staging
{
    int position = 0;
    int count = 0;
    // Wide enough to carry values below 0 or above 255 until commit rejects them.
    std::array<std::int64_t, 2> bytes{};
};

Staging oneByte(int position, std::int64_t b)
{
    return {position, 1, {b, 0}};
}

// High byte first: Int(u / 256), then u mod 256.
Staging twoBytes(int position, std::int64_t u)
{
    // A word outside 0 to 65535 cannot split into two valid bytes, so both become -1 and commit
    // reports OutOfRange; 662 splits into 2 and 150.
    if (u < 0 || u > 0xFFFF)
        return {position, 2, {-1, -1}};
    return {position, 2, {u / 256, u % 256}};
}

StageResult commit(LinkState &state, const Staging &s)
{
    // Every byte is checked before any is written, so a bad second byte never leaves the first one
    // changed.
    for (int i = 0; i < s.count; ++i)
        if (s.bytes[static_cast<std::size_t>(i)] < 0 || s.bytes[static_cast<std::size_t>(i)] > 255)
            return {StageStatus::OutOfRange, -1};
    for (int i = 0; i < s.count; ++i)
        state.ParamImage[static_cast<std::size_t>(s.position + i)] =
            static_cast<std::uint8_t>(s.bytes[static_cast<std::size_t>(i)]);
    // Only the first position is flagged, even for a two-byte parameter.
    state.PendingWrite[static_cast<std::size_t>(s.position)] = true;
    return {StageStatus::Staged, s.position};
}

std::string speedCaption(std::string_view text, int modelCode, int word)
{
    std::string caption(text);
    // A word of 0 gives the bare text, so speedFromPeriod is never called with a zero period.
    if (word != 0) {
        caption += numeric::format(protocol::speedFromPeriod(modelCode, word), "0.0");
        caption += " (r/min)";
    }
    return caption;
}

std::string joined(std::string_view text, long long n)
{
    std::string caption(text);
    caption += std::to_string(n);
    return caption;
}

} // namespace

bool stagesOnScroll(Editor e)
{
    switch (e) {
    case Editor::AfSet:
    case Editor::AfMax:
    case Editor::AfMin:
    case Editor::AfAdj:
        return false;
    default:
        return true;
    }
}

bool editorLocked(const LinkState &state, Editor e)
{
    return (e == Editor::Dwell || e == Editor::Base) && protocol::isIgnition(state.modelCode) &&
           !state.serviceMode;
}

StageResult editorChange(LinkState &state, Editor e, std::int32_t value, std::int32_t sliderMax)
{
    // A change the user did not make, such as the readback moving the slider, stops here before
    // anything is staged.
    if (!focused(state, focusSlot(e)))
        return {StageStatus::NoFocus, -1};

    const std::int64_t v = value;
    const std::int64_t max = sliderMax;
    const int model = state.modelCode;

    // The A/F motor editors write the same positions whatever the controller kind.
    switch (e) {
    case Editor::AfSet:
        // The A/F sliders run inverted: AfSet at 55 stores 255 - 55 = 200 at position 1, and a
        // value above 255 gives a negative byte and OutOfRange.
        return commit(state, oneByte(1, 255 - v));
    case Editor::AfMax:
        return commit(state, oneByte(2, 255 - v));
    case Editor::AfMin:
        return commit(state, oneByte(3, 255 - v));
    case Editor::AfAdj:
        return commit(state, oneByte(4, v));
    default:
        break;
    }

    // The editors below depend on the controller kind, so an unidentified model stages nothing.
    if (!protocol::isAirFuel(model) && !protocol::isIgnition(model))
        return {StageStatus::NotIdentified, -1};

    switch (e) {
    case Editor::RatedRpm:
        // The RPM sliders count down from the slider's Max: Max 4167, offset 0 and value 4000 give
        // the word 167, stored as 0 and 167 at positions 7 and 8.
        return commit(state, twoBytes(7, max + state.ratedOffset - v));
    case Editor::MaxRpm:
        return commit(state, twoBytes(9, max + state.maxOffset - v));
    default:
        break;
    }

    if (protocol::isAirFuel(model)) {
        switch (e) {
        case Editor::AdRpm:
            return commit(state, oneByte(5, 255 - v));
        case Editor::Base:
            // Base on an A/F unit counts down from 250, not 255, the inverse of readback's 250 -
            // b(25).
            return commit(state, oneByte(6, 250 - v));
        case Editor::AdLoad:
            return commit(state, oneByte(11, 255 - v));
        case Editor::Dwell:
            // Adds 15, the inverse of readback's b(18) - 15.
            return commit(state, oneByte(13, v + 15));
        default:
            return {StageStatus::NotIdentified, -1};
        }
    }

    // Only ignition units get here, so the lock never applies to A/F Dwell and Base.
    if (editorLocked(state, e))
        return {StageStatus::Locked, -1};
    switch (e) {
    case Editor::Dwell:
        // Ignition words carry fixed offsets: Dwell at 50 stores 250 as bytes 0 and 250 at
        // positions 1 and 2, and readback subtracts 200 again.
        return commit(state, twoBytes(1, v + 200));
    case Editor::AdRpm:
        return commit(state, twoBytes(3, v + 512));
    case Editor::Base:
        return commit(state, twoBytes(5, v + state.baseOffset));
    case Editor::AdLoad:
        return commit(state, oneByte(11, v));
    default:
        return {StageStatus::NotIdentified, -1};
    }
}

std::uint8_t cylinderMask(int modelCode, const std::array<bool, 8> &checked)
{
    const auto bit = [&](std::size_t i, unsigned weight) { return checked[i] ? weight : 0u; };
    // Any model other than the two ignition kinds gets 255, every bit set.
    unsigned mask = 255;
    const auto model = protocol::modelCodeOf(modelCode);
    if (model == protocol::ModelCode::Ignition6) {
        mask = 0;
        // On a six-cylinder unit box i sets bit i: boxes 0, 2 and 5 checked give 1 + 4 + 32 = 37.
        for (std::size_t i = 0; i < 8; ++i)
            mask += bit(i, 1u << i);
    } else if (model == protocol::ModelCode::Ignition4) {
        // Boxes 4 and 5 are hidden on a 4-cylinder controller; their bits stay set.
        mask = bit(7, 128) + bit(6, 64) + 48 + bit(3, 8) + bit(2, 4) + bit(1, 2) + bit(0, 1);
    }
    return static_cast<std::uint8_t>(mask);
}

bool cylinderBoxClick(LinkState &state, const std::array<bool, 8> &checked)
{
    const bool staged = focused(state, kCylinderBoxSlot);
    if (staged) {
        state.ParamImage[12] = cylinderMask(state.modelCode, checked);
        state.PendingWrite[12] = true;
    }
    // The focus is released even when nothing was staged, so the next frame's readback may repaint
    // the boxes.
    state.editFocus[kCylinderBoxSlot] = false;
    return staged;
}

std::optional<std::array<CylinderBox, 8>> cylinderBoxesFromFrame(EcuFrame frame,
                                                                 const LinkState &state)
{
    if (!protocol::isIgnition(state.modelCode) || focused(state, kCylinderBoxSlot))
        return std::nullopt;
    std::array<CylinderBox, 8> boxes;
    const unsigned b19 = frame[19];
    for (std::size_t i = 0; i < 8; ++i) {
        // Bit i of byte 19 sets box i: 0x21 checks boxes 0 and 5 and gives the other six the
        // unchecked colours.
        const bool on = (b19 >> i) & 1u;
        boxes[i] = on ? CylinderBox{true, kCheckedBackColor, kCheckedForeColor}
                      : CylinderBox{false, kUncheckedBackColor, kUncheckedForeColor};
    }
    return boxes;
}

std::vector<ReadbackRow> readback(EcuFrame frame, const LinkState &state, RpmSliderMax rpmMax)
{
    const int model = requireModelCode(state.modelCode);
    std::vector<ReadbackRow> rows;
    rows.reserve(10);
    // Rows are built in 64 bits because base and the RPM values add offsets; the clamp keeps the
    // slider value within int32.
    const auto add = [&](Editor e, std::string caption, std::int64_t slider) {
        const auto value = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(slider, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max()));
        rows.push_back({e, std::move(caption), value});
    };
    const auto b = [&](std::size_t i) { return static_cast<int>(frame[i]); };

    if (protocol::isAirFuel(model)) {
        // Each A/F row undoes the inversion of editorChange: a byte 30 of 55 shows 200 and sets
        // the slider to 200.
        add(Editor::AfSet, joined("A/F Motor Init Set: ", 255 - b(30)), 255 - b(30));
        add(Editor::AfMax, joined("A/F Motor Max as Idle : ", 255 - b(29)), 255 - b(29));
        add(Editor::AfMin, joined("A/F Motor Min: ", 255 - b(28)), 255 - b(28));
        add(Editor::AfAdj, joined("A/F Motor Adj: ", b(27)), b(27));
        add(Editor::AdRpm, joined("Idle Motor Init Set: ", 255 - b(26)), 255 - b(26));
        add(Editor::AdLoad, joined("Idle Motor Min: ", 255 - b(20)), 255 - b(20));
        add(Editor::Dwell, "Tps Idle Max: " + numeric::format(b(18) * 5 / 256.0, "0.00 V"),
            b(18) - 15);
        // A zero byte shows 9999.0 rather than calling idleSpeedFromByte with 0.
        const double idleSpeed = b(25) == 0 ? 9999.0 : protocol::idleSpeedFromByte(model, b(25));
        add(Editor::Base, "Idle Speed Set: " + numeric::format(idleSpeed, "0.0") + " (r/min)",
            250 - b(25));
    } else {
        // Ignition rows read words from two frame bytes each and subtract the fixed offsets that
        // editorChange added.
        const int adRpm = protocol::word(frame, 28, 27) - 512;
        const int dwell = protocol::word(frame, 30, 29) - 200;
        const std::int64_t base = std::int64_t{protocol::word(frame, 26, 25)} - state.baseOffset;
        add(Editor::AdRpm, joined("Ad/RPM: ", adRpm), adRpm);
        add(Editor::Dwell, joined("Dwell: ", dwell), dwell);
        add(Editor::Base, joined("Base Curve: ", base), base);
        add(Editor::AdLoad, joined("Ad/Load: ", b(20)), b(20));
    }

    // Both kinds read Max RPM and Rated RPM the same way; the slider gets Max plus offset minus
    // the word, so Max 4167, offset 0 and word 167 give 4000.
    const int m = protocol::word(frame, 22, 21);
    const int r = protocol::word(frame, 24, 23);
    add(Editor::MaxRpm, speedCaption("Max RPM: ", model, m),
        std::int64_t{rpmMax.maxRpm} + state.maxOffset - m);
    add(Editor::RatedRpm, speedCaption("Rated RPM: ", model, r),
        std::int64_t{rpmMax.ratedRpm} + state.ratedOffset - r);
    return rows;
}

} // namespace logic

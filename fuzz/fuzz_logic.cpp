// The receive path's Qt-free half, as fast as the logic runs: bytes from the line are taken in
// 32-byte blocks as the serial component hands them over, a rejected block resynchronises on
// the next frame start, and each block goes through logic::receive, the function the window
// and the window-less runner call: it is routed, identifies the unit, is decoded and read
// back, moves the tachometer's scale, and, applied, paces one pending parameter. Edits, link
// losses and table requests come in between. Nothing may throw, every live value must be
// finite and every scale within its range, and every frame the pacing produces must be a
// well-formed parameter frame for a position that was pending.
//
// Input: a sequence of records, each starting with one byte h:
//   h < 0xC0   the line delivers the next h + 1 bytes (fewer at the end of the input)
//   0xC0-0xCF  an edit: the next three bytes choose the editor and a value; it stages with
//              the editor's focus held, as a slider move would
//   0xD0-0xDF  the link is lost
//   0xE0-0xEF  Cmd_TB is clicked (the table is asked for on an A/F unit)
//   0xF0-0xFF  the 4/6 (Idle/Turbo) switch: the unit is identified anew

#include "logic/editors.h"
#include "logic/linkstate.h"
#include "logic/receive.h"
#include "logic/switchcommands.h"

#include "protocol/frames.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_logic: %s\n", what);
    std::abort();
}

class Pipeline
{
public:
    void deliver(std::span<const std::uint8_t> bytes)
    {
        m_input.insert(m_input.end(), bytes.begin(), bytes.end());
        while (m_input.size() >= protocol::kEcuFrameSize) {
            if (m_seekFrameStart && !skipToFrameStart())
                break;
            const std::vector<std::uint8_t> block(m_input.begin(),
                                                  m_input.begin() + protocol::kEcuFrameSize);
            m_input.erase(m_input.begin(), m_input.begin() + protocol::kEcuFrameSize);
            receive(block);
        }
    }

    void edit(std::uint8_t which, std::int32_t value)
    {
        if (!m_state.identified)
            return;
        const logic::Editor e = logic::kEditors[which % logic::kEditors.size()];
        logic::setEditorFocus(m_state, e, true);
        // The RPM editors measure from their slider's Max, which the identification set.
        const std::int32_t sliderMax =
            e == logic::Editor::RatedRpm ? m_state.ratedRpmSliderMax : m_state.maxRpmSliderMax;
        logic::editorChange(m_state, e, value, sliderMax);
        logic::setEditorFocus(m_state, e, false);
    }

    void loseLink()
    {
        m_state.resetOnLinkLoss();
        m_input.clear();
    }

    void requestTable() { logic::turboButtonClick(m_state, "Turbo"); }

    void switchUnit()
    {
        m_state.forgetUnit();
        m_input.clear();
    }

private:
    bool skipToFrameStart()
    {
        m_seekFrameStart = false;
        const auto start = protocol::ecuFrameStart(m_input);
        if (!start)
            return true;
        if (*start > m_input.size())
            fail("a frame start beyond the bytes");
        m_input.erase(m_input.begin(), m_input.begin() + static_cast<std::ptrdiff_t>(*start));
        return m_input.size() >= protocol::kEcuFrameSize;
    }

    void receive(const std::vector<std::uint8_t> &block)
    {
        const logic::Received r = logic::receive(block, m_state);
        switch (r.kind) {
        case logic::Received::Kind::Resynchronise:
            // The port closes and reopens: what waited goes with it.
            m_input.clear();
            m_seekFrameStart = true;
            return;
        case logic::Received::Kind::UnitNotIdentified:
            if (m_state.identified)
                fail("an identified unit asked to be identified again");
            return;
        case logic::Received::Kind::Table:
            if (!std::equal(r.frame.begin(), r.frame.end(), m_state.tableFrame.begin(),
                            m_state.tableFrame.end()))
                fail("a table frame that was not stored");
            break;
        case logic::Received::Kind::Live:
            if (r.identification.has_value() == m_state.identified)
                fail("an identification for an identified unit, or none for a new one");
            checkLive(r);
            logic::applyWithoutControls(m_state, r);
            // THi may stay above a TMax lowered later (the gauge keeps it; the red zone is
            // then empty), but neither leaves the gauge's range of divisions.
            if (!(m_state.tachometer.TMax >= 0.0f && m_state.tachometer.TMax <= 100.0f &&
                  m_state.tachometer.THi >= 0.0f && m_state.tachometer.THi <= 100.0f))
                fail("the tachometer's scale left its ranges");
            break;
        }
        if (!logic::stillCurrent(m_state, r))
            fail("a frame went stale with nothing in between");
        pace();
    }

    void checkLive(const logic::Received &r)
    {
        const logic::LiveValues &live = r.live.values;
        if (!std::isfinite(live.engineSpeed) || !std::isfinite(live.o2) ||
            !std::isfinite(live.manifoldPressure) || !std::isfinite(live.throttle) ||
            !std::isfinite(live.airTemperature) || !std::isfinite(live.coolantTemperature))
            fail("a live value is not finite");
        for (const auto *bar : {&live.idleStepper, &live.afStepper})
            if (*bar && !((*bar)->fraction >= 0.0 && (*bar)->fraction <= 1.0))
                fail("a stepper bar beyond its panel");
        if (r.readback.empty())
            fail("a live frame without read-back rows");
        for (const logic::ReadbackRow &row : r.readback)
            if (row.caption.empty())
                fail("a read-back row without a caption");
    }

    void pace()
    {
        // A frame period after the last parameter frame: only the pending flags decide.
        m_now += logic::kParameterSpacing;
        const logic::PacingStep step = logic::frameApplied(m_state, m_now, false);
        if (step.askAgainAt)
            fail("a parameter frame held back a whole spacing after the last one");
        if (!step.send)
            return;
        const auto position = static_cast<std::size_t>(step.send->position);
        if (position >= LinkState::kImageSize || !m_state.PendingWrite[position])
            fail("a parameter for a position that was not pending");
        const auto parsed = protocol::parseHostFrame(step.send->frame);
        if (!parsed || parsed->kind != protocol::ParsedHostFrame::Kind::Parameter ||
            !parsed->checksumOk || parsed->position != step.send->position)
            fail("a malformed parameter frame");
        logic::parameterLeft(m_state, step.send->position, m_now);
        if (m_state.PendingWrite[position] || logic::paceParameters(m_state, m_now, false).send)
            fail("two parameter frames for one accepted frame");
    }

    LinkState m_state;
    std::chrono::nanoseconds m_now{0};
    std::vector<std::uint8_t> m_input;
    bool m_seekFrameStart = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Pipeline pipeline;
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t h = data[at++];
        if (h < 0xC0) {
            const std::size_t n = std::min<std::size_t>(h + 1u, size - at);
            pipeline.deliver({data + at, n});
            at += n;
        } else if (h < 0xD0) {
            if (size - at < 3)
                break;
            pipeline.edit(data[at], static_cast<std::int32_t>(data[at + 1] << 8 | data[at + 2]));
            at += 3;
        } else if (h < 0xE0) {
            pipeline.loseLink();
        } else if (h < 0xF0) {
            pipeline.requestTable();
        } else {
            pipeline.switchUnit();
        }
    }
    return 0;
}

// The receive path's Qt-free half, as fast as the logic runs: bytes from the line are taken in
// 32-byte blocks as the serial component hands them over, a rejected block resynchronises on
// the next frame start, and each accepted frame is routed, identifies the unit, is decoded and
// read back, moves the tachometer's scale, and paces one pending parameter. Edits, link losses
// and table requests come in between. Nothing may throw, and every frame the pacing produces
// must be a well-formed parameter frame for a position that was pending.
//
// Input: a sequence of records, each starting with one byte h:
//   h < 0xC0   the line delivers the next h + 1 bytes (fewer at the end of the input)
//   0xC0-0xCF  an edit: the next three bytes choose the editor and a value; it stages with
//              the editor's focus held, as a slider move would
//   0xD0-0xDF  the link is lost
//   0xE0-0xEF  Cmd_TB is clicked (the table is asked for on an A/F unit)
//   0xF0-0xFF  the 4/6 (Idle/Turbo) switch: the unit is identified anew

#include "logic/ecuframe.h"
#include "logic/editors.h"
#include "logic/identification.h"
#include "logic/linkstate.h"
#include "logic/livedecode.h"
#include "logic/pacing.h"
#include "logic/switchcommands.h"
#include "logic/tachometer.h"

#include "protocol/frames.h"

#include <algorithm>
#include <array>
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
        logic::editorChange(m_state, e, value, 8240);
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
        if (!protocol::isEcuFrame(block)) {
            // The port closes and reopens: what waited goes with it.
            m_input.clear();
            m_seekFrameStart = true;
            return;
        }
        const logic::EcuFrame frame = logic::ecuFrame(block);
        if (protocol::routeEcuFrame(frame, m_state.tableRequested) ==
            protocol::EcuFrameKind::Table) {
            m_state.tableFrame.assign(frame.begin(), frame.end());
        } else {
            if (!m_state.identified) {
                const auto id = logic::identify(frame);
                if (!id)
                    return;
                logic::applyModelValues(*id, m_state);
                m_state.identified = true;
            }
            decode(frame);
        }
        pace();
    }

    void decode(logic::EcuFrame frame)
    {
        // The decode and the read-back depend on nothing but the frame and the unit: a frame
        // that repeats the last one for the same unit gives the same values, checked once.
        const DecodeKey key{{},
                            m_state.modelCode,
                            m_state.baseOffset,
                            m_state.maxOffset,
                            m_state.ratedOffset,
                            m_state.modeText};
        if (!(m_lastDecoded &&
              std::equal(frame.begin(), frame.end(), m_lastDecoded->frame.begin()) &&
              m_lastDecoded->sameUnit(key))) {
            checkDecode(frame);
            m_lastDecoded = key;
            std::copy(frame.begin(), frame.end(), m_lastDecoded->frame.begin());
        }
        const logic::TachometerUpdate u =
            logic::tachometerUpdate(m_state.modelCode, protocol::word(frame, 22, 21),
                                    protocol::word(frame, 24, 23), m_scale);
        if (u.TMax)
            m_scale.assignTMax(*u.TMax);
        if (u.Max)
            m_scale.assignMax(*u.Max);
        if (u.THi)
            m_scale.assignTHi(*u.THi);
        // THi may stay above a TMax lowered later (the gauge keeps it; the red zone is then
        // empty), but neither leaves the gauge's range of divisions.
        if (!(m_scale.TMax >= 0.0f && m_scale.TMax <= 100.0f && m_scale.THi >= 0.0f &&
              m_scale.THi <= 100.0f))
            fail("the tachometer's scale left its ranges");
    }

    void checkDecode(logic::EcuFrame frame)
    {
        const logic::LiveValues live = logic::decodeLive(frame, m_state);
        if (!std::isfinite(live.engineSpeed) || !std::isfinite(live.o2) ||
            !std::isfinite(live.manifoldPressure) || !std::isfinite(live.throttle))
            fail("a live value is not finite");
        for (const logic::ReadbackRow &row : logic::readback(frame, m_state, {8240, 8240}))
            if (row.caption.empty())
                fail("a read-back row without a caption");
    }

    void pace()
    {
        const auto next = logic::nextParameter(m_state);
        if (!next)
            return;
        const auto position = static_cast<std::size_t>(next->position);
        if (position >= LinkState::kImageSize || !m_state.PendingWrite[position])
            fail("a parameter for a position that was not pending");
        const auto parsed = protocol::parseHostFrame(next->frame);
        if (!parsed || parsed->kind != protocol::ParsedHostFrame::Kind::Parameter ||
            !parsed->checksumOk || parsed->position != next->position)
            fail("a malformed parameter frame");
        m_state.PendingWrite[position] = false;
    }

    struct DecodeKey
    {
        std::array<std::uint8_t, protocol::kEcuFrameSize> frame;
        std::int16_t modelCode;
        std::int32_t baseOffset, maxOffset, ratedOffset;
        std::string modeText;
        bool sameUnit(const DecodeKey &o) const
        {
            return modelCode == o.modelCode && baseOffset == o.baseOffset &&
                   maxOffset == o.maxOffset && ratedOffset == o.ratedOffset &&
                   modeText == o.modeText;
        }
    };

    LinkState m_state;
    logic::GaugeScale m_scale;
    std::optional<DecodeKey> m_lastDecoded;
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

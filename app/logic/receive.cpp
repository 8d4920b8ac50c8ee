/*
 * Turns one received block into a Received describing what the window must apply. It writes into
 * LinkState only what the decoding itself needs: the table frame, the model values, the RPM slider
 * maxima and the reported slider values. The caller applies the result and calls
 * identificationApplied once the controls are in place. It then calls tachometerAfterRow for each
 * readback row while stillCurrent holds, and finally frameApplied, which lets the pacing send one
 * parameter frame. applyWithoutControls runs the same state steps for a caller that has no window.
 */
#include "logic/receive.h"

#include "logic/ecuframe.h"

#include <algorithm>

namespace logic {

namespace {

void rememberRpmSliderMax(const Identification &id, LinkState &state)
{
    for (const auto &[editor, max] : id.editorMax) {
        if (editor == Editor::MaxRpm)
            state.maxRpmSliderMax = max;
        else if (editor == Editor::RatedRpm)
            state.ratedRpmSliderMax = max;
    }
}

} // namespace

Received receive(std::span<const std::uint8_t> block, LinkState &state)
{
    Received r;
    // Copied before any early return, so even a resynchronise result carries the generation it was
    // read under.
    r.unitGeneration = state.unitGeneration;
    if (!protocol::isEcuFrame(block))
        return r; // Resynchronise
    const EcuFrame frame = ecuFrame(block);
    std::copy(frame.begin(), frame.end(), r.frame.begin());

    // Whether a frame counts as a table frame depends on tableRequested, which turboButtonClick
    // sets.
    if (protocol::routeEcuFrame(frame, state.tableRequested) == protocol::EcuFrameKind::Table) {
        state.tableFrame.assign(frame.begin(), frame.end());
        r.kind = Received::Kind::Table;
        return r;
    }

    // identified turns true only in identificationApplied. Until the caller applies one, every
    // live frame runs identify and reapplies the model values.
    if (!state.identified) {
        r.identification = identify(frame);
        if (!r.identification) {
            r.kind = Received::Kind::UnitNotIdentified;
            return r;
        }
        // The decoders below read the model values; the editors' ranges follow with the
        // controls, before the same frame's values reach them.
        applyModelValues(*r.identification, state);
        rememberRpmSliderMax(*r.identification, state);
    }

    r.kind = Received::Kind::Live;
    r.live.bytes = r.frame;
    r.live.values = decodeLive(frame, state);
    // The readback is scaled against the RPM slider maxima remembered at identification; they
    // persist after later frames skip that branch.
    r.readback = readback(frame, state, {state.maxRpmSliderMax, state.ratedRpmSliderMax});
    // These stored values are what farFromReported measures staged values against.
    for (const ReadbackRow &row : r.readback)
        state.reportedSlider[static_cast<std::size_t>(focusSlot(row.editor))] = row.sliderValue;
    // The tachometer follows the reported limits, as one computation on the scale before
    // either: nothing else assigns the scale while a frame is applied.
    r.tachometer = tachometerUpdate(state.modelCode, protocol::word(frame, 22, 21),
                                    protocol::word(frame, 24, 23), state.tachometer);
    return r;
}

void identificationApplied(LinkState &state, const Identification &id)
{
    if (id.modeText)
        state.modeText = std::string(*id.modeText);
    state.identified = true;
}

TachometerAssignments tachometerAfterRow(LinkState &state, const TachometerUpdate &update,
                                         Editor row)
{
    TachometerAssignments a;
    if (row == Editor::MaxRpm) {
        if (update.TMax) {
            state.tachometer.assignTMax(*update.TMax);
            a.TMax = update.TMax;
        }
        a.TSep = update.TSep;
        if (update.Max) {
            state.tachometer.assignMax(*update.Max);
            a.Max = update.Max;
        }
    } else if (row == Editor::RatedRpm) {
        if (update.THi) {
            state.tachometer.assignTHi(*update.THi);
            a.THi = update.THi;
        }
        // This is the Max held in the state's copy, which the Max RPM row of this same frame may
        // just have set.
        if (update.reassignMax)
            a.Max = state.tachometer.Max;
    }
    return a;
}

void applyWithoutControls(LinkState &state, const Received &received)
{
    if (received.kind != Received::Kind::Live)
        return;
    if (received.identification)
        identificationApplied(state, *received.identification);
    for (const ReadbackRow &row : received.readback)
        tachometerAfterRow(state, received.tachometer, row.editor);
}

PacingStep frameApplied(LinkState &state, std::chrono::nanoseconds now, bool blockWaiting)
{
    frameAccepted(state);
    return paceParameters(state, now, blockWaiting);
}

} // namespace logic

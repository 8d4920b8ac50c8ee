#pragma once

#include "logic/editors.h"
#include "logic/identification.h"
#include "logic/linkstate.h"
#include "logic/livedecode.h"
#include "logic/pacing.h"
#include "logic/tachometer.h"
#include "protocol/frames.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace logic {

using FrameBytes = std::array<std::uint8_t, protocol::kEcuFrameSize>;

// A live frame as the tools that follow the link see it: the bytes (a calibration is built
// from them) and what the receive path decoded from them (the datalog and the charts).
struct LiveFrame
{
    FrameBytes bytes{};
    LiveValues values;
};

// What one received block asks of whoever shows the link (the window, or a runner without
// one). Everything the logic decides is decided here; the caller only applies it.
struct Received
{
    enum class Kind {
        Resynchronise,     // no ECU frame: close the port and find the next frame start
        Table,             // a table frame, already stored in LinkState::tableFrame: show it
        UnitNotIdentified, // a live frame whose model byte identifies nothing: nothing to apply
        Live,              // a live frame of the identified unit: apply `identification` first
                           // when there is one, then `live`, `readback` and the tachometer
    };
    Kind kind = Kind::Resynchronise;
    FrameBytes frame{}; // every kind but Resynchronise
    // LinkState::unitGeneration when the block was read: applying the frame stops as soon as
    // the state no longer matches it (see stillCurrent).
    std::uint64_t unitGeneration = 0;

    // Kind::Live: this frame identified the unit. The model values are already in the state;
    // the controls follow it, and identificationApplied() records the unit once they do.
    std::optional<Identification> identification;
    // Kind::Live: the decoded values, with the frame's bytes.
    LiveFrame live;
    // Kind::Live: the stored parameters, row by row. A row's slider is assigned only while
    // assignsSlider() says so, asked just before its own assignment.
    std::vector<ReadbackRow> readback;
    // Kind::Live: the tachometer's change; applied row by row with tachometerAfterRow().
    TachometerUpdate tachometer;
};

// One block from the serial component. Checks it, routes it, stores a table frame, identifies
// the unit (applying the model values to the state) and decodes a live frame with its
// readback and tachometer update, measured against the Max the identification gives the RPM
// sliders. Sends nothing and marks no frame accepted: that waits until the caller applied it
// whole (frameApplied). Throws std::invalid_argument for a live frame while the state claims
// an identified unit without a model code (a state no receive path leaves behind).
Received receive(std::span<const std::uint8_t> block, LinkState &state);

// The block `received` still describes the unit on the line: neither a link loss nor the
// switch forgot the unit since it was read. The window also asks whether its port is open.
inline bool stillCurrent(const LinkState &state, const Received &received)
{
    return state.unitGeneration == received.unitGeneration;
}

// The identification's controls are in place: the unit is identified from here on.
void identificationApplied(LinkState &state, const Identification &id);

// Whether the live decode's cylinder boxes may be shown now: not while the user holds them.
// Asked just before they are shown, since applying an identification may let events run.
inline bool assignsCylinderBoxes(const LinkState &state)
{
    return !state.editFocus[static_cast<std::size_t>(kCylinderBoxSlot)];
}

// What MgRpm is assigned after one readback row, in this order: TMax, TSep, THi, Max. After
// the Max RPM row the range (TMax, TSep, Max); after the Rated RPM row the red zone (THi, and
// Max again with its current value, which redraws the scale); nothing after other rows. The
// state's copy of the scale is assigned alongside, so that it stays what the gauge holds even
// when the frame goes stale between the two rows.
struct TachometerAssignments
{
    std::optional<float> TMax;
    std::optional<float> TSep;
    std::optional<float> THi;
    std::optional<float> Max;
};
TachometerAssignments tachometerAfterRow(LinkState &state, const TachometerUpdate &update,
                                         Editor row);

// What the window does to the state while it applies `received`, for a caller without
// controls: the identification, then the tachometer row by row.
void applyWithoutControls(LinkState &state, const Received &received);

// The caller applied a table or live frame whole and found it still current: the frame is
// accepted, which allows one parameter frame. The one decision of what goes on the wire, with
// paceParameters() when the time it asked for has come; `blockWaiting` as there. Hand `send`
// to the port, and call parameterLeft() only once the port took it.
PacingStep frameApplied(LinkState &state, std::chrono::nanoseconds now, bool blockWaiting);

} // namespace logic

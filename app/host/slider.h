#pragma once

#include "host/controlfacade.h"

#include <cstdint>

// A GHScrollBar slider by its members' names. Its Change and Scroll events still arrive
// through ControlHandle::setEventHandler, named by dispid::SliderChange and SliderScroll.
//
// A getter that fails gives 0 (false for enabled()) with false in `ok`, as the late-bound get's
// empty value reads. A setter returns what the put returns.
class Slider : public ControlFacade
{
public:
    explicit Slider(ControlHandle *control) : ControlFacade(control) {}

    std::int32_t value(bool *ok = nullptr) const;
    // The slider keeps the value within Min..Max. A value that moves the thumb raises Change
    // before this returns, and the window's change handler lets pending events run (clicks,
    // frames, timers) inside it: afterwards anything the caller read before may be out of
    // date, this slider's value included, and the caller checks again before going on.
    bool setValue(std::int32_t v, QString *error = nullptr);

    std::int32_t max(bool *ok = nullptr) const;
    // A Max below the value moves the thumb to it, which raises Change just as setValue()
    // does: pending events may run before this returns.
    bool setMax(std::int32_t v, QString *error = nullptr);

    bool enabled(bool *ok = nullptr) const;
    bool setEnabled(bool on, QString *error = nullptr);
};

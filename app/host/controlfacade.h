#pragma once

#include "binding/typeinfo.h"
#include "binding/variant.h"

class ControlHandle;
class QString;

// What the typed facades share: each of their calls is one late-bound put or get by dispatch
// id on a control the facade does not own, so the program still reaches the controls only
// through the library's binding. A facade is a value, cheap to make where it is used; it must
// not outlive the ControlHandle it wraps (the form's handles live as long as the window).
class ControlFacade
{
public:
    ControlHandle *handle() const { return m_control; }

protected:
    explicit ControlFacade(ControlHandle *control) : m_control(control) {}

    // ControlHandle::get: false in `ok` and an empty value when the control lacks the member
    // or is gone. Without a handle it fails the same way instead of crashing.
    tarvil::Variant read(tarvil::DispId id, bool *ok) const;
    // ControlHandle::put: the control converts the value to the member's type, and any failure
    // (conversion, or a run-time error raised by the control) is false with the message in
    // `error`.
    bool write(tarvil::DispId id, const tarvil::Variant &v, QString *error);

private:
    ControlHandle *m_control;
};

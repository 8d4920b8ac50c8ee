/*
 * Forwards the facades' reads and writes to the wrapped ControlHandle; without one, they fail the
 * way a vanished control does, with E_UNEXPECTED's message.
 */
#include "host/controlfacade.h"

#include "host/controlhandle.h"

tarvil::Variant ControlFacade::read(tarvil::DispId id, bool *ok) const
{
    if (!m_control) {
        if (ok)
            *ok = false;
        return {};
    }
    return m_control->get(id, ok);
}

bool ControlFacade::write(tarvil::DispId id, const tarvil::Variant &v, QString *error)
{
    if (!m_control) {
        if (error)
            *error = describeFailure(tarvil::E_UNEXPECTED, {});
        return false;
    }
    return m_control->put(id, v, error);
}

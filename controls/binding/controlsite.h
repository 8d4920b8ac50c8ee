#pragma once

#include <QString>

namespace tarvil {

// What a control asks of the host that holds it. A control without a site behaves as if
// the host were in run mode with TabStop true and nobody listening to property changes.
class ControlSite
{
public:
    virtual ~ControlSite() = default;
    // The container's ambient user-mode flag: true in run mode. There is no design mode here,
    // but hosts may still answer false (a form designer would).
    virtual bool ambientUserMode() const { return true; }
    // The per-instance TabStop setting of the host.
    virtual bool tabStop() const { return true; }
    // The named property changed; the host's cue that the saved form is out of date.
    virtual void propertyChanged(const QString &name) { (void)name; }
};

} // namespace tarvil

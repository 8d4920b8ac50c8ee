/*
 * Attaches a Tarvil control to the host through a Site that answers ambient queries and passes on
 * property-change notices, and a Sink that passes events to the handle's handler. Both catch every
 * exception, so none goes back into the control. ControlLoader wires them in with setSite and
 * advise, and the destructor undoes both before releasing the control. put, get and save make
 * late-bound calls and turn a failing HResult into run-time error text through describeFailure.
 */
#include "host/controlhandle.h"

#include "binding/units.h"
#include "host/tarvilmodule.h"

#include <QWidget>

using namespace tarvil;

class ControlHandle::Site : public ControlSite
{
public:
    // There is no design mode here: the host is always running.
    bool ambientUserMode() const override { return true; }
    bool tabStop() const override { return m_tabStop; }
    void propertyChanged(const QString &name) override
    {
        if (!m_handler)
            return;
        const PropertyChangedHandler h = m_handler; // the handler may replace itself
        try {
            h(name);
        } catch (...) {
            // Nothing may cross back into the control's setter.
        }
    }

    bool m_tabStop = true;
    PropertyChangedHandler m_handler;
};

class ControlHandle::Sink : public IEventSink
{
public:
    explicit Sink(ControlHandle &owner) : m_owner(owner) {}
    void invoke(DispId event, std::span<Variant> args) override
    {
        if (!m_owner.m_eventHandler)
            return;
        // A copy: the handler may replace itself, or even destroy the handle, while it runs.
        const EventHandler h = m_owner.m_eventHandler;
        try {
            h(event, args);
        } catch (...) {
            // The control is in the middle of its own input handling; it carries on.
        }
    }

private:
    ControlHandle &m_owner;
};

QString describeFailure(HResult h, const ExcepInfo &excep)
{
    // The messages a late-bound call by dispatch id gives, so that a caller sees the same text
    // whichever way it reached the control.
    if (h == DISP_E_EXCEPTION)
        return excep.message();
    if (h == DISP_E_OVERFLOW)
        return QStringLiteral("Run-time error '6': Overflow");
    if (h == DISP_E_TYPEMISMATCH)
        return QStringLiteral("Run-time error '13': Type mismatch");
    if (h == DISP_E_MEMBERNOTFOUND)
        return QStringLiteral(
            "Run-time error '438': Object doesn't support this property or method");
    if (h == E_UNEXPECTED)
        return QStringLiteral("The control no longer exists");
    // Codes with no run-time error text get the library's general description.
    return describe(h);
}

ControlHandle::ControlHandle(std::shared_ptr<host_detail::TarvilModule> module, QString name)
    : m_module(std::move(module)), m_name(std::move(name)), m_site(std::make_unique<Site>()),
      m_sink(std::make_unique<Sink>(*this))
{}

ControlHandle::~ControlHandle()
{
    // A handle whose creation failed before CreateInstance has no control to detach.
    if (!m_control)
        return;
    // Unadvise happens only when advise handed out a cookie. The site is cleared before the
    // reference is dropped, so the control keeps no pointer to the Site, which is destroyed after
    // this body.
    if (m_cookie)
        m_control->unadvise(m_cookie);
    m_control->setSite(nullptr, nullptr);
    m_control.reset();
}

ControlSite *ControlHandle::site() const
{
    return m_site.get();
}

IEventSink *ControlHandle::sink() const
{
    return m_sink.get();
}

QWidget *ControlHandle::widget() const
{
    return m_control ? m_control->widget() : nullptr;
}

Guid ControlHandle::classId() const
{
    return m_control ? m_control->classId() : Guid{};
}

bool ControlHandle::put(DispId id, const Variant &v, QString *error)
{
    // A copy is passed to invoke, so the caller's const value is never handed over.
    Variant value = v;
    ExcepInfo excep;
    const HResult h = m_control->invoke(id, InvokeKind::PropertyPut, value, &excep);
    if (failed(h) && error)
        *error = describeFailure(h, excep);
    return succeeded(h);
}

Variant ControlHandle::get(DispId id, bool *ok, QString *error) const
{
    Variant value;
    ExcepInfo excep;
    const HResult h = m_control->invoke(id, InvokeKind::PropertyGet, value, &excep);
    if (ok)
        *ok = succeeded(h);
    // On failure the result is an empty variant, whatever invoke left in value.
    if (failed(h)) {
        if (error)
            *error = describeFailure(h, excep);
        return {};
    }
    return value;
}

void ControlHandle::setEventHandler(EventHandler h)
{
    m_eventHandler = std::move(h);
}

void ControlHandle::setPropertyChangedHandler(PropertyChangedHandler h)
{
    m_site->m_handler = std::move(h);
}

void ControlHandle::setTabStop(bool on)
{
    m_site->m_tabStop = on;
}

bool ControlHandle::tabStop() const
{
    return m_site->m_tabStop;
}

QRect ControlHandle::geometryTwips() const
{
    return m_control->rect();
}

bool ControlHandle::save(PropertyBag &bag, QString *error) const
{
    // Cleared first, so no keys from an earlier save remain. The rect is in twips and is converted
    // to HIMETRIC before WriteProperties adds the control's own keys.
    bag.clear();
    const QRect r = m_control->rect();
    bag.write(QStringLiteral("_extentx"), Variant(units::twipsToHimetric(r.width())));
    bag.write(QStringLiteral("_extenty"), Variant(units::twipsToHimetric(r.height())));
    ExcepInfo excep;
    const HResult h = m_control->WriteProperties(bag, &excep);
    if (failed(h) && error)
        *error = describeFailure(h, excep);
    return succeeded(h);
}

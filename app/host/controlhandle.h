#pragma once

#include "binding/binding.h"
#include "binding/propertybag.h"
#include "binding/variant.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class QWidget;

namespace host_detail {
class TarvilModule;
}

// One Tarvil control as the window sees it: its widget, late binding by dispatch id, its events
// and its saved state. Made by ControlLoader::create. The handle holds a reference to the
// control until it dies; it stays safe to use (calls fail cleanly) after Qt has deleted the
// widget with its parent.
class ControlHandle
{
public:
    using EventHandler = std::function<void(tarvil::DispId, std::span<tarvil::Variant>)>;
    using PropertyChangedHandler = std::function<void(const QString &)>;

    ~ControlHandle();
    ControlHandle(const ControlHandle &) = delete;
    ControlHandle &operator=(const ControlHandle &) = delete;

    // nullptr once Qt has deleted the widget.
    QWidget *widget() const;
    QString name() const { return m_name; }
    tarvil::Guid classId() const;

    // Sets a member. A value of another type is converted to the member's type; a failure
    // (conversion, or a run-time error raised by the control) returns false with the message
    // in `error`, e.g. "Run-time error '11': Division by zero".
    bool put(tarvil::DispId id, const tarvil::Variant &v, QString *error = nullptr);
    // Reads a member; an empty variant and false in `ok` when that fails.
    tarvil::Variant get(tarvil::DispId id, bool *ok = nullptr, QString *error = nullptr) const;

    // Receives the control's events with their arguments by reference: what the handler leaves
    // in them is what the control continues with. An exception from the handler is swallowed.
    void setEventHandler(EventHandler h);
    // Told whenever the control reports a changed property (the saved form is out of date).
    void setPropertyChangedHandler(PropertyChangedHandler h);

    // The per-instance TabStop the control reads before acting on a key.
    void setTabStop(bool on);
    bool tabStop() const;

    // Replaces `bag` with this control's saved state: "_extentx" and "_extenty" (HIMETRIC)
    // first, then the control's own keys. False with `error` if the control failed to write.
    bool save(tarvil::PropertyBag &bag, QString *error = nullptr) const;

    // The position and size in twips, relative to the container.
    QRect geometryTwips() const;

private:
    friend class ControlLoader;
    class Site;
    class Sink;

    ControlHandle(std::shared_ptr<host_detail::TarvilModule> module, QString name);
    tarvil::ControlSite *site() const;
    tarvil::IEventSink *sink() const;

    // Declared first so that it goes last: the library's code must outlive its objects.
    std::shared_ptr<host_detail::TarvilModule> m_module;
    QString m_name;
    std::unique_ptr<Site> m_site;
    std::unique_ptr<Sink> m_sink;
    EventHandler m_eventHandler;
    tarvil::Ref<tarvil::IControl> m_control;
    std::uint32_t m_cookie = 0;
};

// The message for a failed call into a control.
QString describeFailure(tarvil::HResult h, const tarvil::ExcepInfo &excep);

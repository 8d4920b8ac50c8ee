#pragma once

#include "binding/binding.h"
#include "binding/typeinfo.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <span>
#include <vector>

namespace tarvil {

// The library's live objects and locks, which decide DllCanUnloadNow.
namespace server {
void objectCreated();
void objectDestroyed();
bool lock();
bool unlock(); // false when no lock was held
bool canUnloadNow();
} // namespace server

// What every control class shares at the binding: reference counting, the site, the event
// connections, late binding by the type description, and the translation of run-time errors
// into failed calls. A concrete class supplies its widget and the mapping of members to it.
class ControlBase : public IControl
{
public:
    std::uint32_t addRef() override;
    std::uint32_t release() override;

    Guid classId() const override { return m_info.classId; }
    HResult setSite(ControlSite *site, QWidget *container) override;
    HResult Initialize(ExcepInfo *excep) override;
    HResult InitProperties(ExcepInfo *excep) override;
    HResult ReadProperties(const PropertyBag &bag, ExcepInfo *excep) override;
    HResult WriteProperties(PropertyBag &bag, ExcepInfo *excep) override;
    HResult setRect(const QRect &twips, ExcepInfo *excep) override;
    QRect rect() const override;
    HResult Show(ExcepInfo *excep) override;
    QWidget *widget() const override { return m_widget.data(); }
    HResult invoke(DispId member, InvokeKind kind, Variant &value, ExcepInfo *excep) override;
    HResult advise(IEventSink *sink, std::uint32_t *cookie) override;
    HResult unadvise(std::uint32_t cookie) override;

protected:
    // `widget` is the concrete class's; the control owns it until Qt deletes it with its
    // container.
    ControlBase(const ClassInfo &info, QWidget *widget);
    virtual ~ControlBase();

    // The widget's link to its host: it forwards to the host's site and answers the defaults
    // when there is none.
    ControlSite *siteForWidget() { return &m_siteProxy; }

    // Raises `event` to every connected sink, in the order they connected; the arguments are
    // shared, so each sink sees what the one before it left. The host may let go of the control
    // from inside a handler: the caller must not touch the control's members after this returns.
    void fire(const EventInfo &event, std::span<Variant> args);

    const ClassInfo &m_info;

    // The concrete class's part. Run-time errors are thrown as numeric::RuntimeError.
    virtual void doInitialize() {}
    virtual void doInitProperties() = 0;
    virtual void doReadProperties(const PropertyBag &bag) = 0;
    virtual void doWriteProperties(PropertyBag &bag) const = 0;
    // `value` already has the member's type.
    virtual Variant getMember(const MemberInfo &member) const = 0;
    virtual void putMember(const MemberInfo &member, const Variant &value) = 0;
    // Cuts the widget's links to this object (site, events) before it goes.
    virtual void detachWidget() = 0;

private:
    class SiteProxy : public ControlSite
    {
    public:
        explicit SiteProxy(ControlBase &owner) : m_owner(owner) {}
        bool ambientUserMode() const override;
        bool tabStop() const override;
        void propertyChanged(const QString &name) override;
        ControlSite *host = nullptr;

    private:
        ControlBase &m_owner;
    };

    // Marks a call into the control. When the last reference goes while calls are still on the
    // stack (a host handler released the control), destruction waits until they have returned.
    class Busy
    {
    public:
        explicit Busy(ControlBase &c) : m_c(c) { ++m_c.m_busy; }
        ~Busy();
        Busy(const Busy &) = delete;
        Busy &operator=(const Busy &) = delete;

    private:
        ControlBase &m_c;
    };

    struct Connection
    {
        std::uint32_t cookie;
        IEventSink *sink;
    };

    template <typename F> HResult guarded(F &&f, ExcepInfo *excep) const;
    HResult callable() const;
    void destroyDeferred();

    std::uint32_t m_refs = 1;
    int m_busy = 0;
    bool m_releasePending = false;
    bool m_initialized = false;
    SiteProxy m_siteProxy{*this};
    QPointer<QWidget> m_widget;
    QRect m_rectTwips;
    QRect m_rectPixels;
    std::vector<Connection> m_connections;
    std::uint32_t m_nextCookie = 0;
};

// The creators of the concrete classes.
ControlBase *createMeterGraph(const ClassInfo &info);
ControlBase *createGHScrollBar(const ClassInfo &info);
ControlBase *createGVScrollBar(const ClassInfo &info);

} // namespace tarvil

#include "library/controlbase.h"

#include "binding/units.h"
#include "numeric/runtimeerror.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QThread>

#include <algorithm>
#include <exception>
#include <new>

namespace tarvil {
namespace {

// Run-time error 51, "Internal error": what a host sees when a control fails in a way that is
// not one of its own run-time errors.
constexpr int InternalError = 51;

QString qs(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QRect toPixels(const QRect &twips)
{
    return {units::twipsToPixels(twips.x()), units::twipsToPixels(twips.y()),
            units::twipsToPixels(twips.width()), units::twipsToPixels(twips.height())};
}

QRect toTwips(const QRect &pixels)
{
    return {units::pixelsToTwips(pixels.x()), units::pixelsToTwips(pixels.y()),
            units::pixelsToTwips(pixels.width()), units::pixelsToTwips(pixels.height())};
}

} // namespace

ControlBase::ControlBase(const ClassInfo &info, QWidget *widget) : m_info(info), m_widget(widget)
{
    server::objectCreated();
}

ControlBase::~ControlBase()
{
    delete m_widget.data();
    server::objectDestroyed();
}

ControlBase::Busy::~Busy()
{
    if (--m_c.m_busy == 0 && m_c.m_releasePending)
        m_c.destroyDeferred(); // the last statement of the outermost call into the control
}

std::uint32_t ControlBase::addRef()
{
    return ++m_refs;
}

std::uint32_t ControlBase::release()
{
    if (m_refs == 0)
        return 0; // already on its way out
    const std::uint32_t left = --m_refs;
    if (left == 0) {
        if (m_busy > 0)
            m_releasePending = true;
        else
            delete this;
    }
    return left;
}

void ControlBase::destroyDeferred()
{
    m_releasePending = false;
    detachWidget();
    m_connections.clear();
    QWidget *w = m_widget.data();
    if (!w) {
        delete this;
        return;
    }
    // The widget may still be running the handler that led here, so it goes through the event
    // loop; this object (and the library's live count) goes with it.
    w->hide();
    // ~QWidget announces itself before QPointer lets go of it: forget it first.
    QObject::connect(w, &QObject::destroyed, [this] {
        m_widget = nullptr;
        delete this;
    });
    w->deleteLater();
}

HResult ControlBase::callable() const
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return CO_E_NOTINITIALIZED;
    if (QThread::currentThread() != app->thread())
        return RPC_E_WRONG_THREAD;
    if (!m_widget)
        return E_UNEXPECTED; // deleted with its container
    return S_OK;
}

template <typename F> HResult ControlBase::guarded(F &&f, ExcepInfo *excep) const
{
    auto report = [&](int number, QString description) {
        if (excep) {
            excep->number = number;
            excep->description = std::move(description);
            excep->source = qs(m_info.progId);
            excep->scode = controlError(number);
        }
        return DISP_E_EXCEPTION;
    };
    try {
        f();
        return S_OK;
    } catch (const numeric::RuntimeError &e) {
        return report(static_cast<int>(e.number()), QString::fromStdString(e.description()));
    } catch (const std::bad_alloc &) {
        return E_OUTOFMEMORY;
    } catch (const std::exception &e) {
        return report(InternalError,
                      QStringLiteral("Internal error: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        return report(InternalError, QStringLiteral("Internal error"));
    }
}

HResult ControlBase::setSite(ControlSite *site, QWidget *container)
{
    Busy busy(*this);
    // Detaching must work even when the widget is gone: the host's site is about to go.
    m_siteProxy.host = site;
    if (!container)
        return S_OK;
    if (const HResult h = callable(); failed(h))
        return h;
    if (m_widget->parentWidget() != container)
        m_widget->setParent(container);
    return S_OK;
}

HResult ControlBase::Initialize(ExcepInfo *excep)
{
    Busy busy(*this);
    if (const HResult h = callable(); failed(h))
        return h;
    if (m_initialized)
        return E_UNEXPECTED; // the control's own elements would be created twice
    m_initialized = true;
    return guarded([&] { doInitialize(); }, excep);
}

HResult ControlBase::InitProperties(ExcepInfo *excep)
{
    Busy busy(*this);
    if (const HResult h = callable(); failed(h))
        return h;
    return guarded([&] { doInitProperties(); }, excep);
}

HResult ControlBase::ReadProperties(const PropertyBag &bag, ExcepInfo *excep)
{
    Busy busy(*this);
    if (const HResult h = callable(); failed(h))
        return h;
    return guarded([&] { doReadProperties(bag); }, excep);
}

HResult ControlBase::WriteProperties(PropertyBag &bag, ExcepInfo *excep)
{
    Busy busy(*this);
    if (const HResult h = callable(); failed(h))
        return h;
    return guarded([&] { doWriteProperties(bag); }, excep);
}

HResult ControlBase::setRect(const QRect &twips, ExcepInfo *excep)
{
    Busy busy(*this);
    if (const HResult h = callable(); failed(h))
        return h;
    if (twips.width() < 0 || twips.height() < 0)
        return E_INVALIDARG;
    const QRect pixels = toPixels(twips);
    return guarded(
        [&] {
            QWidget *w = m_widget.data();
            m_rectTwips = twips;
            m_rectPixels = pixels;
            if (w->isVisible()) {
                w->setGeometry(pixels); // Qt delivers the resize itself when the size changed
                return;
            }
            // A hidden widget would only hear of its size when it is shown; the control must
            // lay itself out now, before Show, and exactly once.
            w->setGeometry(pixels);
            QResizeEvent resize(w->size(), QSize());
            QCoreApplication::sendEvent(w, &resize);
            w->setAttribute(Qt::WA_PendingResizeEvent, false);
        },
        excep);
}

QRect ControlBase::rect() const
{
    const QWidget *w = m_widget.data();
    if (!w)
        return m_rectTwips;
    // Keep the host's twips while the widget is where they put it; pixels lose precision.
    if (w->geometry() == m_rectPixels)
        return m_rectTwips;
    return toTwips(w->geometry());
}

HResult ControlBase::Show(ExcepInfo *excep)
{
    Busy busy(*this);
    if (const HResult h = callable(); failed(h))
        return h;
    return guarded([&] { m_widget->show(); }, excep);
}

HResult ControlBase::invoke(DispId member, InvokeKind kind, Variant &value, ExcepInfo *excep)
{
    Busy busy(*this);
    if (const HResult h = callable(); failed(h))
        return h;
    const MemberInfo *m = findMember(m_info, member);
    if (!m)
        return DISP_E_MEMBERNOTFOUND;
    switch (kind) {
    case InvokeKind::PropertyGet: {
        Variant result;
        const HResult h = guarded([&] { result = getMember(*m); }, excep);
        if (succeeded(h))
            value = std::move(result);
        return h;
    }
    case InvokeKind::PropertyPut: {
        // The conversion is the dispatch layer's, before the control sees anything.
        Variant typed;
        try {
            typed = value.convertedTo(m->type);
        } catch (const numeric::RuntimeError &e) {
            return e.number() == numeric::ErrorNumber::Overflow ? DISP_E_OVERFLOW
                                                                : DISP_E_TYPEMISMATCH;
        }
        return guarded([&] { putMember(*m, typed); }, excep);
    }
    }
    return E_INVALIDARG;
}

HResult ControlBase::advise(IEventSink *sink, std::uint32_t *cookie)
{
    if (!sink || !cookie)
        return E_POINTER;
    *cookie = ++m_nextCookie;
    m_connections.push_back({*cookie, sink});
    return S_OK;
}

HResult ControlBase::unadvise(std::uint32_t cookie)
{
    const auto it = std::find_if(m_connections.begin(), m_connections.end(),
                                 [cookie](const Connection &c) { return c.cookie == cookie; });
    if (it == m_connections.end())
        return CONNECT_E_NOCONNECTION;
    m_connections.erase(it);
    return S_OK;
}

void ControlBase::fire(const EventInfo &event, std::span<Variant> args)
{
    Busy busy(*this);
    // A handler may connect or disconnect sinks; only those still connected are called.
    std::vector<std::uint32_t> cookies;
    cookies.reserve(m_connections.size());
    for (const Connection &c : m_connections)
        cookies.push_back(c.cookie);
    for (const std::uint32_t cookie : cookies) {
        const auto it = std::find_if(m_connections.begin(), m_connections.end(),
                                     [cookie](const Connection &c) { return c.cookie == cookie; });
        if (it == m_connections.end())
            continue;
        try {
            it->sink->invoke(event.id, args);
        } catch (...) {
            // A host's failure is the host's; the control carries on as if it returned.
        }
    }
}

bool ControlBase::SiteProxy::ambientUserMode() const
{
    return host ? host->ambientUserMode() : true;
}

bool ControlBase::SiteProxy::tabStop() const
{
    return host ? host->tabStop() : true;
}

void ControlBase::SiteProxy::propertyChanged(const QString &name)
{
    if (!host)
        return;
    Busy busy(m_owner);
    try {
        host->propertyChanged(name);
    } catch (...) {
        // As for events: the host's failure does not stop the control's setter.
    }
}

} // namespace tarvil

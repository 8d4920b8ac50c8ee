#include "scrollbar/scrollbar.h"

#include "binding/units.h"
#include "numeric/runtimeerror.h"
#include "scrollbar/keycodes.h"
#include "scrollbar/scrollbaraccessible.h"
#include "scrollbar/scrollbarpane.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>

#include <cmath>

Q_LOGGING_CATEGORY(lcScrollBar, "tarvil.scrollbar")

namespace tarvil {
namespace {

using units::kTwipsPerPixel;

// The auto-repeat on the event loop.
class QtRepeatTimer : public RepeatTimer
{
public:
    QtRepeatTimer()
    {
        m_timer.setObjectName(QStringLiteral("tmrDelay"));
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start(int intervalMs) override { m_timer.start(intervalMs); }
    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

// Pane geometry in whole pixels: both edges rounded, so neighbouring panes leave no gap.
QRect pixelRect(const TwipRect &r)
{
    const auto px = [](double twips) {
        return static_cast<int>(std::lround(twips / kTwipsPerPixel));
    };
    const int left = px(r.left);
    const int top = px(r.top);
    return QRect(left, top, px(static_cast<double>(r.left) + r.width) - left,
                 px(static_cast<double>(r.top) + r.height) - top);
}

// The control's size in whole pixels, never less than what the layout asked for.
QSize pixelSize(const TwipSize &s)
{
    const auto px = [](double twips) {
        return static_cast<int>(std::ceil(twips / kTwipsPerPixel - 1e-6));
    };
    return QSize(px(s.width), px(s.height));
}

// Calls `update` when it goes out of scope, also when the work in between threw.
template <typename F> struct Finally
{
    F update;
    ~Finally() { update(); }
};
template <typename F> Finally(F) -> Finally<F>;

} // namespace

ScrollBar::ScrollBar(Orientation o, QWidget *parent)
    : QWidget(parent), m_pictures(o), m_model(o, this), m_timer(std::make_unique<QtRepeatTimer>())
{
    installScrollBarAccessibility();
    m_timer->setTickHandler([this] { runInput([this] { m_model.repeatTick(); }); });

    for (ScrollBarPane p : {ScrollBarPane::DecreaseArrow, ScrollBarPane::Track,
                            ScrollBarPane::Thumb, ScrollBarPane::IncreaseArrow}) {
        auto *w = new ScrollBarPaneWidget(this, p);
        m_panes[static_cast<std::size_t>(p)] = w;
        w->setGeometry(pixelRect(m_model.pane(p).geometry));
    }
    // The thumb lies in front of the track, so a press on it reaches the thumb.
    paneWidget(ScrollBarPane::Thumb)->raise();
    setFocusProxy(paneWidget(ScrollBarPane::Thumb));
    resize(pixelSize(m_model.extent()));
    updateAccessibleValue();
}

ScrollBar::~ScrollBar()
{
    // The panes outlive this destructor body; from here on they must not call back.
    for (ScrollBarPaneWidget *w : m_panes)
        w->detach();
    if (QWidget::mouseGrabber() == paneWidget(ScrollBarPane::Thumb))
        paneWidget(ScrollBarPane::Thumb)->releaseMouse();
    m_timer->stop();
}

ScrollBarPaneWidget *ScrollBar::paneWidget(ScrollBarPane pane) const
{
    return m_panes[static_cast<std::size_t>(pane)];
}

void ScrollBar::setSite(ControlSite *site)
{
    m_site = site;
}

void ScrollBar::setEvents(ScrollBarEvents *events)
{
    m_events = events;
}

void ScrollBar::setRepeatTimer(std::unique_ptr<RepeatTimer> timer)
{
    m_timer->stop();
    m_timer = timer ? std::move(timer) : std::make_unique<QtRepeatTimer>();
    m_timer->setTickHandler([this] { runInput([this] { m_model.repeatTick(); }); });
    if (m_model.repeatTimerEnabled())
        m_timer->start(m_model.repeatTimerInterval());
}

QSize ScrollBar::sizeHint() const
{
    return pixelSize(m_model.extent());
}

// ---- lifecycle and properties -----------------------------------------------------------------

void ScrollBar::InitProperties()
{
    Finally sync{[this] { updateAccessibleValue(); }};
    m_model.InitProperties();
}

void ScrollBar::ReadProperties(const PropertyBag &bag)
{
    Finally sync{[this] { updateAccessibleValue(); }};
    m_model.ReadProperties(bag);
}

void ScrollBar::WriteProperties(PropertyBag &bag) const
{
    m_model.WriteProperties(bag);
}

void ScrollBar::setMin(std::int32_t v)
{
    Finally sync{[this] { updateAccessibleValue(); }};
    m_model.setMin(v);
}

void ScrollBar::setMax(std::int32_t v)
{
    Finally sync{[this] { updateAccessibleValue(); }};
    m_model.setMax(v);
}

void ScrollBar::setLargeChange(std::int32_t v)
{
    m_model.setLargeChange(v);
}

void ScrollBar::setSmallChange(std::int32_t v)
{
    m_model.setSmallChange(v);
}

void ScrollBar::setValue(std::int32_t v)
{
    Finally sync{[this] { updateAccessibleValue(); }};
    m_model.setValue(v);
}

void ScrollBar::setEnabledProperty(bool v)
{
    m_model.setEnabled(v);
}

// ---- notifications from Qt --------------------------------------------------------------------

void ScrollBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_inLayout)
        runInput([this] { layoutToWidgetSize(); });
}

void ScrollBar::layoutToWidgetSize()
{
    // The layout may make the control longer and always makes it 225 twips thick; the size it
    // asks for is applied here, and laid out once more if whole pixels made it differ.
    m_inLayout = true;
    Finally done{[this] { m_inLayout = false; }};
    for (int round = 0; round < 4; ++round) {
        const TwipSize given{static_cast<float>(width() * kTwipsPerPixel),
                             static_cast<float>(height() * kTwipsPerPixel)};
        const QSize wanted = pixelSize(m_model.LayoutBar(given));
        if (wanted == size())
            return;
        resize(wanted);
    }
}

void ScrollBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window coming back from the task bar is not the control becoming visible.
    if (!event->spontaneous())
        runInput([this] { m_model.Show(); });
}

void ScrollBar::paneMouse(ScrollBarPane pane, QEvent::Type type, QPointF panePixels)
{
    // Positions go to the model relative to the pane as the model places it, which may lie a
    // fraction of a pixel away from the pane widget.
    const QPointF control = QPointF(paneWidget(pane)->pos()) + panePixels;
    const TwipRect &g = m_model.pane(pane).geometry;
    const auto x = static_cast<float>(control.x() * kTwipsPerPixel - g.left);
    const auto y = static_cast<float>(control.y() * kTwipsPerPixel - g.top);
    runInput([&] {
        switch (type) {
        case QEvent::MouseButtonPress:
            m_model.press(pane, x, y);
            break;
        case QEvent::MouseButtonDblClick:
            m_model.doubleClick(pane);
            break;
        case QEvent::MouseMove:
            m_model.pointerMove(pane, x, y);
            break;
        case QEvent::MouseButtonRelease:
            m_model.release(pane);
            break;
        default:
            break;
        }
    });
}

void ScrollBar::paneFocusLost(ScrollBarPane pane)
{
    runInput([&] { m_model.focusLost(pane); });
}

void ScrollBar::paneKey(QKeyEvent *event)
{
    std::int16_t code = virtualKeyCode(event->key(), event->modifiers());
    std::int16_t shift = shiftMask(event->modifiers());
    if (event->type() == QEvent::KeyRelease) {
        // A held key repeats KeyDown only; its hosts expect one KeyUp, when the key is let go.
        if (code != 0 && !event->isAutoRepeat())
            runInput([&] { m_model.keyUp(code, shift); });
        return;
    }
    if (code != 0)
        runInput([&] { m_model.keyDown(code, shift); });
    const QString text = event->text();
    if (!text.isEmpty() && event->key() != Qt::Key_Delete && text.at(0).unicode() <= 0x7fff) {
        auto ascii = static_cast<std::int16_t>(text.at(0).unicode());
        runInput([&] { m_model.keyPress(ascii); });
    }
}

void ScrollBar::runInput(const std::function<void()> &reaction)
{
    try {
        reaction();
    } catch (const numeric::RuntimeError &e) {
        qCWarning(lcScrollBar) << objectName() << "run-time error" << static_cast<int>(e.number())
                               << e.what();
    } catch (const std::exception &e) {
        qCWarning(lcScrollBar) << objectName() << "error:" << e.what();
    } catch (...) {
        qCWarning(lcScrollBar) << objectName() << "unknown error";
    }
    updateAccessibleValue();
}

void ScrollBar::updateAccessibleValue()
{
    const std::int32_t v = m_model.Value();
    if (m_valueReported && v == m_reportedValue)
        return;
    m_valueReported = true;
    m_reportedValue = v;
    setAccessibleDescription(QString::number(v));
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, v);
        QAccessible::updateAccessibility(&event);
    }
}

// ---- ScrollBarModel::Host ---------------------------------------------------------------------

bool ScrollBar::hostAmbientUserMode() const
{
    return m_site ? m_site->ambientUserMode() : true;
}

bool ScrollBar::hostTabStop() const
{
    return m_site ? m_site->tabStop() : true;
}

void ScrollBar::notifyPropertyChanged(const QString &name)
{
    if (name == QLatin1String("Value"))
        updateAccessibleValue();
    if (m_site)
        m_site->propertyChanged(name);
}

void ScrollBar::enableControl(bool enabled)
{
    QWidget::setEnabled(enabled);
}

void ScrollBar::raiseChange()
{
    updateAccessibleValue();
    if (m_events)
        m_events->Change();
}

void ScrollBar::raiseScroll()
{
    updateAccessibleValue();
    if (m_events)
        m_events->Scroll();
}

void ScrollBar::raiseKeyDown(std::int16_t &keyCode, std::int16_t &shift)
{
    if (m_events)
        m_events->KeyDown(keyCode, shift);
}

void ScrollBar::raiseKeyUp(std::int16_t &keyCode, std::int16_t &shift)
{
    if (m_events)
        m_events->KeyUp(keyCode, shift);
}

void ScrollBar::raiseKeyPress(std::int16_t &keyAscii)
{
    if (m_events)
        m_events->KeyPress(keyAscii);
}

void ScrollBar::startRepeatTimer(int intervalMs)
{
    m_timer->start(intervalMs);
}

void ScrollBar::stopRepeatTimer()
{
    m_timer->stop();
}

void ScrollBar::capturePointer(bool on)
{
    ScrollBarPaneWidget *thumb = paneWidget(ScrollBarPane::Thumb);
    if (on) {
        if (thumb->isVisible())
            thumb->grabMouse();
    } else if (QWidget::mouseGrabber() == thumb) {
        thumb->releaseMouse();
    }
}

void ScrollBar::paneChanged(ScrollBarPane pane)
{
    ScrollBarPaneWidget *w = paneWidget(pane);
    if (!w)
        return;
    const PaneState &state = m_model.pane(pane);
    w->setGeometry(pixelRect(state.geometry));
    // The receiver assigns every editor its value with every live frame; most of the time the
    // pane ends up showing exactly what it showed, and repainting it would only cost time.
    if (w->shows(state))
        return;
    w->invalidate(state);
}

GHScrollBar::GHScrollBar(QWidget *p) : ScrollBar(Orientation::Horizontal, p) {}

GVScrollBar::GVScrollBar(QWidget *p) : ScrollBar(Orientation::Vertical, p) {}

} // namespace tarvil

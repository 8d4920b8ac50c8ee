#pragma once

#include "binding/controlsite.h"
#include "binding/propertybag.h"
#include "scrollbar/scrollbarmodel.h"
#include "scrollbar/scrollbarpictures.h"

#include <QEvent>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace tarvil {

class ScrollBarPaneWidget;

// The host side of the five events; arguments by reference, so a handler may change them.
class ScrollBarEvents
{
public:
    virtual ~ScrollBarEvents() = default;
    virtual void KeyDown(std::int16_t &keyCode, std::int16_t &shift)
    {
        (void)keyCode;
        (void)shift;
    }
    virtual void KeyUp(std::int16_t &keyCode, std::int16_t &shift)
    {
        (void)keyCode;
        (void)shift;
    }
    virtual void KeyPress(std::int16_t &keyAscii) { (void)keyAscii; }
    virtual void Change() {}
    virtual void Scroll() {}
};

// The clock of the auto-repeat (tmrDelay). The control uses a QTimer; tests put in a clock they
// advance by hand.
class RepeatTimer
{
public:
    virtual ~RepeatTimer() = default;
    // Starts ticking every `intervalMs`; when already running, the wait starts again.
    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
    void setTickHandler(std::function<void()> handler) { m_tick = std::move(handler); }

protected:
    void tick()
    {
        if (m_tick)
            m_tick();
    }

private:
    std::function<void()> m_tick;
};

// A slider of the control library: two arrow panes, a track and a thumb. One implementation
// serves both orientations; all behaviour lives in ScrollBarModel, this widget turns Qt's
// events into the model's notifications and shows what the model's panes hold.
class ScrollBar : public QWidget, private ScrollBarModel::Host
{
    Q_OBJECT
public:
    using Orientation = ScrollBarOrientation;

    explicit ScrollBar(Orientation o, QWidget *parent = nullptr);
    ~ScrollBar() override;

    void setSite(ControlSite *site);
    void setEvents(ScrollBarEvents *events); // nullptr = nobody listens

    void InitProperties();
    void ReadProperties(const PropertyBag &bag);
    void WriteProperties(PropertyBag &bag) const;

    // Properties; the setters throw numeric::RuntimeError on overflow.
    std::int32_t Min() const { return m_model.Min(); }
    void setMin(std::int32_t v);
    std::int32_t Max() const { return m_model.Max(); }
    void setMax(std::int32_t v);
    std::int32_t LargeChange() const { return m_model.LargeChange(); }
    void setLargeChange(std::int32_t v);
    std::int32_t SmallChange() const { return m_model.SmallChange(); }
    void setSmallChange(std::int32_t v);
    std::int32_t Value() const { return m_model.Value(); }
    void setValue(std::int32_t v);
    bool EnabledProperty() const { return m_model.Enabled(); }
    void setEnabledProperty(bool v);

    const ScrollBarModel &model() const { return m_model; }
    const ScrollBarPictures &pictures() const { return m_pictures; }

    // Replaces the auto-repeat clock (the control owns it from then on).
    void setRepeatTimer(std::unique_ptr<RepeatTimer> timer);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class ScrollBarPaneWidget;

    // ScrollBarModel::Host
    bool hostAmbientUserMode() const override;
    bool hostTabStop() const override;
    void notifyPropertyChanged(const QString &name) override;
    void enableControl(bool enabled) override;
    void raiseChange() override;
    void raiseScroll() override;
    void raiseKeyDown(std::int16_t &keyCode, std::int16_t &shift) override;
    void raiseKeyUp(std::int16_t &keyCode, std::int16_t &shift) override;
    void raiseKeyPress(std::int16_t &keyAscii) override;
    void startRepeatTimer(int intervalMs) override;
    void stopRepeatTimer() override;
    void capturePointer(bool on) override;
    void paneChanged(ScrollBarPane pane) override;

    // Called by the panes with Qt's events.
    void paneMouse(ScrollBarPane pane, QEvent::Type type, QPointF panePixels);
    void paneFocusLost(ScrollBarPane pane);
    void paneKey(QKeyEvent *event);

    // Runs a reaction to the user or the timer: an error has nobody to go to, so it is
    // reported as a warning and the reaction stops where it failed.
    void runInput(const std::function<void()> &reaction);
    void layoutToWidgetSize();
    void updateAccessibleValue();
    ScrollBarPaneWidget *paneWidget(ScrollBarPane pane) const;

    ScrollBarPictures m_pictures;
    ScrollBarModel m_model;
    ControlSite *m_site = nullptr;
    ScrollBarEvents *m_events = nullptr;
    std::unique_ptr<RepeatTimer> m_timer;
    std::array<ScrollBarPaneWidget *, 4> m_panes{};
    bool m_inLayout = false;
    std::int32_t m_reportedValue = 0;
    bool m_valueReported = false;
};

class GHScrollBar : public ScrollBar
{
    Q_OBJECT
public:
    explicit GHScrollBar(QWidget *p = nullptr);
};

class GVScrollBar : public ScrollBar
{
    Q_OBJECT
public:
    explicit GVScrollBar(QWidget *p = nullptr);
};

} // namespace tarvil

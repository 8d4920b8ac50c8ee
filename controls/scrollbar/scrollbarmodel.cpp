#include "scrollbar/scrollbarmodel.h"

#include "binding/propertybag.h"
#include "numeric/checked.h"
#include "numeric/rounding.h"

#include <algorithm>

namespace tarvil {
namespace {

using numeric::checkedAdd;
using numeric::checkedSub;

// The nearest whole number of twips, halves to even; beyond 32 bits is an overflow.
std::int32_t whole(double v)
{
    return numeric::toInt32(v);
}

const QString ArrUpMode = QStringLiteral("ArrUp");
const QString ArrDnMode = QStringLiteral("ArrDn");
const QString BarUpMode = QStringLiteral("BarUp");
const QString BarDnMode = QStringLiteral("BarDn");

bool isArrow(ScrollBarPane p)
{
    return p == ScrollBarPane::DecreaseArrow || p == ScrollBarPane::IncreaseArrow;
}

// A stroke that covers the whole pane hides everything painted before it, so the record of a
// pane never grows beyond what is visible.
bool covers(const TwipRect &r, const TwipRect &pane)
{
    return r.left <= 0 && r.top <= 0 && r.left + r.width >= pane.width &&
           r.top + r.height >= pane.height;
}

} // namespace

ScrollBarModel::ScrollBarModel(ScrollBarOrientation orientation, Host *host)
    : m_orientation(orientation), m_host(host ? host : &m_noHost)
{
    // The panes as created, before the first layout.
    if (horizontal()) {
        paneRef(ScrollBarPane::DecreaseArrow).geometry = {0, 0, 255, 225};
        paneRef(ScrollBarPane::Track).geometry = {255, 0, 2040, 225};
        paneRef(ScrollBarPane::Thumb).geometry = {315, 0, 585, 225};
        paneRef(ScrollBarPane::IncreaseArrow).geometry = {2280, 0, 255, 225};
        m_extent = {2535, 225};
    } else {
        paneRef(ScrollBarPane::DecreaseArrow).geometry = {0, 0, 225, 255};
        paneRef(ScrollBarPane::Track).geometry = {0, 255, 225, 1920};
        paneRef(ScrollBarPane::Thumb).geometry = {0, 480, 225, 585};
        paneRef(ScrollBarPane::IncreaseArrow).geometry = {0, 2160, 225, 255};
        m_extent = {225, 2415};
    }
}

// ---- geometry helpers -------------------------------------------------------------------------

float ScrollBarModel::axisPos(ScrollBarPane p) const
{
    const TwipRect &g = pane(p).geometry;
    return horizontal() ? g.left : g.top;
}

float ScrollBarModel::axisLen(ScrollBarPane p) const
{
    const TwipRect &g = pane(p).geometry;
    return horizontal() ? g.width : g.height;
}

void ScrollBarModel::setAxisPos(ScrollBarPane p, float v)
{
    TwipRect &g = paneRef(p).geometry;
    (horizontal() ? g.left : g.top) = v;
    m_host->paneChanged(p);
}

void ScrollBarModel::setAxisLen(ScrollBarPane p, float v)
{
    TwipRect &g = paneRef(p).geometry;
    (horizontal() ? g.width : g.height) = v;
    m_host->paneChanged(p);
}

TwipRect ScrollBarModel::axisRect(float pos, float len) const
{
    if (horizontal())
        return {pos, 0, len, CrossSize};
    return {0, pos, CrossSize, len};
}

void ScrollBarModel::clearPane(ScrollBarPane p)
{
    paneRef(p).strokes.clear();
    m_host->paneChanged(p);
}

void ScrollBarModel::addStroke(ScrollBarPane p, ScrollBarPicture picture, TwipRect rect)
{
    PaneState &s = paneRef(p);
    if (covers(rect, s.geometry))
        s.strokes.clear();
    s.strokes.push_back({picture, rect});
}

void ScrollBarModel::paintPane(ScrollBarPane p, ScrollBarPicture picture, TwipRect rect)
{
    addStroke(p, picture, rect);
    m_host->paneChanged(p);
}

void ScrollBarModel::displayPicture(ScrollBarPane p, ScrollBarPicture picture)
{
    paneRef(p).displayed = picture;
    m_host->paneChanged(p);
}

void ScrollBarModel::paintWholeThumb(ScrollBarPicture picture)
{
    paintPane(ScrollBarPane::Thumb, picture, axisRect(0, axisLen(ScrollBarPane::Thumb)));
}

void ScrollBarModel::setTimerInterval(int ms)
{
    m_timerInterval = ms;
    if (m_timerEnabled)
        m_host->startRepeatTimer(ms);
}

void ScrollBarModel::setTimerEnabled(bool on)
{
    if (on == m_timerEnabled)
        return;
    m_timerEnabled = on;
    if (on)
        m_host->startRepeatTimer(m_timerInterval);
    else
        m_host->stopRepeatTimer();
}

// ---- properties -------------------------------------------------------------------------------

void ScrollBarModel::setMin(std::int32_t v)
{
    m_min = v;
    if (m_min > m_max)
        m_min = m_max;
    setValue(m_value);
    m_host->notifyPropertyChanged(QStringLiteral("Min"));
}

void ScrollBarModel::setMax(std::int32_t v)
{
    m_max = v;
    if (m_max < m_min)
        m_max = m_min;
    setValue(m_value);
    m_host->notifyPropertyChanged(QStringLiteral("Max"));
}

void ScrollBarModel::setLargeChange(std::int32_t v)
{
    m_largeChange = v;
    m_host->notifyPropertyChanged(QStringLiteral("LargeChange"));
}

void ScrollBarModel::setSmallChange(std::int32_t v)
{
    m_smallChange = v;
    m_host->notifyPropertyChanged(QStringLiteral("SmallChange"));
}

void ScrollBarModel::setValue(std::int32_t v)
{
    const std::int32_t old = m_value;
    m_value = v;
    // Max first, then Min: a loaded form with Min above Max ends at Min.
    if (m_value > m_max)
        m_value = m_max;
    if (m_value < m_min)
        m_value = m_min;
    PlaceThumb();
    if (horizontal())
        PaintFill();
    m_host->notifyPropertyChanged(QStringLiteral("Value"));
    if (m_value != old && !m_dragMoved)
        m_host->raiseChange();
}

void ScrollBarModel::setEnabled(bool v)
{
    m_enabled = v;
    if (m_host->hostAmbientUserMode())
        m_host->enableControl(v);
    m_host->notifyPropertyChanged(QStringLiteral("Enabled"));
}

// ---- lifecycle --------------------------------------------------------------------------------

void ScrollBarModel::InitProperties()
{
    const float travel = axisLen(ScrollBarPane::Track) - axisLen(ScrollBarPane::Thumb);
    m_travelLength = std::max(whole(travel), 1);
    // Max before Min: with both still at their start values neither setter clamps.
    setMax(100);
    setMin(0);
    setValue(0);
    setSmallChange(1);
    setLargeChange(1);
    setEnabled(true);
}

void ScrollBarModel::ReadProperties(const PropertyBag &bag)
{
    // Every value is converted before anything is stored, so a bag with one unreadable value
    // leaves the control as it was.
    const auto number = [&bag](const char *key, std::int32_t fallback) {
        return bag.read(QLatin1String(key), Variant(fallback)).toInt32();
    };
    const std::int32_t min = number("Min", 0);
    const std::int32_t max = number("Max", 100);
    const std::int32_t smallChange = number("SmallChange", 1);
    const std::int32_t largeChange = number("LargeChange", 1);
    const std::int32_t value = number("Value", 0);
    const bool enabled = bag.read(QStringLiteral("Enabled"), Variant(true)).toBool();

    m_min = min;
    m_max = max;
    m_smallChange = smallChange;
    m_largeChange = largeChange;
    m_value = value;
    m_enabled = enabled;
    m_host->enableControl(m_host->hostAmbientUserMode() ? m_enabled : true);
}

void ScrollBarModel::WriteProperties(PropertyBag &bag) const
{
    if (m_min != 0)
        bag.write(QStringLiteral("Min"), Variant(m_min));
    if (m_max != 100)
        bag.write(QStringLiteral("Max"), Variant(m_max));
    if (m_smallChange != 1)
        bag.write(QStringLiteral("SmallChange"), Variant(m_smallChange));
    if (m_largeChange != 1)
        bag.write(QStringLiteral("LargeChange"), Variant(m_largeChange));
    if (m_value != 0)
        bag.write(QStringLiteral("Value"), Variant(m_value));
    if (!m_enabled)
        bag.write(QStringLiteral("Enabled"), Variant(false));
}

// ---- layout and painting ----------------------------------------------------------------------

TwipSize ScrollBarModel::LayoutBar(TwipSize requested)
{
    using P = ScrollBarPane;
    float length = horizontal() ? requested.width : requested.height;

    // The smallest length accepted depends on the thumb the previous layout left.
    const float least = axisLen(P::IncreaseArrow) + axisLen(P::DecreaseArrow) + axisLen(P::Thumb);
    if (least > length)
        length = least;
    m_extent = horizontal() ? TwipSize{length, CrossSize} : TwipSize{CrossSize, length};

    setAxisPos(P::DecreaseArrow, 0);
    setAxisPos(P::Track, axisPos(P::DecreaseArrow) + axisLen(P::DecreaseArrow));
    setAxisLen(P::Track, length - axisLen(P::DecreaseArrow) - axisLen(P::IncreaseArrow));

    const float track = axisLen(P::Track);
    float thumb = FullThumb;
    if (track < ThumbThreshold) {
        thumb = static_cast<float>(static_cast<double>(track) / 3);
        if (thumb < MinThumb)
            thumb = MinThumb;
    }
    setAxisLen(P::Thumb, thumb);
    setAxisPos(P::IncreaseArrow, axisPos(P::Track) + axisLen(P::Track));

    const float travel = axisLen(P::Track) - axisLen(P::Thumb);
    m_travelLength = whole(travel);
    if (m_travelLength <= 0)
        m_travelLength = 1;

    setValue(m_value);
    paintWholeThumb(ScrollBarPicture::Thumb);
    // This covers the fill the Value setter just painted.
    paintPane(P::Track, ScrollBarPicture::Track, axisRect(0, axisLen(P::Track)));
    return m_extent;
}

void ScrollBarModel::Show()
{
    displayPicture(ScrollBarPane::DecreaseArrow, ScrollBarPicture::DecreaseArrow);
    displayPicture(ScrollBarPane::IncreaseArrow, ScrollBarPicture::IncreaseArrow);
    paintWholeThumb(ScrollBarPicture::Thumb);
    paintPane(ScrollBarPane::Track, ScrollBarPicture::Track,
              axisRect(0, axisLen(ScrollBarPane::Track)));
}

void ScrollBarModel::PlaceThumb()
{
    double ratio = 0;
    if (m_max > m_min)
        ratio = static_cast<double>(m_travelLength) / checkedSub(m_max, m_min);
    const double pos = checkedSub(m_value, m_min) * ratio + axisPos(ScrollBarPane::Track);
    setAxisPos(ScrollBarPane::Thumb, static_cast<float>(pos));
}

void ScrollBarModel::PaintFill()
{
    // The thumb's left is a control coordinate but is used as a coordinate of the track, so the
    // fill runs the left arrow's width past the thumb's left edge. Under a thumb of 255 twips or
    // more the boundary is hidden by the thumb; this is the control's established look, kept.
    const float t = pane(ScrollBarPane::Thumb).geometry.left;
    const float width = pane(ScrollBarPane::Track).geometry.width;
    // The track is told once, when it is whole again: live frames assign every editor its value
    // 30 times a second, and a track that ends up as it was has nothing to repaint.
    paneRef(ScrollBarPane::Track).strokes.clear();
    addStroke(ScrollBarPane::Track, ScrollBarPicture::Track, {t, 0, width, CrossSize});
    addStroke(ScrollBarPane::Track, ScrollBarPicture::Fill, {0, 0, t, CrossSize});
    m_host->paneChanged(ScrollBarPane::Track);
}

// ---- input ------------------------------------------------------------------------------------

std::uint64_t ScrollBarModel::hold(ScrollBarPane pane)
{
    m_heldPane = pane;
    return ++m_presses;
}

// The step raises Change, and the host's Change handler may let pending events run: a quick
// click's release, or even the next press, can be handled before the step returns. So what
// follows the step looks again: a later press has taken over and decides alone, and the repeat
// starts only while the button is still down, or nothing would ever stop it.

void ScrollBarModel::arrowAction(ScrollBarPane arrow)
{
    const bool up = arrow == ScrollBarPane::DecreaseArrow;
    const std::uint64_t press = hold(arrow);
    setValue(up ? checkedSub(m_value, m_smallChange) : checkedAdd(m_value, m_smallChange));
    if (!latestPress(press))
        return;
    if (stillHeld(arrow, press)) {
        setTimerInterval(FirstRepeatMs);
        setTimerEnabled(true);
    }
    m_repeatMode = up ? ArrUpMode : ArrDnMode;
}

void ScrollBarModel::trackDecision(std::uint64_t press)
{
    const float t0 = axisPos(ScrollBarPane::Thumb);
    const float t1 = t0 + axisLen(ScrollBarPane::Thumb);
    const double pointer = m_trackPointer;
    QString mode;
    if (t0 > pointer) {
        setValue(checkedSub(m_value, m_largeChange));
        mode = BarUpMode;
    } else if (t1 < pointer) {
        setValue(checkedAdd(m_value, m_largeChange));
        mode = BarDnMode;
    } else {
        // The press lies on the thumb's span. It makes no step and starts no repeat: a repeat
        // here could only replay an older mode, an arrow's among them, while the pointer rests
        // on the thumb.
        return;
    }
    if (!latestPress(press))
        return;
    m_repeatMode = mode;
    if (stillHeld(ScrollBarPane::Track, press)) {
        setTimerInterval(FirstRepeatMs);
        setTimerEnabled(true);
    }
}

void ScrollBarModel::press(ScrollBarPane pane, float x, float y)
{
    switch (pane) {
    case ScrollBarPane::DecreaseArrow:
    case ScrollBarPane::IncreaseArrow:
        displayPicture(pane, pane == ScrollBarPane::DecreaseArrow
                                 ? ScrollBarPicture::DecreaseArrowPressed
                                 : ScrollBarPicture::IncreaseArrowPressed);
        arrowAction(pane);
        return;
    case ScrollBarPane::Track: {
        const std::uint64_t press = hold(pane);
        m_trackPointer = whole(static_cast<double>(axisPos(ScrollBarPane::Track)) + axisOf(x, y));
        trackDecision(press);
        return;
    }
    case ScrollBarPane::Thumb:
        paintWholeThumb(ScrollBarPicture::ThumbPressed);
        m_grabOffset = whole(axisOf(x, y));
        m_dragging = true;
        m_host->capturePointer(true);
        return;
    }
}

void ScrollBarModel::doubleClick(ScrollBarPane pane)
{
    // The double-click stands in for the second press; the thumb has no handler for it.
    if (isArrow(pane))
        arrowAction(pane);
    else if (pane == ScrollBarPane::Track)
        trackDecision(hold(pane));
}

void ScrollBarModel::pointerMove(ScrollBarPane pane, float x, float y)
{
    if (pane == ScrollBarPane::Track)
        m_trackPointer = whole(static_cast<double>(axisPos(ScrollBarPane::Track)) + axisOf(x, y));
    else if (pane == ScrollBarPane::Thumb)
        thumbMove(axisOf(x, y));
}

void ScrollBarModel::thumbMove(float along)
{
    if (!m_dragging)
        return;
    if (static_cast<double>(along) == static_cast<double>(m_grabOffset))
        return;
    if (m_max <= m_min)
        return;
    const std::int32_t old = m_value;
    m_dragMoved = true;

    const double barPos = axisPos(ScrollBarPane::Track);
    std::int32_t p =
        whole(static_cast<double>(axisPos(ScrollBarPane::Thumb)) + along - m_grabOffset);
    if (p < barPos)
        p = whole(barPos);
    if (p > barPos + m_travelLength)
        p = whole(barPos + m_travelLength);
    const float f = static_cast<float>(numeric::checkedDivide(p - barPos, m_travelLength));
    m_value = checkedAdd(m_min, whole(f * static_cast<double>(checkedSub(m_max, m_min))));
    if (m_value == old)
        return;

    setAxisPos(ScrollBarPane::Thumb, static_cast<float>(p));
    if (horizontal())
        PaintFill();
    else
        m_host->paneChanged(ScrollBarPane::Track); // redisplay what the track holds
    if (m_value < m_min)
        m_value = m_min;
    if (m_value > m_max)
        m_value = m_max;
    m_host->raiseScroll();
}

void ScrollBarModel::thumbEnd(bool raiseChange)
{
    paintWholeThumb(ScrollBarPicture::Thumb);
    m_host->capturePointer(false);
    m_dragging = false;
    if (m_dragMoved) {
        if (raiseChange)
            m_host->raiseChange();
        m_dragMoved = false;
    }
    // Snaps the thumb from the pointer's position to the exact position of Value.
    setValue(m_value);
}

void ScrollBarModel::release(ScrollBarPane pane)
{
    switch (pane) {
    case ScrollBarPane::DecreaseArrow:
    case ScrollBarPane::IncreaseArrow:
        displayPicture(pane, pane == ScrollBarPane::DecreaseArrow
                                 ? ScrollBarPicture::DecreaseArrow
                                 : ScrollBarPicture::IncreaseArrow);
        letGo(pane);
        return;
    case ScrollBarPane::Track:
        letGo(pane);
        return;
    case ScrollBarPane::Thumb:
        thumbEnd(true);
        return;
    }
}

void ScrollBarModel::focusLost(ScrollBarPane pane)
{
    if (pane == ScrollBarPane::Thumb)
        thumbEnd(false); // a drag cut short reports itself only through its Scroll events
    else
        release(pane);
}

void ScrollBarModel::letGo(ScrollBarPane pane)
{
    if (m_heldPane == pane)
        m_heldPane.reset();
    setTimerEnabled(false);
}

void ScrollBarModel::repeatTick()
{
    // A tick that finds no button down belongs to no press; above all the track must not page
    // after a pointer that merely hovers over it.
    if (!m_heldPane) {
        setTimerEnabled(false);
        return;
    }
    setTimerInterval(NextRepeatMs);
    if (m_repeatMode == ArrDnMode) {
        setValue(checkedAdd(m_value, m_smallChange));
    } else if (m_repeatMode == ArrUpMode) {
        setValue(checkedSub(m_value, m_smallChange));
    } else if (m_repeatMode == BarDnMode) {
        const float t1 = axisPos(ScrollBarPane::Thumb) + axisLen(ScrollBarPane::Thumb);
        if (t1 < static_cast<double>(m_trackPointer))
            setValue(checkedAdd(m_value, m_largeChange));
    } else if (m_repeatMode == BarUpMode) {
        if (axisPos(ScrollBarPane::Thumb) > static_cast<double>(m_trackPointer))
            setValue(checkedSub(m_value, m_largeChange));
    }
}

void ScrollBarModel::keyDown(std::int16_t &keyCode, std::int16_t &shift)
{
    m_host->raiseKeyDown(keyCode, shift);
    KeyStep(keyCode);
}

void ScrollBarModel::keyUp(std::int16_t &keyCode, std::int16_t &shift)
{
    m_host->raiseKeyUp(keyCode, shift);
}

void ScrollBarModel::keyPress(std::int16_t &keyAscii)
{
    m_host->raiseKeyPress(keyAscii);
}

void ScrollBarModel::KeyStep(std::int16_t keyCode)
{
    if (!m_host->hostTabStop())
        return;
    switch (keyCode) {
    case VirtualKey::Up:
        setValue(checkedSub(m_value, m_smallChange));
        break;
    case VirtualKey::Down:
        setValue(checkedAdd(m_value, m_smallChange));
        break;
    case VirtualKey::Home:
        setValue(m_min);
        break;
    case VirtualKey::End:
        setValue(m_max);
        break;
    case VirtualKey::PageUp:
        setValue(checkedSub(m_value, m_largeChange));
        break;
    case VirtualKey::PageDown:
        setValue(checkedAdd(m_value, m_largeChange));
        break;
    default:
        break;
    }
}

} // namespace tarvil

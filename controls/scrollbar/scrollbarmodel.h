#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarvil {

class PropertyBag;

enum class ScrollBarOrientation { Horizontal, Vertical };

// The four panes a slider is built from, with the object names hosts and tests find them by.
enum class ScrollBarPane {
    DecreaseArrow, // PicArrUp: left, or top
    Track,         // PicBar: between the arrows
    Thumb,         // picCur: in front of the track
    IncreaseArrow, // PicArrDn: right, or bottom
};

// Index of a picture in the control's image list; None is "no picture".
enum class ScrollBarPicture : int {
    None = 0,
    DecreaseArrow = 1,
    DecreaseArrowPressed = 2,
    IncreaseArrow = 3,
    IncreaseArrowPressed = 4,
    Thumb = 5,
    ThumbPressed = 6,
    Track = 7,
    Fill = 8,
};

// A rectangle in twips.
struct TwipRect
{
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    friend bool operator==(const TwipRect &, const TwipRect &) = default;
};

struct TwipSize
{
    float width = 0;
    float height = 0;
    friend bool operator==(const TwipSize &, const TwipSize &) = default;
};

// One picture stretched over a rectangle of a pane (pane coordinates, twips).
struct PaneStroke
{
    ScrollBarPicture picture = ScrollBarPicture::None;
    TwipRect rect;
    friend bool operator==(const PaneStroke &, const PaneStroke &) = default;
};

// What a pane is and shows: its place in the control, the picture it displays at its own size
// from its top-left corner, and what was painted over that since it was last cleared, oldest
// first. Where nothing is displayed or painted the pane's background colour shows.
struct PaneState
{
    TwipRect geometry;
    ScrollBarPicture displayed = ScrollBarPicture::None;
    std::vector<PaneStroke> strokes;
    friend bool operator==(const PaneState &, const PaneState &) = default;
};

// The virtual key codes (see keycodes.h) the keyboard handling acts on.
namespace VirtualKey {
constexpr std::int16_t PageUp = 33;
constexpr std::int16_t PageDown = 34;
constexpr std::int16_t End = 35;
constexpr std::int16_t Home = 36;
constexpr std::int16_t Left = 37;
constexpr std::int16_t Up = 38;
constexpr std::int16_t Right = 39;
constexpr std::int16_t Down = 40;
} // namespace VirtualKey

// The state and behaviour of a GHScrollBar / GVScrollBar without any widget: the six properties,
// the saved state, the pane geometry and what each pane shows, and the reactions to pointer,
// key, focus and timer notifications. Lengths are twips; pointer positions are twips relative to
// the pane that receives them. The vertical slider is the horizontal one with the axes exchanged
// and without the track fill, so the model works along "the axis" of its orientation.
//
// Errors (32-bit overflow in the step and thumb arithmetic, unreadable saved values) are thrown
// as numeric::RuntimeError and roll nothing back, since hosts of the sliders count on what a
// failed call already did: a Value setter that overflows in PlaceThumb has stored and clamped
// Value first.
class ScrollBarModel
{
public:
    // Everything the model asks of its surroundings. The defaults describe a control without a
    // host: run mode, TabStop true, nobody listening.
    class Host
    {
    public:
        virtual ~Host() = default;
        virtual bool hostAmbientUserMode() const { return true; }
        virtual bool hostTabStop() const { return true; }
        virtual void notifyPropertyChanged(const QString &name) { (void)name; }
        // Enable or disable the whole control (all panes) for input.
        virtual void enableControl(bool enabled) { (void)enabled; }
        virtual void raiseChange() {}
        virtual void raiseScroll() {}
        virtual void raiseKeyDown(std::int16_t &keyCode, std::int16_t &shift)
        {
            (void)keyCode;
            (void)shift;
        }
        virtual void raiseKeyUp(std::int16_t &keyCode, std::int16_t &shift)
        {
            (void)keyCode;
            (void)shift;
        }
        virtual void raiseKeyPress(std::int16_t &keyAscii) { (void)keyAscii; }
        // The repeat timer: start() also restarts the wait when it is already running.
        virtual void startRepeatTimer(int intervalMs) { (void)intervalMs; }
        virtual void stopRepeatTimer() {}
        // Every pointer move and the release go to the thumb while captured.
        virtual void capturePointer(bool on) { (void)on; }
        // The pane moved, was resized, or shows something else.
        virtual void paneChanged(ScrollBarPane pane) { (void)pane; }
    };

    static constexpr float CrossSize = 225;   // the fixed thickness of the control
    static constexpr float ArrowLength = 255; // every arrow's length along the axis
    static constexpr float FullThumb = 585;   // the thumb of a track of 1500 and more
    static constexpr float ThumbThreshold = 1500;
    static constexpr float MinThumb = 90;
    static constexpr int FirstRepeatMs = 400;
    static constexpr int NextRepeatMs = 50;

    explicit ScrollBarModel(ScrollBarOrientation orientation, Host *host = nullptr);
    ScrollBarModel(const ScrollBarModel &) = delete;
    ScrollBarModel &operator=(const ScrollBarModel &) = delete;

    ScrollBarOrientation orientation() const { return m_orientation; }
    bool horizontal() const { return m_orientation == ScrollBarOrientation::Horizontal; }

    // Properties: each setter stores, clamps, then notifies (see the .cpp for the exact order).
    std::int32_t Min() const { return m_min; }
    void setMin(std::int32_t v);
    std::int32_t Max() const { return m_max; }
    void setMax(std::int32_t v);
    std::int32_t LargeChange() const { return m_largeChange; }
    void setLargeChange(std::int32_t v);
    std::int32_t SmallChange() const { return m_smallChange; }
    void setSmallChange(std::int32_t v);
    std::int32_t Value() const { return m_value; }
    void setValue(std::int32_t v);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool v);

    // Lifecycle.
    void InitProperties();
    // Stores the saved values as they are; a value that cannot be read throws and changes
    // nothing.
    void ReadProperties(const PropertyBag &bag);
    void WriteProperties(PropertyBag &bag) const;

    // Layout and painting. LayoutBar takes the size the host gave the control and returns the
    // size the control must take (wider or taller when too small, 225 thick).
    TwipSize LayoutBar(TwipSize requested);
    void Show();
    void PlaceThumb();
    void PaintFill();

    // Input notifications, by pane. A pane ignores the notifications it does not handle (the
    // arrows have no pointer move, the thumb no double-click).
    void press(ScrollBarPane pane, float x, float y);
    void doubleClick(ScrollBarPane pane);
    void pointerMove(ScrollBarPane pane, float x, float y);
    void release(ScrollBarPane pane);
    void focusLost(ScrollBarPane pane);
    void repeatTick();
    void keyDown(std::int16_t &keyCode, std::int16_t &shift);
    void keyUp(std::int16_t &keyCode, std::int16_t &shift);
    void keyPress(std::int16_t &keyAscii);
    void KeyStep(std::int16_t keyCode);

    // Run-time state.
    std::int32_t TravelLength() const { return m_travelLength; }
    std::int32_t GrabOffset() const { return m_grabOffset; }
    bool Dragging() const { return m_dragging; }
    bool DragMoved() const { return m_dragMoved; }
    std::int32_t TrackPointer() const { return m_trackPointer; }
    const QString &RepeatMode() const { return m_repeatMode; }
    bool repeatTimerEnabled() const { return m_timerEnabled; }
    int repeatTimerInterval() const { return m_timerInterval; }
    // The arrow or the track on which a button is down, if any: set by their press and
    // double-click, cleared by their release and focus loss. The repeat runs only while it is set.
    std::optional<ScrollBarPane> heldPane() const { return m_heldPane; }

    TwipSize extent() const { return m_extent; }
    const PaneState &pane(ScrollBarPane p) const { return m_panes[index(p)]; }

private:
    static std::size_t index(ScrollBarPane p) { return static_cast<std::size_t>(p); }
    PaneState &paneRef(ScrollBarPane p) { return m_panes[index(p)]; }

    // Position and length along the slider's axis.
    float axisPos(ScrollBarPane p) const;
    float axisLen(ScrollBarPane p) const;
    void setAxisPos(ScrollBarPane p, float v);
    void setAxisLen(ScrollBarPane p, float v);
    float axisOf(float x, float y) const { return horizontal() ? x : y; }
    // The rectangle from `pos` for `len` along the axis, full thickness across it.
    TwipRect axisRect(float pos, float len) const;

    void clearPane(ScrollBarPane p);
    void paintPane(ScrollBarPane p, ScrollBarPicture picture, TwipRect rect);
    // paintPane without telling the host.
    void addStroke(ScrollBarPane p, ScrollBarPicture picture, TwipRect rect);
    void displayPicture(ScrollBarPane p, ScrollBarPicture picture);
    void paintWholeThumb(ScrollBarPicture picture);

    void setTimerInterval(int ms);
    void setTimerEnabled(bool on);

    // A press or double-click puts the button down on `pane`; the number it returns tells that
    // press from any later one.
    std::uint64_t hold(ScrollBarPane pane);
    // Whether no press came after `press`, and whether its button is still down.
    bool latestPress(std::uint64_t press) const { return press == m_presses; }
    bool stillHeld(ScrollBarPane pane, std::uint64_t press) const
    {
        return latestPress(press) && m_heldPane == pane;
    }
    // The release or focus loss of `pane`: its button is up and the repeat stops.
    void letGo(ScrollBarPane pane);

    void arrowAction(ScrollBarPane arrow);
    void trackDecision(std::uint64_t press);
    void thumbMove(float along);
    void thumbEnd(bool raiseChange);

    ScrollBarOrientation m_orientation;
    Host *m_host;
    Host m_noHost;

    std::int32_t m_min = 0;
    std::int32_t m_max = 100;
    std::int32_t m_largeChange = 1;
    std::int32_t m_smallChange = 1;
    std::int32_t m_value = 0;
    bool m_enabled = true;

    std::int32_t m_travelLength = 0;
    std::int32_t m_grabOffset = 0;
    bool m_dragging = false;
    bool m_dragMoved = false;
    std::int32_t m_trackPointer = 0;
    QString m_repeatMode;
    bool m_timerEnabled = false;
    int m_timerInterval = 0;
    std::optional<ScrollBarPane> m_heldPane;
    std::uint64_t m_presses = 0;

    TwipSize m_extent;
    std::array<PaneState, 4> m_panes;
};

} // namespace tarvil

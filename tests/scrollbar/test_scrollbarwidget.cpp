/*
 * Drives a tarvil scroll bar through real Qt input and checks what its host sees: the value, the
 * Scroll, Change and key events counted in the host's log, and the geometry and pictures of its
 * four panes. Each fixture test builds a fresh window with make(), which gives the bar a manual
 * repeat timer so that auto-repeat can be stepped in exact milliseconds. It then sets a range with
 * setUpRange() before sending any input. Input goes to a pane found by object name, with points
 * given in the slider's own pixels and converted for each pane. One test checks the picture set on
 * its own, and the last checks the accessible interface.
 */
#include "scrollbarfixture.h"

#include "numeric/runtimeerror.h"
#include "scrollbar/scrollbar.h"
#include "scrollbar/scrollbarpictures.h"
#include "support/postedinput.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using tarvil::ScrollBar;
using tarvil::ScrollBarOrientation;
using tarvil::ScrollBarPane;
using tarvil::ScrollBarPicture;
using P = ScrollBarPane;

namespace {

// A slider in a window with a second focusable widget, driven by a hand-advanced repeat clock.
// Sizes are pixels (15 twips each): 225 pixels are the tool's 3375-twip editors.
class SliderTest : public ::testing::Test
{
protected:
    // Builds a window holding the bar, wired to the host as both site and event sink, and a line
    // edit that can take the focus away. With the default 225 pixels (3375 twips), two 17-pixel
    // arrows of 255 twips each and a 39-pixel thumb of 585 twips leave 2280 twips of travel.
    void make(ScrollBarOrientation o = ScrollBarOrientation::Horizontal, int lengthPx = 225)
    {
        window = std::make_unique<QWidget>();
        window->resize(400, 400);
        if (o == ScrollBarOrientation::Horizontal)
            bar = new tarvil::GHScrollBar(window.get());
        else
            bar = new tarvil::GVScrollBar(window.get());
        bar->setObjectName("HSc_MaxRPM");
        bar->setSite(&host);
        bar->setEvents(&host);
        // setRepeatTimer takes the unique_ptr by move, so the fixture keeps only a raw pointer,
        // usable while the bar keeps the timer.
        auto t = std::make_unique<sbtest::ManualTimer>();
        timer = t.get();
        bar->setRepeatTimer(std::move(t));
        bar->InitProperties();
        bar->move(10, 10);
        if (o == ScrollBarOrientation::Horizontal)
            bar->resize(lengthPx, 15);
        else
            bar->resize(15, lengthPx);
        other = new QLineEdit(window.get());
        other->move(100, 300);
        // The window is shown and made active so that focus changes, key clicks and the mouse
        // grabber act as they do for a user.
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The slider with Min, Max, Value and the steps set, and the host's record cleared.
    void setUpRange(std::int32_t min, std::int32_t max, std::int32_t value,
                    std::int32_t largeChange = 1, std::int32_t smallChange = 1)
    {
        bar->setMax(max);
        bar->setMin(min);
        bar->setValue(value);
        bar->setLargeChange(largeChange);
        bar->setSmallChange(smallChange);
        // Each assignment above may raise Change, so the log is cleared last to leave only the
        // counts from the test's own input.
        host.log.clear();
    }

    // Panes are looked up by object name: picCur is the thumb, PicBar the track, PicArrUp the
    // arrow that lowers the value and PicArrDn the one that raises it.
    QWidget *pane(const char *name) const { return bar->findChild<QWidget *>(name); }
    QWidget *thumb() const { return pane("picCur"); }
    QWidget *track() const { return pane("PicBar"); }

    // A point given in the slider's pixels, as seen by `w`.
    static QPoint at(QWidget *w, int x, int y = 7) { return QPoint(x, y) - w->pos(); }

    // Mouse helpers take x and y in the slider's pixels. The default y of 7 is the middle row of
    // the 15-pixel bar, so on a horizontal bar only x picks the spot.
    void press(QWidget *w, int x, int y = 7)
    {
        QTest::mousePress(w, Qt::LeftButton, {}, at(w, x, y));
    }
    void release(QWidget *w, int x, int y = 7)
    {
        QTest::mouseRelease(w, Qt::LeftButton, {}, at(w, x, y));
    }
    void doubleClick(QWidget *w, int x, int y = 7)
    {
        QTest::mouseDClick(w, Qt::LeftButton, {}, at(w, x, y));
    }
    void move(QWidget *w, int x, int y = 7) { QTest::mouseMove(w, at(w, x, y)); }

    // Members are destroyed in reverse order of declaration, so the host, declared above the
    // window, is still alive while the window and its bar are torn down.
    sbtest::Host host; // outlives the window, whose closing still reaches it
    std::unique_ptr<QWidget> window;
    ScrollBar *bar = nullptr;
    QLineEdit *other = nullptr;
    // Null once a test hands the bar back to its built-in timer.
    sbtest::ManualTimer *timer = nullptr;
};

// ---- layout through the widget ------------------------------------------------------------------

TEST_F(SliderTest, HostSizeIsLaidOutInTwips)
{
    make();
    EXPECT_EQ(bar->size(), QSize(225, 15));
    // 3375 twips less two 255-twip arrows and the 585-twip thumb leaves 2280.
    EXPECT_EQ(bar->model().TravelLength(), 2280);
    // The increase arrow sits at the far end, 225 - 17 = 208.
    EXPECT_EQ(pane("PicArrDn")->geometry(), QRect(208, 0, 17, 15));
    // The track fills the space between the arrows: 225 - 2 × 17 = 191 pixels.
    EXPECT_EQ(track()->geometry(), QRect(17, 0, 191, 15));

    // 990 twips is less than two arrows and the previous thumb: the control grows to 1095.
    bar->resize(66, 40);
    // The height snaps back to 15 pixels as well.
    EXPECT_EQ(bar->size(), QSize(73, 15));
    EXPECT_EQ(bar->model().extent(), (tarvil::TwipSize{1095, 225}));
    // 1095 less the two arrows leaves 585 twips. The thumb now takes 195 of them (13 pixels),
    // leaving 390 to travel.
    EXPECT_EQ(bar->model().TravelLength(), 390);
    EXPECT_EQ(thumb()->width(), 13);
}

TEST_F(SliderTest, VerticalIsTheSameOnItsSide)
{
    make(ScrollBarOrientation::Vertical, 225);
    EXPECT_EQ(bar->size(), QSize(15, 225));
    setUpRange(0, 100, 50, 5);
    // On its side the thumb sits at y 93, the same 17 + 2280 × 50 / 100 / 15 = 93 as the
    // horizontal x.
    EXPECT_EQ(thumb()->geometry(), QRect(0, 93, 15, 39));

    QTest::keyClick(thumb(), Qt::Key_Up);
    EXPECT_EQ(bar->Value(), 49);
    EXPECT_LT(thumb()->y(), 93);

    // The thumb spans y 93 to 131, so y 200 pages by LargeChange 5 from 49 toward Max.
    press(track(), 7, 200); // below the thumb
    EXPECT_EQ(bar->Value(), 54);
    release(track(), 7, 200);

    const int top = thumb()->y();
    press(thumb(), 7, top + 10);
    move(thumb(), 7, 224);
    EXPECT_EQ(bar->Value(), 100);
    release(thumb(), 7, 224);
    // The single move raised one Scroll. The Up key, the track page and the drag's release each
    // raised one Change.
    EXPECT_EQ(host.log.scrolls, 1);
    EXPECT_EQ(host.log.changes, 3);
    // There is no fill: the track keeps its plain picture.
    EXPECT_EQ(bar->model().pane(P::Track).strokes.size(), 1u);
}

// ---- arrows -------------------------------------------------------------------------------------

TEST_F(SliderTest, HoldingTheArrowRepeatsUntilTheBoundAndKeepsTicking)
{
    make();
    setUpRange(0, 100, 0);
    QWidget *arrow = pane("PicArrDn");
    // The press takes the first step at once and shows the pressed picture.
    press(arrow, 215);
    EXPECT_EQ(bar->Value(), 1);
    EXPECT_EQ(bar->model().pane(P::IncreaseArrow).displayed,
              ScrollBarPicture::IncreaseArrowPressed);

    // The repeat waits 400 ms before its first tick, then ticks every 50 ms.
    timer->advance(399);
    EXPECT_EQ(bar->Value(), 1);
    timer->advance(1);
    EXPECT_EQ(bar->Value(), 2);
    timer->advance(49);
    EXPECT_EQ(bar->Value(), 2);
    timer->advance(1);
    EXPECT_EQ(bar->Value(), 3);
    // 97 more ticks take the value from 3 to 100 with one Change each, so 100 Changes in all.
    timer->advance(97 * 50);
    EXPECT_EQ(bar->Value(), 100);
    EXPECT_EQ(host.log.changes, 100);

    timer->advance(1000); // at the bound: the timer goes on, nothing changes
    EXPECT_TRUE(timer->active());
    EXPECT_EQ(bar->Value(), 100);
    EXPECT_EQ(host.log.changes, 100);

    release(arrow, 215);
    EXPECT_FALSE(timer->active());
    EXPECT_EQ(bar->model().pane(P::IncreaseArrow).displayed, ScrollBarPicture::IncreaseArrow);
}

TEST_F(SliderTest, BuiltInRepeatTimerTicksUntilTheRelease)
{
    make();
    // Passing null returns the bar to its own timer, so the fixture's pointer is dropped.
    bar->setRepeatTimer(nullptr); // back to the event loop's timer
    timer = nullptr;
    setUpRange(0, 100, 0);
    QWidget *arrow = pane("PicArrDn");
    press(arrow, 215);
    // Real time is used here, up to ten seconds, for at least two repeats.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->Value() >= 3; }, 10000));
    release(arrow, 215);
    const std::int32_t released = bar->Value();
    // 120 ms is longer than two 50 ms repeat intervals, so a timer still running would have moved
    // the value.
    QTest::qWait(120);
    EXPECT_EQ(bar->Value(), released);
}

TEST_F(SliderTest, ArrowDoubleClickStepsTwiceShowingThePressedPictureOnce)
{
    make();
    setUpRange(0, 100, 10);
    QWidget *arrow = pane("PicArrUp");
    // The click steps 10 to 9 and the double-click steps once more, to 8. Afterwards the arrow
    // shows its plain picture although the button is still down and the timer runs.
    press(arrow, 5);
    release(arrow, 5);
    doubleClick(arrow, 5);
    EXPECT_EQ(bar->Value(), 8);
    EXPECT_EQ(bar->model().pane(P::DecreaseArrow).displayed, ScrollBarPicture::DecreaseArrow);
    EXPECT_TRUE(timer->active());
    release(arrow, 5);
    EXPECT_FALSE(timer->active());
    EXPECT_EQ(host.log.changes, 2);
}

TEST_F(SliderTest, ArrowFocusLossStopsTheRepeat)
{
    make();
    setUpRange(0, 100, 10);
    QWidget *arrow = pane("PicArrDn");
    press(arrow, 215);
    // The press moves the focus onto the arrow, so the line edit taking it is a focus loss for the
    // arrow.
    EXPECT_TRUE(arrow->hasFocus());
    other->setFocus();
    EXPECT_FALSE(timer->active());
    EXPECT_EQ(bar->model().pane(P::IncreaseArrow).displayed, ScrollBarPicture::IncreaseArrow);
    timer->advance(1000);
    // Only the press's own step remains.
    EXPECT_EQ(bar->Value(), 11);
}

// ---- track --------------------------------------------------------------------------------------

TEST_F(SliderTest, TrackPressPagesTowardThePointerAndStopsUnderIt)
{
    make();
    setUpRange(0, 100, 50, 5);
    ASSERT_EQ(thumb()->x(), 93); // 1395 twips

    // 600 twips is before the thumb's 1395, so the press pages down by 5 at once.
    press(track(), 40); // 600 twips, before the thumb
    EXPECT_EQ(bar->Value(), 45);
    timer->advance(399);
    EXPECT_EQ(bar->Value(), 45);
    // After the 400 ms delay each tick pages by 5 until the value is 15. Its thumb then starts at
    // 255 + 2280 × 15 / 100 = 597 twips and covers the pointer, so later ticks keep 15.
    const int expected[] = {40, 35, 30, 25, 20, 15, 15, 15};
    timer->advance(1);
    for (int v : expected) {
        EXPECT_EQ(bar->Value(), v);
        timer->advance(50);
    }
    // The thumb (597..1182 twips) covers the pointer; the timer still runs.
    EXPECT_TRUE(timer->active());
    // 45, 40, 35, 30, 25, 20 and 15 make seven Changes.
    EXPECT_EQ(host.log.changes, 7);

    // Moving the pointer along the track with the button held, the paging follows it.
    move(track(), 20); // 300 twips
    // Three ticks page 15 down to 0. At 0 the thumb spans 255 to 840 twips, which covers 300.
    timer->advance(150);
    EXPECT_EQ(bar->Value(), 0);

    release(track(), 20);
    EXPECT_FALSE(timer->active());
}

TEST_F(SliderTest, TrackPressAtTheThumbsFarEdgeDoesNothing)
{
    make();
    setUpRange(0, 100, 50, 5);
    // The thumb spans pixels 93 to 131, so its far edge in twips is 1395 + 585 = 1980.
    ASSERT_EQ(thumb()->geometry().right(), 131);
    press(track(), 132); // 1980 twips: exactly the far edge
    // A pointer exactly on that edge counts as on the thumb: no page and no repeat.
    EXPECT_EQ(bar->model().TrackPointer(), 1980);
    EXPECT_EQ(bar->Value(), 50);
    EXPECT_FALSE(timer->active());
    timer->advance(1000);
    release(track(), 132);
    EXPECT_EQ(bar->Value(), 50);
    EXPECT_EQ(host.log.changes, 0);

    // 1995 twips is past the edge, so the press pages by 5.
    press(track(), 133); // one pixel further: a page
    EXPECT_EQ(bar->Value(), 55);
}

TEST_F(SliderTest, TrackFollowsThePointerWithoutAButton)
{
    make();
    setUpRange(0, 100, 50, 5);
    // A plain move with no button, sent directly, sets the tracked pointer to 180 × 15 = 2700
    // twips.
    QMouseEvent hover(QEvent::MouseMove, QPointF(at(track(), 180)),
                      track()->mapToGlobal(QPointF(at(track(), 180))), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(track(), &hover);
    EXPECT_EQ(bar->model().TrackPointer(), 180 * 15);
    doubleClick(track(), 180); // the double-click itself carries no position
    // The page goes toward 2700, which lies beyond the thumb's far edge at 1980, so the value
    // rises by 5.
    EXPECT_EQ(bar->Value(), 55);
}

// ---- gestures that arrive all at once -----------------------------------------------------------

// The mouse events of one gesture on a pane, posted together; x in the slider's pixels. The
// slider holds 0..100 at 50 with LargeChange 5: the thumb from 93 to 132.
struct PostedCase
{
    const char *name;
    const char *pane;
    int x;
    std::vector<QEvent::Type> events;
    // value and changes are the results expected once every posted event has been handled.
    std::int32_t value;
    int changes;
    bool held;                // the gesture ends with the button down
    std::int32_t afterRepeat; // the value once the repeat clock has run 400 ms more
};

TEST_F(SliderTest, GestureHandledInsideAYieldingChangeStepsOncePerPress)
{
    using E = QEvent;
    const std::vector<E::Type> click{E::MouseButtonPress, E::MouseButtonRelease};
    const std::vector<E::Type> hold{E::MouseButtonPress};
    const std::vector<E::Type> doubleClick{E::MouseButtonPress, E::MouseButtonRelease,
                                           E::MouseButtonDblClick, E::MouseButtonRelease};
    const std::vector<E::Type> doubleClickHeld{E::MouseButtonPress, E::MouseButtonRelease,
                                               E::MouseButtonDblClick};
    // With the thumb at 93 to 132, x 40 on the track is before it and 180 beyond it. Arrows step
    // by 1 and the track pages by 5.
    const PostedCase cases[] = {
        {"right arrow click", "PicArrDn", 215, click, 51, 1, false, 51},
        {"left arrow click", "PicArrUp", 5, click, 49, 1, false, 49},
        {"track click before the thumb", "PicBar", 40, click, 45, 1, false, 45},
        {"track click beyond the thumb", "PicBar", 180, click, 55, 1, false, 55},
        {"right arrow double-click", "PicArrDn", 215, doubleClick, 52, 2, false, 52},
        {"track double-click", "PicBar", 40, doubleClick, 40, 2, false, 40},
        {"right arrow held", "PicArrDn", 215, hold, 51, 1, true, 52},
        {"right arrow double-click held", "PicArrDn", 215, doubleClickHeld, 52, 2, true, 53},
        {"track held", "PicBar", 40, hold, 45, 1, true, 40},
    };
    for (const PostedCase &c : cases) {
        SCOPED_TRACE(c.name);
        make();
        setUpRange(0, 100, 50, 5);
        // The tool's change handlers let pending events run before they look at the value.
        host.log.onChange = [] { QCoreApplication::processEvents(); };
        QWidget *w = pane(c.pane);
        // Every event of the gesture is posted before any is handled. The nested processEvents in
        // each Change handler therefore runs the rest of the gesture while the first step is still
        // being raised.
        harness::postMouse(w, c.events, at(w, c.x));
        harness::handlePosted();
        EXPECT_EQ(bar->Value(), c.value);
        EXPECT_EQ(host.log.changes, c.changes);
        EXPECT_EQ(timer->active(), c.held);
        // heldPane is set exactly when the gesture ends with the button down.
        EXPECT_EQ(bar->model().heldPane().has_value(), c.held);
        if (!c.held) {
            // The pointer goes on hovering over the track, before the thumb and beyond it.
            harness::postMouse(track(), {E::MouseMove}, at(track(), 20));
            harness::postMouse(track(), {E::MouseMove}, at(track(), 200));
            harness::handlePosted();
            EXPECT_EQ(bar->model().TrackPointer(), 200 * 15);
        }
        timer->advance(400);
        EXPECT_EQ(bar->Value(), c.afterRepeat);
        if (c.held) {
            harness::postMouse(w, {E::MouseButtonRelease}, at(w, c.x));
            harness::handlePosted();
            EXPECT_FALSE(timer->active());
            EXPECT_FALSE(bar->model().heldPane());
        } else {
            timer->advance(1000);
            EXPECT_EQ(bar->Value(), c.value);
        }
        host.log.onChange = nullptr;
    }
}

// ---- thumb --------------------------------------------------------------------------------------

TEST_F(SliderTest, DragFromMinToMaxRaisesScrollOnEachChangeAndOneChange)
{
    make();
    setUpRange(10, 110, 60);
    // 60 is the middle of 10..110, so the thumb sits at 93, as it does for 50 in 0..100.
    ASSERT_EQ(thumb()->x(), 93);

    press(thumb(), 103); // 150 twips into the thumb
    // The press grabs the mouse, so later moves reach the thumb even outside it.
    EXPECT_EQ(QWidget::mouseGrabber(), thumb());
    EXPECT_EQ(bar->model().pane(P::Thumb).strokes.back().picture, ScrollBarPicture::ThumbPressed);

    // With the grab 10 pixels in, the thumb's start would land past the end of the travel, so the
    // value clamps to Max.
    move(thumb(), 224); // the far end
    EXPECT_EQ(bar->Value(), 110);
    move(thumb(), 240); // beyond the control: still the far end
    EXPECT_EQ(bar->Value(), 110);
    move(thumb(), 0); // the start
    EXPECT_EQ(bar->Value(), 10);
    // Only moves that change the value raise Scroll. The move to 240 left it at 110, which gives
    // two Scrolls, and Change waits for the release.
    EXPECT_EQ(host.log.scrolls, 2);
    EXPECT_EQ(host.log.changes, 0);

    release(thumb(), 0);
    EXPECT_EQ(host.log.changes, 1);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(bar->Value(), 10);
    // Min puts the thumb right after the 17-pixel decrease arrow.
    EXPECT_EQ(thumb()->x(), 17);
    EXPECT_EQ(bar->model().pane(P::Thumb).strokes.back().picture, ScrollBarPicture::Thumb);
}

TEST_F(SliderTest, DragBackToTheGrabPointStillRaisesChange)
{
    make();
    setUpRange(10, 110, 60);
    press(thumb(), 103);
    // 7 pixels, 105 twips of the 2280-twip travel, is 4.6 of the 100-wide range, which rounds to 5
    // and gives 65.
    move(thumb(), 110);
    EXPECT_EQ(bar->Value(), 65);
    move(thumb(), 103);
    EXPECT_EQ(bar->Value(), 60);
    move(thumb(), 103); // now exactly the grab point: nothing
    EXPECT_EQ(host.log.scrolls, 2);
    release(thumb(), 103);
    // The release raises Change even though the value ends where it began.
    EXPECT_EQ(host.log.changes, 1);
    EXPECT_EQ(bar->Value(), 60);
}

TEST_F(SliderTest, DragOnAnEmptyRangeRaisesNothing)
{
    make();
    // Min equals Max, so every thumb position maps to 7.
    setUpRange(7, 7, 7);
    press(thumb(), 20);
    move(thumb(), 150);
    release(thumb(), 150);
    EXPECT_EQ(host.log.scrolls, 0);
    EXPECT_EQ(host.log.changes, 0);
}

TEST_F(SliderTest, FocusLossEndsTheDragWithoutChange)
{
    make();
    setUpRange(0, 100, 50);
    press(thumb(), 100);
    EXPECT_TRUE(thumb()->hasFocus());
    move(thumb(), 150);
    EXPECT_EQ(host.log.scrolls, 1);
    const std::int32_t reached = bar->Value();

    other->setFocus(); // another control or window takes the focus
    EXPECT_FALSE(bar->model().Dragging());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    move(thumb(), 200);
    release(thumb(), 200);
    EXPECT_EQ(host.log.changes, 0);
    // The value stays where the drag left it and is not put back to 50.
    EXPECT_EQ(bar->Value(), reached);
}

TEST_F(SliderTest, HostAssignmentDuringADragRaisesNoChange)
{
    make();
    setUpRange(0, 100, 50);
    press(thumb(), 100);
    move(thumb(), 101);
    bar->setValue(5);
    EXPECT_EQ(host.log.changes, 0);
    release(thumb(), 101);
    EXPECT_EQ(host.log.changes, 1); // the drag's own Change
}

// ---- keyboard -----------------------------------------------------------------------------------

TEST_F(SliderTest, KeysStepTheValueAfterKeyDown)
{
    // code is what the host's KeyDown and KeyUp receive for each Qt key. value is the expected
    // result from 50 with SmallChange 1 and LargeChange 10.
    const struct
    {
        Qt::Key key;
        std::int16_t code;
        std::int32_t value;
    } cases[] = {
        {Qt::Key_Up, 38, 49},   {Qt::Key_Down, 40, 51},   {Qt::Key_Home, 36, 0},
        {Qt::Key_End, 35, 100}, {Qt::Key_PageUp, 33, 40}, {Qt::Key_PageDown, 34, 60},
        {Qt::Key_Left, 37, 50}, {Qt::Key_Right, 39, 50},  {Qt::Key_A, 65, 50},
    };
    make();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        setUpRange(0, 100, 50, 10);
        // Every pane handles keys the same way, whichever holds the focus. Left, Right and A raise
        // the key events but leave the value as it is.
        for (const char *name : {"picCur", "PicBar", "PicArrUp", "PicArrDn"}) {
            // Resetting to 50 can raise a Change, so the log is cleared after it.
            bar->setValue(50);
            host.log.clear();
            QTest::keyClick(pane(name), c.key);
            EXPECT_EQ(bar->Value(), c.value) << name;
            EXPECT_EQ(host.log.keyDowns, QList<std::int16_t>{c.code});
            EXPECT_EQ(host.log.keyUps, QList<std::int16_t>{c.code});
        }
    }
}

TEST_F(SliderTest, KeyStepUsesTheCodeAsTheHandlerLeftIt)
{
    const struct
    {
        const char *name;
        std::int16_t replacement;
        std::int32_t value;
    } cases[] = {
        {"zeroed", 0, 50},
        {"turned into End", 35, 100},
        {"turned into Right", 39, 50},
    };
    make();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setUpRange(0, 100, 50);
        // The KeyDown handler rewrites the code through its reference, and the step uses the
        // rewritten code: 0 does nothing, 35 jumps to Max, and 39 does nothing, as Right does. The
        // log still records the 40 that was sent.
        host.log.onKeyDown = [&](std::int16_t &code, std::int16_t &) { code = c.replacement; };
        QTest::keyClick(thumb(), Qt::Key_Down);
        EXPECT_EQ(bar->Value(), c.value);
        EXPECT_EQ(host.log.keyDowns, QList<std::int16_t>{40});
    }
}

TEST_F(SliderTest, WithoutTabStopKeysOnlyRaiseTheKeyEvents)
{
    make();
    setUpRange(0, 100, 50);
    // With the host's tab stop off, key events still reach the host but no key moves the value.
    host.tabs = false;
    QTest::keyClick(thumb(), Qt::Key_Down);
    QTest::keyClick(thumb(), Qt::Key_A);
    EXPECT_EQ(bar->Value(), 50);
    EXPECT_EQ(host.log.keyDowns, (QList<std::int16_t>{40, 65}));
    EXPECT_EQ(host.log.keyUps, (QList<std::int16_t>{40, 65}));
    // Only the character key raises KeyPress, and it carries the lowercase character.
    EXPECT_EQ(host.log.keyPresses, QList<std::int16_t>{'a'});
    EXPECT_EQ(host.log.changes, 0);
}

// ---- enabled ------------------------------------------------------------------------------------

TEST_F(SliderTest, DisabledControlTakesNoInputAndLooksTheSame)
{
    make();
    setUpRange(0, 100, 50, 5);
    const QImage before = bar->grab().toImage();
    // Turning Enabled off disables the widget without changing a pixel of what it draws.
    bar->setEnabledProperty(false);
    EXPECT_FALSE(bar->isEnabled());
    EXPECT_EQ(bar->grab().toImage(), before);

    press(pane("PicArrDn"), 215);
    release(pane("PicArrDn"), 215);
    press(track(), 30);
    release(track(), 30);
    press(thumb(), 100);
    move(thumb(), 200);
    release(thumb(), 200);
    QTest::keyClick(thumb(), Qt::Key_Down);
    EXPECT_EQ(bar->Value(), 50);
    EXPECT_FALSE(timer->active());
    EXPECT_TRUE(host.log.keyDowns.isEmpty());
    EXPECT_EQ(host.log.scrolls + host.log.changes, 0);

    bar->setValue(70); // the host can still set it
    EXPECT_EQ(host.log.changes, 1);

    bar->setEnabledProperty(true);
    QTest::keyClick(thumb(), Qt::Key_Down);
    EXPECT_EQ(bar->Value(), 71);
}

TEST_F(SliderTest, DesignModeKeepsTheControlUsable)
{
    make();
    // In design mode the Enabled property is stored, but the widget itself stays enabled.
    host.userMode = false;
    bar->setEnabledProperty(false);
    EXPECT_FALSE(bar->EnabledProperty());
    EXPECT_TRUE(bar->isEnabled());
}

TEST_F(SliderTest, SavedFormIsReadAndWrittenThroughTheWidget)
{
    make();
    tarvil::PropertyBag bag;
    bag.write("max", tarvil::Variant(std::int32_t(5000)));
    bag.write("largechange", tarvil::Variant(std::int32_t(5)));
    bag.write("enabled", tarvil::Variant(false));
    // Names are read in lower case. The names written back are capitalised, as Max and Enabled
    // below show.
    bar->ReadProperties(bag);
    EXPECT_EQ(bar->Max(), 5000);
    EXPECT_EQ(bar->LargeChange(), 5);
    EXPECT_FALSE(bar->isEnabled());

    tarvil::PropertyBag out;
    out.write("_extentx", tarvil::Variant(std::int32_t(5953)));
    bar->WriteProperties(out);
    ASSERT_EQ(out.entries().size(), 4u);
    EXPECT_EQ(out.entries()[1].first, "Max");
    EXPECT_EQ(out.entries()[3].first, "Enabled");
}

// ---- painting and pictures ----------------------------------------------------------------------

TEST_F(SliderTest, TrackShowsTheFillOnlyAfterAValueAssignment)
{
    make();
    setUpRange(0, 100, 50);
    // The interior colour of the horizontal Fill picture, as the picture test below checks at row
    // 8.
    const QRgb fill = qRgb(120, 120, 255);
    bar->resize(226, 15);
    bar->resize(225, 15); // a fresh layout wipes the fill
    EXPECT_NE(track()->grab().toImage().pixel(5, 7), fill);

    bar->setValue(50);
    const QImage img = track()->grab().toImage();
    EXPECT_EQ(img.pixel(5, 7), fill);
    // The fill reaches 93 pixels into the track: 17 past the thumb's left edge (at 76 there).
    EXPECT_EQ(img.pixel(92, 7), fill);
    EXPECT_NE(img.pixel(93, 7), fill);
}

TEST_F(SliderTest, AssigningTheValueItShowsRepaintsNothing)
{
    // Live frames assign every editor its value 30 times a second, mostly the one it shows.
    make();
    setUpRange(0, 100, 50);
    // Paints queued by the set-up are flushed first so that they are not counted.
    QCoreApplication::processEvents();
    // Counts paint events reaching a pane and lets each one through unchanged.
    struct PaintCount : QObject
    {
        bool eventFilter(QObject *, QEvent *e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
        int paints = 0;
    };
    const struct
    {
        std::int32_t value;
        bool repaints;
    } steps[] = {{50, false}, {50, false}, {51, true}, {51, false}, {0, true}, {0, false}};
    for (const auto &step : steps) {
        // A fresh counter on all four panes for each step, so each step's repaints are counted on
        // their own.
        PaintCount count;
        for (const char *name : {"PicArrUp", "PicBar", "picCur", "PicArrDn"})
            pane(name)->installEventFilter(&count);
        bar->setValue(step.value);
        QCoreApplication::processEvents();
        EXPECT_EQ(count.paints > 0, step.repaints) << "Value " << step.value;
    }
}

TEST_F(SliderTest, ArrowsShowTheirPictureAtItsOwnSize)
{
    make();
    const QImage shown = pane("PicArrUp")->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, bar->pictures().picture(ScrollBarPicture::DecreaseArrow));
}

TEST(ScrollBarPictures, SizesAndColours)
{
    const tarvil::ScrollBarPictures h(ScrollBarOrientation::Horizontal);
    const tarvil::ScrollBarPictures v(ScrollBarOrientation::Vertical);
    const struct
    {
        ScrollBarPicture index;
        QSize horizontal;
    } sizes[] = {
        {ScrollBarPicture::DecreaseArrow, {17, 15}},
        {ScrollBarPicture::DecreaseArrowPressed, {17, 15}},
        {ScrollBarPicture::IncreaseArrow, {17, 15}},
        {ScrollBarPicture::IncreaseArrowPressed, {17, 15}},
        {ScrollBarPicture::Thumb, {39, 15}},
        {ScrollBarPicture::ThumbPressed, {39, 15}},
        {ScrollBarPicture::Track, {16, 15}},
    };
    // The horizontal set holds eight pictures and the vertical set seven, lacking only the fill.
    EXPECT_EQ(h.count(), 8);
    EXPECT_EQ(v.count(), 7);
    for (const auto &s : sizes) {
        EXPECT_EQ(h.picture(s.index).size(), s.horizontal);
        // Each vertical picture has its horizontal picture's size transposed.
        EXPECT_EQ(v.picture(s.index).size(), s.horizontal.transposed());
    }
    EXPECT_EQ(h.picture(ScrollBarPicture::Fill).size(), QSize(16, 15));
    EXPECT_FALSE(v.has(ScrollBarPicture::Fill));
    EXPECT_THROW(v.picture(ScrollBarPicture::Fill), numeric::RuntimeError);

    const QImage &track = h.picture(ScrollBarPicture::Track);
    EXPECT_EQ(track.pixel(3, 0), qRgb(238, 237, 229));
    EXPECT_EQ(track.pixel(3, 14), qRgb(254, 254, 251));
    EXPECT_EQ(v.picture(ScrollBarPicture::Track).pixel(0, 3), qRgb(238, 237, 229));
    const QImage &fill = h.picture(ScrollBarPicture::Fill);
    // The fill keeps the track's top and bottom rows and is blue between them.
    EXPECT_EQ(fill.pixel(3, 0), track.pixel(3, 0));
    EXPECT_EQ(fill.pixel(3, 14), track.pixel(3, 14));
    EXPECT_EQ(fill.pixel(3, 1), qRgb(100, 100, 255));
    EXPECT_EQ(fill.pixel(3, 8), qRgb(120, 120, 255));

    // The chevrons point opposite ways; the pressed face is a deeper blue.
    const QRgb chevron = qRgb(77, 97, 133);
    const QImage &left = h.picture(ScrollBarPicture::DecreaseArrow);
    const QImage &right = h.picture(ScrollBarPicture::IncreaseArrow);
    // The chevron pixels at x 6 on the left arrow and x 10 on the right arrow mirror each other
    // across the 17-pixel width.
    EXPECT_EQ(left.pixel(6, 7), chevron);
    EXPECT_EQ(right.pixel(10, 7), chevron);
    EXPECT_NE(left.pixel(10, 7), chevron);
    EXPECT_EQ(v.picture(ScrollBarPicture::DecreaseArrow).pixel(7, 6), chevron);
    EXPECT_LT(qBlue(h.picture(ScrollBarPicture::DecreaseArrowPressed).pixel(8, 12)),
              qBlue(left.pixel(8, 12)));
}

// ---- accessibility ------------------------------------------------------------------------------

TEST_F(SliderTest, AccessibleNameDescriptionAndValue)
{
    make();
    setUpRange(0, 5000, 1200);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(iface, nullptr);
    // The accessible name is the object name given in make().
    EXPECT_EQ(iface->text(QAccessible::Name), "HSc_MaxRPM");
    EXPECT_EQ(iface->text(QAccessible::Description), "1200");
    EXPECT_EQ(bar->accessibleDescription(), "1200");
    // What the host says of the bar follows the value, as its tooltip shows it.
    bar->setToolTip(QStringLiteral("Locked"));
    // A tooltip is appended to the value after a full stop and a space, and clearing it restores
    // the bare value.
    EXPECT_EQ(iface->text(QAccessible::Description), "1200. Locked");
    EXPECT_EQ(iface->text(QAccessible::Value), "1200");
    bar->setToolTip(QString());
    EXPECT_EQ(iface->text(QAccessible::Description), "1200");

    QAccessibleValueInterface *value = iface->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 5000);
    value->setCurrentValue(2500.5); // halves to even
    EXPECT_EQ(bar->Value(), 2500);
    EXPECT_EQ(value->currentValue().toInt(), 2500);
    // The one accepted assignment raised a single Change.
    EXPECT_EQ(host.log.changes, 1);
    value->setCurrentValue(9e12); // beyond 32 bits: refused, nothing changes
    EXPECT_EQ(bar->Value(), 2500);

    // A drag keeps the description current too.
    press(thumb(), thumb()->x() + 5);
    move(thumb(), 224);
    EXPECT_EQ(bar->accessibleDescription(), "5000");
    release(thumb(), 224);
}

} // namespace

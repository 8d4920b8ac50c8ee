#pragma once

// Mouse input as a quick hand, a touchpad tap or a busy event loop hands it over: every event
// of a gesture already waiting before the first one is handled, so nothing runs in between
// unless a handler lets pending events run.

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QSpontaneKeyEvent>
#include <QWidget>

#include <optional>
#include <vector>

namespace harness {

// Posts the mouse events `types` (presses, double-clicks, releases and moves of the left button)
// for `w` at `pos`, in `w`'s coordinates, all at once. Each is handed over when its turn comes
// as the window system hands over input, marked spontaneous, so that a press gives the focus
// as a click does; a QMouseEvent posted itself would arrive through sendEvent(), which clears
// that mark.
inline void postMouse(QWidget *w, const std::vector<QEvent::Type> &types, QPoint pos)
{
    Qt::MouseButtons held;
    for (QEvent::Type type : types) {
        Qt::MouseButton button = Qt::LeftButton;
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            held = Qt::LeftButton;
        else if (type == QEvent::MouseButtonRelease)
            held = Qt::NoButton;
        else
            button = Qt::NoButton;
        QMetaObject::invokeMethod(
            w,
            [w, type, pos, button, buttons = held] {
                QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons,
                                  Qt::NoModifier);
                QSpontaneKeyEvent::setSpontaneous(&event);
                QCoreApplication::instance()->notify(w, &event);
            },
            Qt::QueuedConnection);
    }
}

// Hands every posted event to its receiver now. This runs outside the event loop's own delivery
// of posted events, so a handler that lets pending events run (QCoreApplication::processEvents)
// gets the rest of the gesture, as it gets the rest of a window system's queued input: under
// the GLib event loop, processEvents() inside the delivery of one posted event does not deliver
// the ones posted after it.
inline void handlePosted()
{
    QCoreApplication::sendPostedEvents();
}

// A press and its release on `w` at its centre, posted together: both are handled wherever the
// event loop next runs, also inside a handler that lets pending events run.
inline void postQuickClick(QWidget *w)
{
    postMouse(w, {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}, w->rect().center());
}

// A press and its release on `w` at `pos` (its centre when not given), posted together and
// handled.
inline void quickClick(QWidget *w, std::optional<QPoint> pos = std::nullopt)
{
    postMouse(w, {QEvent::MouseButtonPress, QEvent::MouseButtonRelease},
              pos.value_or(w->rect().center()));
    handlePosted();
}

} // namespace harness

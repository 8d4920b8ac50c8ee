/*
 * Each pane caches its model pane's look in its own RGB image and forwards input to the owning
 * ScrollBar. invalidate records the new state, marks the image dirty and schedules a paint.
 * paintEvent rebuilds the image through render, from the owner's model and pictures, only when it
 * is dirty or resized; otherwise it just copies it. Mouse, key and focus-loss events go to the
 * owner's paneMouse, paneKey and paneFocusLost until detach clears the owner.
 */
#include "scrollbar/scrollbarpane.h"

#include "binding/units.h"
#include "scrollbar/scrollbar.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tarvil {
namespace {

using units::kTwipsPerPixel;

const char *elementName(ScrollBarPane pane)
{
    switch (pane) {
    case ScrollBarPane::DecreaseArrow:
        return "PicArrUp";
    case ScrollBarPane::Track:
        return "PicBar";
    case ScrollBarPane::Thumb:
        return "picCur";
    case ScrollBarPane::IncreaseArrow:
        return "PicArrDn";
    }
    return "";
}

// Divides each edge by kTwipsPerPixel in floating point without rounding, so a stroke may begin or
// end between pixels.
QRectF toPixels(const TwipRect &r)
{
    return {r.left / kTwipsPerPixel, r.top / kTwipsPerPixel, r.width / kTwipsPerPixel,
            r.height / kTwipsPerPixel};
}

} // namespace

ScrollBarPaneWidget::ScrollBarPaneWidget(ScrollBar *owner, ScrollBarPane pane)
    : QWidget(owner), m_owner(owner), m_pane(pane)
{
    setObjectName(QLatin1String(elementName(pane)));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A pressed pane takes the keyboard focus; only the thumb is reached with Tab, so the slider
    // is one stop in the window's tab order.
    setFocusPolicy(pane == ScrollBarPane::Thumb ? Qt::StrongFocus : Qt::ClickFocus);
    // The track follows the pointer also while no button is held.
    setMouseTracking(pane == ScrollBarPane::Track);
}

void ScrollBarPaneWidget::invalidate(const PaneState &state)
{
    // Kept only for shows(); render takes the state from the model through the owner, not from
    // here.
    m_shown = state;
    m_dirty = true;
    update();
}

void ScrollBarPaneWidget::render()
{
    m_dirty = false;
    if (m_canvas.size() != size())
        m_canvas = QImage(size(), QImage::Format_RGB32);
    // A zero-sized widget yields a null image and a detached pane has no model; either way the
    // canvas stays unpainted.
    if (m_canvas.isNull() || !m_owner)
        return;
    const ScrollBarModel &model = m_owner->model();
    const ScrollBarPictures &pictures = m_owner->pictures();
    const PaneState &state = model.pane(m_pane);

    // The background goes first, so any area the displayed picture and the strokes leave uncovered
    // shows the pane's colour.
    m_canvas.fill(ScrollBarPictures::background(model.orientation(), m_pane));
    QPainter p(&m_canvas);
    if (pictures.has(state.displayed))
        p.drawImage(QPointF(0, 0), pictures.picture(state.displayed));
    // Whole pictures stretched over their rectangles, pixel for pixel without smoothing; what
    // reaches beyond the pane is cut off.
    for (const PaneStroke &s : state.strokes)
        if (pictures.has(s.picture))
            p.drawImage(toPixels(s.rect), pictures.picture(s.picture));
}

void ScrollBarPaneWidget::paintEvent(QPaintEvent *)
{
    // A resize without invalidate also redraws, since the canvas must match the widget.
    if (m_dirty || m_canvas.size() != size())
        render();
    QPainter p(this);
    p.drawImage(QPointF(0, 0), m_canvas);
}

void ScrollBarPaneWidget::forwardMouse(QMouseEvent *event)
{
    // Accepted even when detached, so Qt does not pass the event on to the parent slider.
    event->accept();
    if (m_owner)
        m_owner->paneMouse(m_pane, event->type(), event->position());
}

void ScrollBarPaneWidget::mousePressEvent(QMouseEvent *event)
{
    forwardMouse(event);
}

void ScrollBarPaneWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    forwardMouse(event);
}

void ScrollBarPaneWidget::mouseMoveEvent(QMouseEvent *event)
{
    forwardMouse(event);
}

void ScrollBarPaneWidget::mouseReleaseEvent(QMouseEvent *event)
{
    forwardMouse(event);
}

void ScrollBarPaneWidget::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    if (m_owner)
        m_owner->paneFocusLost(m_pane);
}

void ScrollBarPaneWidget::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    if (m_owner)
        m_owner->paneKey(event);
}

void ScrollBarPaneWidget::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
    if (m_owner)
        m_owner->paneKey(event);
}

} // namespace tarvil

#pragma once

#include "scrollbar/scrollbarmodel.h"

#include <QImage>
#include <QWidget>

#include <optional>

namespace tarvil {

class ScrollBar;

// One pane of a slider. It keeps what its model pane holds in an image of its own, so covering
// and uncovering the window shows the last painting without asking the model, and hands every
// pointer, key and focus notification to the slider.
class ScrollBarPaneWidget : public QWidget
{
    Q_OBJECT
public:
    ScrollBarPaneWidget(ScrollBar *owner, ScrollBarPane pane);

    ScrollBarPane pane() const { return m_pane; }
    // The model's pane changed: its picture is drawn again at the next paint.
    // The pane is to show `state` from now on.
    void invalidate(const PaneState &state);
    // Whether the pane already shows `state` (or will, at its next paint).
    bool shows(const PaneState &state) const { return m_shown && *m_shown == state; }
    // Stops forwarding, for the slider's destruction.
    void detach() { m_owner = nullptr; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void render();
    void forwardMouse(QMouseEvent *event);

    ScrollBar *m_owner;
    ScrollBarPane m_pane;
    QImage m_canvas;
    bool m_dirty = true;
    std::optional<PaneState> m_shown;
};

} // namespace tarvil

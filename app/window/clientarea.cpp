/*
 * Paints the form's surface white with the background image at its top-left, and calls a handler
 * on presses outside every child.
 */
#include "window/clientarea.h"

#include <QMouseEvent>
#include <QPainter>

ClientArea::ClientArea(QImage background, QWidget *parent)
    : QWidget(parent), m_background(std::move(background))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ClientArea::mousePressEvent(QMouseEvent *event)
{
    // childAt() is null only where no child widget lies, so a press on a label does not count.
    if (m_onBackgroundClick && !childAt(event->position().toPoint()))
        m_onBackgroundClick();
    QWidget::mousePressEvent(event);
}

void ClientArea::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.drawImage(QPointF(0, 0), m_background);
}

#pragma once

#include "window/caption.h"

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QString>

class QAbstractButton;
class QCalendarWidget;
class QLabel;
class QWidget;

// Small pieces the saved form builds the window from, and the helpers every handler uses to
// change what a control shows while keeping its accessible description current.
namespace ui {

// A colour number written blue-green-red, as the saved form and the handlers give them
// ("&HFF" is red, "&HFF0000" blue).
QColor colorFromBgr(quint32 bgr);
QColor colorFromText(const QString &text); // "&HBBGGRR"

void setBackColor(QWidget *w, const QColor &c);
void setForeColor(QWidget *w, const QColor &c);

// The calendar's day headers as short names ("Mon") when every one fits its column at the
// calendar's present width, else as single letters, so that none is cut short ("M…").
void fitDayNames(QCalendarWidget *calendar);

// A straight line between two points of its container, in twips.
class Line : public QFrame
{
    Q_OBJECT
public:
    Line(int x1, int y1, int x2, int y2, const QColor &color, int widthPx, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QPointF m_from;
    QPointF m_to;
    QColor m_color;
    int m_width;
};

// A panel that can keep a picture painted into it for its whole life.
class Panel : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    void setPicture(const QImage &picture);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void coverWithPicture();

    QImage m_picture;
};

// The stepper-motor bar: a rectangle from the left filled up to a fraction of the width.
class StepBar : public QWidget
{
    Q_OBJECT
public:
    explicit StepBar(QWidget *parent = nullptr);
    // Also says how far it is filled, in percent, in the accessible description.
    void setFill(double fraction, const QColor &color);
    double fill() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void describe();

    double m_fraction = 0.0;
    QColor m_color;
};

} // namespace ui

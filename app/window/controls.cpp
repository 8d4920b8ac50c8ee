#include "window/controls.h"

#include "binding/units.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTableView>

#include <cmath>

namespace ui {

using tarvil::units::kTwipsPerPixel;

QColor colorFromBgr(quint32 bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

QColor colorFromText(const QString &text)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive))
        t = t.mid(2);
    bool ok = false;
    const quint32 v = t.toUInt(&ok, 16);
    return ok ? colorFromBgr(v) : QColor();
}

void fitDayNames(QCalendarWidget *calendar)
{
    calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    const auto *view = calendar->findChild<QTableView *>();
    const QAbstractItemModel *model = view ? view->model() : nullptr;
    if (!model || model->columnCount() == 0)
        return;
    // The table spans the calendar inside its frame; the columns share its width. A cell's
    // text keeps a margin on each side.
    const int frame = 2 * view->frameWidth();
    const qreal column = (calendar->width() - frame) / qreal(model->columnCount());
    const int margin =
        2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    for (int c = 0; c < model->columnCount(); ++c) {
        const QModelIndex header = model->index(0, c);
        const QVariant font = model->data(header, Qt::FontRole);
        const QFontMetricsF metrics(font.canConvert<QFont>() ? font.value<QFont>() : view->font());
        if (metrics.horizontalAdvance(model->data(header).toString()) + margin > column) {
            calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
            return;
        }
    }
}

void setBackColor(QWidget *w, const QColor &c)
{
    // Live frames repaint the cylinder boxes' colours 30 times a second; a palette change
    // costs a style update even when nothing changed.
    if (w->autoFillBackground() && w->palette().color(QPalette::Window) == c &&
        w->palette().color(QPalette::Base) == c && w->palette().color(QPalette::Button) == c)
        return;
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    pal.setColor(QPalette::Base, c);
    pal.setColor(QPalette::Button, c);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

void setForeColor(QWidget *w, const QColor &c)
{
    if (w->palette().color(QPalette::WindowText) == c && w->palette().color(QPalette::Text) == c &&
        w->palette().color(QPalette::ButtonText) == c)
        return;
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::Text, c);
    pal.setColor(QPalette::ButtonText, c);
    w->setPalette(pal);
}

Line::Line(int x1, int y1, int x2, int y2, const QColor &color, int widthPx, QWidget *parent)
    : QFrame(parent), m_color(color), m_width(widthPx)
{
    // The widget covers the line's bounding box plus the pen, in pixels.
    const double pad = widthPx / 2.0 + 1.0;
    const QPointF a(x1 / kTwipsPerPixel, y1 / kTwipsPerPixel);
    const QPointF b(x2 / kTwipsPerPixel, y2 / kTwipsPerPixel);
    const QRectF box = QRectF(a, b).normalized().adjusted(-pad, -pad, pad, pad);
    setGeometry(box.toAlignedRect());
    m_from = a - QPointF(geometry().topLeft());
    m_to = b - QPointF(geometry().topLeft());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Line::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QPen(m_color, m_width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(m_from, m_to);
}

void Panel::setPicture(const QImage &picture)
{
    m_picture = picture;
    coverWithPicture();
    update();
}

void Panel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    coverWithPicture();
}

void Panel::coverWithPicture()
{
    // A picture without transparency that covers the whole panel hides what lies under it:
    // the window need not paint its own background there first, which it would otherwise do
    // for every change of a transparent label on the panel.
    const bool covered = !m_picture.isNull() && !m_picture.hasAlphaChannel() &&
                         m_picture.width() >= width() && m_picture.height() >= height();
    setAttribute(Qt::WA_OpaquePaintEvent, covered);
}

void Panel::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.drawImage(QPointF(0, 0), m_picture);
}

StepBar::StepBar(QWidget *parent) : QWidget(parent)
{
    describe();
}

void StepBar::setFill(double fraction, const QColor &color)
{
    if (!std::isfinite(fraction))
        fraction = 0.0;
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (fraction == m_fraction && color == m_color)
        return;
    m_fraction = fraction;
    m_color = color;
    describe();
    update();
}

void StepBar::describe()
{
    const QString text = tr("%1 %").arg(qRound(m_fraction * 100.0));
    if (accessibleDescription() != text)
        setAccessibleDescription(text);
}

void StepBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.fillRect(QRectF(0, 0, width() * m_fraction, height()), m_color);
}

} // namespace ui

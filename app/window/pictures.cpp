/*
 * Draws the window's pictures with QPainter at fixed pixel sizes. These are a pale background
 * drawing, a logo, a window icon and a hand cursor. The logo's two text lines are shrunk by
 * fitText until each fits its box. byName maps the names a saved form uses to the first three
 * pictures. Every call draws a new image; nothing is cached here.
 */
#include "window/pictures.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace pictures {
namespace {

// Three rings at fractions of r around c, and five spokes 72 degrees apart from the hub ring to
// the middle ring. For r = 62 the ring radii are 62, about 38.4 and about 11.2.
void drawWheel(QPainter &p, QPointF c, qreal r)
{
    p.drawEllipse(c, r, r);
    p.drawEllipse(c, r * 0.62, r * 0.62);
    p.drawEllipse(c, r * 0.18, r * 0.18);
    for (int i = 0; i < 5; ++i) {
        // A new transform for each spoke, translated and then rotated, so both ends of the spoke
        // turn about c rather than about the image origin.
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(72.0 * i);
        p.drawLine(t.map(QPointF(0, r * 0.18)), t.map(QPointF(0, r * 0.62)));
    }
}

} // namespace

QImage background()
{
    // RGB32 has no alpha channel. The white fill is the ground of the drawing, and matches the
    // white the window paints under it.
    QImage img(962, 541, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor pale(214, 224, 240);
    const QColor paler(232, 238, 247);
    p.setPen(QPen(pale, 3));

    // Body of a saloon seen from the side.
    QPainterPath body;
    body.moveTo(60, 380);
    body.cubicTo(60, 330, 90, 300, 170, 290);
    body.lineTo(300, 270);
    body.cubicTo(360, 190, 420, 160, 520, 155);
    body.lineTo(640, 158);
    body.cubicTo(720, 165, 770, 220, 800, 270);
    body.lineTo(880, 290);
    body.cubicTo(920, 300, 930, 340, 925, 380);
    body.lineTo(60, 380);
    p.drawPath(body);

    // Windows.
    QPainterPath glass;
    glass.moveTo(330, 270);
    glass.cubicTo(380, 205, 430, 180, 515, 178);
    glass.lineTo(520, 270);
    glass.closeSubpath();
    glass.moveTo(540, 178);
    glass.lineTo(635, 180);
    glass.cubicTo(690, 190, 730, 230, 760, 270);
    glass.lineTo(545, 270);
    glass.closeSubpath();
    // Only the windows are filled. The brush is reset afterwards so the wheels and the cut-away
    // stay outlines.
    p.setBrush(paler);
    p.drawPath(glass);
    p.setBrush(Qt::NoBrush);

    // Wheels and arches.
    drawWheel(p, {215, 385}, 62);
    drawWheel(p, {760, 385}, 62);

    // The cut-away: engine bay with the gas injector rail, and the tank in the boot.
    p.setPen(QPen(pale, 2, Qt::DashLine));
    p.drawRoundedRect(QRectF(95, 300, 170, 60), 8, 8);
    p.drawEllipse(QRectF(800, 300, 110, 55));
    p.drawLine(QPointF(265, 330), QPointF(800, 330));
    p.setPen(QPen(pale, 2));
    // Four rectangles 38 px apart starting at x = 112, so the last spans 226 to 250, inside the
    // bay outline that runs from 95 to 265.
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(112 + i * 38, 312, 24, 36));
    return img;
}

QImage logo()
{
    // The image has an alpha channel, but the white fill makes the logo opaque.
    QImage img(390, 146, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A flame over a ring: the gas kit's mark.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 90, 170));
    p.drawEllipse(QRectF(14, 18, 110, 110));
    // The white disc inside the blue one leaves a ring 16 px wide: the outer disc spans 14 to 124
    // and the inner one 30 to 108.
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(30, 34, 78, 78));
    QPainterPath flame;
    flame.moveTo(69, 40);
    flame.cubicTo(100, 70, 95, 100, 69, 108);
    flame.cubicTo(43, 100, 40, 75, 58, 60);
    flame.cubicTo(58, 75, 66, 80, 69, 80);
    flame.cubicTo(70, 65, 60, 55, 69, 40);
    p.setBrush(QColor(230, 40, 30));
    p.drawPath(flame);

    // The name and the line under it, each as large as fits beside the mark.
    const QRectF nameBox(136, 22, 250, 60);
    const QRectF lineBox(138, 84, 248, 40);
    const QString name = QStringLiteral("KESTRONA");
    const QString line = QStringLiteral("gas conversion systems");
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    // These are starting sizes only; fitText can shrink them but never enlarges them.
    f.setPixelSize(46);
    p.setFont(fitText(f, name, nameBox.width()));
    p.setPen(QColor(0, 90, 170));
    p.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, name);
    // fitText worked on a copy, so f still has 46 px and bold until these two lines change it.
    f.setPixelSize(20);
    f.setBold(false);
    p.setFont(fitText(f, line, lineBox.width()));
    p.setPen(QColor(90, 90, 90));
    p.drawText(lineBox, Qt::AlignLeft | Qt::AlignVCenter, line);
    return img;
}

QFont fitText(QFont font, const QString &text, qreal width)
{
    // Pixel sizes, so that the answer does not depend on the screen's resolution.
    if (font.pixelSize() <= 0)
        font.setPixelSize(QFontInfo(font).pixelSize());
    // Steps down one pixel at a time and stops at 1 px even if the text still overflows. A font
    // set in points reports pixelSize -1, hence the conversion through QFontInfo just above.
    while (font.pixelSize() > 1 && QFontMetricsF(font).horizontalAdvance(text) > width)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

QImage icon()
{
    // A transparent ground, a black disc with a green edge, seven orange ticks and a white needle.
    QImage img(64, 64, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 255, 0), 2));
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(2, 2, 60, 60));
    p.setPen(QPen(QColor(255, 128, 0), 3));
    for (int i = 0; i <= 6; ++i) {
        QTransform t;
        t.translate(32, 32);
        // Angles run from -135 to +135 degrees in 45-degree steps, measured from straight up,
        // giving seven ticks. Each tick runs from radius 21 to radius 26 about the centre (32,
        // 32).
        t.rotate(-135.0 + 45.0 * i);
        p.drawLine(t.map(QPointF(0, -26)), t.map(QPointF(0, -21)));
    }
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(32, 32), QPointF(48, 18));
    return img;
}

QCursor handCursor()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath hand;
    // Index finger up, the other fingers curled, thumb to the left.
    hand.moveTo(11, 2);
    hand.cubicTo(11, 0, 15, 0, 15, 2);
    hand.lineTo(15, 13);
    hand.lineTo(24, 14);
    hand.cubicTo(27, 15, 27, 17, 27, 19);
    hand.lineTo(26, 26);
    hand.cubicTo(25, 29, 23, 30, 20, 30);
    hand.lineTo(13, 30);
    hand.cubicTo(10, 30, 8, 28, 6, 25);
    hand.lineTo(3, 19);
    hand.cubicTo(2, 17, 4, 15, 6, 16);
    hand.lineTo(11, 20);
    hand.closeSubpath();
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::white);
    p.drawPath(hand);
    p.drawLine(QPointF(19, 14), QPointF(19, 20));
    p.drawLine(QPointF(23, 15), QPointF(23, 20));
    // The hot spot (13, 1) is at the tip of the raised finger, whose top lies between x 11 and 15
    // near y 0.
    return QCursor(pm, 13, 1);
}

QImage byName(const QString &name)
{
    if (name == QLatin1String("background"))
        return background();
    if (name == QLatin1String("logo"))
        return logo();
    if (name == QLatin1String("icon"))
        return icon();
    // An unknown name gives a null QImage.
    return {};
}

} // namespace pictures

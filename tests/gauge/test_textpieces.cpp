// The value text put together from pieces laid out once must look as the same text laid out
// whole: same width, glyphs in the same places.
#include "gauge/textpieces.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

using tarvil::TextPieces;

namespace {

QFont gaugeFont(double pixels)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setPixelSize(static_cast<int>(pixels));
    return font;
}

QImage blank()
{
    QImage img(260, 60, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

// How many pixels differ clearly between the two images, and how many are lit in either.
struct Difference
{
    int differing = 0;
    int lit = 0;
};

Difference compare(const QImage &a, const QImage &b)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const int ga = qGreen(a.pixel(x, y));
            const int gb = qGreen(b.pixel(x, y));
            if (ga > 40 || gb > 40)
                ++d.lit;
            if (std::abs(ga - gb) > 96)
                ++d.differing;
        }
    }
    return d;
}

} // namespace

TEST(TextPieces, LookLikeTheTextLaidOutWhole)
{
    const QString texts[] = {
        QStringLiteral("1831 r/min"), QStringLiteral("0"),          QStringLiteral("23.4 ℃"),
        QStringLiteral("101.3 KPa"),  QStringLiteral("0.512 V"),    QStringLiteral("-12.07"),
        QStringLiteral("7777777"),    QStringLiteral("e\u0301 10"), // an accent: laid out whole
    };
    for (const double size : {13.0, 20.0, 31.0}) {
        const QFont font = gaugeFont(size);
        QImage whole = blank();
        QImage pieced = blank();
        const TextPieces pieces(font, &pieced);
        for (const QString &text : texts) {
            whole.fill(Qt::black);
            pieced.fill(Qt::black);
            {
                QPainter p(&whole);
                p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
                p.setFont(font);
                p.setPen(Qt::green);
                p.drawText(QRectF(4, 4, 250, 50), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                           text);
            }
            {
                QPainter p(&pieced);
                p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
                p.setPen(Qt::green);
                pieces.draw(p, {4, 4}, text);
                pieces.draw(p, {4, 4}, text); // the second time from the cache: the same
            }
            const std::string what = text.toStdString() + " at " + std::to_string(size) + " px";
            EXPECT_NEAR(pieces.width(text), QFontMetricsF(font, &whole).horizontalAdvance(text),
                        0.5)
                << what;
            const Difference d = compare(whole, pieced);
            EXPECT_GT(d.lit, 10) << what << ": nothing painted";
            EXPECT_LE(d.differing, d.lit / 50) << what << ": " << d.differing << " of " << d.lit;
        }
    }
}

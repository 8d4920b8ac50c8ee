/*
 * Draws a slider's image list pixel by pixel when it is made: arrows, thumb and track, built from
 * top-to-bottom colour gradients with highlight lines. Every picture is Thickness rows tall and as
 * wide as its part, laid out for a horizontal slider; a vertical list transposes each one and has
 * no track fill. Pictures are looked up by a 1-based index, and background gives the colour a pane
 * shows where no picture covers it.
 */
#include "scrollbar/scrollbarpictures.h"

#include "numeric/runtimeerror.h"

namespace tarvil {
namespace {

// Colours of the control's look.
constexpr QRgb Chevron = qRgb(77, 97, 133);
constexpr QRgb White = qRgb(255, 255, 255);

struct Shade
{
    QRgb top;
    QRgb bottom;
};

constexpr Shade ButtonFace{qRgb(201, 216, 253), qRgb(185, 205, 251)};
constexpr Shade ButtonFacePressed{qRgb(151, 172, 243), qRgb(141, 158, 238)};
constexpr Shade ThumbFace{qRgb(201, 216, 253), qRgb(184, 203, 246)};
constexpr Shade ThumbFacePressed{qRgb(170, 192, 250), qRgb(161, 189, 249)};
constexpr Shade TrackFace{qRgb(238, 237, 229), qRgb(254, 254, 251)};

constexpr int ArrowWidth = 17;
constexpr int ThumbWidth = 39;
constexpr int TrackWidth = 16;
constexpr int Thickness = 15;

// Linear interpolation with rounding, for steps above zero: mix(201, 185, 7, 14) = 201 + (-112 +
// 7) / 14 = 201 - 7 = 194.
int mix(int a, int b, int step, int steps)
{
    return a + ((b - a) * step + steps / 2) / steps;
}

// The colour of row `row` of a face that shades from top to bottom over `rows` rows.
QRgb shadeRow(const Shade &s, int row, int rows)
{
    // Row 0 gets the top colour and row rows-1 the bottom one; rows must be at least 2, or mix
    // divides by zero.
    const int last = rows - 1;
    return qRgb(mix(qRed(s.top), qRed(s.bottom), row, last),
                mix(qGreen(s.top), qGreen(s.bottom), row, last),
                mix(qBlue(s.top), qBlue(s.bottom), row, last));
}

QRgb darker(QRgb c, int percent)
{
    // Scales each channel toward black with truncation: 78 percent of 201 gives 156.
    return qRgb(qRed(c) * percent / 100, qGreen(c) * percent / 100, qBlue(c) * percent / 100);
}

QImage shadedFace(int width, const Shade &shade)
{
    QImage img(width, Thickness, QImage::Format_RGB32);
    for (int y = 0; y < Thickness; ++y) {
        const QRgb c = shadeRow(shade, y, Thickness);
        for (int x = 0; x < width; ++x)
            img.setPixel(x, y, c);
    }
    return img;
}

// A button face: a highlight line along the top and the left inside a darker left edge.
QImage buttonFace(int width, const Shade &shade)
{
    QImage img = shadedFace(width, shade);
    for (int y = 0; y < Thickness; ++y)
        img.setPixel(0, y, darker(img.pixel(0, y), 78));
    // Row 0 and the last row keep the gradient, so the white lines sit one pixel inside the top
    // and left edges and meet at (1, 1).
    for (int x = 1; x < width; ++x)
        img.setPixel(x, 1, White);
    for (int y = 1; y < Thickness - 1; ++y)
        img.setPixel(1, y, White);
    return img;
}

// A chevron three pixels thick; `left` points it left, otherwise right.
QImage arrow(bool left, bool pressed)
{
    // Middle is 7, so the chevron covers rows 4 to 10. Row 7 + d starts at column 6 + |d|: the tip
    // row covers columns 6 to 8 and rows 4 and 10 cover 9 to 11, pointing left. A right arrow
    // mirrors x to 16 - x.
    QImage img = buttonFace(ArrowWidth, pressed ? ButtonFacePressed : ButtonFace);
    constexpr int Tip = 6;
    constexpr int Middle = Thickness / 2;
    for (int d = -3; d <= 3; ++d) {
        const int y = Middle + d;
        const int from = Tip + (d < 0 ? -d : d);
        for (int x = from; x < from + 3; ++x)
            img.setPixel(left ? x : ArrowWidth - 1 - x, y, Chevron);
    }
    return img;
}

// Grip lines go at columns 16, 18, 20 and 22, rows 5 to 9. The unpressed highlight row stops at
// column 37, one short of the edge.
QImage thumb(bool pressed)
{
    QImage img;
    if (!pressed) {
        img = shadedFace(ThumbWidth, ThumbFace);
        for (int x = 1; x < ThumbWidth - 1; ++x)
            img.setPixel(x, 1, White);
        for (int y = 1; y < Thickness - 1; ++y)
            img.setPixel(1, y, White);
    } else {
        // Lighter along the top and left edge, darker along the bottom and right.
        img = shadedFace(ThumbWidth, ThumbFacePressed);
        const QRgb light = qRgb(222, 232, 255);
        const QRgb dark = qRgb(118, 140, 196);
        for (int x = 0; x < ThumbWidth; ++x) {
            img.setPixel(x, 0, light);
            img.setPixel(x, Thickness - 1, dark);
        }
        // Drawn after the rows, so the bottom-left corner ends light and the top-right corner
        // dark.
        for (int y = 0; y < Thickness; ++y) {
            img.setPixel(0, y, light);
            img.setPixel(ThumbWidth - 1, y, dark);
        }
    }
    // Four short grip lines in the middle.
    for (int x = ThumbWidth / 2 - 3; x <= ThumbWidth / 2 + 3; x += 2)
        for (int y = 5; y <= 9; ++y)
            img.setPixel(x, y, Chevron);
    return img;
}

QImage track()
{
    return shadedFace(TrackWidth, TrackFace);
}

QImage trackFill()
{
    // Row 2, for example, becomes qRgb(107, 107, 255); rows 4 to 13 all take 120.
    QImage img = track(); // the first and the last row stay as on the plain track
    const int rowBlue[] = {100, 107, 114};
    for (int y = 1; y < Thickness - 1; ++y) {
        const int rb = y <= 3 ? rowBlue[y - 1] : 120;
        for (int x = 0; x < TrackWidth; ++x)
            img.setPixel(x, y, qRgb(rb, rb, 255));
    }
    return img;
}

// The same picture turned on its side: rows become columns.
QImage transposed(const QImage &src)
{
    // Pixel (x, y) moves to (y, x): a 17×15 arrow becomes 15×17, and the left-pointing chevron
    // then points up.
    QImage img(src.height(), src.width(), QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            img.setPixel(y, x, src.pixel(x, y));
    return img;
}

} // namespace

ScrollBarPictures::ScrollBarPictures(ScrollBarOrientation orientation)
{
    // This order fixes the 1-based indices: 1–2 left arrow, 3–4 right arrow, 5–6 thumb, each
    // normal then pressed, and 7 the track.
    m_pictures = {arrow(true, false),
                  arrow(true, true),
                  arrow(false, false),
                  arrow(false, true),
                  thumb(false),
                  thumb(true),
                  track()};
    if (orientation == ScrollBarOrientation::Horizontal) {
        m_pictures.push_back(trackFill());
    } else {
        for (QImage &img : m_pictures)
            img = transposed(img);
    }
}

bool ScrollBarPictures::has(ScrollBarPicture index) const
{
    const int i = static_cast<int>(index);
    // Index 0 and anything past count are absent, e.g. 8 on a vertical list of 7.
    return i >= 1 && i <= count();
}

const QImage &ScrollBarPictures::picture(ScrollBarPicture index) const
{
    if (!has(index))
        throw numeric::RuntimeError::subscriptOutOfRange();
    return m_pictures[static_cast<std::size_t>(static_cast<int>(index) - 1)];
}

QColor ScrollBarPictures::background(ScrollBarOrientation orientation, ScrollBarPane pane)
{
    switch (pane) {
    case ScrollBarPane::DecreaseArrow:
    case ScrollBarPane::IncreaseArrow:
        return QColor(0, 0, 255);
    case ScrollBarPane::Thumb:
        return QColor(255, 0, 0);
    case ScrollBarPane::Track:
        return orientation == ScrollBarOrientation::Horizontal ? QColor(128, 128, 255)
                                                               : QColor(249, 248, 244);
    }
    return {};
}

} // namespace tarvil

/*
 * Keeps the gauge's value and scale settings and lays out, in twips, the retained elements a
 * renderer draws. Each setter validates or clamps its setting and notifies the site. Only some
 * setters also update elements: setMax redraws the whole dial, setValue moves the needle and value
 * text, and the format setters retext one element. LayoutDial derives the centre, radius and tail
 * length from the control size, then RedrawDial places the start elements and the ticks and
 * numbers up to TMax / TSep. Until Initialize has run, only index 0 of the ticks and numbers
 * exists, so RedrawDial skips every other index.
 */
#include "gauge/metergraphmodel.h"

#include "binding/controlsite.h"
#include "binding/propertybag.h"
#include "binding/units.h"
#include "binding/variant.h"
#include "numeric/checked.h"
#include "numeric/format.h"
#include "numeric/rounding.h"
#include "numeric/runtimeerror.h"

#include <cmath>
#include <utility>

namespace tarvil {
namespace {

constexpr double kPi = 3.14159265358979;
using units::kTwipsPerPoint;

// Saved-state defaults; a value equal to its default is not written.
constexpr float kDefaultLSep = 100;
constexpr float kDefaultTMax = 35;
constexpr float kDefaultTSep = 1;
constexpr float kDefaultTHi = 30;
constexpr float kDefaultMin = 0;
constexpr float kDefaultMax = 3500;
const QString kDefaultLFmt = QStringLiteral("0");
// The title text is also the TFmt property, so this string is the default title as well.
const QString kDefaultTFmt = QStringLiteral("X 100 RPM");
const QString kDefaultFmt = QStringLiteral("0 r/min");

double radians(double degrees)
{
    return degrees * kPi / 180;
}

// A quotient as single precision that fails with the run-time errors a host knows: a zero
// divisor is Division by zero and a result beyond the single range an Overflow.
float singleQuotient(double a, double b)
{
    // The quotient is formed in double, where 1e30 / 1e-10 = 1e40 is still finite; it only becomes
    // infinite on conversion to single, which the check below turns into Overflow.
    const float q = numeric::toSingle(numeric::checkedDivide(a, b));
    if (std::isinf(q))
        throw numeric::RuntimeError::overflow();
    return q;
}

// A NaN or an infinity in a scale setting would turn every tick, number and needle position
// into nonsense without any error, so such a value is refused before anything is stored.
float requireFinite(float v)
{
    if (!std::isfinite(v))
        throw numeric::RuntimeError(numeric::ErrorNumber::InvalidProcedureCall,
                                    "Invalid procedure call or argument");
    return v;
}

QString formatted(float x, const QString &pattern)
{
    return QString::fromStdString(numeric::format(x, pattern.toStdString()));
}

} // namespace

// An empty measure falls back to approximateTextSize, so setText and setFontSize always have a
// function to call. Only slot 0 of the tick and number arrays is filled here, and Initialize
// copies it as the template for the rest.
MeterGraphModel::MeterGraphModel(TextMeasure measure)
    : m_measure(measure ? std::move(measure) : TextMeasure(&approximateTextSize))
{
    m_face.fill = kBlack;
    m_face.border = kGreen;

    m_needle.colour = kWhite;
    m_needle.width = 1;
    m_needleTail.colour = kWhite;
    m_needleTail.width = 5;

    // Copies of this template keep width 3, so every fifth tick is drawn thick; RedrawDial thins
    // the other ticks to 1.
    LineElement startTick;
    startTick.colour = kTickOrange;
    startTick.width = 3;
    m_ticks[0] = startTick;

    TextElement startNumber;
    startNumber.colour = kNumberColour;
    startNumber.autoSize = true;
    // autoSize is set before the text, so that setText measures it.
    setText(startNumber, QStringLiteral("0"));
    m_scaleNumbers[0] = startNumber;

    // The value text and title are not auto-sized: their heights are fixed here and LayoutDial
    // gives them the control's width.
    m_valueText.text = QStringLiteral("0");
    m_valueText.colour = kGreen;
    m_valueText.height = 1815;
    m_title.text = kDefaultTFmt;
    m_title.colour = kTickOrange;
    m_title.height = 1815;
}

QSizeF MeterGraphModel::approximateTextSize(const QString &text, double pointSize)
{
    // Advance widths of bold Arial in ems: digits are all alike, which is what the scale
    // numbers and most value texts consist of.
    double ems = 0;
    // For "3500" at 10 points: 4 × 0.556 = 2.224 ems; with 20 twips per point an em is 200 twips,
    // giving 444.8 × 230 twips.
    for (const QChar c : text) {
        if (c.isDigit())
            ems += 0.556;
        else if (c == u'.' || c == u',' || c == u' ' || c == u'/')
            ems += 0.278;
        else if (c == u'-')
            ems += 0.333;
        else if (c.isLower())
            ems += 0.556;
        else
            ems += 0.722;
    }
    const double em = pointSize * kTwipsPerPoint;
    return {ems * em, 1.15 * em};
}

const LineElement *MeterGraphModel::tick(int i) const
{
    // i == kTickCount is accepted because the array holds kTickCount + 1 slots.
    if (i < 0 || i > kTickCount || !m_ticks[static_cast<std::size_t>(i)])
        return nullptr;
    return &*m_ticks[static_cast<std::size_t>(i)];
}

const TextElement *MeterGraphModel::scaleNumber(int i) const
{
    // Only multiples of five have a number; index 50 maps to slot 10, the last of 11.
    if (i < 0 || i > kTickCount || i % 5 != 0 || !m_scaleNumbers[static_cast<std::size_t>(i / 5)])
        return nullptr;
    return &*m_scaleNumbers[static_cast<std::size_t>(i / 5)];
}

LineElement *MeterGraphModel::mutableTick(int i)
{
    // Goes through the const lookup so the bounds and existence checks exist once; the element
    // itself is owned by this non-const object.
    return const_cast<LineElement *>(std::as_const(*this).tick(i));
}

TextElement *MeterGraphModel::mutableScaleNumber(int i)
{
    return const_cast<TextElement *>(std::as_const(*this).scaleNumber(i));
}

void MeterGraphModel::notify(const char *name)
{
    if (m_site)
        m_site->propertyChanged(QString::fromLatin1(name));
}

void MeterGraphModel::setText(TextElement &e, const QString &text)
{
    e.text = text;
    // A fixed-size element keeps its width and height; only its text changes.
    if (e.autoSize) {
        const QSizeF s = m_measure(e.text, e.fontSize);
        e.width = s.width();
        e.height = s.height();
    }
}

void MeterGraphModel::setFontSize(TextElement &e, double size)
{
    e.fontSize = size;
    if (e.autoSize) {
        const QSizeF s = m_measure(e.text, e.fontSize);
        e.width = s.width();
        e.height = s.height();
    }
}

// ---- Lifecycle --------------------------------------------------------------------------------

void MeterGraphModel::Initialize()
{
    // A missing element is cloned from slot 0 and hidden, while an existing one is left untouched,
    // so a repeated call adds nothing. Slot 0 is always filled by the constructor, so the
    // dereferences hold. RedrawDial decides visibility later.
    for (int i = 1; i <= kTickCount; ++i) {
        auto &tick = m_ticks[static_cast<std::size_t>(i)];
        if (!tick) {
            tick = *m_ticks[0];
            tick->visible = false;
        }
        if (i % 5 == 0) {
            auto &number = m_scaleNumbers[static_cast<std::size_t>(i / 5)];
            if (!number) {
                number = *m_scaleNumbers[0];
                number->visible = false;
            }
        }
    }
}

void MeterGraphModel::InitProperties()
{
    // TMax before TSep and THi, which clamp against it; Min before Max, which redraws.
    setLSep(kDefaultLSep);
    setLFmt(kDefaultLFmt);
    setFmt(kDefaultFmt);
    setTMax(kDefaultTMax);
    setTSep(kDefaultTSep);
    setTHi(kDefaultTHi);
    // setMin does not redraw; the setMax that follows does, so the dial reflects both.
    setMin(kDefaultMin);
    setMax(kDefaultMax);
}

void MeterGraphModel::ReadProperties(const PropertyBag &bag)
{
    const auto number = [&bag](const char *key, float fallback) {
        // requireFinite throws for a NaN or an infinite number, which aborts the load before any
        // of the stores below.
        return requireFinite(bag.read(QString::fromLatin1(key), Variant(fallback)).toSingle());
    };
    const auto text = [&bag](const char *key, const QString &fallback) {
        return bag.read(QString::fromLatin1(key), Variant(fallback)).toString();
    };
    // Everything is converted before anything is stored, so a bad key leaves the gauge intact.
    const float lSep = number("LSep", kDefaultLSep);
    QString lFmt = text("LFmt", kDefaultLFmt);
    QString tFmt = text("TFmt", kDefaultTFmt);
    QString fmt = text("Fmt", kDefaultFmt);
    const float tMax = number("TMax", kDefaultTMax);
    const float tSep = number("TSep", kDefaultTSep);
    const float tHi = number("THi", kDefaultTHi);
    const float min = number("Min", kDefaultMin);
    const float max = number("Max", kDefaultMax);

    // Stored as read, without the setters' clamping, notifications or redraw; a later Resize or
    // Show lays the dial out from these values.
    m_lSep = lSep;
    m_lFmt = std::move(lFmt);
    // Assigned directly rather than through setText; the title is not auto-sized, so setText would
    // only replace the text as well.
    m_title.text = std::move(tFmt);
    m_fmt = std::move(fmt);
    m_tMax = tMax;
    m_tSep = tSep;
    m_tHi = tHi;
    m_min = min;
    m_max = max;
}

void MeterGraphModel::WriteProperties(PropertyBag &bag) const
{
    // Only values that differ from their default are written; a reader then gets the same default
    // back through its fallback.
    const auto number = [&bag](const char *key, float value, float fallback) {
        if (value != fallback)
            bag.write(QString::fromLatin1(key), Variant(value));
    };
    const auto text = [&bag](const char *key, const QString &value, const QString &fallback) {
        if (value != fallback)
            bag.write(QString::fromLatin1(key), Variant(value));
    };
    number("LSep", m_lSep, kDefaultLSep);
    text("LFmt", m_lFmt, kDefaultLFmt);
    text("TFmt", m_title.text, kDefaultTFmt);
    text("Fmt", m_fmt, kDefaultFmt);
    number("TMax", m_tMax, kDefaultTMax);
    number("TSep", m_tSep, kDefaultTSep);
    number("THi", m_tHi, kDefaultTHi);
    number("Min", m_min, kDefaultMin);
    number("Max", m_max, kDefaultMax);
}

void MeterGraphModel::Resize(double width, double height)
{
    m_width = width;
    m_height = height;
    LayoutDial();
}

// ---- Drawing ----------------------------------------------------------------------------------

void MeterGraphModel::LayoutDial()
{
    // For a 3000 × 3000 twip control: centre (1485, 1485), radius 1485 − 30 = 1455, tail 1455 ×
    // 0.125 = 181.875.
    m_face.height = m_height;
    m_face.width = m_width;
    m_valueText.width = m_width;
    m_valueText.top = 0.8 * m_height;
    m_title.width = m_width;
    m_title.top = 0.58 * m_height;
    m_centerX = static_cast<float>(m_face.width * 0.5 - 15);
    m_centerY = static_cast<float>(m_face.height * 0.5 - 15);
    // The smaller centre coordinate bounds the radius, so the scale fits the shorter side.
    m_radius = m_centerX > m_centerY ? m_centerY - 30 : m_centerX - 30;
    m_tailLength = m_radius * 0.125f;
    RedrawDial();
}

void MeterGraphModel::RedrawDial()
{
    const double cx = m_centerX;
    const double cy = m_centerY;
    const double radius = m_radius;
    const double tail = m_tailLength;
    // The start of the scale, lower left.
    const double c45 = std::cos(radians(45));
    const double s45 = std::sin(radians(45));

    // Before any value is placed, the needle points at the scale's start, lower left, reaching
    // radius − tail from the centre; the tail points the opposite way, upper right.
    m_needle.x1 = cx - (radius - tail) * c45;
    m_needle.y1 = cy + (radius - tail) * s45;
    m_needle.x2 = cx;
    m_needle.y2 = cy;

    m_needleTail.x1 = cx + tail * c45;
    m_needleTail.y1 = cy - tail * s45;
    m_needleTail.x2 = cx;
    m_needleTail.y2 = cy;

    LineElement &startTick = *m_ticks[0];
    startTick.x1 = cx - radius * c45;
    startTick.y1 = cy + radius * s45;
    startTick.x2 = cx - 0.85 * radius * c45;
    startTick.y2 = cy + 0.85 * radius * s45;

    TextElement &startNumber = *m_scaleNumbers[0];
    // Font sizes grow with the tail: a tail of 181.875 gives 5 + 9.09 ≈ 14.1 points for the
    // numbers and 6 + 5.46 ≈ 11.5 for the value text and title.
    setFontSize(startNumber, 5 + 0.05 * tail);
    startNumber.left = cx - 0.73 * radius * c45 - startNumber.width / 2;
    startNumber.top = cy + 0.73 * radius * s45 - startNumber.height / 2;

    // From here on a step that fails is skipped, so that one bad setting (a zero LSep or TSep
    // loaded from storage) cannot leave the whole dial half drawn.
    try {
        updateStartNumber();
    } catch (const numeric::RuntimeError &) {
    }

    setFontSize(m_valueText, 6 + 0.03 * tail);
    setFontSize(m_title, m_valueText.fontSize);

    std::optional<float> q;
    try {
        // q is the number of ticks that fit, TMax / TSep. Without q (a zero TSep or an overflow),
        // every tick and number above index 0 is hidden. With TMax 35 and TSep 1, ticks 1 to 35
        // show and 36 to 50 hide.
        q = singleQuotient(m_tMax, m_tSep);
    } catch (const numeric::RuntimeError &) {
    }

    for (int i = 1; i <= kTickCount; ++i) {
        LineElement *tick = mutableTick(i);
        TextElement *number = i % 5 == 0 ? mutableScaleNumber(i) : nullptr;
        if (!q || *q < static_cast<float>(i)) {
            if (tick)
                tick->visible = false;
            if (number)
                number->visible = false;
            continue;
        }
        // Each tick advances 270 · TSep / TMax degrees from −45. With TMax 35 and TSep 1, tick 35
        // sits at 225 degrees; because both offsets are subtracted from the centre, that lands
        // lower right, opposite the start.
        const double a = radians(270.0 / m_tMax * i * m_tSep - 45);
        const double ca = std::cos(a);
        const double sa = std::sin(a);
        // Every fifth tick runs in to 0.87 of the radius and keeps the template's width of 3; the
        // others stop at 0.9 and are set to width 1.
        if (i % 5 == 0) {
            if (tick) {
                tick->x1 = cx - radius * ca;
                tick->y1 = cy - radius * sa;
                tick->x2 = cx - 0.87 * radius * ca;
                tick->y2 = cy - 0.87 * radius * sa;
            }
            if (number) {
                // Positioned for the text it has now; the new text keeps that left edge.
                setFontSize(*number, startNumber.fontSize);
                number->left = cx - 0.73 * radius * ca - number->width / 2;
                number->top = cy - 0.73 * radius * sa - number->height / 2;
                try {
                    setText(*number, scaleNumberText(i));
                } catch (const numeric::RuntimeError &) {
                }
                try {
                    // The colour flips at THi / TSep: with THi 30 and TSep 1, the numbers from 30
                    // up are red.
                    number->colour = singleQuotient(m_tHi, m_tSep) <= static_cast<float>(i)
                                         ? kHighRed
                                         : kNumberColour;
                } catch (const numeric::RuntimeError &) {
                }
                number->visible = true;
            }
        } else if (tick) {
            tick->width = 1;
            tick->x1 = cx - radius * ca;
            tick->y1 = cy - radius * sa;
            tick->x2 = cx - 0.9 * radius * ca;
            tick->y2 = cy - 0.9 * radius * sa;
        }
        if (tick) {
            try {
                // Ticks below THi / TSep are orange and the rest red; that quotient is the same
                // one the numbers use.
                tick->colour =
                    singleQuotient(m_tHi, m_tSep) > static_cast<float>(i) ? kTickOrange : kHighRed;
            } catch (const numeric::RuntimeError &) {
            }
            tick->visible = true;
        }
    }

    // Refreshes the value text from m_value and Fmt, which ReadProperties stores without
    // retexting.
    setText(m_valueText, formatted(m_value, m_fmt));
    // The face stays at the back: kStackingOrder puts it first whatever was drawn.
}

void MeterGraphModel::PlaceNeedle()
{
    // The fraction is 0 at Min and 1 at Max. With Min 0, Max 3500 and value 1750 it is 0.5, giving
    // 135 − 45 = 90 degrees: straight up, since sin 90 = 1 is subtracted from y. When Max equals
    // Min, checkedDivide throws before any coordinate changes, so the needle stays where it was.
    const double fraction =
        numeric::checkedDivide(double(m_value) - m_min, double(m_max) - double(m_min));
    const double a = radians(fraction * 270 - 45);
    const double ca = std::cos(a);
    const double sa = std::sin(a);
    const double cx = m_centerX;
    const double cy = m_centerY;
    const double reach = double(m_radius) - m_tailLength;

    m_needle.visible = false;
    m_needle.x1 = cx - reach * ca;
    m_needle.y1 = cy - reach * sa;
    m_needle.x2 = cx;
    m_needle.y2 = cy;
    m_needle.visible = true;

    m_needleTail.visible = false;
    // The tail extends from the centre on the side opposite the needle, so its offsets are added
    // rather than subtracted.
    m_needleTail.x1 = cx + double(m_tailLength) * ca;
    m_needleTail.y1 = cy + double(m_tailLength) * sa;
    m_needleTail.x2 = cx;
    m_needleTail.y2 = cy;
    m_needleTail.visible = true;
}

void MeterGraphModel::updateStartNumber()
{
    // The start label is Min / LSep, formatted with LFmt. A zero LSep throws here; RedrawDial
    // swallows that error, but setLFmt passes it on.
    setText(*m_scaleNumbers[0], formatted(singleQuotient(m_min, m_lSep), m_lFmt));
}

QString MeterGraphModel::scaleNumberText(int i) const
{
    // The values run linearly from Min to Max over TMax ticks. With Min 0, Max 3500, TMax 35, TSep
    // 1 and LSep 100, tick 5 is 500 / 100 = 5 and is shown as "5" under LFmt "0".
    const double value = (double(m_max) - m_min) / m_tMax * m_tSep * i + m_min;
    return formatted(singleQuotient(value, m_lSep), m_lFmt);
}

// ---- Properties -------------------------------------------------------------------------------

bool MeterGraphModel::setValue(float v)
{
    // A NaN is ignored rather than refused. The clamp comes after the comparison, so with Max
    // 3500, setting 5000 twice returns true both times, because m_value holds 3500.
    if (std::isnan(v) || v == m_value)
        return false;
    m_value = v;
    if (m_value > m_max)
        m_value = m_max;
    if (m_value < m_min)
        m_value = m_min;
    PlaceNeedle();
    setText(m_valueText, formatted(m_value, m_fmt));
    return true;
}

void MeterGraphModel::setMin(float v)
{
    // Min is capped at Max rather than refused; it notifies, but neither redraws the dial nor
    // moves the needle.
    m_min = requireFinite(v);
    if (m_min > m_max)
        m_min = m_max;
    notify("Min");
}

void MeterGraphModel::setMax(float v)
{
    // Max is raised to Min when below it; every scale number depends on Max, so the whole dial is
    // redrawn.
    m_max = requireFinite(v);
    if (m_max < m_min)
        m_max = m_min;
    notify("Max");
    RedrawDial();
}

void MeterGraphModel::setTMax(float v)
{
    // Held to 0..100; TSep and THi are clamped against it only in their own setters.
    m_tMax = requireFinite(v);
    if (m_tMax < 0)
        m_tMax = 0;
    if (m_tMax > 100)
        m_tMax = 100;
    notify("TMax");
}

void MeterGraphModel::setTSep(float v)
{
    // A TSep of 0 is kept; RedrawDial then gets no quotient and hides ticks 1 to 50.
    m_tSep = requireFinite(v);
    if (m_tSep < 0)
        m_tSep = 0;
    if (m_tSep > m_tMax)
        m_tSep = m_tMax;
    notify("TSep");
}

void MeterGraphModel::setTHi(float v)
{
    m_tHi = requireFinite(v);
    if (m_tHi < 0)
        m_tHi = 0;
    if (m_tHi > m_tMax)
        m_tHi = m_tMax;
    notify("THi");
}

void MeterGraphModel::setLSep(float v)
{
    // Zero becomes 1, so the scale labels never divide by zero; a negative value is kept and flips
    // the labels' sign.
    m_lSep = requireFinite(v);
    if (m_lSep == 0)
        m_lSep = 1;
    notify("LSep");
}

void MeterGraphModel::setFmt(const QString &v)
{
    m_fmt = v;
    notify("Fmt");
    setText(m_valueText, formatted(m_value, m_fmt));
}

void MeterGraphModel::setTFmt(const QString &v)
{
    // The title is not auto-sized, so setText only replaces its text.
    setText(m_title, v);
    notify("TFmt");
}

void MeterGraphModel::setLFmt(const QString &v)
{
    m_lFmt = v;
    notify("LFmt");
    // Only the start label is retexted; the other numbers take the new format at the next
    // RedrawDial.
    updateStartNumber();
}

} // namespace tarvil

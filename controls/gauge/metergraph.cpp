#include "gauge/metergraph.h"

#include "binding/units.h"
#include "numeric/runtimeerror.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QShowEvent>
#include <QStringList>
#include <QtMath>

#include <algorithm>
#include <exception>

namespace tarvil {
namespace {

using units::kTwipsPerPixel;

// Texts are laid out for a 96 dpi display: a point is 96 / 72 logical pixels on every screen.
constexpr double kPixelsPerPoint = units::kTwipsPerPoint / units::kTwipsPerPixel;
// A font that large is not a dial any more; the cap only keeps a huge control from asking the
// font engine for glyphs the size of a house.
constexpr double kMaxFontPixels = 4096;
// Antialiasing spreads a line or a glyph into the neighbouring pixels.
constexpr int kSmear = 2;

QColor toColor(Rgb c)
{
    return QColor(c.r, c.g, c.b);
}

QPointF toPixels(double x, double y)
{
    return {x / kTwipsPerPixel, y / kTwipsPerPixel};
}

QRectF toPixels(double left, double top, double width, double height)
{
    return {left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
            height / kTwipsPerPixel};
}

void paintLine(QPainter &p, const LineElement &line)
{
    if (!line.visible)
        return;
    QPen pen(toColor(line.colour), line.width);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(toPixels(line.x1, line.y1), toPixels(line.x2, line.y2));
}

QRectF lineBounds(const LineElement &line)
{
    return QRectF(toPixels(line.x1, line.y1), toPixels(line.x2, line.y2)).normalized();
}

constexpr int kTextFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip;

void reportFailure(const char *where, const std::exception &e)
{
    qWarning("MeterGraph: %s failed: %s", where, e.what());
}

} // namespace

MeterGraph::MeterGraph(QWidget *parent)
    : QWidget(parent),
      m_model([this](const QString &text, double pointSize) { return measure(text, pointSize); })
{
    // The dial covers every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    // Screen readers and UI automation find a gauge by its instance name and read its value.
    connect(this, &QObject::objectNameChanged, this,
            [this](const QString &name) { setAccessibleName(name); });
    setAccessibleDescription(m_model.valueText().text);
}

MeterGraph::~MeterGraph() = default;

QSize MeterGraph::sizeHint() const
{
    // The tool's own gauges are 2895 twips square.
    return {193, 193};
}

void MeterGraph::setSite(ControlSite *site)
{
    m_model.setSite(site);
}

// ---- Lifecycle --------------------------------------------------------------------------------

void MeterGraph::Initialize()
{
    m_model.Initialize();
    dialChanged();
}

void MeterGraph::InitProperties()
{
    m_model.InitProperties();
    dialChanged();
}

void MeterGraph::ReadProperties(const PropertyBag &bag)
{
    m_model.ReadProperties(bag);
    dialChanged();
}

void MeterGraph::WriteProperties(PropertyBag &bag) const
{
    m_model.WriteProperties(bag);
}

void MeterGraph::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    try {
        m_model.Resize(width() * kTwipsPerPixel, height() * kTwipsPerPixel);
    } catch (const std::exception &e) {
        reportFailure("layout", e);
    }
    dialChanged();
}

void MeterGraph::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window coming back from the task bar shows its controls again; that is not the control
    // becoming visible, and must not park the needle.
    if (event->spontaneous())
        return;
    try {
        m_model.Show();
    } catch (const std::exception &e) {
        reportFailure("redraw", e);
    }
    dialChanged();
}

// ---- Properties -------------------------------------------------------------------------------

void MeterGraph::setValue(float v)
{
    if (m_model.setValue(v))
        needleOrTextMoved();
}

void MeterGraph::setMin(float v)
{
    m_model.setMin(v);
}

void MeterGraph::setMax(float v)
{
    m_model.setMax(v);
    dialChanged();
}

void MeterGraph::setTMax(float v)
{
    m_model.setTMax(v);
}

void MeterGraph::setTSep(float v)
{
    m_model.setTSep(v);
}

void MeterGraph::setTHi(float v)
{
    m_model.setTHi(v);
}

void MeterGraph::setLSep(float v)
{
    m_model.setLSep(v);
}

void MeterGraph::setFmt(const QString &v)
{
    m_model.setFmt(v);
    needleOrTextMoved();
}

void MeterGraph::setTFmt(const QString &v)
{
    m_model.setTFmt(v);
    dialChanged();
}

void MeterGraph::setLFmt(const QString &v)
{
    m_model.setLFmt(v);
    dialChanged();
}

// ---- Repaint bookkeeping ----------------------------------------------------------------------

void MeterGraph::valueTextChanged()
{
    const QString &text = m_model.valueText().text;
    if (accessibleDescription() != text)
        setAccessibleDescription(text);
}

void MeterGraph::dialChanged()
{
    m_dialValid = false;
    valueTextChanged();
    if (!isVisible())
        return;
    m_needleArea = needleArea();
    m_valueTextArea = valueTextArea();
    update();
}

void MeterGraph::needleOrTextMoved()
{
    valueTextChanged();
    if (!isVisible())
        return; // the next show redraws everything
    const QRect needle = needleArea();
    const QRect text = valueTextArea();
    // A needle moving a little keeps its bounds, and a value keeps its text's width: one
    // update each then, as every update is merged into the window's dirty region.
    update(m_needleArea);
    if (needle != m_needleArea)
        update(needle);
    update(m_valueTextArea);
    if (text != m_valueTextArea)
        update(text);
    m_needleArea = needle;
    m_valueTextArea = text;
}

QRect MeterGraph::needleArea() const
{
    const LineElement &needle = m_model.needle();
    const LineElement &tail = m_model.needleTail();
    QRectF area;
    if (needle.visible)
        area |= lineBounds(needle).adjusted(-needle.width / 2.0, -needle.width / 2.0,
                                            needle.width / 2.0, needle.width / 2.0);
    if (tail.visible)
        area |= lineBounds(tail).adjusted(-tail.width / 2.0, -tail.width / 2.0, tail.width / 2.0,
                                          tail.width / 2.0);
    if (area.isNull())
        return {};
    return area.toAlignedRect().adjusted(-kSmear, -kSmear, kSmear, kSmear);
}

QRect MeterGraph::valueTextArea() const
{
    const TextElement &e = m_model.valueText();
    if (!e.visible || e.text.isEmpty())
        return {};
    return valueTextBox(e, fontFor(e.fontSize, *this))
        .toAlignedRect()
        .adjusted(-kSmear, -kSmear, kSmear, kSmear);
}

QRectF MeterGraph::valueTextBox(const TextElement &e, const FontEntry &f) const
{
    // Centred at the top of its element, as the other texts are drawn.
    const qreal width = f.pieces.width(e.text);
    const QRectF area = toPixels(e.left, e.top, e.width, e.height);
    return {area.left() + (area.width() - width) / 2, area.top(), width, f.metrics.height()};
}

// ---- Text -------------------------------------------------------------------------------------

const MeterGraph::FontEntry &MeterGraph::fontFor(double pointSize, const QPaintDevice &device) const
{
    const int dpi = device.logicalDpiY();
    for (const FontEntry &f : m_fonts)
        if (f.pointSize == pointSize && f.dpi == dpi)
            return f;
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    const double pixels = std::clamp(pointSize * kPixelsPerPoint, 1.0, kMaxFontPixels);
    // Qt turns points into pixels with the device's own dpi; undo that so every screen gets
    // the dial's 96 dpi proportions.
    font.setPointSizeF(pixels * 72.0 / (dpi > 0 ? dpi : 96));
    // The dial uses a handful of sizes; a stale entry is cheap to rebuild.
    if (m_fonts.size() >= 8)
        m_fonts.erase(m_fonts.begin());
    m_fonts.push_back(
        {pointSize, dpi, font, QFontMetricsF(font, &device), TextPieces(font, &device)});
    return m_fonts.back();
}

void MeterGraph::paintValueText(QPainter &p, const TextElement &e) const
{
    if (!e.visible || e.text.isEmpty())
        return;
    const FontEntry &f = fontFor(e.fontSize, *this);
    p.setPen(toColor(e.colour));
    f.pieces.draw(p, valueTextBox(e, f).topLeft(), e.text);
}

QSizeF MeterGraph::measure(const QString &text, double pointSize) const
{
    const FontEntry &f = fontFor(pointSize, *this);
    return {f.metrics.horizontalAdvance(text) * kTwipsPerPixel,
            f.metrics.height() * kTwipsPerPixel};
}

void MeterGraph::paintText(QPainter &p, const TextElement &e, const QPaintDevice &device) const
{
    if (!e.visible || e.text.isEmpty())
        return;
    p.setFont(fontFor(e.fontSize, device).font);
    p.setPen(toColor(e.colour));
    p.drawText(toPixels(e.left, e.top, e.width, e.height), kTextFlags, e.text);
}

// ---- Painting ---------------------------------------------------------------------------------

void MeterGraph::paintDial(QPainter &p, const QPaintDevice &device) const
{
    p.fillRect(rect(), Qt::black);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    for (const ElementKind kind : kStackingOrder) {
        switch (kind) {
        case ElementKind::Face: {
            const ShapeElement &face = m_model.face();
            if (!face.visible)
                break;
            const QRectF box = toPixels(face.left, face.top, face.width, face.height);
            const double d = std::min(box.width(), box.height());
            if (d <= 1)
                break;
            QRectF circle(0, 0, d, d);
            circle.moveCenter(box.center());
            p.setPen(QPen(toColor(face.border), 1));
            p.setBrush(toColor(face.fill));
            // Keep the 1 px outline inside the face's rectangle.
            p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
            p.setBrush(Qt::NoBrush);
            break;
        }
        case ElementKind::Ticks:
            for (int i = 0; i <= MeterGraphModel::kTickCount; ++i)
                if (const LineElement *tick = m_model.tick(i))
                    paintLine(p, *tick);
            break;
        case ElementKind::Numbers:
            for (int i = 0; i <= MeterGraphModel::kTickCount; i += 5)
                if (const TextElement *number = m_model.scaleNumber(i))
                    paintText(p, *number, device);
            break;
        case ElementKind::Title:
            paintText(p, m_model.title(), device);
            break;
        case ElementKind::ValueText:
        case ElementKind::NeedleTail:
        case ElementKind::Needle:
            break; // painted over the cached dial on every paint
        }
    }
}

void MeterGraph::paintEvent(QPaintEvent *event)
{
    if (width() <= 0 || height() <= 0)
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize pixels(qCeil(width() * dpr), qCeil(height() * dpr));
    if (!m_dialValid || m_dial.devicePixelRatio() != dpr || m_dial.size() != pixels) {
        if (m_dial.size() != pixels)
            m_dial = QPixmap(pixels);
        m_dial.setDevicePixelRatio(dpr);
        QPainter dial(&m_dial);
        paintDial(dial, m_dial);
        m_dialValid = true;
    }

    QPainter p(this);
    if (dpr == 1.0) {
        for (const QRect &r : event->region())
            p.drawPixmap(r, m_dial, r);
    } else {
        p.drawPixmap(0, 0, m_dial);
    }
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    for (const ElementKind kind : kStackingOrder) {
        switch (kind) {
        case ElementKind::ValueText:
            paintValueText(p, m_model.valueText());
            break;
        case ElementKind::NeedleTail:
            paintLine(p, m_model.needleTail());
            break;
        case ElementKind::Needle:
            paintLine(p, m_model.needle());
            break;
        default:
            break; // in the cached dial
        }
    }
}

} // namespace tarvil

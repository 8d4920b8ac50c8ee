#pragma once

#include <QSizeF>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace tarvil {

class ControlSite;
class PropertyBag;

// A colour as the dial's elements record it.
struct Rgb
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(Rgb, Rgb) = default;
};

// A straight line element; coordinates in twips from the control's top-left corner, the width
// in pixels.
struct LineElement
{
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    Rgb colour;
    int width = 1;
    bool visible = true;
};

// A text element: bold Arial, centred, transparent. Position and size in twips, the font size
// in points. An auto-sized element takes the size of its text whenever its text or font size
// changes; the others keep the size they are given.
struct TextElement
{
    QString text;
    Rgb colour;
    double fontSize = 12;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool autoSize = false;
    bool visible = true;
};

// The dial face: a filled circle centred in its rectangle, its diameter the rectangle's smaller
// side.
struct ShapeElement
{
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    Rgb fill;
    Rgb border;
    bool visible = true;
};

// The groups of elements from the back to the front. The face is always at the back; the
// needle is on top so that it is never hidden behind a number or a text.
enum class ElementKind { Face, Ticks, Numbers, Title, ValueText, NeedleTail, Needle };
inline constexpr std::array<ElementKind, 7> kStackingOrder = {
    ElementKind::Face,      ElementKind::Ticks,      ElementKind::Numbers, ElementKind::Title,
    ElementKind::ValueText, ElementKind::NeedleTail, ElementKind::Needle};

// The state of one gauge and the retained elements that show it. Pure: no painting here; a
// renderer draws the elements from their recorded settings.
class MeterGraphModel
{
public:
    // Width and height in twips of `text` in bold Arial at `pointSize` points.
    using TextMeasure = std::function<QSizeF(const QString &text, double pointSize)>;

    static constexpr int kTickCount = 50;

    // Only the start tick and the start number exist until Initialize adds the others.
    explicit MeterGraphModel(TextMeasure measure = {});

    // A fixed approximation of the metrics of bold Arial, so that pure code and tests get the
    // same sizes on every machine.
    static QSizeF approximateTextSize(const QString &text, double pointSize);

    // Property-changed notifications go to the site; nullptr means nobody listens.
    void setSite(ControlSite *site) { m_site = site; }

    // Lifecycle as the host drives it.
    void Initialize();
    void InitProperties();
    // Loads every key or, when one of them cannot be read, throws and keeps the state as it was.
    void ReadProperties(const PropertyBag &bag);
    void WriteProperties(PropertyBag &bag) const;
    // The control got a new size (in twips): LayoutDial.
    void Resize(double width, double height);
    // The control became visible.
    void Show() { RedrawDial(); }

    void LayoutDial();
    void RedrawDial();
    void PlaceNeedle();

    // Properties. Setters throw numeric::RuntimeError.
    float Value() const { return m_value; }
    // Returns true when the needle and the value text were updated.
    bool setValue(float v);
    float Min() const { return m_min; }
    void setMin(float v);
    float Max() const { return m_max; }
    void setMax(float v);
    float TMax() const { return m_tMax; }
    void setTMax(float v);
    float TSep() const { return m_tSep; }
    void setTSep(float v);
    float THi() const { return m_tHi; }
    void setTHi(float v);
    float LSep() const { return m_lSep; }
    void setLSep(float v);
    QString Fmt() const { return m_fmt; }
    void setFmt(const QString &v);
    QString TFmt() const { return m_title.text; }
    void setTFmt(const QString &v);
    QString LFmt() const { return m_lFmt; }
    void setLFmt(const QString &v);

    // Geometry computed by LayoutDial, in twips.
    float CenterX() const { return m_centerX; }
    float CenterY() const { return m_centerY; }
    float Radius() const { return m_radius; }
    float TailLength() const { return m_tailLength; }
    double controlWidth() const { return m_width; }
    double controlHeight() const { return m_height; }

    // The elements. tick(i) for i in 0..50 and scaleNumber(i) for i in 0, 5, ..., 50 give
    // nullptr while the element does not exist (before Initialize, or for an index that has
    // none); index 0 is the start of the scale.
    const ShapeElement &face() const { return m_face; }
    const LineElement &needle() const { return m_needle; }
    const LineElement &needleTail() const { return m_needleTail; }
    const LineElement *tick(int i) const;
    const TextElement *scaleNumber(int i) const;
    const TextElement &valueText() const { return m_valueText; }
    const TextElement &title() const { return m_title; }

    // Colours the drawing uses.
    static constexpr Rgb kBlack{0, 0, 0};
    static constexpr Rgb kWhite{255, 255, 255};
    static constexpr Rgb kGreen{0, 255, 0};
    static constexpr Rgb kHighRed{255, 0, 0};
    static constexpr Rgb kTickOrange{255, 128, 0};
    static constexpr Rgb kNumberColour{255, 192, 128};

private:
    LineElement *mutableTick(int i);
    TextElement *mutableScaleNumber(int i);
    void notify(const char *name);
    void setText(TextElement &e, const QString &text);
    void setFontSize(TextElement &e, double size);
    void updateStartNumber();
    QString scaleNumberText(int i) const;

    TextMeasure m_measure;
    ControlSite *m_site = nullptr;

    float m_value = 0;
    float m_min = 0;
    float m_max = 0;
    float m_tMax = 0;
    float m_tSep = 0;
    float m_tHi = 0;
    float m_lSep = 0;
    QString m_fmt;
    QString m_lFmt;

    double m_width = 0;
    double m_height = 0;
    float m_centerX = 0;
    float m_centerY = 0;
    float m_radius = 0;
    float m_tailLength = 0;

    ShapeElement m_face;
    LineElement m_needle;
    LineElement m_needleTail;
    std::array<std::optional<LineElement>, kTickCount + 1> m_ticks;
    std::array<std::optional<TextElement>, kTickCount / 5 + 1> m_scaleNumbers; // index i / 5
    TextElement m_valueText;
    TextElement m_title;
};

} // namespace tarvil

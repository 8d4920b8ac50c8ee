#pragma once

#include "gauge/metergraphmodel.h"
#include "gauge/textpieces.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

#include <vector>

namespace tarvil {

class ControlSite;
class PropertyBag;

// The analog gauge: a 270-degree scale with ticks, numbers, a title, a needle and the value
// text. The model owns every position and colour; this widget only paints them, 15 twips to a
// logical pixel. The static dial is painted once into a pixmap and reused, so a value change
// costs the needle's and the value text's areas only.
class MeterGraph : public QWidget
{
    Q_OBJECT
public:
    explicit MeterGraph(QWidget *parent = nullptr);
    ~MeterGraph() override;

    void setSite(ControlSite *site);

    void Initialize();
    void InitProperties();
    void ReadProperties(const PropertyBag &bag);
    void WriteProperties(PropertyBag &bag) const;

    float Value() const { return m_model.Value(); }
    void setValue(float v);
    float Min() const { return m_model.Min(); }
    void setMin(float v);
    float Max() const { return m_model.Max(); }
    void setMax(float v);
    float TMax() const { return m_model.TMax(); }
    void setTMax(float v);
    float TSep() const { return m_model.TSep(); }
    void setTSep(float v);
    float THi() const { return m_model.THi(); }
    void setTHi(float v);
    float LSep() const { return m_model.LSep(); }
    void setLSep(float v);
    QString Fmt() const { return m_model.Fmt(); }
    void setFmt(const QString &v);
    QString TFmt() const { return m_model.TFmt(); }
    void setTFmt(const QString &v);
    QString LFmt() const { return m_model.LFmt(); }
    void setLFmt(const QString &v);

    const MeterGraphModel &model() const { return m_model; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct FontEntry
    {
        double pointSize;
        int dpi;
        QFont font;
        QFontMetricsF metrics;
        TextPieces pieces; // the value text, which changes with every frame
    };

    const FontEntry &fontFor(double pointSize, const QPaintDevice &device) const;
    void paintValueText(QPainter &p, const TextElement &e) const;
    QSizeF measure(const QString &text, double pointSize) const;
    void dialChanged();
    void valueTextChanged();
    void needleOrTextMoved();
    QRect needleArea() const;
    QRect valueTextArea() const;
    // Where the value text is drawn, in logical pixels.
    QRectF valueTextBox(const TextElement &e, const FontEntry &f) const;
    void paintDial(QPainter &p, const QPaintDevice &device) const;
    void paintText(QPainter &p, const TextElement &e, const QPaintDevice &device) const;

    // Before the model: the model measures its first text while it is being constructed.
    mutable std::vector<FontEntry> m_fonts;
    MeterGraphModel m_model;
    QPixmap m_dial;
    bool m_dialValid = false;
    // Where the needle and the value text were last painted, in logical pixels.
    QRect m_needleArea;
    QRect m_valueTextArea;
};

} // namespace tarvil

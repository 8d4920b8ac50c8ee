#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <utility>

class QPainter;
class QPaintDevice;

namespace tarvil {

// A text that changes with every frame, drawn without laying it out anew each time. Laying
// out (shaping, font fallback) costs more than painting such a short text; numbers differ
// only in their digits, so the text is put together from pieces laid out once: each digit,
// and each run of other characters (a sign, the decimal point, the unit). A text in which
// characters join or reorder across such a cut is laid out whole, once per distinct text.
class TextPieces
{
public:
    // For texts in `font` on `device` (its resolution decides the glyphs' size).
    TextPieces(const QFont &font, const QPaintDevice *device);

    // How far the text advances, in logical pixels.
    qreal width(const QString &text) const;
    // Draws the text with its line's top left at `topLeft`, in the painter's pen.
    void draw(QPainter &p, QPointF topLeft, const QString &text) const;

private:
    struct Piece
    {
        QList<QGlyphRun> runs; // from the piece's left end, on its baseline
        qreal advance = 0;
        qreal ascent = 0; // a line holding the piece has its baseline this far down at least
    };

    // A whole text put together: its pieces' glyphs with where each piece starts from the
    // text's top left, and its width.
    struct Composed
    {
        QString text;
        QList<std::pair<QPointF, QGlyphRun>> runs;
        qreal width = 0;
    };

    Piece layOut(QStringView text) const;
    const Piece &piece(QStringView text) const;
    template <typename Use> void forEachPiece(const QString &text, Use use) const;
    // The text is measured when its area is invalidated and drawn once per paint: the last
    // one is kept put together.
    const Composed &composed(const QString &text) const;

    QFont m_font;
    const QPaintDevice *m_device;
    mutable std::array<std::optional<Piece>, 10> m_digits;
    mutable QHash<QString, Piece> m_pieces; // the other pieces
    mutable Composed m_last;
};

} // namespace tarvil

#include "gauge/textpieces.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace tarvil {

namespace {

// Values differ in their digits; a unit or a format that keeps changing could still fill the
// cache, which then starts afresh.
constexpr qsizetype kMaxPieces = 256;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Whether the text may be cut between any two characters without changing how it looks:
// nothing combines with, joins to or reorders around its neighbour.
bool cuttable(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return !c.isMark() && !c.isSurrogate() && c.direction() != QChar::DirR &&
               c.direction() != QChar::DirAL && c.joiningType() == QChar::Joining_None;
    });
}

} // namespace

TextPieces::TextPieces(const QFont &font, const QPaintDevice *device)
    : m_font(font), m_device(device)
{}

TextPieces::Piece TextPieces::layOut(QStringView text) const
{
    QTextLayout layout(text.toString(), m_font, m_device);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setPosition({0, 0});
    layout.endLayout();
    Piece laidOut;
    if (line.isValid()) {
        laidOut.advance = line.horizontalAdvance();
        laidOut.ascent = line.ascent();
    }
    // On the baseline: a piece in a fallback font (a unit sign) may sit lower on its own line
    // than the digits do on theirs; the whole text shares the deepest baseline.
    laidOut.runs = layout.glyphRuns();
    for (QGlyphRun &run : laidOut.runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF &at : positions)
            at.ry() -= laidOut.ascent;
        run.setPositions(positions);
    }
    return laidOut;
}

const TextPieces::Piece &TextPieces::piece(QStringView text) const
{
    if (text.size() == 1 && isDigit(text.front())) {
        std::optional<Piece> &digit =
            m_digits[static_cast<std::size_t>(text.front().unicode() - u'0')];
        if (!digit)
            digit = layOut(text);
        return *digit;
    }
    const QString key = text.toString();
    if (const auto found = m_pieces.constFind(key); found != m_pieces.cend())
        return *found;
    if (m_pieces.size() >= kMaxPieces)
        m_pieces.clear();
    return *m_pieces.insert(key, layOut(text));
}

template <typename Use> void TextPieces::forEachPiece(const QString &text, Use use) const
{
    if (!cuttable(text)) {
        use(piece(text), 0.0);
        return;
    }
    qreal x = 0;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = at + 1;
        if (!isDigit(text[at]))
            while (end < text.size() && !isDigit(text[end]))
                ++end;
        // Used before the next piece is looked up: a lookup may move the cache's entries.
        const Piece &p = piece(QStringView(text).mid(at, end - at));
        use(p, x);
        x += p.advance;
        at = end;
    }
}

const TextPieces::Composed &TextPieces::composed(const QString &text) const
{
    if (m_last.text == text && !m_last.text.isNull())
        return m_last;
    qreal ascent = 0;
    forEachPiece(text, [&](const Piece &p, qreal) { ascent = std::max(ascent, p.ascent); });
    Composed c;
    c.text = text;
    forEachPiece(text, [&](const Piece &p, qreal x) {
        for (const QGlyphRun &run : p.runs)
            c.runs.append({QPointF(x, ascent), run});
        c.width = x + p.advance;
    });
    m_last = std::move(c);
    return m_last;
}

qreal TextPieces::width(const QString &text) const
{
    return composed(text).width;
}

void TextPieces::draw(QPainter &p, QPointF topLeft, const QString &text) const
{
    for (const auto &[at, run] : composed(text).runs)
        p.drawGlyphRun(topLeft + at, run);
}

} // namespace tarvil

#pragma once

#include <QLabel>
#include <QString>
#include <QTextDocument>

// Text from outside the program (a file's field, a path from a file dialog or the command line,
// what the ECU or an adapter reports) is shown as it is: never taken for markup that could load
// a file or change what the technician reads, and never so long that it pushes the rest of the
// message off the screen.
namespace ui {

// The most characters a message quotes of such a text.
inline constexpr qsizetype kQuotedFieldLength = 80;

// Such a text as a message quotes it: whole when it fits kQuotedFieldLength characters, else
// its start and its end with "…" between (a path keeps its file name).
inline QString quotedField(const QString &text)
{
    if (text.size() <= kQuotedFieldLength)
        return text;
    const QChar ellipsis(0x2026);
    qsizetype head = (kQuotedFieldLength - 1) / 2;
    qsizetype tail = kQuotedFieldLength - 1 - head;
    // Neither part ends or starts inside a character that takes two code units.
    if (text.at(head - 1).isHighSurrogate())
        --head;
    if (text.at(text.size() - tail).isLowSurrogate())
        --tail;
    return text.left(head) + ellipsis + text.right(tail);
}

// A tooltip showing such a text as it is. Qt takes a tooltip for rich text when it looks like
// some (Qt::mightBeRichText); such a text is then given as rich text whose only content is the
// text, escaped, its line breaks and spaces kept.
inline QString plainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

// A label for such a text.
inline QLabel *plainLabel(QLabel *label)
{
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace ui

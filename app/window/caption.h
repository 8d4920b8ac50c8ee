#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QString>

#include <string_view>

// Caption changes go through these so that screen readers and automation, which read a
// control's accessible description, see the new text.
namespace ui {

// A text from the Qt-free logic, which keeps its texts in UTF-8.
inline QString text(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

inline void setCaption(QLabel *label, const QString &caption)
{
    // Live frames write most captions 30 times a second with the text they already show.
    if (label->text() == caption && label->accessibleDescription() == caption)
        return;
    label->setText(caption);
    label->setAccessibleDescription(caption);
}

inline void setCaption(QAbstractButton *button, const QString &caption)
{
    if (button->text() == caption && button->accessibleDescription() == caption)
        return;
    button->setText(caption);
    button->setAccessibleDescription(caption);
}

} // namespace ui

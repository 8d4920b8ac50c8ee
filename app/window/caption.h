#pragma once

#include <QAbstractButton>
#include <QLabel>

// Caption changes go through these so that screen readers and automation, which read a
// control's accessible description, see the new text.
namespace ui {

inline void setCaption(QLabel *label, const QString &caption)
{
    label->setText(caption);
    label->setAccessibleDescription(caption);
}

inline void setCaption(QAbstractButton *button, const QString &caption)
{
    button->setText(caption);
    button->setAccessibleDescription(caption);
}

} // namespace ui

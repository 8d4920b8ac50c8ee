#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

namespace tarvil {

class ScrollBar;

// What assistive technology sees of a slider: its instance name, its value as text, and the
// value, range and step through the value interface, which can also set the value.
class ScrollBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit ScrollBarAccessible(ScrollBar *bar);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    ScrollBar *bar() const;
};

// Makes Qt create ScrollBarAccessible for every slider; safe to call more than once.
void installScrollBarAccessibility();

} // namespace tarvil

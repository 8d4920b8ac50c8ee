#include "scrollbar/scrollbaraccessible.h"

#include "numeric/rounding.h"
#include "numeric/runtimeerror.h"
#include "scrollbar/scrollbar.h"

#include <QLoggingCategory>

#include <mutex>

Q_LOGGING_CATEGORY(lcScrollBarAccess, "tarvil.scrollbar.accessibility")

namespace tarvil {
namespace {

QAccessibleInterface *scrollBarFactory(const QString &className, QObject *object)
{
    (void)className;
    if (auto *bar = qobject_cast<ScrollBar *>(object))
        return new ScrollBarAccessible(bar);
    return nullptr;
}

} // namespace

ScrollBarAccessible::ScrollBarAccessible(ScrollBar *bar)
    : QAccessibleWidget(bar, QAccessible::Slider)
{}

ScrollBar *ScrollBarAccessible::bar() const
{
    return static_cast<ScrollBar *>(widget());
}

void *ScrollBarAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString ScrollBarAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name: {
        const QString name = bar()->accessibleName();
        return name.isEmpty() ? bar()->objectName() : name;
    }
    case QAccessible::Description: {
        // The value, and what the host says of the bar (why it sends nothing, say), as its
        // tooltip says it to those who can point at it.
        const QString value = QString::number(bar()->Value());
        const QString tip = bar()->toolTip();
        return tip.isEmpty() ? value : QStringLiteral("%1. %2").arg(value, tip);
    }
    case QAccessible::Value:
        return QString::number(bar()->Value());
    default:
        return QAccessibleWidget::text(t);
    }
}

QVariant ScrollBarAccessible::currentValue() const
{
    return bar()->Value();
}

void ScrollBarAccessible::setCurrentValue(const QVariant &value)
{
    // The request comes from outside the host, so a failure has nobody to go to but the log.
    bool ok = false;
    const double requested = value.toDouble(&ok);
    if (!ok) {
        qCWarning(lcScrollBarAccess)
            << bar()->objectName() << "ignored a value that is not a number:" << value;
        return;
    }
    try {
        bar()->setValue(numeric::toInt32(requested));
    } catch (const numeric::RuntimeError &e) {
        qCWarning(lcScrollBarAccess)
            << bar()->objectName() << "could not take the value" << requested << "- run-time error"
            << static_cast<int>(e.number()) << e.what();
    } catch (const std::exception &e) {
        qCWarning(lcScrollBarAccess)
            << bar()->objectName() << "could not take the value" << requested << "-" << e.what();
    }
}

QVariant ScrollBarAccessible::maximumValue() const
{
    return bar()->Max();
}

QVariant ScrollBarAccessible::minimumValue() const
{
    return bar()->Min();
}

QVariant ScrollBarAccessible::minimumStepSize() const
{
    return bar()->SmallChange();
}

void installScrollBarAccessibility()
{
    // Qt keeps one list of factories per process; the slider's goes in once.
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(scrollBarFactory); });
}

} // namespace tarvil

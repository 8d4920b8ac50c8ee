#include "binding/variant.h"

#include "numeric/rounding.h"
#include "numeric/runtimeerror.h"

#include <cmath>

namespace tarvil {
namespace {

double textToNumber(const QString &text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok)
        throw numeric::RuntimeError::typeMismatch();
    return d;
}

} // namespace

double Variant::toDouble() const
{
    switch (type()) {
    case VarType::Empty:
        return 0.0;
    case VarType::I2:
        return std::get<std::int16_t>(m_v);
    case VarType::I4:
        return std::get<std::int32_t>(m_v);
    case VarType::R4:
        return std::get<float>(m_v);
    case VarType::R8:
        return std::get<double>(m_v);
    case VarType::Bool:
        // The raw 16-bit value, so true gives -1.0 and false 0.0.
        return std::get<VariantBool>(m_v).raw;
    case VarType::Str:
        return textToNumber(std::get<QString>(m_v));
    }
    return 0.0;
}

std::int32_t Variant::toInt32() const
{
    switch (type()) {
    case VarType::I2:
        return std::get<std::int16_t>(m_v);
    case VarType::I4:
        return std::get<std::int32_t>(m_v);
    default:
        return numeric::toInt32(toDouble());
    }
}

std::int16_t Variant::toInt16() const
{
    if (type() == VarType::I2)
        return std::get<std::int16_t>(m_v);
    return numeric::toInt16(toDouble());
}

float Variant::toSingle() const
{
    if (type() == VarType::R4)
        return std::get<float>(m_v);
    return numeric::toSingle(toDouble());
}

bool Variant::toBool() const
{
    if (type() == VarType::Bool)
        return std::get<VariantBool>(m_v).value();
    // Text "true" or "false" in any case, after trimming, is taken literally; any other text must
    // parse as a number, e.g. " 2 " is true and "yes" raises a type mismatch.
    if (type() == VarType::Str) {
        const QString t = std::get<QString>(m_v).trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return toDouble() != 0.0;
}

QString Variant::toString() const
{
    switch (type()) {
    case VarType::Empty:
        return {};
    case VarType::I2:
        return QString::number(std::get<std::int16_t>(m_v));
    case VarType::I4:
        return QString::number(std::get<std::int32_t>(m_v));
    case VarType::R4:
        // R4 prints 7 significant digits and R8 15, e.g. 0.1f as "0.1" rather than its wider
        // double expansion.
        return QString::number(static_cast<double>(std::get<float>(m_v)), 'g', 7);
    case VarType::R8:
        return QString::number(std::get<double>(m_v), 'g', 15);
    case VarType::Bool:
        return std::get<VariantBool>(m_v).value() ? QStringLiteral("True")
                                                  : QStringLiteral("False");
    case VarType::Str:
        return std::get<QString>(m_v);
    }
    return {};
}

Variant Variant::convertedTo(VarType target) const
{
    // The same type returns a copy unchanged, so text keeps its spacing and no rounding happens.
    if (target == type())
        return *this;
    switch (target) {
    case VarType::Empty:
        return {};
    case VarType::I2:
        return Variant(toInt16());
    case VarType::I4:
        return Variant(toInt32());
    case VarType::R4:
        return Variant(toSingle());
    case VarType::R8:
        return Variant(toDouble());
    case VarType::Bool:
        return Variant(VariantBool::fromBool(toBool()));
    case VarType::Str:
        return Variant(toString());
    }
    return {};
}

} // namespace tarvil

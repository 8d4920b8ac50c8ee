#pragma once

#include <QString>

#include <cstdint>
#include <variant>

namespace tarvil {

// The 16-bit truth value of the binding: true is -1, false is 0.
struct VariantBool
{
    std::int16_t raw = 0;
    static VariantBool fromBool(bool b) { return {static_cast<std::int16_t>(b ? -1 : 0)}; }
    bool value() const { return raw != 0; }
    friend bool operator==(VariantBool, VariantBool) = default;
};

enum class VarType { Empty, I2, I4, R4, R8, Bool, Str };

// A value as it crosses the binding between a host and a control: 16- and 32-bit integers,
// single and double, the 16-bit boolean, and text. Conversions to a member's type follow the
// platform's late-binding rules, so that a host gets the values it would get there: floating to
// integer rounds to nearest with halves to even, double to single rounds to nearest, and a
// result outside the target type raises Overflow (numeric::RuntimeError).
class Variant
{
public:
    Variant() = default;
    Variant(std::int16_t v) : m_v(v) {}
    Variant(std::int32_t v) : m_v(v) {}
    Variant(float v) : m_v(v) {}
    Variant(double v) : m_v(v) {}
    Variant(VariantBool v) : m_v(v) {}
    Variant(bool v) : m_v(VariantBool::fromBool(v)) {}
    Variant(QString v) : m_v(std::move(v)) {}
    Variant(const char *v) : m_v(QString::fromUtf8(v)) {}

    VarType type() const { return static_cast<VarType>(m_v.index()); }
    bool isEmpty() const { return type() == VarType::Empty; }

    std::int16_t toInt16() const;
    std::int32_t toInt32() const;
    float toSingle() const;
    double toDouble() const;
    bool toBool() const;
    QString toString() const;

    // The same value converted to `target` (a no-op for the same type).
    Variant convertedTo(VarType target) const;

    friend bool operator==(const Variant &, const Variant &) = default;

private:
    std::variant<std::monostate, std::int16_t, std::int32_t, float, double, VariantBool, QString>
        m_v;
};

} // namespace tarvil

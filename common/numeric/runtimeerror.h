#pragma once

#include <stdexcept>
#include <string>

namespace numeric {

// The run-time errors a control or the tool can raise. They carry the number the control
// binding reports to its host (6 overflow, 11 division by zero, ...), so that a host sees the
// same number and description whichever layer raised it.
enum class ErrorNumber : int {
    Overflow = 6,
    DivisionByZero = 11,
    SubscriptOutOfRange = 9,
    TypeMismatch = 13,
    InvalidProcedureCall = 5,
};

class RuntimeError : public std::runtime_error
{
public:
    RuntimeError(ErrorNumber number, std::string description)
        : std::runtime_error(description), m_number(number)
    {}

    ErrorNumber number() const { return m_number; }
    std::string description() const { return what(); }

    static RuntimeError overflow() { return {ErrorNumber::Overflow, "Overflow"}; }
    static RuntimeError divisionByZero()
    {
        return {ErrorNumber::DivisionByZero, "Division by zero"};
    }
    static RuntimeError subscriptOutOfRange()
    {
        return {ErrorNumber::SubscriptOutOfRange, "Subscript out of range"};
    }
    static RuntimeError typeMismatch() { return {ErrorNumber::TypeMismatch, "Type mismatch"}; }

private:
    ErrorNumber m_number;
};

} // namespace numeric

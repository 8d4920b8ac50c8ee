/*
 * Gives identifiers their text form in both directions, turns result codes into short English
 * messages, and formats a control's run-time error. The code here keeps no state.
 */
#include "binding/binding.h"

namespace tarvil {

std::optional<Guid> Guid::fromString(const QString &text)
{
    // Only ASCII can be an identifier; anything else would be mangled by toLatin1().
    for (const QChar c : text)
        if (c.unicode() > 0x7F)
            return std::nullopt;
    // Non-ASCII is rejected before trimming, so even non-ASCII whitespace around the text fails.
    // After trimming, parse accepts only 36 or 38 characters.
    const QByteArray latin = text.trimmed().toLatin1();
    return parse(std::string_view(latin.constData(), static_cast<std::size_t>(latin.size())));
}

QString Guid::toString() const
{
    // Each field is zero-padded to its full hex width, so a data1 of 0x1A prints as 0000001A.
    QString s = QStringLiteral("{%1-%2-%3-")
                    .arg(data1, 8, 16, QLatin1Char('0'))
                    .arg(data2, 4, 16, QLatin1Char('0'))
                    .arg(data3, 4, 16, QLatin1Char('0'));
    for (std::size_t i = 0; i < data4.size(); ++i) {
        // The hyphen goes before the third byte of data4, splitting the last part 2-6 as parse
        // expects.
        if (i == 2)
            s += QLatin1Char('-');
        s += QStringLiteral("%1").arg(data4[i], 2, 16, QLatin1Char('0'));
    }
    s += QLatin1Char('}');
    // arg writes hex in lower case; upper-casing leaves braces and hyphens alone, so the result
    // parses back to the same value.
    return s.toUpper();
}

QString describe(HResult h)
{
    switch (h) {
    case S_OK:
        return QStringLiteral("Success");
    case S_FALSE:
        return QStringLiteral("Success (false)");
    case E_UNEXPECTED:
        return QStringLiteral("Catastrophic failure");
    case E_NOTIMPL:
        return QStringLiteral("Not implemented");
    case E_NOINTERFACE:
        return QStringLiteral("No such interface supported");
    case E_POINTER:
        return QStringLiteral("Invalid pointer");
    case E_FAIL:
        return QStringLiteral("Unspecified error");
    case E_OUTOFMEMORY:
        return QStringLiteral("Out of memory");
    case E_INVALIDARG:
        return QStringLiteral("The parameter is incorrect");
    case CLASS_E_CLASSNOTAVAILABLE:
        return QStringLiteral("Class not available");
    // One case label covers both names, because two equal case labels would not compile.
    case SELFREG_E_TYPELIB: // also CONNECT_E_NOCONNECTION, the same code
        return QStringLiteral("Could not register the type library, or no such connection");
    case SELFREG_E_CLASS:
        return QStringLiteral("Could not register the classes");
    case CO_E_NOTINITIALIZED:
        return QStringLiteral("The host has no application object");
    case RPC_E_WRONG_THREAD:
        return QStringLiteral("Called from a thread other than the user-interface thread");
    case DISP_E_MEMBERNOTFOUND:
        return QStringLiteral("Member not found");
    case DISP_E_TYPEMISMATCH:
        return QStringLiteral("Type mismatch");
    case DISP_E_EXCEPTION:
        return QStringLiteral("Exception occurred");
    case DISP_E_OVERFLOW:
        return QStringLiteral("Overflow");
    default:
        break;
    }
    // Unlisted codes print the unsigned bits as eight lower-case hex digits. For example,
    // controlError(11) gives "Error 0x800a000b".
    return QStringLiteral("Error 0x%1").arg(static_cast<std::uint32_t>(h), 8, 16, QLatin1Char('0'));
}

QString ExcepInfo::message() const
{
    // The number is printed in decimal; an empty description leaves nothing after the colon.
    return QStringLiteral("Run-time error '%1': %2").arg(number).arg(description);
}

} // namespace tarvil

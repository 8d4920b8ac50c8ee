/*
 * Matches typed characters against the access code and names why a configured code could never be
 * typed.
 */
#include "logic/accesscode.h"

namespace logic {

bool CodeBuffer::keyTyped(char32_t key, std::u32string_view accessCode)
{
    // An "@" is never stored, only clears.
    if (key == U'@') {
        m_text.clear();
        return false;
    }
    if (m_text.size() <= kCodeLength)
        m_text.push_back(key);
    return m_text.size() == kCodeLength && m_text == accessCode;
}

std::optional<AccessCodeFault> accessCodeFault(std::u32string_view code)
{
    if (code.size() != CodeBuffer::kCodeLength)
        return AccessCodeFault::WrongLength;
    for (const char32_t c : code) {
        if (c == U'@')
            return AccessCodeFault::HoldsAtSign;
        // Rejects C0 controls, DEL and the C1 range up to 0x9F.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            return AccessCodeFault::HoldsControlCharacter;
    }
    return std::nullopt;
}

} // namespace logic

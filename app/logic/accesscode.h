#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace logic {

// The characters typed on the window since the start or the last "@". Only a buffer of
// exactly the access code's eight characters unlocks the service mode, so once it has grown
// past that nothing more needs keeping until the next "@".
class CodeBuffer
{
public:
    static constexpr std::size_t kCodeLength = 8;

    // One typed character, control characters included. Returns true when the buffer is now
    // exactly `accessCode` (eight characters, case sensitive); the caller then sets
    // serviceMode. A code of another length never matches.
    bool keyTyped(char32_t key, std::u32string_view accessCode);

    void clear() { m_text.clear(); }
    // Up to the first nine characters held; more than eight means "too long to match".
    const std::u32string &text() const { return m_text; }

private:
    std::u32string m_text;
};

// Why a configured access code could never be typed, so never unlocks the service mode: typed
// characters match only a code of exactly eight characters, an "@" empties the buffer, and a
// control character is not something a technician can be told to type.
enum class AccessCodeFault {
    WrongLength,
    HoldsAtSign,
    HoldsControlCharacter,
};

// Nothing when `code` can be used.
std::optional<AccessCodeFault> accessCodeFault(std::u32string_view code);

} // namespace logic

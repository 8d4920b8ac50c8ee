#include "logic/accesscode.h"

namespace logic {

bool CodeBuffer::keyTyped(char32_t key, std::u32string_view accessCode)
{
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
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            return AccessCodeFault::HoldsControlCharacter;
    }
    return std::nullopt;
}

namespace {

std::string_view trimBlanks(std::string_view s)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

std::optional<std::string> rawIniValue(std::string_view fileText, std::string_view section,
                                       std::string_view key)
{
    constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    if (fileText.substr(0, kUtf8Bom.size()) == kUtf8Bom)
        fileText.remove_prefix(kUtf8Bom.size());
    std::optional<std::string> value;
    bool inSection = false;
    while (!fileText.empty()) {
        const std::size_t end = fileText.find('\n');
        const std::string_view line = trimBlanks(fileText.substr(0, end));
        fileText.remove_prefix(end == std::string_view::npos ? fileText.size() : end + 1);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            inSection = trimBlanks(line.substr(1, line.size() - 2)) == section;
            continue;
        }
        const std::size_t eq = line.find('=');
        if (inSection && eq != std::string_view::npos && trimBlanks(line.substr(0, eq)) == key)
            value = std::string(trimBlanks(line.substr(eq + 1)));
    }
    return value;
}

} // namespace logic

/*
 * Checks typed access codes and judges a configured one, reads one value from INI text, and
 * converts lot dates. A calendar date becomes the lot word staged at parameter positions 14 and
 * 15, and a caption ending in "YYYY-MM-DD" gives the date back.
 */
#include "link/servicemode.h"

#include <chrono>

namespace logic {

bool CodeBuffer::keyTyped(char32_t key, std::u32string_view accessCode)
{
    // An "@" starts the code over and is never stored, so no buffer that matches can hold one.
    if (key == U'@') {
        m_text.clear();
        return false;
    }
    // Growth stops at nine characters, because any longer buffer already fails the eight-character
    // match until the next "@".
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

// Strips spaces, tabs and the carriage return that a CRLF line leaves behind.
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

// Each line is trimmed, and a "[name]" line switches whether the keys after it count, so keys
// before the first section never count. A later assignment of the key in the section overwrites an
// earlier one, so the last one wins.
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
        // A last line without a newline takes the rest of the text.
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

namespace {

bool isRealDate(const CalendarDate &d)
{
    // Range is checked first, since month and day hold at most 255 and a negative int would wrap.
    // ok() then rejects days the month lacks, such as 30 February.
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31)
        return false;
    const std::chrono::year_month_day ymd{std::chrono::year{d.year},
                                          std::chrono::month{static_cast<unsigned>(d.month)},
                                          std::chrono::day{static_cast<unsigned>(d.day)}};
    return ymd.ok();
}

} // namespace

// Packs the date as two-digit year * 512 + month * 32 + day, so 2023-05-17 gives 23*512 + 5*32 +
// 17 = 11953. Years above 32767 are refused before std::chrono::year, whose range ends there, sees
// them.
std::optional<std::uint16_t> lotWord(const CalendarDate &date)
{
    if (date.year <= 0 || date.year > 32767 || !isRealDate(date))
        return std::nullopt;
    return static_cast<std::uint16_t>((date.year % 100) * 512 + date.month * 32 + date.day);
}

bool stageLotDate(LinkState &state, const CalendarDate &date)
{
    const auto l = lotWord(date);
    if (!l)
        return false;
    // The word is staged big-endian, so 11953 puts 46 at position 14 and 177 at 15. Only position
    // 14 is flagged for writing.
    state.ParamImage[14] = static_cast<std::uint8_t>(*l / 256);
    state.PendingWrite[14] = true;
    state.ParamImage[15] = static_cast<std::uint8_t>(*l % 256);
    return true;
}

std::optional<CalendarDate> lotDateFromCaption(std::string_view caption)
{
    if (caption.size() < 10)
        return std::nullopt;
    // Only the caption's last ten characters are read, so any label before the date is ignored.
    const std::string_view s = caption.substr(caption.size() - 10);
    const auto digits = [&](std::size_t from, std::size_t count) -> std::optional<int> {
        int n = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return std::nullopt;
            n = n * 10 + (s[i] - '0');
        }
        return n;
    };
    if (s[4] != '-' || s[7] != '-')
        return std::nullopt;
    const auto y = digits(0, 4);
    const auto m = digits(5, 2);
    const auto d = digits(8, 2);
    if (!y || !m || !d)
        return std::nullopt;
    const CalendarDate date{*y, *m, *d};
    if (date.year <= 0 || !isRealDate(date))
        return std::nullopt;
    return date;
}

} // namespace logic

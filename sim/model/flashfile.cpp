/*
 * Writes the stored flash to a small line-based text format and reads it back. flashText puts out
 * a comment line, a unit line and an image line of two-digit hexadecimal bytes. parseFlashText
 * accepts those lines in any order and skips blank and # lines. It returns either the content or
 * the first error it finds, prefixed with its line number through lineError.
 */
#include "model/flashfile.h"

#include <charconv>
#include <sstream>

namespace ecusim {

namespace {

// Strips spaces, tabs and carriage returns from both ends, so files with CRLF line ends parse; an
// all-blank line gives an empty view.
std::string_view trim(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

std::string lineError(int line, const std::string &what)
{
    return "line " + std::to_string(line) + ": " + what;
}

} // namespace

std::string flashText(const FlashContent &content)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text = "# ecusim flash: the parameters the last write command stored\n";
    text += "unit " + std::string(unitName(content.unit)) + "\n";
    text += "image";
    // Each byte becomes two uppercase digits from the table, high nibble first: 0x5E gives 5E.
    for (std::uint8_t b : content.image) {
        text += ' ';
        text += digits[b >> 4];
        text += digits[b & 0xF];
    }
    text += '\n';
    return text;
}

std::variant<FlashContent, std::string> parseFlashText(std::string_view text)
{
    FlashContent content;
    bool haveUnit = false;
    bool haveImage = false;
    int lineNo = 0;
    // A last line without a newline is still read: find gives npos, substr takes the rest and text
    // becomes empty, which ends the loop.
    while (!text.empty()) {
        ++lineNo;
        const auto eol = text.find('\n');
        std::string_view line = trim(text.substr(0, eol));
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        // Skipped lines are still counted, so error line numbers match the file.
        if (line.empty() || line.front() == '#')
            continue;
        const auto space = line.find_first_of(" \t");
        const std::string_view key = line.substr(0, space);
        const std::string_view rest =
            space == std::string_view::npos ? std::string_view{} : trim(line.substr(space));
        // A repeated unit or image line overwrites the earlier one; the last one wins.
        if (key == "unit") {
            const auto unit = unitByName(rest);
            if (!unit)
                return lineError(lineNo, "unknown unit '" + std::string(rest) + "'");
            content.unit = *unit;
            haveUnit = true;
        } else if (key == "image") {
            std::istringstream in{std::string(rest)};
            std::string token;
            std::size_t n = 0;
            while (in >> token) {
                unsigned value = 0;
                const auto *end = token.data() + token.size();
                const auto [ptr, ec] = std::from_chars(token.data(), end, value, 16);
                // A token longer than two characters is refused even when its value fits, e.g.
                // 00F. A 0x prefix stops from_chars after the 0, so the ptr check fails.
                if (ec != std::errc{} || ptr != end || value > 255 || token.size() > 2)
                    return lineError(lineNo, "'" + token + "' is no hexadecimal byte");
                // Checked before storing, so one byte too many is reported instead of being
                // written past the image.
                if (n == content.image.size())
                    return lineError(lineNo, "more than 64 bytes");
                content.image[n++] = static_cast<std::uint8_t>(value);
            }
            if (n != content.image.size())
                return lineError(lineNo, "expected 64 bytes, found " + std::to_string(n));
            haveImage = true;
        } else {
            return lineError(lineNo, "unknown entry '" + std::string(key) + "'");
        }
    }
    // When both lines are missing, the unit line is the one named.
    if (!haveUnit || !haveImage)
        return std::string(!haveUnit ? "no 'unit' line" : "no 'image' line");
    return content;
}

} // namespace ecusim

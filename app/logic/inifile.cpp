/*
 * Reads and rewrites single settings of a hand-edited INI text without disturbing its other bytes.
 * Both public functions skip a leading UTF-8 byte order mark and split the rest into lines. Each
 * line remembers its start offset and whether a newline ends it. They walk the lines while
 * tracking whether the latest section header matches. rawIniValue keeps the trimmed value of the
 * last matching key. withIniValue rewrites that same line in place; failing that, it inserts after
 * the section's last non-blank line, or else appends a new section.
 */
#include "logic/inifile.h"

#include <vector>

namespace logic {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool isBlank(char c)
{
    // Only space, tab and carriage return count as blanks, so the "\r" left on a CRLF line is
    // trimmed off names and values.
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// One line of the file: where it starts, its text without the "\n", and whether one ends it.
struct Line
{
    std::size_t start = 0;
    std::string_view text;
    bool ended = false;
};

// Starts are shifted by offset so that they index the whole file even when the body begins after
// the mark. For example, "a\nb" at offset 3 gives an ended line at 3 and an unended one at 5. A
// body ending in "\n" adds no empty last line, and an empty body gives no lines.
std::vector<Line> splitLines(std::string_view body, std::size_t offset)
{
    std::vector<Line> lines;
    std::size_t at = 0;
    while (at < body.size()) {
        const std::size_t end = body.find('\n', at);
        if (end == std::string_view::npos) {
            lines.push_back({offset + at, body.substr(at), false});
            break;
        }
        lines.push_back({offset + at, body.substr(at, end - at), true});
        at = end + 1;
    }
    return lines;
}

// A section header's name; nothing for any other line.
std::optional<std::string_view> sectionName(std::string_view line)
{
    line = trimBlanks(line);
    // A line like "[ x ]" gives "x", and "[]" gives an empty name. Text after the "]" makes the
    // line a setting, not a header.
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
        return trimBlanks(line.substr(1, line.size() - 2));
    return std::nullopt;
}

bool setsKey(std::string_view line, std::string_view key)
{
    const std::size_t eq = line.find('=');
    // Only the text before the first "=" is compared. So "a=b=c" sets key "a", and its read value
    // is "b=c".
    return eq != std::string_view::npos && trimBlanks(line.substr(0, eq)) == key;
}

} // namespace

std::optional<std::string> rawIniValue(std::string_view fileText, std::string_view section,
                                       std::string_view key)
{
    if (fileText.substr(0, kUtf8Bom.size()) == kUtf8Bom)
        fileText.remove_prefix(kUtf8Bom.size());
    std::optional<std::string> value;
    bool inSection = false;
    // Lines before any header belong to no section. A repeated header reopens its section, so keys
    // from every copy are read.
    for (const Line &line : splitLines(fileText, 0)) {
        if (const auto name = sectionName(line.text)) {
            inSection = *name == section;
            continue;
        }
        const std::size_t eq = line.text.find('=');
        // Assigning on every match, rather than returning at the first, makes the last setting
        // win.
        if (inSection && setsKey(line.text, key))
            value = std::string(trimBlanks(line.text.substr(eq + 1)));
    }
    return value;
}

std::optional<std::string> withIniValue(std::string_view fileText, std::string_view section,
                                        std::string_view key, std::string_view value)
{
    if (value.find_first_of("\r\n") != std::string_view::npos || trimBlanks(value) != value)
        return std::nullopt;
    const std::size_t bodyStart =
        fileText.substr(0, kUtf8Bom.size()) == kUtf8Bom ? kUtf8Bom.size() : 0;
    const std::vector<Line> lines = splitLines(fileText.substr(bodyStart), bodyStart);

    // The file's own line end, for the lines added.
    const bool crlf = !lines.empty() && lines.front().ended && !lines.front().text.empty() &&
                      lines.front().text.back() == '\r';
    const std::string eol = crlf ? "\r\n" : "\n";
    const std::string setting = std::string(key) + "=" + std::string(value);

    // The line that counts (the last one), else the last setting or header of the section.
    std::optional<std::size_t> keyLine;
    std::optional<std::size_t> sectionEnd;
    bool inSection = false;
    // sectionEnd is first set at the header, so an empty section gets the setting right after it.
    // Each non-blank line then moves sectionEnd on, which keeps trailing blank lines after the
    // inserted setting. keyLine keeps the last match, the same line rawIniValue reads.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view text = lines[i].text;
        if (const auto name = sectionName(text)) {
            inSection = *name == section;
            if (inSection)
                sectionEnd = i;
            continue;
        }
        if (!inSection)
            continue;
        if (setsKey(text, key))
            keyLine = i;
        if (!trimBlanks(text).empty())
            sectionEnd = i;
    }

    std::string out(fileText);
    if (keyLine) {
        const Line &line = lines[*keyLine];
        // The line keeps its own "\r" before the "\n".
        const bool ownCr = !line.text.empty() && line.text.back() == '\r';
        // Only the line's text is replaced; its "\n" stays put. The start already counts the mark,
        // so the offset is right in the full text.
        out.replace(line.start, line.text.size(), setting + (ownCr ? "\r" : ""));
        return out;
    }
    if (sectionEnd) {
        const Line &line = lines[*sectionEnd];
        const std::size_t after = line.start + line.text.size();
        // For an ended line, after points at its "\n", so +1 inserts past it. An unended last line
        // first gets a line end so the setting does not join it.
        if (line.ended)
            out.insert(after + 1, setting + eol);
        else
            out.insert(after, eol + setting + eol);
        return out;
    }
    // Without a final newline, one is added first so that "[section]" starts its own line. An
    // empty file gets just the new section.
    if (!lines.empty() && !lines.back().ended)
        out += eol;
    out += "[" + std::string(section) + "]" + eol + setting + eol;
    return out;
}

} // namespace logic

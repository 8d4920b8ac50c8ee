/*
 * Writes and reads the text form of a line capture. hexBytes and blockLine turn one block into one
 * line, and fileHeader gives the comment lines a capture opens with. CaptureParser turns lines
 * back into blocks. parseCapture passes each line of a stream, in order, to a single
 * CaptureParser, because the parser counts lines and keeps the last accepted time so that it can
 * reject a time that goes back. The first bad line ends the read.
 */
#include "capture/lineformat.h"

#include <charconv>

namespace capture {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Splits on runs of spaces and tabs, so leading, trailing and repeated blanks give no empty
// fields: "  12\t rx " gives {"12", "rx"}; any other character, a CR included, stays inside a
// field.
std::vector<std::string_view> fields(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Exactly two digits of either case: "0a" gives 10, while "A" and "0AB" give nothing.
std::optional<std::uint8_t> hexByte(std::string_view text)
{
    if (text.size() != 2)
        return std::nullopt;
    const int high = hexDigit(text[0]);
    const int low = hexDigit(text[1]);
    if (high < 0 || low < 0)
        return std::nullopt;
    return static_cast<std::uint8_t>(high * 16 + low);
}

// The whole field must be digits: ptr != end rejects "12x", and from_chars on an unsigned type
// rejects a sign and reports a value beyond 64 bits as out of range.
std::optional<std::uint64_t> wholeNumber(std::string_view text)
{
    std::uint64_t value = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end)
        return std::nullopt;
    return value;
}

// A field as it may be quoted in a message: printable ASCII only, and not too long.
std::string quoted(std::string_view text)
{
    // Bytes outside printable ASCII become '?' and at most 24 are shown, so a field of binary junk
    // still gives a readable message; a 30-character field shows its first 24 and then "...".
    constexpr std::size_t kShown = 24;
    std::string out = "'";
    for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    if (text.size() > kShown)
        out += "...";
    return out + "'";
}

} // namespace

std::string hexBytes(std::span<const std::uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // Two digits and a space per byte is an upper bound; the last byte has no space after it.
    out.reserve(bytes.size() * 3);
    for (std::uint8_t b : bytes) {
        if (!out.empty())
            out += ' ';
        // High nibble first, so 0x0F prints as "0F" and keeps two digits.
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

std::string blockLine(std::uint64_t timeUs, Direction direction,
                      std::span<const std::uint8_t> bytes)
{
    std::string line = std::to_string(timeUs);
    line += direction == Direction::Received ? " rx " : " tx ";
    line += hexBytes(bytes);
    return line;
}

std::string fileHeader(std::string_view startedAt)
{
    std::string text = "# Orvane line capture\n";
    text += "# <time> <direction> <bytes>: time in microseconds since the capture started "
            "(monotonic clock),\n";
    text += "# rx = received from the unit, tx = sent by the tool, bytes in hexadecimal.\n";
    text += "# Time 0 is ";
    text += startedAt;
    text += ".\n";
    return text;
}

std::variant<std::monostate, Block, CaptureError> CaptureParser::parseLine(std::string_view line)
{
    // Counted before any check, comments and blank lines included, so error line numbers match the
    // file and start at 1.
    ++m_line;
    // Without this, the CR of a CR LF line end would stick to the last byte field and make it fail
    // hexByte.
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    const auto f = fields(line);
    // A first field starting with '#' makes the line a comment, even after leading blanks.
    if (f.empty() || f[0].starts_with('#'))
        return std::monostate{};
    const auto error = [this](std::string message) {
        return CaptureError{m_line, std::move(message)};
    };

    const auto time = wholeNumber(f[0]);
    if (!time)
        return error("the time " + quoted(f[0]) + " is not a whole number of microseconds");
    // Equal times pass and only a decrease is an error; the reference time changes only after a
    // whole line is accepted.
    if (m_lastTimeUs && *time < *m_lastTimeUs)
        return error("the time " + std::to_string(*time) + " is before the time " +
                     std::to_string(*m_lastTimeUs) + " of the block before");
    if (f.size() < 2)
        return error("the time must be followed by a direction, rx or tx");
    Block block;
    block.timeUs = *time;
    if (f[1] == "rx")
        block.direction = Direction::Received;
    else if (f[1] == "tx")
        block.direction = Direction::Sent;
    else
        return error("the direction " + quoted(f[1]) + " is neither rx nor tx");
    if (f.size() < 3)
        return error("the block has no bytes");
    block.bytes.reserve(f.size() - 2);
    for (std::size_t i = 2; i < f.size(); ++i) {
        const auto byte = hexByte(f[i]);
        if (!byte)
            return error(quoted(f[i]) + " is not a byte in hexadecimal (two digits, 00 to FF)");
        block.bytes.push_back(*byte);
    }
    // Set only here, so a line rejected for any reason leaves the reference time of the block
    // before.
    m_lastTimeUs = block.timeUs;
    return block;
}

std::variant<std::vector<Block>, CaptureError> parseCapture(std::istream &in)
{
    CaptureParser parser;
    std::vector<Block> blocks;
    std::string line;
    while (std::getline(in, line)) {
        auto parsed = parser.parseLine(line);
        // The blocks read so far are dropped; the caller gets only the error.
        if (auto *error = std::get_if<CaptureError>(&parsed))
            return std::move(*error);
        if (auto *block = std::get_if<Block>(&parsed))
            blocks.push_back(std::move(*block));
    }
    // bad() means the read itself failed, not that the end was reached; the error is placed on the
    // line after the last one counted.
    if (in.bad())
        return CaptureError{parser.lineNumber() + 1, "the file could not be read to its end"};
    return blocks;
}

} // namespace capture

// The line capture's text format: what the tool writes, what the simulator reads back.
#include "capture/lineformat.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace capture;

namespace {

// Wraps the text in a stream so each test can hand parseCapture a string literal; the result holds
// either the blocks or an error naming a line.
std::variant<std::vector<Block>, CaptureError> parse(const std::string &text)
{
    std::istringstream in(text);
    return parseCapture(in);
}

} // namespace

TEST(LineFormat, BlockLines)
{
    // hexBytes writes each byte as two upper-case hex digits with single spaces between them and
    // none at either end, so an empty list gives an empty string.
    const std::vector<std::uint8_t> connect{0xAA, 0x55, 0x48, 0x07, 0x16, 0x64};
    EXPECT_EQ(hexBytes(connect), "AA 55 48 07 16 64");
    EXPECT_EQ(hexBytes({}), "");
    // A block line is the decimal time in microseconds, tx for Sent or rx for Received, then the
    // bytes; no line end is appended, so a caller adds its own.
    EXPECT_EQ(blockLine(0, Direction::Sent, connect), "0 tx AA 55 48 07 16 64");
    const std::vector<std::uint8_t> piece{0x55, 0x00, 0x0F};
    // The largest 64-bit value checks that the time is printed in full, unsigned and untruncated.
    EXPECT_EQ(blockLine(18446744073709551615u, Direction::Received, piece),
              "18446744073709551615 rx 55 00 0F");
}

TEST(LineFormat, WrittenLinesReadBackAsTheSameBlocks)
{
    std::vector<Block> blocks;
    std::uint64_t time = 0;
    // Forty blocks of 1 to 40 bytes, every third one sent; the cast to uint8_t wraps i*37+n*11
    // modulo 256, so the bytes spread across the byte range.
    for (int i = 0; i < 40; ++i) {
        Block b;
        b.timeUs = time;
        b.direction = i % 3 == 0 ? Direction::Sent : Direction::Received;
        for (int n = 0; n <= i; ++n)
            b.bytes.push_back(static_cast<std::uint8_t>(i * 37 + n * 11));
        blocks.push_back(b);
        // The steps are 0, 1733, 3466 and 5199 µs, so after each multiple of 4 the next block
        // shares the time; the reader must accept equal times, since only a decreasing time is an
        // error.
        time += static_cast<std::uint64_t>(i % 4) * 1733; // equal times happen too
    }
    std::string text = fileHeader("2024-05-17T14:03:09.120+02:00");
    for (const Block &b : blocks)
        text += blockLine(b.timeUs, b.direction, b.bytes) + "\n";
    const auto parsed = parse(text);
    ASSERT_TRUE(std::holds_alternative<std::vector<Block>>(parsed))
        << std::get<CaptureError>(parsed).message;
    // Block equality covers time, direction and bytes, so the round trip must be exact.
    EXPECT_EQ(std::get<std::vector<Block>>(parsed), blocks);
}

TEST(LineFormat, CommentsBlankLinesAndOtherLineEndsAreRead)
{
    // CRLF and LF endings, whitespace-only lines and indented comments are skipped; tabs and runs
    // of spaces both separate fields, and lower-case hex is read.
    const auto parsed = parse("# a capture\r\n"
                              "\n"
                              "   \t\n"
                              "  # indented comment\n"
                              "12\ttx  aa 55 48 07 16 64\r\n"
                              "40 rx 55 0f\n"
                              "40 rx FF"); // no line end at the end of the file
    ASSERT_TRUE(std::holds_alternative<std::vector<Block>>(parsed))
        << std::get<CaptureError>(parsed).message;
    const auto &blocks = std::get<std::vector<Block>>(parsed);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0], (Block{12, Direction::Sent, {0xAA, 0x55, 0x48, 0x07, 0x16, 0x64}}));
    EXPECT_EQ(blocks[1], (Block{40, Direction::Received, {0x55, 0x0F}}));
    EXPECT_EQ(blocks[2], (Block{40, Direction::Received, {0xFF}}));
    // Empty input is not an error: it gives no blocks.
    EXPECT_TRUE(std::get<std::vector<Block>>(parse("")).empty());
}

TEST(LineFormat, AMalformedLineIsNamedByItsNumber)
{
    struct Case
    {
        std::string text;
        std::size_t line;
        const char *message;
    };
    // Each case gives the 1-based line the error names, with blank and comment lines counted, and
    // a fragment the message must contain. Negative, fractional and over-64-bit times fail the
    // same whole-number check, capitals in the direction are rejected, and a lone carriage return
    // is no byte. The NUL case needs the length-taking string constructor, or the literal would
    // end at the NUL.
    const Case cases[] = {
        {"x12 rx 55", 1, "the time 'x12' is not a whole number of microseconds"},
        {"# c\n-5 rx 55", 2, "the time '-5'"},
        {"1.5 rx 55", 1, "the time '1.5'"},
        {"99999999999999999999 rx 55", 1, "is not a whole number"}, // beyond 64 bits
        {"10 rx 55\n\n9 tx AA", 3, "the time 9 is before the time 10 of the block before"},
        {"10", 1, "must be followed by a direction, rx or tx"},
        {"10 RX 55", 1, "the direction 'RX' is neither rx nor tx"},
        {"10 in 55", 1, "the direction 'in'"},
        {"10 rx", 1, "the block has no bytes"},
        {"10 rx \r", 1, "the block has no bytes"},
        {"10 rx 55 5", 1, "'5' is not a byte in hexadecimal"},
        {"10 rx 555", 1, "'555' is not a byte"},
        {"10 rx 5G", 1, "'5G' is not a byte"},
        {"10 rx 55,AA", 1, "'55,AA' is not a byte"},
        {"time,elapsed (s),speed (r/min)", 1, "the time 'time,elapsed' is not"},
        {std::string("10 rx 55\0AA", 11), 1, "'55?AA' is not a byte"},
    };
    for (const Case &c : cases) {
        // SCOPED_TRACE prints the input with any failure, which the loop would otherwise hide.
        SCOPED_TRACE(c.text);
        const auto parsed = parse(c.text);
        ASSERT_TRUE(std::holds_alternative<CaptureError>(parsed));
        const auto &error = std::get<CaptureError>(parsed);
        EXPECT_EQ(error.line, c.line);
        // Only a fragment is matched, so the wording around it may change.
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
    }
}

TEST(LineFormat, MessagesQuoteOnlyPrintableText)
{
    // The bytes 0x01, 0x02 and 0xFF are each quoted as ?, so the message stays printable.
    const auto parsed = parse(std::string("\x01\x02\xFFzz rx 55"));
    ASSERT_TRUE(std::holds_alternative<CaptureError>(parsed));
    EXPECT_EQ(std::get<CaptureError>(parsed).message,
              "the time '???zz' is not a whole number of microseconds");
    // A 101-character field must be cut short: the whole message stays under 100 characters.
    const auto longField = parse(std::string(100, '7') + "x rx 55");
    ASSERT_TRUE(std::holds_alternative<CaptureError>(longField));
    EXPECT_LT(std::get<CaptureError>(longField).message.size(), 100u);
}

TEST(LineFormat, HeaderIsCommentsNamingTimeZero)
{
    const std::string header = fileHeader("2024-05-17T14:03:09.120+02:00");
    EXPECT_NE(header.find("2024-05-17T14:03:09.120+02:00"), std::string::npos);
    std::istringstream lines(header);
    std::string line;
    // Every header line must be a comment, and the header ends with a line end so the first block
    // line appended after it starts on a line of its own.
    while (std::getline(lines, line))
        EXPECT_TRUE(line.starts_with("# ")) << line;
    EXPECT_TRUE(header.ends_with('\n'));
    EXPECT_TRUE(std::get<std::vector<Block>>(parse(header)).empty());
}

// The received side of a line capture, scheduled for playing back.
#include "model/replay.h"
#include "model/stream.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ecusim;

namespace {

capture::Block block(std::uint64_t timeUs, capture::Direction direction, std::size_t size,
                     std::uint8_t fill)
{
    return {timeUs, direction, std::vector<std::uint8_t>(size, fill)};
}

constexpr auto rx = capture::Direction::Received;
constexpr auto tx = capture::Direction::Sent;

// A connect command at 1 s, then three frames as the tool received them, and a parameter
// frame the tool sent between them.
std::vector<capture::Block> aCapture()
{
    return {block(1'000'000, tx, 6, 0xAA), block(1'040'000, rx, 32, 1), block(1'073'000, rx, 32, 2),
            block(1'080'000, tx, 6, 0xAB), block(1'120'000, rx, 32, 3)};
}

} // namespace

TEST(ReplayScript, KeepsWhatWasReceivedTimedFromTheFirstLine)
{
    const ReplayScript script = replayScript(aCapture());
    ASSERT_EQ(script.blocks.size(), 3u);
    const double times[] = {40.0, 73.0, 120.0};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(script.blocks[i].atMs, times[i]);
        EXPECT_EQ(script.blocks[i].bytes, std::vector<std::uint8_t>(32, i + 1));
    }
    EXPECT_TRUE(replayScript({}).blocks.empty());
    EXPECT_TRUE(replayScript({block(5, tx, 6, 0xAA)}).blocks.empty());
}

TEST(Replayer, BlocksEndWhenTheyArrivedPacedAtTheLineRate)
{
    struct Case
    {
        double speed;
        // Start of each block after start(1000): its last byte lands on its recorded time
        // unless the block before still holds the line.
        std::vector<double> starts;
    };
    const double line = 31 * kByteMs; // first byte to last byte of a frame
    const double frame = 32 * kByteMs;
    // The second frame came 33 ms after the first, sooner than the line carries a frame: it
    // follows the first as soon as the line is free.
    const Case cases[] = {
        {1.0, {1000 + 40 - line, 1000 + 40 - line + frame, 1000 + 120 - line}},
        // Twice as fast: the bytes too.
        {2.0, {1000 + 20 - line / 2, 1000 + 20 - line / 2 + frame / 2, 1000 + 60 - line / 2}},
        {4.0, {1000 + 10 - line / 4, 1000 + 10 - line / 4 + frame / 4, 1000 + 30 - line / 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.speed);
        Replayer replayer(replayScript(aCapture()), c.speed, false);
        EXPECT_FALSE(replayer.nextBlock(0)) << "silent until the tool speaks";
        replayer.start(1000);
        double lineFree = 1000;
        for (std::size_t i = 0; i < c.starts.size(); ++i) {
            const auto b = replayer.nextBlock(lineFree);
            ASSERT_TRUE(b);
            EXPECT_NEAR(b->startMs, c.starts[i], 1e-9) << "block " << i;
            EXPECT_DOUBLE_EQ(b->byteMs, kByteMs / c.speed);
            EXPECT_EQ(b->bytes, std::vector<std::uint8_t>(32, i + 1));
            lineFree = b->startMs + 32 * b->byteMs;
        }
        EXPECT_FALSE(replayer.nextBlock(lineFree));
        EXPECT_TRUE(replayer.finished());
    }
}

TEST(Replayer, AHeldUpLineDelaysTheBlockNotItsPace)
{
    Replayer replayer(replayScript(aCapture()), 1.0, false);
    replayer.start(0);
    const auto first = replayer.nextBlock(500); // the line was busy until 500 ms
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(first->startMs, 500);
    EXPECT_DOUBLE_EQ(first->byteMs, kByteMs);
}

TEST(Replayer, LoopStartsTheCaptureAgainWhenItIsOver)
{
    Replayer replayer(replayScript(aCapture()), 1.0, true);
    replayer.start(0);
    double lineFree = 0;
    std::vector<std::uint8_t> firstBytes;
    for (int i = 0; i < 7; ++i) {
        const auto b = replayer.nextBlock(lineFree);
        ASSERT_TRUE(b) << i;
        EXPECT_GE(b->startMs, lineFree);
        firstBytes.push_back(b->bytes.front());
        if (i == 3) {
            // The second round's first block follows the last as it followed the capture's start.
            EXPECT_NEAR(b->startMs, lineFree + 40 - 31 * kByteMs, 1e-9);
        }
        lineFree = b->startMs + 32 * b->byteMs;
    }
    EXPECT_EQ(firstBytes, (std::vector<std::uint8_t>{1, 2, 3, 1, 2, 3, 1}));
    EXPECT_EQ(replayer.rounds(), 2);
    EXPECT_FALSE(replayer.finished());
}

TEST(Replayer, NothingReceivedPlaysNothingEvenLooped)
{
    for (const bool loop : {false, true}) {
        Replayer replayer(replayScript({block(0, tx, 6, 0xAA)}), 1.0, loop);
        replayer.start(0);
        EXPECT_FALSE(replayer.nextBlock(0)) << loop;
        EXPECT_TRUE(replayer.finished()) << loop;
    }
}

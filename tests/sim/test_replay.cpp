// The received side of a line capture, scheduled for playing back.
#include "model/replay.h"
#include "model/stream.h"
#include "support/pipewatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ecusim;

namespace {

// Builds one capture block stamped at timeUs microseconds, carrying size copies of the byte fill,
// so each block's content shows which block it is.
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
    // The times are microseconds. Relative to the first block at 1 s, the received frames fall at
    // 40, 73 and 120 ms, and the sent frame at 80 ms sits between the second and third.
    return {block(1'000'000, tx, 6, 0xAA), block(1'040'000, rx, 32, 1), block(1'073'000, rx, 32, 2),
            block(1'080'000, tx, 6, 0xAB), block(1'120'000, rx, 32, 3)};
}

} // namespace

TEST(ReplayScript, KeepsWhatWasReceivedTimedFromTheFirstLine)
{
    // Times are measured from the capture's first block, which is the sent connect command, not
    // the first received block: 1'040'000 − 1'000'000 µs gives 40 ms.
    const ReplayScript script = replayScript(aCapture());
    ASSERT_EQ(script.blocks.size(), 3u);
    const double times[] = {40.0, 73.0, 120.0};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(script.blocks[i].atMs, times[i]);
        EXPECT_EQ(script.blocks[i].bytes, std::vector<std::uint8_t>(32, i + 1));
    }
    // An empty capture, and one with only sent blocks, both give an empty script rather than
    // failing.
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
    // The last byte of a block begins `line` after its first byte, so a start of recorded time
    // minus `line` makes the last byte land on the recorded time. `frame` is how long a whole
    // block holds the line.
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
        // The third argument turns looping off here; the looping test passes true.
        Replayer replayer(replayScript(aCapture()), c.speed, false);
        // Before start() there is no time origin, so nothing is offered whatever the line time.
        EXPECT_FALSE(replayer.nextBlock(0)) << "silent until the tool speaks";
        // start(1000) anchors script time zero at 1000 ms, which is why every expected start adds
        // 1000.
        replayer.start(1000);
        double lineFree = 1000;
        for (std::size_t i = 0; i < c.starts.size(); ++i) {
            const auto b = replayer.nextBlock(lineFree);
            ASSERT_TRUE(b);
            EXPECT_NEAR(b->startMs, c.starts[i], 1e-9) << "block " << i;
            EXPECT_DOUBLE_EQ(b->byteMs, kByteMs / c.speed);
            EXPECT_EQ(b->bytes, std::vector<std::uint8_t>(32, i + 1));
            // The line becomes free once all 32 bytes have gone at this block's pace. That time is
            // passed to the next call, so a late block is pushed back to it.
            lineFree = b->startMs + 32 * b->byteMs;
        }
        // With looping off, after the three received frames no more blocks come and the replayer
        // reports itself finished.
        EXPECT_FALSE(replayer.nextBlock(lineFree));
        EXPECT_TRUE(replayer.finished());
    }
}

TEST(Replayer, AHeldUpLineDelaysTheBlockNotItsPace)
{
    Replayer replayer(replayScript(aCapture()), 1.0, false);
    replayer.start(0);
    // The first block would start at 40 ms minus `line`, well before 500. The busy line moves its
    // start to 500, but its byte time stays the unscaled kByteMs.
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
    // Seven calls cover two full rounds of three blocks and the first block of a third round.
    for (int i = 0; i < 7; ++i) {
        const auto b = replayer.nextBlock(lineFree);
        ASSERT_TRUE(b) << i;
        EXPECT_GE(b->startMs, lineFree);
        firstBytes.push_back(b->bytes.front());
        // At the fourth block (i == 3) the second round begins. The end of the previous round acts
        // as the new origin, so the 40 ms offset of the first frame is applied again from
        // lineFree.
        if (i == 3) {
            // The second round's first block follows the last as it followed the capture's start.
            EXPECT_NEAR(b->startMs, lineFree + 40 - 31 * kByteMs, 1e-9);
        }
        lineFree = b->startMs + 32 * b->byteMs;
    }
    EXPECT_EQ(firstBytes, (std::vector<std::uint8_t>{1, 2, 3, 1, 2, 3, 1}));
    // Two full rounds have been played by now. Looping keeps the replayer from finishing.
    EXPECT_EQ(replayer.rounds(), 2);
    EXPECT_FALSE(replayer.finished());
}

TEST(Replayer, NothingReceivedPlaysNothingEvenLooped)
{
    for (const bool loop : {false, true}) {
        // A capture with no received blocks yields an empty script. Even with looping on, the
        // replayer finishes at once instead of offering blocks.
        Replayer replayer(replayScript({block(0, tx, 6, 0xAA)}), 1.0, loop);
        replayer.start(0);
        EXPECT_FALSE(replayer.nextBlock(0)) << loop;
        EXPECT_TRUE(replayer.finished()) << loop;
    }
}

namespace {

namespace fs = std::filesystem;

// A unique temporary directory that exists for one test and is deleted, with everything in it,
// when it goes out of scope.
struct Folder
{
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "replay-test.XXXXXX").string();
        // mkdtemp rewrites the trailing X's in the buffer in place, which is why a mutable copy of
        // the pattern is passed.
        path = ::mkdtemp(pattern.data());
    }
    ~Folder() { fs::remove_all(path); }
    fs::path path;
};

} // namespace

TEST(ReplayFile, WhatIsNoCaptureToPlayIsRefusedWithoutWaitingOrReadingOnForEver)
{
    Folder folder;
    const fs::path pipe = folder.path / "pipe";
    // Opening a named pipe for reading blocks until a writer appears, so the reader must reject it
    // from its type alone. The watch below checks that it never opens it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string frame = "55 01 02 03";
    // longLine is one character over the limit. fullLine is a comment of exactly the limit, which
    // must still be accepted.
    const std::string longLine = std::string(kMaxCaptureLineLength + 1, '#');
    const std::string fullLine = "#" + std::string(kMaxCaptureLineLength - 1, ' ');
    struct Case
    {
        const char *what;
        std::string path;
        std::string text; // written to `path` first, unless empty
        // 2 means the file exists but cannot be used as a capture, 1 that it cannot be read at
        // all, and 0 that it loads.
        int exitStatus;   // 0: read
        std::string says;
    };
    const std::string at = (folder.path / "capture").string();
    // The successful cases also check that CRLF line endings are accepted and that the final line
    // may lack a newline.
    const Case cases[] = {
        {"a named pipe", pipe.string(), "", 2, "the capture " + pipe.string() + " is a named pipe"},
        {"a folder", folder.path.string(), "", 2, "is a folder"},
        {"a device", "/dev/zero", "", 2, "the capture /dev/zero is a device"},
        {"nothing there", (folder.path / "absent").string(), "", 1, "cannot read the capture"},
        {"a line without end", at, "0 tx AA\n5 rx 55\n" + longLine + "\n10 rx AA\n", 2,
         at + ":3: the line is longer than 65536 characters"},
        {"a line without end, last", at, "0 tx AA\n" + longLine, 2, at + ":2: the line is longer"},
        {"a malformed line", at, "0 tx AA\n5 rx 5G\n", 2, at + ":2: '5G' is not a byte"},
        {"the longest line", at, fullLine + "\n0 rx " + frame + "\r\n", 0, ""},
        {"no end of line at the end", at, "0 tx AA\n7 rx " + frame, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every file case writes to the same path, and truncating keeps text from an earlier case
        // out of the next.
        if (!c.text.empty())
            std::ofstream(c.path, std::ios::binary | std::ios::trunc) << c.text;
        // The watch is set up for every case, so no path, not only the pipe's, may lead the reader
        // to open the pipe.
        const PipeWatch watch(pipe.string());
        const auto read = readReplayFile(c.path);
        EXPECT_FALSE(watch.opened()) << "the pipe was opened, and could have blocked";
        if (c.exitStatus == 0) {
            ASSERT_TRUE(std::holds_alternative<ReplayFile>(read))
                << std::get<ReplayFileError>(read).message;
            const ReplayFile &file = std::get<ReplayFile>(read);
            // In each successful case the sent line is dropped, and only the received frame 55 01
            // 02 03 remains.
            ASSERT_EQ(file.script.blocks.size(), 1u);
            EXPECT_EQ(file.script.blocks[0].bytes, (std::vector<std::uint8_t>{0x55, 1, 2, 3}));
            EXPECT_TRUE(file.warnings.empty());
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<ReplayFileError>(read));
        const ReplayFileError &error = std::get<ReplayFileError>(read);
        EXPECT_EQ(error.exitStatus, c.exitStatus);
        // Messages are matched by substring, so only the stated part of the wording is fixed.
        EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
    }
}

TEST(ReplayFile, AGapOfMoreThanTenSecondsIsWarnedOfAndPlayed)
{
    Folder folder;
    const std::string path = (folder.path / "capture").string();
    // Times are microseconds. The first line is a comment, but it still counts when lines are
    // numbered in messages.
    std::ofstream(path) << "# Orvane line capture\n"
                           "0 tx AA 55 48 07 16 64\n"
                           "5000000 rx 55 01\n"
                           "12000000 tx AA 01 05 9B 00 4B\n"
                           "16500000 rx 55 02\n"  // 11.5 s after the last received block
                           "26500000 rx 55 03\n"  // 10 s exactly: no warning
                           "36500001 rx 55 04\n"; // just over
    const auto read = readReplayFile(path);
    ASSERT_TRUE(std::holds_alternative<ReplayFile>(read))
        << std::get<ReplayFileError>(read).message;
    const ReplayFile &file = std::get<ReplayFile>(read);
    EXPECT_EQ(file.script.blocks.size(), 4u) << "every block is played, the gap too";
    // Gaps are measured between received blocks only, and the sent block at 12 s does not reset
    // them. 16.5 − 5 = 11.5 s warns. 26.5 − 16.5 = 10 s exactly does not. 36.500001 − 26.5 s is
    // just over and warns, printed to three decimals as 10.000.
    ASSERT_EQ(file.warnings.size(), 2u);
    EXPECT_EQ(file.warnings[0], path + ":5: 11.500 s pass between the block received on line 3 "
                                       "and this one; the replay stays silent as long");
    // rfind with a start position of 0 can only match at the start of the string, so this checks
    // that the warning begins with the given prefix.
    EXPECT_EQ(file.warnings[1].rfind(path + ":7: 10.000 s pass between the block received on "
                                            "line 6",
                                     0),
              0u)
        << file.warnings[1];
}

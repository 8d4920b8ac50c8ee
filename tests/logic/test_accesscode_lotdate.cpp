/*
 * Checks the access-code typing buffer, the parsing and validation of the access code setting, the
 * packing of lot dates into a 16-bit word and back, and the turbo/main switch. The buffer's result
 * feeds LinkState::serviceMode, and lot-date and turbo staging mark positions in a LinkState's
 * ParamImage and PendingWrite. sendNextParameter then turns those positions into host frames,
 * which are compared with lists built by hostFrame.
 */
#include "logic/accesscode.h"
#include "logic/inifile.h"
#include "logic/livedecode.h"
#include "logic/lotdate.h"
#include "logic/pacing.h"
#include "logic/switchcommands.h"
#include "support/logicframes.h"

#include <gtest/gtest.h>

using namespace logic;

namespace {

// Types each character; true when one of them completed the code.
bool typeAll(CodeBuffer &buffer, std::u32string_view keys, std::u32string_view code)
{
    bool unlocked = false;
    // keyTyped comes first in the expression so every key reaches the buffer even after an earlier
    // one unlocked. With the operands swapped, || would short-circuit and stop feeding keys.
    for (char32_t k : keys)
        unlocked = buffer.keyTyped(k, code) || unlocked;
    return unlocked;
}

} // namespace

// The code counts when typed at the very start or directly after an @. Any other key before it,
// backspace included, spoils the run, and capitals do not match lower case.
TEST(CodeBuffer, AccessCodeSequences)
{
    // The code is whatever the caller configured; these tests use a made-up one.
    const std::u32string code = U"zebrazeb";
    struct Case
    {
        const char *what;
        std::u32string keys;
        bool unlocked;
    };
    const Case cases[] = {
        {"right after start", U"zebrazeb", true},
        {"after x", U"xzebrazeb", false},
        {"after x and @", U"x@zebrazeb", true},
        {"in capitals", U"ZEBRAZEB", false},
        {"backspace counts", U"\bzebrazeb", false},
        {"enter then @", U"\r@zebrazeb", true},
        {"more after the code", U"zebrazebq", true},
        {"@ in the middle", U"zebr@azeb", false},
        {"long run then @", U"aaaaaaaaaaaaaaaaaaaaaaaaaa@zebrazeb", true},
        {"seven characters", U"zebraze", false},
    };
    // A fresh buffer per case, so an earlier case's keys cannot help or spoil the next.
    for (const auto &c : cases) {
        CodeBuffer buffer;
        EXPECT_EQ(typeAll(buffer, c.keys, code), c.unlocked) << c.what;
    }
}

TEST(CodeBuffer, UnlocksOnlyOnTheEighthCharacterAndNeverForAnotherLength)
{
    CodeBuffer buffer;
    // Seven of eight characters give nothing yet. The eighth unlocks, and a key after that returns
    // false again, so true marks only the completing keystroke.
    EXPECT_FALSE(typeAll(buffer, U"zebraze", U"zebrazeb"));
    EXPECT_TRUE(buffer.keyTyped(U'b', U"zebrazeb"));
    EXPECT_FALSE(buffer.keyTyped(U'x', U"zebrazeb"));

    // A three-character code never unlocks, even when typed exactly.
    CodeBuffer shortCode;
    EXPECT_FALSE(typeAll(shortCode, U"abc", U"abc"));
}

TEST(CodeBuffer, AfterALinkLossTheCodeNeedsAnAtSignFirst)
{
    const std::u32string code = U"zebrazeb";
    LinkState s;
    CodeBuffer buffer;
    // The same buffer is kept across the link loss and still holds the code just typed. Typing the
    // code again right after it does not unlock, while an @ first does.
    s.serviceMode = typeAll(buffer, code, code);
    EXPECT_TRUE(s.serviceMode);
    s.resetOnLinkLoss();
    EXPECT_FALSE(s.serviceMode);
    EXPECT_FALSE(typeAll(buffer, code, code));
    EXPECT_TRUE(typeAll(buffer, U"@" + code, code));
}

// The value is the text after the first '=', trimmed of blanks, with no comment, list or quote
// handling. The last matching line in the section wins, and a section met again without the key
// keeps the earlier value. Names are case-sensitive, and a key outside the section, commented out
// or absent gives no value.
TEST(AccessCodeSetting, RawValueIsTheTextAfterTheEqualsSign)
{
    struct Case
    {
        const char *what;
        std::string file;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"plain", "[service]\naccessCode=qhmtqhmt\n", "qhmtqhmt"},
        {"a comma is no list", "[service]\naccessCode=ab,cdefg\n", "ab,cdefg"},
        {"a semicolon is no comment", "[service]\naccessCode=ab;cdefg\n", "ab;cdefg"},
        {"quotes are kept", "[service]\naccessCode=\"abcdefgh\"\n", "\"abcdefgh\""},
        {"blanks around are dropped", "[service]\n  accessCode \t= a b c d \r\n", "a b c d"},
        {"no line end at the end", "[service]\naccessCode=abcdefgh", "abcdefgh"},
        {"byte order mark", "\xEF\xBB\xBF[service]\naccessCode=abcdefgh\n", "abcdefgh"},
        {"second = belongs to the value", "[service]\naccessCode=ab=cdefg\n", "ab=cdefg"},
        {"empty value", "[service]\naccessCode=\n", ""},
        {"the last one counts", "[service]\naccessCode=first111\naccessCode=second22\n",
         "second22"},
        {"section met twice", "[service]\naccessCode=first111\n[other]\n[service]\nx=1\n",
         "first111"},
        {"other section", "[other]\naccessCode=abcdefgh\n", {}},
        {"before any section", "accessCode=abcdefgh\n[service]\n", {}},
        {"commented out", "[service]\n;accessCode=abcdefgh\n#accessCode=abcdefgh\n", {}},
        {"names are exact", "[Service]\naccesscode=abcdefgh\n[service]\naccesscode=x\n", {}},
        {"empty file", "", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rawIniValue(c.file, "service", "accessCode"), c.value) << c.what;
}

// Length counts code points, since the code is a u32string, so é is one character and "a b;c=dé"
// has eight. DEL (0x7F) and the C1 control 0x85 count as control characters, like tab.
TEST(AccessCodeSetting, OnlyATypableCodeOfEightCharactersIsUsable)
{
    struct Case
    {
        std::u32string code;
        std::optional<AccessCodeFault> fault;
    };
    const Case cases[] = {
        {U"qhmtqhmt", {}},
        {U"ab,cdefg", {}},
        {U"a b;c=d\u00e9", {}},
        {U"", AccessCodeFault::WrongLength},
        {U"qhmtqhm", AccessCodeFault::WrongLength},
        {U"qhmtqhmtq", AccessCodeFault::WrongLength},
        {U"qhmt@hmt", AccessCodeFault::HoldsAtSign},
        {U"qhmt\thmt", AccessCodeFault::HoldsControlCharacter},
        {U"qhmt\x7Fhmt", AccessCodeFault::HoldsControlCharacter},
        {U"qhmt\x85hmt", AccessCodeFault::HoldsControlCharacter},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(accessCodeFault(c.code), c.fault)
            << std::string(c.code.begin(), c.code.end()) << " (" << c.code.size() << ")";
    }
}

// The word packs the year within its century times 512, the month times 32 and the day. For
// example, 2009-03-21 gives 9 * 512 + 3 * 32 + 21 = 4608 + 96 + 21 = 4725. A year of 0 or below, a
// day the month lacks, or a month outside 1 to 12 gives no word.
TEST(LotDate, Words)
{
    struct Case
    {
        CalendarDate date;
        std::optional<std::uint16_t> word;
    };
    const Case cases[] = {
        {{2009, 3, 21}, 4725},
        {{2100, 1, 1}, 33}, // the year within the century: 0
        {{2099, 12, 31}, 99 * 512 + 12 * 32 + 31},
        {{1999, 6, 15}, 99 * 512 + 6 * 32 + 15},
        {{0, 3, 21}, {}},
        {{-5, 3, 21}, {}},
        {{2009, 2, 29}, {}},
        {{2008, 2, 29}, 8 * 512 + 2 * 32 + 29},
        {{2009, 13, 1}, {}},
        {{2009, 0, 1}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lotWord(c.date), c.word)
            << c.date.year << '-' << c.date.month << '-' << c.date.day;
    // The caption reads the stored year as 2000 plus it, so 2100-01-01, stored with year 0, comes
    // back as 2000-01-01.
    EXPECT_EQ(lotCaption(*lotWord({2100, 1, 1})), "LOT: 2000-01-01");
}

TEST(LotDate, PickedDayIsStagedAtFourteen)
{
    LinkState s;
    s.modelCode = 2;
    EXPECT_TRUE(stageLotDate(s, {2009, 3, 21}));
    // 4725 is 0x1275, staged high byte first at 14 and 15 as one two-byte write, which is why only
    // 14 is marked pending.
    EXPECT_EQ(s.ParamImage[14], 0x12);
    EXPECT_EQ(s.ParamImage[15], 0x75);
    EXPECT_TRUE(s.PendingWrite[14]);
    EXPECT_FALSE(s.PendingWrite[15]);
    const auto out = sendNextParameter(s);
    ASSERT_TRUE(out);
    // The second byte is the width 2 and the third the position 14. The last is the low byte of
    // the sum of the others: 0xAA + 0x02 + 0x0E + 0x12 + 0x75 = 0x141, giving 0x41.
    EXPECT_EQ(out->frame, hostFrame({0xAA, 0x02, 0x0E, 0x12, 0x75, 0x41}));

    LinkState none;
    // An invalid date stages nothing and leaves the image at 14 as it was.
    EXPECT_FALSE(stageLotDate(none, {0, 1, 1}));
    EXPECT_FALSE(none.PendingWrite[14]);
    EXPECT_EQ(none.ParamImage[14], 0);
}

// Accepted with or without the "LOT: " prefix. Fields need four, two and two digits joined by
// hyphens, and the date must exist, so year 0000, month 00 and 2009-02-29 are refused.
TEST(LotDate, CaptionParsing)
{
    struct Case
    {
        const char *caption;
        std::optional<CalendarDate> date;
    };
    const Case cases[] = {
        {"LOT: 2009-03-21", CalendarDate{2009, 3, 21}},
        {"LOT: 2008-02-29", CalendarDate{2008, 2, 29}},
        {"2127-12-31", CalendarDate{2127, 12, 31}},
        {"LOT: 2000-00-00", {}},
        {"LOT: 2009-02-29", {}},
        {"LOT: 2127-15-31", {}},
        {"LOT: 2009/03/21", {}},
        {"LOT: 2009-3-211", {}},
        {"LOT:", {}},
        {"", {}},
        {"LOT: 0000-01-01", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lotDateFromCaption(c.caption), c.date) << c.caption;
}

TEST(Switches, SwitchFrame)
{
    EXPECT_EQ(switchFrame(), hostFrame({0xAA, 0x55, 0x48, 0x07, 0x0D, 0x5B}));
}

TEST(Switches, TurboMainTurbo)
{
    LinkState s;
    s.modelCode = 2;

    // On model code 2, "Turbo" stages 252 at position 12, asks for the table and turns the caption
    // to "Main".
    auto click = turboButtonClick(s, "Turbo");
    EXPECT_TRUE(click.staged);
    EXPECT_TRUE(click.tableShown);
    EXPECT_TRUE(click.disableButton);
    EXPECT_EQ(click.caption, "Main");
    EXPECT_TRUE(s.tableRequested);
    EXPECT_EQ(s.ParamImage[12], 252);
    const auto out = sendNextParameter(s);
    ASSERT_TRUE(out);
    // A one-byte write: width 0x01, position 0x0C, the byte 0xFC and a zero filler; the last byte
    // is again the low byte of the sum (0x1B3).
    EXPECT_EQ(out->frame, hostFrame({0xAA, 0x01, 0x0C, 0xFC, 0x00, 0xB3}));

    // Going back from "Main" stages nothing. PendingWrite[12] is false because the frame above
    // already sent the earlier write.
    click = turboButtonClick(s, "Main");
    EXPECT_FALSE(click.staged);
    EXPECT_FALSE(click.tableShown);
    EXPECT_FALSE(click.disableButton);
    EXPECT_EQ(click.caption, "Turbo");
    EXPECT_TRUE(s.tableRequested); // never cleared
    EXPECT_FALSE(s.PendingWrite[12]);

    click = turboButtonClick(s, "Turbo");
    EXPECT_TRUE(click.staged);
    EXPECT_TRUE(click.disableButton);
    EXPECT_TRUE(s.PendingWrite[12]);
}

TEST(Switches, TurboOnAnIgnitionControllerOnlyGoesBack)
{
    LinkState s;
    // Model code 6 is an ignition unit: the click only turns the caption back and stages nothing.
    s.modelCode = 6;
    const auto click = turboButtonClick(s, "Turbo");
    EXPECT_FALSE(click.staged);
    EXPECT_FALSE(click.tableShown);
    EXPECT_EQ(click.caption, "Turbo");
    EXPECT_FALSE(s.tableRequested);
    EXPECT_FALSE(s.PendingWrite[12]);
}

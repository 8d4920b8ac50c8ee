/*
 * Checks withIniValue and rawIniValue. withIniValue returns the INI text with one key set in one
 * section, or nothing when the value would not read back as given; rawIniValue reads a key's
 * value. Each case sets link/reconnect to true and reads it back. It also checks that
 * service/accessCode reads the same before and after the change.
 */
#include "logic/inifile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using logic::rawIniValue;
using logic::withIniValue;

TEST(IniFile, SettingAValueChangesOnlyItsLine)
{
    struct Case
    {
        const char *what;
        std::string before;
        std::string after;
    };
    // When the section is absent it is appended at the end, and an unterminated last line gets its
    // line end first. An existing key is rewritten without its blanks, and only the last matching
    // line of the first [link] section changes. A new key goes after the section's last non-blank
    // line. Commented keys and other sections' keys stay as they are, and CRLF line ends and a
    // byte order mark are kept.
    const Case cases[] = {
        {"no file yet", "", "[link]\nreconnect=true\n"},
        {"section added after the others", "[service]\naccessCode=ab;cdefg\n",
         "[service]\naccessCode=ab;cdefg\n[link]\nreconnect=true\n"},
        {"last line without its end", "[service]\naccessCode=ab,cdefg",
         "[service]\naccessCode=ab,cdefg\n[link]\nreconnect=true\n"},
        {"value replaced", "[link]\nreconnect=false\n", "[link]\nreconnect=true\n"},
        {"blanks around the old value", "[link]\n  reconnect = false  \n",
         "[link]\nreconnect=true\n"},
        {"other lines kept byte for byte",
         "; workshop settings\n[link]\nreconnect=false\n; note\n[service]\naccessCode= ab,c\"d \n",
         "; workshop settings\n[link]\nreconnect=true\n; note\n[service]\naccessCode= ab,c\"d \n"},
        {"key added after the section's last line",
         "[link]\nother=1\n\n[service]\naccessCode=abcdefgh\n",
         "[link]\nother=1\nreconnect=true\n\n[service]\naccessCode=abcdefgh\n"},
        {"the line that counts is the last", "[link]\nreconnect=a\nreconnect=b\n",
         "[link]\nreconnect=a\nreconnect=true\n"},
        {"section met twice", "[link]\nreconnect=false\n[service]\n[link]\nx=1\n",
         "[link]\nreconnect=true\n[service]\n[link]\nx=1\n"},
        {"header as the last line", "[link]", "[link]\nreconnect=true\n"},
        {"a commented key stays", "[link]\n;reconnect=false\n",
         "[link]\n;reconnect=false\nreconnect=true\n"},
        {"the same key elsewhere stays", "[other]\nreconnect=x\n",
         "[other]\nreconnect=x\n[link]\nreconnect=true\n"},
        {"Windows line ends", "[service]\r\naccessCode=abcdefgh\r\n",
         "[service]\r\naccessCode=abcdefgh\r\n[link]\r\nreconnect=true\r\n"},
        {"Windows line end kept", "[link]\r\nreconnect=false\r\n", "[link]\r\nreconnect=true\r\n"},
        {"byte order mark kept", "\xEF\xBB\xBF[link]\nreconnect=false\n",
         "\xEF\xBB\xBF[link]\nreconnect=true\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<std::string> after =
            withIniValue(c.before, "link", "reconnect", "true");
        ASSERT_TRUE(after);
        EXPECT_EQ(*after, c.after);
        EXPECT_EQ(rawIniValue(*after, "link", "reconnect"), "true");
        EXPECT_EQ(rawIniValue(*after, "service", "accessCode"),
                  rawIniValue(c.before, "service", "accessCode"));
    }
}

TEST(IniFile, AValueThatWouldNotReadBackIsRefused)
{
    // Values with a line break or with leading or trailing blanks are refused, because reading
    // them back would split or trim them. An empty value is accepted.
    for (const char *value : {"two\nlines", "carriage\rreturn", " leading", "trailing\t"})
        EXPECT_EQ(withIniValue("[link]\nreconnect=false\n", "link", "reconnect", value),
                  std::nullopt)
            << value;
    EXPECT_EQ(withIniValue("", "link", "reconnect", ""), "[link]\nreconnect=\n");
}

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace logic {

// The settings file is an INI file that people edit by hand. It is read and written line by
// line, each value exactly as written: nothing in it is a quote, an escape, a list separator
// or a comment, and a line the tool does not change stays byte for byte as it was.

// The text of `key` in `[section]` of an INI file's bytes, exactly as written after the "=":
// only the blanks around it are dropped, and nothing in it is a quote, an escape, a list
// separator or a comment. Nothing when the key is absent; the last one counts when it is given
// twice. Section and key names are compared exactly.
std::optional<std::string> rawIniValue(std::string_view fileText, std::string_view section,
                                       std::string_view key);

// The file's bytes with `key` in `[section]` set to `value`, so that rawIniValue reads `value`
// back: the line that counts is rewritten as "key=value"; without one, the line goes after the
// section's last setting, and a missing section is added at the end. Every other line, the
// byte order mark and the line ends stay as they were; added lines take the file's line end.
// Nothing when `value` cannot be written on one line, or starts or ends with a blank that
// reading would drop.
std::optional<std::string> withIniValue(std::string_view fileText, std::string_view section,
                                        std::string_view key, std::string_view value);

} // namespace logic

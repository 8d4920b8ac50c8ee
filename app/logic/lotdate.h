#pragma once

#include "logic/linkstate.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace logic {

struct CalendarDate
{
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const CalendarDate &, const CalendarDate &) = default;
};

// L = (year mod 100) * 512 + month * 32 + day; nothing for a year of 0 or less or for a day
// that does not exist.
std::optional<std::uint16_t> lotWord(const CalendarDate &date);

// A day picked on the calendar: stages L at positions 14 (high, pending) and 15 (low).
// Returns false, staging nothing, when lotWord() gives nothing; the calendar then stays open.
bool stageLotDate(LinkState &state, const CalendarDate &date);

// The date in the last ten characters of the LabLot caption, "yyyy-mm-dd", when they form a
// real date; nothing otherwise (the ECU may report a month of 0 or a day of 0).
std::optional<CalendarDate> lotDateFromCaption(std::string_view caption);

} // namespace logic

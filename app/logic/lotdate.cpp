/*
 * Packs a calendar date into the lot word L and stages it in the parameter image, and reads a date
 * back from the tail of a caption. Both directions refuse days that do not exist through the same
 * chrono check.
 */
#include "logic/lotdate.h"

#include <chrono>

namespace logic {

namespace {

bool isRealDate(const CalendarDate &d)
{
    // The range check comes first so the unsigned casts below only ever see 1..12 and 1..31.
    // year_month_day::ok() then refuses days such as 31 April, or 29 February in a common year.
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31)
        return false;
    const std::chrono::year_month_day ymd{std::chrono::year{d.year},
                                          std::chrono::month{static_cast<unsigned>(d.month)},
                                          std::chrono::day{static_cast<unsigned>(d.day)}};
    return ymd.ok();
}

} // namespace

std::optional<std::uint16_t> lotWord(const CalendarDate &date)
{
    if (date.year <= 0 || date.year > 32767 || !isRealDate(date))
        return std::nullopt;
    // Example: 2024-03-15 gives 24*512 + 3*32 + 15 = 12399. The largest possible word, for a year
    // ending in 99 on 12-31, is 51103, which still fits in 16 bits.
    return static_cast<std::uint16_t>((date.year % 100) * 512 + date.month * 32 + date.day);
}

bool stageLotDate(LinkState &state, const CalendarDate &date)
{
    const auto l = lotWord(date);
    if (!l)
        return false;
    // 12399 splits into a high byte of 48 and a low byte of 111. Only position 14 is marked
    // pending, because the pacing builds a position's frame from its two image bytes.
    state.ParamImage[14] = static_cast<std::uint8_t>(*l / 256);
    state.PendingWrite[14] = true;
    state.ParamImage[15] = static_cast<std::uint8_t>(*l % 256);
    return true;
}

std::optional<CalendarDate> lotDateFromCaption(std::string_view caption)
{
    if (caption.size() < 10)
        return std::nullopt;
    const std::string_view s = caption.substr(caption.size() - 10);
    const auto digits = [&](std::size_t from, std::size_t count) -> std::optional<int> {
        int n = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return std::nullopt;
            n = n * 10 + (s[i] - '0');
        }
        return n;
    };
    if (s[4] != '-' || s[7] != '-')
        return std::nullopt;
    const auto y = digits(0, 4);
    const auto m = digits(5, 2);
    const auto d = digits(8, 2);
    if (!y || !m || !d)
        return std::nullopt;
    const CalendarDate date{*y, *m, *d};
    // digits() already refuses anything but 0-9, so the year here lies in 0..9999 and only 0 needs
    // refusing. A caption ending "2024-00-10" fails on its month.
    if (date.year <= 0 || !isRealDate(date))
        return std::nullopt;
    return date;
}

} // namespace logic

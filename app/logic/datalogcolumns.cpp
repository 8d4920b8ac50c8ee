/*
 * Turns the column table and the link's happenings into the text a datalog writes: values with a
 * fixed count of decimals for each kind, header cells with their unit in brackets, and the words
 * of the event column. Each function builds its string from its arguments alone and keeps no
 * state, so they may be called in any order.
 */
#include "logic/datalogcolumns.h"

#include "capture/lineformat.h"
#include "numeric/format.h"

#include <stdexcept>

namespace logic {

int decimals(UnitKind kind)
{
    // Every enumerator returns from the switch, so only a value outside the enum reaches the
    // throw; a new UnitKind needs a case here, or formatValue throws for it.
    switch (kind) {
    case UnitKind::Seconds:
        return 3;
    case UnitKind::Speed:
        return 1;
    case UnitKind::Voltage:
        return 3;
    case UnitKind::Pressure:
        return 2;
    case UnitKind::Temperature:
        return 1;
    case UnitKind::Steps:
    case UnitKind::Mask:
        return 0;
    }
    throw std::invalid_argument("unknown unit kind");
}

std::string formatValue(UnitKind kind, double value)
{
    const int places = decimals(kind);
    // The pattern is one zero before the point and one for each decimal place: Pressure gives 2
    // places and so "0.00", while Steps and Mask give 0 and so a bare "0" with no point.
    std::string pattern = "0";
    if (places > 0)
        pattern += "." + std::string(static_cast<std::size_t>(places), '0');
    return numeric::format(value, pattern);
}

std::string headerCell(const DatalogColumn &column)
{
    std::string cell(column.name);
    if (!column.unit.empty()) {
        cell += " (";
        cell += column.unit;
        cell += ")";
    }
    return cell;
}

namespace datalogevent {

std::string connect(int port)
{
    return "connect port " + std::to_string(port);
}

std::string connectFailed(std::string_view why)
{
    return "connect failed: " + std::string(why);
}

std::string linkLost(std::string_view cause)
{
    return "link lost: " + std::string(cause);
}

std::string linkLost(LossCause cause)
{
    // Logs already written and the tools that read them know these words: they never change
    // with the window's wording.
    switch (cause) {
    case LossCause::ReplyTimeout:
        return linkLost("reply time-out");
    case LossCause::ReopenFailed:
        return linkLost("reopen failed");
    case LossCause::Framing:
        return linkLost("framing error");
    case LossCause::InputOverflow:
        return linkLost("input overflow");
    case LossCause::DeviceLost:
        return linkLost("device lost");
    case LossCause::Disconnected:
        return linkLost("disconnected");
    }
    // Reached only for a value outside the listed causes; it still writes a link-lost row.
    return linkLost("unknown cause");
}

std::string identified(std::string_view modelLine)
{
    return std::string(modelLine);
}

std::string parameterSent(const protocol::HostFrame &frame)
{
    const auto parsed = protocol::parseHostFrame(frame);
    if (!parsed || parsed->kind != protocol::ParsedHostFrame::Kind::Parameter)
        return "frame " + capture::hexBytes(frame); // no parameter frame: never sent as one
    // A two-byte parameter is sent high byte first: first 2 and second 150 give 2 * 256 + 150 =
    // 662, and a one-byte parameter reports its first byte alone.
    const int value = parsed->width == 2 ? parsed->first * 256 + parsed->second : parsed->first;
    return "parameter " + std::to_string(parsed->position) + " = " + std::to_string(value);
}

std::string settingSent(std::string_view label, std::string_view shown)
{
    return std::string(label) + " = " + std::string(shown);
}

std::string program(std::string_view nameAndVersion)
{
    return "program: " + std::string(nameAndVersion);
}

std::string port(int port, bool connected)
{
    return "port " + std::to_string(port) + (connected ? " (connected)" : " (not connected)");
}

std::string lot(std::string_view lotCaption)
{
    return std::string(lotCaption);
}

} // namespace datalogevent

} // namespace logic

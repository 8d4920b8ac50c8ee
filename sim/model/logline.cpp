/*
 * Formats one log line per Piece: a fixed-width time and kind, the bytes in hex, the checksum
 * verdict and the caller's outcome text. kindOf names the piece from the framer's kind and, for
 * frames, from the parse result and the command code.
 */
#include "model/logline.h"

#include "capture/lineformat.h"

#include <cstdio>

namespace ecusim {

namespace {

std::string_view kindOf(const HostFramer::Piece &piece)
{
    using Kind = protocol::ParsedHostFrame::Kind;
    switch (piece.kind) {
    case HostFramer::Piece::Kind::Garbage:
        return "garbage";
    case HostFramer::Piece::Kind::Incomplete:
        return "incomplete";
    case HostFramer::Piece::Kind::Frame:
        break;
    }
    // A frame piece without a parse result is logged as unknown too.
    if (!piece.frame || piece.frame->kind == Kind::Unknown)
        return "unknown";
    if (piece.frame->kind == Kind::Parameter)
        return "parameter";
    switch (piece.frame->code) {
    case protocol::kCmdConnect:
        return "connect";
    case protocol::kCmdWrite:
        return "write";
    case protocol::kCmdSwitch:
        return "switch";
    default:
        return "command";
    }
}

} // namespace

std::string logLine(double atMs, const HostFramer::Piece &piece, std::string_view outcome)
{
    char head[64];
    // Prints seconds with three decimals, right-aligned in 10 columns, and the kind left-aligned
    // in 10. For example, 1500 ms gives "     1.500 connect    ".
    std::snprintf(head, sizeof head, "%10.3f %-10s ", atMs / 1000.0,
                  std::string(kindOf(piece)).c_str());
    std::string line = head;
    line += capture::hexBytes(piece.bytes);
    line += " checksum=";
    // The checksum is recomputed only for a complete six-byte frame and compared with byte 5;
    // garbage and incomplete pieces show a dash.
    if (piece.kind == HostFramer::Piece::Kind::Frame && piece.bytes.size() == 6) {
        const auto want = protocol::checksum(piece.bytes);
        if (want == piece.bytes[5]) {
            line += "ok";
        } else {
            char buf[16];
            std::snprintf(buf, sizeof buf, "bad(want %02X)", want);
            line += buf;
        }
    } else {
        line += '-';
    }
    if (!outcome.empty()) {
        line += ' ';
        line += outcome;
    }
    return line;
}

} // namespace ecusim

/*
 * Turns the command line into Options, either for a simulated unit or for a capture replay, and
 * holds the usage text. parseOptions walks the arguments once and fills Options directly. It keeps
 * flags for values that can come from two places (mode and offer, from a --model suffix or from
 * their own options) and for defaults that depend on other options. After the loop it settles
 * those values and refuses combinations that contradict each other. Every failure is a ParseResult
 * with no options and a message naming the option.
 */
#include "model/options.h"

#include <charconv>
#include <limits>
#include <variant>

namespace ecusim {

namespace {

// Accepts only a decimal number that fills all of text and lies within lo..hi. "12" passes, "12ms"
// stops early (ptr != end), "" is refused, and a value beyond the range of long fails inside
// from_chars.
std::optional<long> wholeNumber(std::string_view text, long lo, long hi)
{
    long value = 0;
    const auto *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end || value < lo || value > hi)
        return std::nullopt;
    return value;
}

// The short name offer and the long name idle-turbo-offered give the same mode.
std::optional<AfMode> modeByName(std::string_view name)
{
    if (name == "idle")
        return AfMode::Idle;
    if (name == "offer" || name == "idle-turbo-offered")
        return AfMode::IdleTurboOffered;
    if (name == "turbo")
        return AfMode::Turbo;
    return std::nullopt;
}

// The table gives February 29 days, and the leap test cuts it to 28 otherwise: 2024-02-29 passes
// and 2023-02-29 fails.
bool validDate(int year, int month, int day)
{
    static constexpr int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 2000 || year > 2099 || month < 1 || month > 12 || day < 1)
        return false;
    // This is the full Gregorian rule; within 2000..2099 only the year 2000 reaches the
    // divisible-by-400 case.
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return day <= (month == 2 && !leap ? 28 : days[month - 1]);
}

// Only the exact form YYYY-MM-DD is taken: ten characters with dashes at 4 and 7, so 2024-3-21 is
// refused for its length. The numeric ranges here are loose, and validDate does the real check.
std::optional<LotDate> lotByText(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const auto y = wholeNumber(text.substr(0, 4), 0, 9999);
    const auto m = wholeNumber(text.substr(5, 2), 0, 99);
    const auto d = wholeNumber(text.substr(8, 2), 0, 99);
    if (!y || !m || !d ||
        !validDate(static_cast<int>(*y), static_cast<int>(*m), static_cast<int>(*d)))
        return std::nullopt;
    return LotDate{static_cast<int>(*y), static_cast<int>(*m), static_cast<int>(*d)};
}

// One hour in milliseconds, the upper bound for --silent-for.
constexpr long kMaxMs = 3'600'000;

// Bounds of the --speed factor for a replay.
constexpr double kMinSpeed = 0.01;
constexpr double kMaxSpeed = 100.0;

std::optional<double> speedByText(std::string_view text)
{
    double value = 0;
    const auto *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The comparisons are negated so that a NaN, which from_chars can parse from "nan", fails both
    // tests and is refused; "inf" fails the upper bound.
    if (text.empty() || ec != std::errc{} || ptr != end || !(value >= kMinSpeed) ||
        !(value <= kMaxSpeed))
        return std::nullopt;
    return value;
}

} // namespace

ParseResult parseOptions(std::span<const std::string_view> args)
{
    Options o;
    // Plain values with flags: an optional enum trips a false "maybe uninitialized" in GCC 12.
    AfMode modeFromModel = AfMode::Idle;
    // Each Given flag records whether the option appeared at all, because the value alone cannot
    // tell an explicit default (--mode idle) from no option.
    bool modeFromModelGiven = false;
    AfMode modeOption = AfMode::Idle;
    bool modeOptionGiven = false;
    // offerFromModel comes from an -offer suffix and offerOption from --offer; either one turns
    // the offer on.
    bool offerFromModel = false;
    bool offerOption = false;
    bool faultEveryGiven = false;
    bool silentAfterGiven = false;
    bool silentForGiven = false;
    bool speedGiven = false;
    // Options that describe the simulated unit, which a replay does not simulate.
    std::string unitOption;
    auto fail = [](std::string message) { return ParseResult{std::nullopt, std::move(message)}; };

    // value() advances i when an option takes the following argument, so the loop does not read
    // that argument again as an option.
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view name = args[i];
        std::optional<std::string_view> inlineValue;
        // Only options starting with -- may carry an inline value after '='. --period=40 splits
        // into the name --period and the value 40, while -h=1 stays a single unknown name.
        if (const auto eq = name.find('=');
            name.starts_with("--") && eq != std::string_view::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        const std::string opt(name);
        // Remembers the first option given that describes the simulated unit or its stream, so the
        // --replay check can name it. --log, --link, --device, --usb-latency and --speed are not
        // in this list.
        if (unitOption.empty() &&
            (name == "--model" || name == "--mode" || name == "--offer" || name == "--lot" ||
             name == "--flash" || name == "--period" || name == "--no-pacing" ||
             name == "--whole-frames" || name == "--reader-paced" || name == "--fault" ||
             name == "--fault-every" || name == "--silent-after" || name == "--silent-for" ||
             name == "--seed"))
            unitOption = opt;
        // A flag option matches its branch only without an inline value. With one, such as
        // --offer=1, the name falls through to the branch that reports it takes no value.
        auto flag = [&]() -> bool { return !inlineValue; };
        // The value is the inline part if present, otherwise the next argument, which is consumed
        // whatever it looks like: --flash --log takes --log as the path.
        auto value = [&]() -> std::optional<std::string_view> {
            if (inlineValue)
                return inlineValue;
            if (i + 1 < args.size())
                return args[++i];
            return std::nullopt;
        };
        // Returns either the number or a finished message, and callers pick the message out with
        // get_if. For example, --period 70000 gives "--period: '70000' is not a whole number of
        // milliseconds (0 to 60000)".
        auto number = [&](long lo, long hi, const char *what) -> std::variant<long, std::string> {
            const auto v = value();
            if (!v)
                return opt + " needs " + what;
            const auto n = wholeNumber(*v, lo, hi);
            if (!n)
                return opt + ": '" + std::string(*v) + "' is not " + what + " (" +
                       std::to_string(lo) + " to " + std::to_string(hi) + ")";
            return *n;
        };
        // Works like value(), but an empty value counts as missing.
        auto text = [&]() -> std::optional<std::string> {
            const auto v = value();
            if (!v || v->empty())
                return std::nullopt;
            return std::string(*v);
        };

        // -h only sets help and parsing goes on, so a later unknown option still fails; once the
        // loop ends, help skips every combination check.
        if (name == "-h" || name == "--help") {
            o.help = true;
        } else if (name == "--model") {
            const auto v = value();
            if (!v)
                return fail("--model needs a unit: ign6, ign4, af606 or af404");
            // Splits at the first dash: af404-idle-turbo-offered gives the base af404 and the
            // suffix idle-turbo-offered, and ign6- leaves an empty suffix and counts as plain
            // ign6.
            std::string_view base = *v;
            std::string_view suffix;
            if (const auto dash = base.find('-'); dash != std::string_view::npos) {
                suffix = base.substr(dash + 1);
                base = base.substr(0, dash);
            }
            const auto unit = unitByName(base);
            if (!unit)
                return fail("--model: unknown unit '" + std::string(*v) +
                            "' (ign6, ign4, af606, af404; ign6-offer, af606-turbo...)");
            o.unit.unit = *unit;
            // A later --model replaces whatever an earlier one implied, so the suffix results are
            // cleared before this one's suffix is read; --mode and --offer are kept.
            modeFromModelGiven = false;
            offerFromModel = false;
            if (!suffix.empty()) {
                if (isAirFuel(*unit)) {
                    const auto mode = modeByName(suffix);
                    if (!mode)
                        return fail("--model: '" + std::string(*v) +
                                    "': an A/F unit's mode is idle, offer or turbo");
                    modeFromModel = *mode;
                    modeFromModelGiven = true;
                } else if (suffix == "offer") {
                    offerFromModel = true;
                } else {
                    return fail("--model: '" + std::string(*v) +
                                "': an ignition unit takes only the suffix -offer");
                }
            }
        } else if (name == "--mode") {
            const auto v = value();
            // A missing value and an unknown mode name lead to the same message.
            const auto mode = v ? modeByName(*v) : std::nullopt;
            if (!mode)
                return fail("--mode needs idle, offer (idle with turbo offered) or turbo");
            modeOption = *mode;
            modeOptionGiven = true;
        } else if (name == "--offer" && flag()) {
            offerOption = true;
        } else if (name == "--lot") {
            const auto v = value();
            // A missing value and a bad date lead to the same message.
            const auto lot = v ? lotByText(*v) : std::nullopt;
            if (!lot)
                return fail("--lot needs a date YYYY-MM-DD between 2000-01-01 and 2099-12-31");
            o.unit.lot = *lot;
        } else if (name == "--period") {
            const auto n = number(0, 60000, "a whole number of milliseconds");
            if (const auto *e = std::get_if<std::string>(&n))
                return fail(*e);
            // A period of 0 is allowed and sends frames back to back.
            o.stream.periodMs = static_cast<int>(std::get<long>(n));
        } else if (name == "--no-pacing" && flag()) {
            o.stream.pacing = false;
        } else if (name == "--whole-frames" && flag()) {
            o.stream.wholeFrames = true;
        } else if (name == "--usb-latency") {
            const auto n = number(1, 255, "a whole number of milliseconds");
            if (const auto *e = std::get_if<std::string>(&n))
                return fail(*e);
            o.stream.usbLatencyMs = static_cast<int>(std::get<long>(n));
        } else if (name == "--reader-paced" && flag()) {
            o.readerPaced = true;
        } else if (name == "--fault") {
            const auto v = value();
            if (!v || v->empty())
                return fail("--fault needs a kind: garbage, trailer, header, drop, insert, model");
            // A later --fault replaces the kinds of an earlier one. The comma list is walked item
            // by item, so garbage,drop gives the two kinds in that order, each looked up by
            // faultByName.
            o.stream.faults.clear();
            std::string_view list = *v;
            while (true) {
                const auto comma = list.find(',');
                const auto item = list.substr(0, comma);
                const auto kind = faultByName(item);
                if (!kind)
                    return fail("--fault: unknown kind '" + std::string(item) +
                                "' (garbage, trailer, header, drop, insert, model)");
                o.stream.faults.push_back(*kind);
                if (comma == std::string_view::npos)
                    break;
                list = list.substr(comma + 1);
            }
        } else if (name == "--fault-every") {
            const auto n = number(1, std::numeric_limits<int>::max(), "a number of frames");
            if (const auto *e = std::get_if<std::string>(&n))
                return fail(*e);
            // Given at least once, this marks that faults have a schedule; the check after the
            // loop needs --fault too.
            o.stream.faultEvery = std::get<long>(n);
            faultEveryGiven = true;
        } else if (name == "--silent-after") {
            const auto n = number(1, std::numeric_limits<int>::max(), "a number of frames");
            if (const auto *e = std::get_if<std::string>(&n))
                return fail(*e);
            o.stream.silentAfter = std::get<long>(n);
            silentAfterGiven = true;
        } else if (name == "--silent-for") {
            const auto n = number(0, kMaxMs, "a whole number of milliseconds");
            if (const auto *e = std::get_if<std::string>(&n))
                return fail(*e);
            o.stream.silentForMs = std::get<long>(n);
            silentForGiven = true;
        } else if (name == "--seed") {
            const auto n = number(1, 2147483646, "a seed");
            if (const auto *e = std::get_if<std::string>(&n))
                return fail(*e);
            // Seeds lie within 1..2147483646, so the cast to uint32_t keeps the value unchanged.
            o.stream.seed = static_cast<std::uint32_t>(std::get<long>(n));
        } else if (name == "--flash" || name == "--log" || name == "--link" || name == "--device" ||
                   name == "--replay") {
            // All five path options share this branch. text() refuses an empty path, and the
            // chained conditional picks which field receives it; a repeated option keeps the last
            // path.
            const auto v = text();
            if (!v)
                return fail(opt + " needs a path");
            (name == "--flash"    ? o.flashFile
             : name == "--log"    ? o.logFile
             : name == "--link"   ? o.link
             : name == "--replay" ? o.replayFile
                                  : o.device) = *v;
        } else if (name == "--speed") {
            const auto v = value();
            if (!v)
                return fail("--speed needs a factor, e.g. 2 for twice as fast");
            const auto speed = speedByText(*v);
            if (!speed)
                return fail("--speed: '" + std::string(*v) + "' is not a factor from 0.01 to 100");
            // The factor is only checked here; the test after the loop requires --replay.
            o.replaySpeed = *speed;
            speedGiven = true;
        } else if (name == "--loop" && flag()) {
            o.replayLoop = true;
        } else if (name.starts_with("-")) {
            // Reached for any other name starting with -, including a flag that carried '=value';
            // those five flag names get their own message.
            if (inlineValue &&
                (name == "--offer" || name == "--no-pacing" || name == "--whole-frames" ||
                 name == "--reader-paced" || name == "--loop"))
                return fail(opt + " takes no value");
            return fail("unknown option " + opt);
        } else {
            // Bare words are refused, because the simulator takes no positional arguments.
            return fail("unexpected argument '" + opt + "' (options start with --)");
        }
    }

    // Help returns at once, before any combination check, so --help is never refused for a
    // conflict between other options.
    if (o.help)
        return {o, {}};

    // Checked before the replay branch, so --speed or --loop without --replay fails instead of
    // being ignored; when both are given, the message names --speed.
    if (o.replayFile.empty() && (speedGiven || o.replayLoop))
        return fail(std::string(speedGiven ? "--speed" : "--loop") +
                    " applies to --replay FILE only");
    if (!o.replayFile.empty()) {
        // A replay returns here. Any unit option was refused just above, so o.unit keeps its
        // defaults and no mode or offer is resolved.
        if (!unitOption.empty())
            return fail(unitOption + " describes a simulated unit; --replay plays a capture "
                                     "as it was recorded");
        return {o, {}};
    }

    // Mode and offer are settled only after all arguments are read, because --model may come after
    // --mode. --mode turbo --model af606 is valid, while --mode idle --model ign6 is refused
    // below.
    const bool af = isAirFuel(o.unit.unit);
    // Two sources that agree are accepted, so --model af606-turbo --mode turbo passes.
    if (modeFromModelGiven && modeOptionGiven && modeFromModel != modeOption)
        return fail("--model and --mode name different modes; give the mode once");
    if ((modeOptionGiven || modeFromModelGiven) && !af)
        return fail("--mode applies to A/F units (af606, af404) only");
    if ((offerOption || offerFromModel) && af)
        return fail("--offer applies to ignition units; for an A/F unit use --mode offer");
    // When neither source is given, modeFromModel still holds Idle, which becomes the mode.
    o.unit.mode = modeOptionGiven ? modeOption : modeFromModel;
    o.unit.offerOther = offerOption || offerFromModel;

    // --fault-every alone has nothing to schedule and fails. --fault alone gets a fault every 10
    // frames.
    if (faultEveryGiven && o.stream.faults.empty())
        return fail("--fault-every needs --fault KIND");
    if (!o.stream.faults.empty() && !faultEveryGiven)
        o.stream.faultEvery = 10;
    // Only --silent-for given alone fills in silentAfter, with 25 frames; --silent-after alone
    // leaves silentForMs as Options holds it.
    if (silentForGiven && !silentAfterGiven)
        o.stream.silentAfter = 25;
    // Latency bursts hand over bytes one by one at the line rate, so they exclude both whole-frame
    // writes and --no-pacing.
    if (o.stream.usbLatencyMs > 0 && o.stream.wholeFrames)
        return fail("--usb-latency hands over bytes as they arrive; --whole-frames writes "
                    "whole frames: give one of them");
    if (o.stream.usbLatencyMs > 0 && !o.stream.pacing)
        return fail("--usb-latency needs the line rate; without pacing there is nothing to "
                    "gather");
    // Both pseudo-terminal options are refused only together with --device.
    if (!o.device.empty() && !o.link.empty())
        return fail("--link makes a link to the pseudo-terminal; with --device there is none");
    if (!o.device.empty() && o.readerPaced)
        return fail("--reader-paced watches the tool's side of the pseudo-terminal; with "
                    "--device there is none");
    return {o, {}};
}

std::string helpText()
{
    // Usage text printed as it stands. It states the same ranges and defaults parseOptions
    // enforces, for example --usb-latency 1 to 255, --speed 0.01 to 100 and a fault every 10
    // frames, so a change to one needs the same change in the other.
    return R"(Usage: ecusim [OPTION]...
A simulated engine control unit on a serial line, for Orvane's demo and end-to-end tests.

By default it creates a pseudo-terminal in raw mode and prints its path on the first line of
standard output; the tool opens that path as its serial port. It runs until it is killed
(SIGTERM, SIGINT or SIGHUP end it cleanly, removing the --link).

Unit:
  --model NAME        ign6 (default), ign4: ignition for 6 / 4 cylinders (model bytes 6, 4);
                      af606, af404: A/F controllers (model bytes 16, 14). Short forms:
                      ign6-offer, ign4-offer, af606-idle, af606-offer, af606-turbo, ...
  --mode MODE         A/F units: idle (mode byte 255, default), offer (idle with turbo
                      offered, 251; also idle-turbo-offered) or turbo (253)
  --offer             ignition units: the other cylinder count can be chosen (offer byte 3
                      from a 6-cylinder unit, 2 from a 4-cylinder unit)
  --lot YYYY-MM-DD    lot date at positions 14/15 (default 2024-03-21)
  --flash FILE        keep the flash in FILE: read at start when it exists (it then decides the
                      stored parameters, the A/F mode and the cylinder count), rewritten by
                      every write command. Without it the flash lives in memory only.
                      SIGUSR1 reads FILE again: its parameters become the unit's at once, while
                      it streams (for tests that change a unit's calibration behind the tool's
                      back; the unit must be the same, a file it cannot use changes nothing).

Replay:
  --replay FILE       play the received side of a line capture (recorded by Orvane) back
                      with its recorded timing instead of simulating a unit (see below)
  --speed X           with --replay: play X times as fast (0.01 to 100; default 1)
  --loop              with --replay: start again from the beginning at the end

Device:
  --link PATH         also make PATH a symbolic link to the pseudo-terminal; an old link there
                      is replaced, any other file is left alone (error). Removed on exit.
  --device PATH       use an existing serial device (set to raw 9600 8N1) instead of a
                      pseudo-terminal

Timing:
  --period MS         live frame period, frame start to frame start (default 40: 33.3 ms of
                      bytes and a gap); 0 sends frames back to back
  --no-pacing         write frames at once instead of at the 9600-baud line rate
                      (1.04 ms per byte)
  --whole-frames      one write per frame instead of one per byte (the line rate still
                      spaces the frames unless --no-pacing)
  --usb-latency MS    bytes still cross the line at its rate, but are handed over in bursts:
                      every MS milliseconds (1 to 255), what arrived since the last one, as a
                      USB serial adapter's latency timer does (16 on most adapters)
  --reader-paced      pseudo-terminal only: a frame waits while 32 bytes or more wait unread
                      on the tool's side, and while the tool's side is closed, so the unit
                      never gets ahead of a slow tool. For an accelerated soak test:
                      --period 0 --no-pacing --reader-paced (as fast as the tool reads)

Faults (for tests):
  --fault KIND[,KIND] garbage (1-31 random bytes before the frame), trailer (last byte 00),
                      header (first byte 00), drop (one byte left out: the line slips),
                      insert (one random byte put in), model (byte 1 = 5, an unknown unit);
                      several kinds take turns
  --fault-every N     every Nth frame carries a fault (default 10 when --fault is given)
  --silent-after N    the line goes down (an unplugged cable) after every N frames: nothing
                      is sent and what the tool sends is lost
  --silent-for MS     ... and comes back after MS milliseconds (default: stays down; when
                      given alone, the line goes down after every 25 frames)
  --seed N            seed of the fault bytes (default 1)

Log:
  --log FILE          write the log to FILE (truncated at start) instead of standard output.
                      One line per piece the tool sent, flushed at once:
                        <seconds> <kind> <bytes in hex> checksum=<ok|bad(want XX)|-> <outcome>
                      kinds: connect, write, switch, command, parameter, unknown, garbage,
                      incomplete.
  -h, --help          this text

Behaviour:
  - Silent until the connect command AA 55 48 07 16 64; then live frames until it is killed.
    A further connect command changes nothing. The engine's clock starts at power-up.
  - Host frames are found by their first byte 0xAA; bytes before one are garbage. A frame
    whose bytes stop for more than 20 ms is given up (logged "incomplete"). A frame with a
    bad checksum, command or parameter, is ignored whole.
  - Parameter frames: width 1 stores byte 3 at the position, width 2 stores bytes 3 and 4 at
    the position and the next; positions beyond 63 are ignored. Every position 0 to 63 is kept;
    live frames report positions 1 to 15 at offset 31 - position.
  - A/F units: the mode byte (position 12) changes only by the switch command; the one value a
    parameter frame may store there is 252 in turbo mode, which starts table frames (byte 1
    A5, positions 59 down to 33 at offsets 4 to 30). While they run, a table frame follows
    every live frame. The switch back to idle (251) stops them; the next switch to turbo
    gives 253 and needs 252 again.
  - Switch command AA 55 48 07 0D 5B: ignition units offering the other count change 6 <-> 4
    cylinders (model byte and offer byte follow); the base curve keeps its editor value and
    the RPM limits keep their speeds. A/F units change idle (251) <-> turbo (253). Without an
    offer it is ignored.
  - Write command AA 55 48 07 1A 68: the parameters (and the cylinder count) go to the flash.
    Other command codes are ignored.
  - A fresh unit holds, as the tool's editors show them: ignition Dwell 150, Ad/RPM 100,
    Base Curve 2000, Ad/Load 8, every cylinder in use, Max/Rated RPM 5800/5000 (6 cylinders,
    whose Max RPM editor ends near 6000) or 6500/5500 (4 cylinders); A/F motor init set 120,
    max as idle 180, min 40, adjust 10, idle motor init set 120, min 30, idle speed 850 r/min,
    TPS idle max 40, Max/Rated RPM 6500/5500, turbo table 2000 to 5500 r/min with steps 20 to
    160, blow-off at 6000 r/min, step 200.
  - Live values: speed sweeps idle -> peak (below the rated speed) -> idle every 24 s, the
    throttle and the manifold pressure follow it, O2 swings 0.1-0.9 V, the coolant warms from
    20 to 90 C, the A/F unit's steppers hunt around their settings.
  - Pseudo-terminal: bytes sent while nobody has the tool's side open are dropped, as on a
    real line; opens and closes of the terminal are watched (inotify). Where they cannot be
    watched, unread bytes beyond 1024 are thrown away as a serial port's overrun would. The
    tool may close and reopen its side at any time; the simulator goes on.

Replay (--replay FILE):
  - The capture holds one block per line: <microseconds> <rx|tx> <bytes in hex>; lines
    starting with # are comments. The whole file is checked first: a malformed line, or one
    longer than 65536 characters, ends the program with its line number (exit status 2). Only
    a regular file is read: a named pipe, a folder or a device ends it too (exit status 2).
  - More than 10 s between two received blocks is played as recorded, with a warning on
    standard error naming the line and the gap: a tool gives up on a silent unit sooner.
  - Silent until the tool sends its first bytes (its connect command); then the received
    blocks follow with the recorded timing, counted from the capture's first line, each block
    paced at the line rate so that its last byte arrives when it did in the capture. What the
    tool sends is logged and changes nothing.
  - At the end of the capture the unit goes silent (a note on standard error) and runs until
    it is killed; with --loop the capture starts again from its beginning.

Exit status: 0 when ended by a signal, 1 when the device, link, log, flash file or capture
cannot be used, 2 for bad options and for a capture that is malformed or no regular file.
)";
}

} // namespace ecusim

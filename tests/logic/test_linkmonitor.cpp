/*
 * Checks FrameRate, which counts frames over the last second, along with unitName and LinkMonitor.
 * LinkMonitor turns connection events into a LinkStatus that holds the phase, when it began, the
 * port and the reconnect state. The event test feeds a scripted list of Event values through run,
 * which makes one LinkMonitor call per Kind, and then compares the final status. TryDue events
 * also check reconnectDue along the way. The caller passes in all times as plain integers, with
 * 1000 to a second.
 */
#include "logic/linkmonitor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using logic::FrameRate;
using logic::LinkMonitor;
using logic::LinkPhase;
using logic::LossCause;

TEST(FrameRate, CountsTheFramesOfTheLastSecond)
{
    struct Case
    {
        const char *what;
        std::vector<std::int64_t> frames;
        std::int64_t at;
        int expected;
    };
    // The window is the second up to at and is open at its start: a frame exactly 1000 before at
    // falls out, while one 999 before stays in. A frame earlier than the one before it drops the
    // later frames, so 100, 900, 400 leaves 100 and 400.
    const Case cases[] = {
        {"none", {}, 1000, 0},
        {"one", {500}, 1000, 1},
        {"a second ago is out", {0, 500, 1000}, 1000, 2},
        {"just inside", {1, 500}, 1000, 2},
        {"all gone", {0, 100}, 5000, 0},
        {"the clock set back drops what lies ahead", {100, 900, 400}, 1000, 2},
    };
    for (const Case &c : cases) {
        FrameRate rate;
        for (std::int64_t t : c.frames)
            rate.frame(t);
        EXPECT_EQ(rate.perSecond(c.at), c.expected) << c.what;
    }
}

TEST(LinkMonitor, UnitNamesFromTheModelByte)
{
    EXPECT_EQ(logic::unitName(6), "VR-606 (Ignition)");
    EXPECT_EQ(logic::unitName(4), "VR-404 (Ignition)");
    EXPECT_EQ(logic::unitName(16), "VR-606 (A/F)");
    EXPECT_EQ(logic::unitName(14), "VR-404 (A/F)");
    // A model byte that no unit uses gives an empty name.
    EXPECT_EQ(logic::unitName(5), "");
}

namespace {

// Each Kind maps to one LinkMonitor call in run. TryDue makes no call and only checks
// reconnectDue.
enum class Kind {
    Connect,     // arg: port
    AutoConnect, // a reconnect try's Connect; arg: port
    Fail,
    AutoFail,
    Frame,
    Identified, // arg: model byte
    Unknown,    // arg: model byte
    AnswerTimeUp,
    Lost, // cause
    Write,
    ReconnectOn,
    ReconnectOff,
    TryDue, // arg: 1 when Connect is to be pressed
};

// Only the Lost kind reads cause; at defaults to 0.
struct Event
{
    Kind kind;
    std::int64_t at = 0;
    int arg = 0;
    LossCause cause = LossCause::ReplyTimeout;
};

// port defaults to 1 because most rows connect on port 1. The start row and the Connect-failed row
// expect 0.
struct Expected
{
    LinkPhase phase;
    std::int64_t since;
    bool reconnecting = false;
    int tries = 0;
    int port = 1;
};

void run(LinkMonitor &m, const Event &e)
{
    // Port n maps to /dev/ttyUSB(n-1), so port 1 gives /dev/ttyUSB0. Only the two Connect kinds
    // read this name.
    const std::string device = "/dev/ttyUSB" + std::to_string(e.arg - 1);
    switch (e.kind) {
    case Kind::Connect:
        m.connecting(e.arg, device, e.at);
        break;
    case Kind::AutoConnect:
        // The trailing true marks this as a reconnect try, so it does not end the tries the way a
        // technician's Connect does.
        m.connecting(e.arg, device, e.at, true);
        break;
    case Kind::Fail:
        m.connectFailed("no such device", e.at);
        break;
    case Kind::AutoFail:
        // A failed try keeps the tries going and the phase at Lost, unlike a failed Connect by the
        // technician.
        m.connectFailed("no such device", e.at, true);
        break;
    case Kind::Frame:
        m.frameAccepted(e.at);
        break;
    case Kind::Identified:
        m.unitIdentified(static_cast<std::uint8_t>(e.arg), e.at);
        break;
    case Kind::Unknown:
        m.unitNotIdentified(static_cast<std::uint8_t>(e.arg), e.at);
        break;
    case Kind::AnswerTimeUp:
        m.answerTimeUp(e.at);
        break;
    case Kind::Lost:
        m.linkLost(e.cause, e.at);
        break;
    case Kind::Write:
        m.writeSent(e.at);
        break;
    case Kind::ReconnectOn:
        m.setReconnect(true);
        break;
    case Kind::ReconnectOff:
        m.setReconnect(false);
        break;
    case Kind::TryDue:
        EXPECT_EQ(m.reconnectDue(), e.arg == 1) << "try at " << e.at;
        break;
    }
}

} // namespace

TEST(LinkMonitor, WhereTheLinkStandsAfterEachRunOfEvents)
{
    // Builds a Lost event; linkLost receives only the cause and the time.
    const auto lost = [](std::int64_t at, LossCause cause) {
        return Event{Kind::Lost, at, 0, cause};
    };
    // Each row starts from a fresh LinkMonitor, replays its events in order and compares only the
    // final status.
    struct Case
    {
        const char *what;
        std::vector<Event> events;
        Expected expected;
    };
    // since is when the current phase began, and repeated events of the same phase leave it alone.
    // A reply time-out before any frame gives NoAnswer, not Lost, and any frame before the answer
    // time counts as an answer. Tries start only after a link that had frames is lost for a cause
    // other than Disconnected. They count up while phase and since stay those of the first loss.
    // Frames back, a technician's Connect, a failed Connect or turning reconnect off ends them.
    const Case cases[] = {
        {"at start", {}, {LinkPhase::NotConnected, 0, false, 0, 0}},
        {"Connect opened the port", {{Kind::Connect, 1000, 1}}, {LinkPhase::Connecting, 1000}},
        {"the unit is identified",
         {{Kind::Connect, 1000, 1}, {Kind::Frame, 1040}, {Kind::Identified, 1040, 6}},
         {LinkPhase::Connected, 1040}},
        {"a silent unit, after the answer time",
         {{Kind::Connect, 0, 1}, {Kind::AnswerTimeUp, 2000}},
         {LinkPhase::NoAnswer, 2000}},
        {"a silent unit: the reply time-out comes first",
         {{Kind::Connect, 0, 1}, lost(500, LossCause::ReplyTimeout)},
         {LinkPhase::NoAnswer, 500}},
        {"no answer stays no answer when the time-out follows",
         {{Kind::Connect, 0, 1}, {Kind::AnswerTimeUp, 2000}, lost(2300, LossCause::ReplyTimeout)},
         {LinkPhase::NoAnswer, 2000}},
        {"table frames are an answer",
         {{Kind::Connect, 0, 1}, {Kind::Frame, 100}, {Kind::AnswerTimeUp, 2000}},
         {LinkPhase::Connecting, 0}},
        {"an unknown unit, from its first frame",
         {{Kind::Connect, 0, 1}, {Kind::Unknown, 40, 5}, {Kind::Unknown, 80, 5}},
         {LinkPhase::UnknownUnit, 40}},
        {"frames after no answer",
         {{Kind::Connect, 0, 1}, {Kind::AnswerTimeUp, 2000}, {Kind::Identified, 2100, 16}},
         {LinkPhase::Connected, 2100}},
        {"the link lost after frames",
         {{Kind::Connect, 0, 1}, {Kind::Identified, 40, 6}, lost(5000, LossCause::DeviceLost)},
         {LinkPhase::Lost, 5000}},
        {"the device removed before any frame",
         {{Kind::Connect, 0, 1}, lost(100, LossCause::DeviceLost)},
         {LinkPhase::Lost, 100}},
        {"Connect failed", {{Kind::Fail, 300}}, {LinkPhase::ConnectFailed, 300, false, 0, 0}},
        {"no reconnecting unless asked",
         {{Kind::Connect, 0, 1},
          {Kind::Identified, 40, 6},
          lost(1000, LossCause::ReplyTimeout),
          {Kind::TryDue, 3000, 0}},
         {LinkPhase::Lost, 1000}},
        {"reconnecting after the loss of a link with frames",
         {{Kind::ReconnectOn},
          {Kind::Connect, 0, 1},
          {Kind::Identified, 40, 6},
          lost(1000, LossCause::Framing)},
         {LinkPhase::Lost, 1000, true, 0}},
        {"the tries keep the loss that started them",
         {{Kind::ReconnectOn},
          {Kind::Connect, 0, 1},
          {Kind::Identified, 40, 6},
          lost(1000, LossCause::Framing),
          {Kind::TryDue, 3000, 1},
          {Kind::AutoConnect, 3000, 1},
          lost(3500, LossCause::ReplyTimeout),
          {Kind::TryDue, 5000, 1},
          {Kind::AutoFail, 5000}},
         {LinkPhase::Lost, 1000, true, 2}},
        {"frames back end the tries",
         {{Kind::ReconnectOn},
          {Kind::Connect, 0, 1},
          {Kind::Identified, 40, 6},
          lost(1000, LossCause::DeviceLost),
          {Kind::TryDue, 3000, 1},
          {Kind::AutoConnect, 3000, 2},
          {Kind::Identified, 3040, 4},
          {Kind::TryDue, 5000, 0}},
         {LinkPhase::Connected, 3040, false, 0, 2}},
        {"the technician disconnected: no tries",
         {{Kind::ReconnectOn},
          {Kind::Connect, 0, 1},
          {Kind::Identified, 40, 6},
          lost(1000, LossCause::Disconnected),
          {Kind::TryDue, 3000, 0}},
         {LinkPhase::Disconnected, 1000}},
        {"reconnecting turned on after a disconnect starts no tries",
         {{Kind::Connect, 0, 1},
          {Kind::Identified, 40, 6},
          lost(1000, LossCause::Disconnected),
          {Kind::ReconnectOn}},
         {LinkPhase::Disconnected, 1000}},
        {"no tries for a unit that never answered",
         {{Kind::ReconnectOn}, {Kind::Connect, 0, 1}, lost(500, LossCause::ReplyTimeout)},
         {LinkPhase::NoAnswer, 500}},
        {"turned on after the loss",
         {{Kind::Connect, 0, 1},
          {Kind::Identified, 40, 6},
          lost(1000, LossCause::ReplyTimeout),
          {Kind::ReconnectOn}},
         {LinkPhase::Lost, 1000, true, 0}},
        {"turned off during the tries",
         {{Kind::ReconnectOn},
          {Kind::Connect, 0, 1},
          {Kind::Identified, 40, 6},
          lost(1000, LossCause::ReplyTimeout),
          {Kind::TryDue, 3000, 1},
          {Kind::ReconnectOff},
          {Kind::TryDue, 5000, 0}},
         {LinkPhase::Lost, 1000, false, 0}},
        {"the technician presses Connect during the tries",
         {{Kind::ReconnectOn},
          {Kind::Connect, 0, 1},
          {Kind::Identified, 40, 6},
          lost(1000, LossCause::ReplyTimeout),
          {Kind::TryDue, 3000, 1},
          {Kind::Connect, 3500, 3},
          {Kind::TryDue, 5000, 0}},
         {LinkPhase::Connecting, 3500, false, 0, 3}},
        {"a failed Connect of the technician ends the tries",
         {{Kind::ReconnectOn},
          {Kind::Connect, 0, 1},
          {Kind::Identified, 40, 6},
          lost(1000, LossCause::ReplyTimeout),
          {Kind::Fail, 1500}},
         {LinkPhase::ConnectFailed, 1500}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LinkMonitor m;
        for (const Event &e : c.events)
            run(m, e);
        // status is read once, after the last event.
        const logic::LinkStatus &s = m.status();
        EXPECT_EQ(s.phase, c.expected.phase);
        EXPECT_EQ(s.since, c.expected.since);
        EXPECT_EQ(s.reconnecting, c.expected.reconnecting);
        EXPECT_EQ(s.reconnectTries, c.expected.tries);
        EXPECT_EQ(s.port, c.expected.port);
    }
}

TEST(LinkMonitor, StatusDetails)
{
    LinkMonitor m;
    // The device is recorded as given; unitNotIdentified then records the model byte, and
    // unitIdentified names the unit the way unitName does.
    m.connecting(2, "/dev/ttyUSB1", 0);
    EXPECT_EQ(m.status().device, "/dev/ttyUSB1");
    m.unitNotIdentified(5, 40);
    EXPECT_EQ(m.status().modelByte, 5);
    m.unitIdentified(16, 80);
    EXPECT_EQ(m.status().unit, "VR-606 (A/F)");
    m.writeSent(3000);
    EXPECT_EQ(m.status().writeSentAt, 3000);
    // Losing the link records the cause and clears writeSentAt, since the Write went to the link
    // that is now gone.
    m.linkLost(LossCause::InputOverflow, 4000);
    EXPECT_EQ(m.status().cause, LossCause::InputOverflow);
    EXPECT_EQ(m.status().writeSentAt, std::nullopt) << "the Write belonged to the lost link";
    m.connectFailed("Port 2 (/dev/ttyUSB1): no such device.", 5000);
    EXPECT_EQ(m.status().failure, "Port 2 (/dev/ttyUSB1): no such device.");
}

TEST(LinkMonitor, TheRateIsShownOnceASecondOnceAWholeSecondWasMeasured)
{
    LinkMonitor m;
    m.connecting(1, "/dev/ttyUSB0", 0);
    m.unitIdentified(6, 0);
    struct Seen
    {
        std::int64_t at;
        std::optional<int> shown;
    };
    std::vector<Seen> seen;
    // 25 frames a second for three seconds, then 10 a second.
    for (std::int64_t t = 0; t <= 3000; t += 40) {
        m.frameAccepted(t);
        seen.push_back({t, m.status().framesPerSecond});
    }
    for (std::int64_t t = 3100; t <= 5000; t += 100) {
        m.frameAccepted(t);
        seen.push_back({t, m.status().framesPerSecond});
    }
    // Before 1000 no full second has been measured, so nothing is shown. From 1000 to 3000 each
    // window holds 25 frames, for example the frames at 40 through 1000. After 3000 the count
    // falls as old frames leave the window, so only the last value is checked: ten frames, at 4100
    // through 5000.
    for (const Seen &s : seen) {
        if (s.at < 1000) {
            EXPECT_EQ(s.shown, std::nullopt) << s.at;
        } else if (s.at <= 3000) {
            EXPECT_EQ(s.shown, 25) << s.at;
        }
    }
    EXPECT_EQ(seen.back().shown, 10);

    // The clock set back an hour: measured afresh, nothing negative or stale.
    m.frameAccepted(5000 - 3600000);
    m.frameAccepted(5000 - 3600000 + 1000);
    // The earlier frame restarts the measurement, and one second later the window holds only the
    // newer frame.
    EXPECT_EQ(m.status().framesPerSecond, 1);
}

#pragma once

#include "logic/losscause.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace logic {

// Accepted frames per second, counted over the last second.
class FrameRate
{
public:
    static constexpr std::int64_t kWindowMs = 1000;

    // One accepted frame at `ms` (milliseconds on any clock that only runs forward).
    void frame(std::int64_t ms);
    // The frames of the second that ends at `ms`.
    int perSecond(std::int64_t ms) const;
    void clear() { m_times.clear(); }

private:
    std::deque<std::int64_t> m_times;
};

// Where the link stands, as the status line tells it.
enum class LinkPhase {
    NotConnected,  // nothing tried yet
    Connecting,    // Connect opened the port; no unit identified yet
    NoAnswer,      // no accepted frame within the answer time, or none before the link dropped
    UnknownUnit,   // frames come, but their model byte identifies no unit
    Connected,     // a unit is identified
    Lost,          // the link was reset
    Disconnected,  // the technician ended the link
    ConnectFailed, // Connect could not open the port
};

struct LinkStatus
{
    LinkPhase phase = LinkPhase::NotConnected;
    std::int64_t since = 0; // when the phase began (for Lost: the loss), ms since the epoch
    int port = 0;
    std::string device; // what the port meant when Connect opened it
    std::string unit;   // Connected: "VR-606 (Ignition)"
    int modelByte = 0;  // UnknownUnit
    // Connected, once a whole second was measured; refreshed once a second.
    std::optional<int> framesPerSecond;
    LossCause cause = LossCause::ReplyTimeout; // Lost
    std::string failure;                       // ConnectFailed: why
    std::optional<std::int64_t> writeSentAt;   // the last Write on this link
    // Lost, with "Reconnect automatically" on: Connect is pressed every reconnect interval.
    bool reconnecting = false;
    int reconnectTries = 0;

    bool operator==(const LinkStatus &) const = default;
};

// Follows the link's events and says where the link stands, with the time of each change, and
// when "Reconnect automatically" presses Connect. Times are milliseconds since the epoch.
//
// Reconnecting starts when a link that had brought frames is lost (or when the option is turned
// on after such a loss) and ends when frames come back, when the technician presses Connect,
// or when the option is turned off. While it runs, the status keeps the loss that started it;
// the tries' own failures only count.
class LinkMonitor
{
public:
    static constexpr std::int64_t kAnswerTimeMs = 2000;
    static constexpr std::int64_t kReconnectIntervalMs = 2000;

    void setReconnect(bool on);
    bool reconnectEnabled() const { return m_reconnect; }

    // Connect opened `port`, meaning `device`; `automatic` for a reconnect try.
    void connecting(int port, std::string device, std::int64_t now, bool automatic = false);
    // Connect could not open the port.
    void connectFailed(std::string description, std::int64_t now, bool automatic = false);
    // A live or table frame was accepted.
    void frameAccepted(std::int64_t now);
    // A live frame identified the unit.
    void unitIdentified(std::uint8_t modelByte, std::int64_t now);
    // A live frame came while no unit was identified, and identified nothing.
    void unitNotIdentified(std::uint8_t modelByte, std::int64_t now);
    // The answer time after Connect ran out.
    void answerTimeUp(std::int64_t now);
    void linkLost(LossCause cause, std::int64_t now);
    void writeSent(std::int64_t now);
    // The reconnect interval ran out: true when Connect is to be pressed now (one more try).
    bool reconnectDue();

    const LinkStatus &status() const { return m_status; }

private:
    void heard(std::int64_t now);

    LinkStatus m_status;
    bool m_reconnect = false;
    bool m_heard = false;             // an accepted frame since the last Connect
    bool m_lostLinkHadFrames = false; // the last loss ended a link that had brought frames
    int m_tryPort = 0;
    std::string m_tryDevice;
    FrameRate m_rate;
    std::int64_t m_nextRateAt = 0;
};

// "VR-606 (Ignition)" for a model byte the tool knows; empty for any other.
std::string unitName(std::uint8_t modelByte);

} // namespace logic

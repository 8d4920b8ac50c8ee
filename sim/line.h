#pragma once

#include <memory>
#include <string>

namespace ecusim {

// The serial line the unit talks on: a pseudo-terminal it creates, or an existing serial
// device. Reads and writes go through fd(), which is non-blocking.
class Line
{
public:
    virtual ~Line() = default;

    // Pseudo-terminal in raw mode; `link`, when not empty, becomes a symbolic link to it. On
    // failure returns null and says why in `error`.
    static std::unique_ptr<Line> createPseudoTerminal(const std::string &link, std::string &error);
    // Existing serial device, set to raw 9600 8N1.
    static std::unique_ptr<Line> openDevice(const std::string &path, std::string &error);

    virtual int fd() const = 0;
    virtual std::string path() const = 0;

    // Whether anyone is there to receive: false while the tool's side of a pseudo-terminal is
    // closed, so what the unit sends then is lost instead of piling up for the next opener.
    virtual bool peerOpen() const { return true; }

    // A descriptor to poll for changes of peerOpen(), or -1; and its handler.
    virtual int watchFd() const { return -1; }
    virtual void onWatchReady() {}

    // Bytes sent that the tool has not read yet; -1 when that cannot be known. Exact whenever
    // fewer than the tool's wake-up threshold wait.
    virtual int unreadBytes() { return -1; }
    // Makes watchFd() also report every read by the tool, so that a unit waiting for the tool
    // to catch up learns at once that it did.
    virtual void watchReads() {}

    // Called after writes when it is not known who has the line open: throws away what nobody
    // read when too much piles up, as the receiving port's overrun would. Returns true when it
    // did.
    virtual bool dropUnread() { return false; }
};

} // namespace ecusim

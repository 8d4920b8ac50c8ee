#pragma once

#include "link/portresolver.h"

#include <QCoreApplication>
#include <QString>

#include <vector>

// The port links in the configuration folder (`orvane/ports/comN`, see PortResolver): what
// each one is, and writing and removing them. A link is written whole or not at all: it is
// made under a temporary name in the same folder and renamed over the old one, so a reader
// (the serial port opening at Connect) sees the old link or the new one, never none. Entries
// that are no symbolic links were put there by hand; they are shown but never replaced or
// removed.
class PortLinks
{
    Q_DECLARE_TR_FUNCTIONS(PortLinks)
public:
    enum class State {
        None,      // no entry: the port means its USB device (/dev/ttyUSB(N-1))
        Linked,    // a link to a serial device (a character device)
        Dangling,  // a link to nothing: the adapter is unplugged, or the name is wrong
        NotSerial, // a link to something that is no serial device
        NotALink,  // an entry that is no symbolic link
    };

    struct Link
    {
        int port = 0;
        QString path;   // the entry: .../orvane/ports/comN
        QString target; // where a link leads, as written in it; empty for None and NotALink
        State state = State::None;
        QString device; // what the port number opens now (the entry, else /dev/ttyUSB(N-1))
    };

    // `configHome` is the configuration folder itself (what $XDG_CONFIG_HOME names).
    explicit PortLinks(QString configHome);

    // The folder the links live in.
    QString folder() const;
    Link link(int port) const;
    // Every port, first to last.
    std::vector<Link> links() const;

    // Makes port `port` lead to `target`, a serial device given by an absolute path (the
    // adapter's stable name or its device), replacing a link that is there. Creates the folder
    // when needed. False with `error` (a sentence for the user) when the port number, the
    // target or the folder does not allow it; nothing is changed then.
    bool assign(int port, const QString &target, QString *error) const;
    // Removes port `port`'s link, dangling or not; true when there is none (any more). False
    // with `error` when it stays.
    bool remove(int port, QString *error) const;

private:
    bool checkPort(int port, QString *error) const;

    PortResolver m_resolver;
};

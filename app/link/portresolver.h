#pragma once

#include <QString>

#include <cstdint>

// Which device a port number means. Port N (1 to 8) is the entry `orvane/ports/comN` in the
// user's configuration folder when there is one (usually a link to a USB adapter or to a
// simulator's pseudo-terminal), else /dev/ttyUSB(N-1).
class PortResolver
{
public:
    // `configHome` is the configuration folder itself (what $XDG_CONFIG_HOME names).
    explicit PortResolver(QString configHome);
    // The user's configuration folder (configFolder()).
    static PortResolver fromEnvironment();

    QString configHome() const { return m_configHome; }
    QString linkPath(int port) const;
    // The link path while an entry of that name exists, even a dangling link, so that an open
    // failure names what the user set up; else the USB adapter's device.
    QString device(int port) const;

private:
    QString m_configHome;
};

// The text of the port list as a port number. Throws CommError when the text is no whole
// number; the range is checked by the serial component.
std::int16_t parsePortNumber(const QString &text);

// One line per port: its number, its device and, for a link, where the link leads now.
QString portToolTip(const PortResolver &resolver);

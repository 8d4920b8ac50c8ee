#pragma once

#include <QList>
#include <QSerialPortInfo>
#include <QString>

#include <cstdint>

// Which device a port number means. Port N (1 to 8) is the entry `orvane/ports/comN` in the
// user's configuration folder when there is one (usually a link to a USB adapter or to a
// simulator's pseudo-terminal), else /dev/ttyUSB(N-1).
class PortResolver
{
public:
    // `configHome` is the configuration folder itself (what $XDG_CONFIG_HOME names);
    // `deviceFolder` holds the USB adapters' devices (a check's fake tree replaces it).
    explicit PortResolver(QString configHome, QString deviceFolder = QStringLiteral("/dev"));
    // The user's configuration folder (configFolder()).
    static PortResolver fromEnvironment();

    QString configHome() const { return m_configHome; }
    QString deviceFolder() const { return m_deviceFolder; }
    QString linkPath(int port) const;
    // The link path while an entry of that name exists, even a dangling link, so that an open
    // failure names what the user set up; else the USB adapter's device (defaultDevice()).
    QString device(int port) const;
    // What the port means without a link: ttyUSB(N-1) in the device folder.
    QString defaultDevice(int port) const;

private:
    QString m_configHome;
    QString m_deviceFolder;
};

// The text of the port list as a port number. Throws CommError when the text is no whole
// number; the range is checked by the serial component.
std::int16_t parsePortNumber(const QString &text);

// One line per port: its number, its device and, for a link, where the link leads now.
QString portToolTip(const PortResolver &resolver);

// What a port number leads to now.
struct PortTarget
{
    QString device;       // the link path, or /dev/ttyUSB(N-1)
    bool present = false; // the device, or the link's end, exists
    QString resolved;     // where the links end, when present
    QString description;  // the adapter's own name ("FT232R USB UART"), when the system knows it
    QString serialNumber; // the adapter's serial number, when the system knows it
};
// `adapters`: the serial devices the system knows (QSerialPortInfo::availablePorts()).
PortTarget portTarget(const PortResolver &resolver, int port,
                      const QList<QSerialPortInfo> &adapters);

// The Port menu's item for a port: "1 — FT232R USB UART (A50285BI)" for an adapter the
// system names, "3 — /dev/pts/4" for another device, "2 — /dev/ttyUSB1 (absent)".
QString portMenuText(int port, const PortTarget &target);

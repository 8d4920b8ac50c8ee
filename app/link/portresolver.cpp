/*
 * Maps port numbers to devices and builds the port list's texts on that. device() prefers the
 * entry under the configuration folder, even a dangling link, over ttyUSB(N-1). portToolTip and
 * portTarget both start from device() and then follow links with QFileInfo. portMenuText only
 * formats what portTarget found.
 */
#include "link/portresolver.h"

#include "link/configfolder.h"
#include "link/mscom.h"

#include <QFileInfo>
#include <QStringList>

#include <limits>

PortResolver::PortResolver(QString configHome, QString deviceFolder)
    : m_configHome(std::move(configHome)), m_deviceFolder(std::move(deviceFolder))
{}

PortResolver PortResolver::fromEnvironment()
{
    return PortResolver(configFolder());
}

QString PortResolver::linkPath(int port) const
{
    return m_configHome + QStringLiteral("/orvane/ports/com%1").arg(port);
}

QString PortResolver::device(int port) const
{
    const QFileInfo link(linkPath(port));
    // isSymLink() catches a dangling link, which exists() misses because it follows the link;
    // exists() catches a plain entry put there by hand.
    if (link.isSymLink() || link.exists())
        return link.filePath();
    return defaultDevice(port);
}

QString PortResolver::defaultDevice(int port) const
{
    // Port 1 gives ttyUSB0, and port 8 gives ttyUSB7.
    return m_deviceFolder + QStringLiteral("/ttyUSB%1").arg(port - 1);
}

std::int16_t parsePortNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        throw CommError(QObject::tr("No port is chosen. Choose a port from %1 to %2.")
                            .arg(MSCom::kFirstPort)
                            .arg(MSCom::kLastPort));
    bool ok = false;
    // Base 10 only, so "0x3" fails, while " 3 " becomes 3 after trimming. Only values outside
    // int16, such as 70000, are refused here; 0 or -5 pass.
    const int value = trimmed.toInt(&ok, 10);
    if (!ok || value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max())
        throw CommError(QObject::tr("\"%1\" is not a port number. Choose a port from %2 to %3.")
                            .arg(trimmed)
                            .arg(MSCom::kFirstPort)
                            .arg(MSCom::kLastPort));
    return static_cast<std::int16_t>(value);
}

QString portToolTip(const PortResolver &resolver)
{
    QStringList lines;
    for (int port = MSCom::kFirstPort; port <= MSCom::kLastPort; ++port) {
        const QString device = resolver.device(port);
        QString line = QStringLiteral("%1: %2").arg(port).arg(device);
        const QFileInfo info(device);
        if (info.isSymLink())
            line += QStringLiteral(" \u2192 %1").arg(info.symLinkTarget());
        // exists() follows the link, so a dangling link gets both the arrow and " (missing)".
        if (!info.exists())
            line += QObject::tr(" (missing)");
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

PortTarget portTarget(const PortResolver &resolver, int port,
                      const QList<QSerialPortInfo> &adapters)
{
    PortTarget target;
    target.device = resolver.device(port);
    const QFileInfo info(target.device);
    target.present = info.exists();
    // For an absent device, resolved, description and serial number stay empty.
    if (!target.present)
        return target;
    target.resolved = info.canonicalFilePath();
    for (const QSerialPortInfo &adapter : adapters) {
        // Both sides are canonical, so a by-id link and /dev/ttyUSB0 match the same adapter; the
        // first match wins.
        if (QFileInfo(adapter.systemLocation()).canonicalFilePath() == target.resolved) {
            target.description = adapter.description().trimmed();
            target.serialNumber = adapter.serialNumber().trimmed();
            break;
        }
    }
    return target;
}

QString portMenuText(int port, const PortTarget &target)
{
    if (!target.present)
        return QObject::tr("%1 \u2014 %2 (absent)").arg(port).arg(target.device);
    // Without a description the canonical path is shown instead, and the serial number appears
    // only beside a description.
    QString what = target.description.isEmpty() ? target.resolved : target.description;
    if (!target.description.isEmpty() && !target.serialNumber.isEmpty())
        what += QStringLiteral(" (%1)").arg(target.serialNumber);
    return QStringLiteral("%1 \u2014 %2").arg(port).arg(what);
}

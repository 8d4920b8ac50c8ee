/*
 * Lists the system's serial ports with their udev stable names. systemAdapters copies each
 * QSerialPortInfo and asks stableDevicePath for the entry of the by-id folder that resolves to the
 * same device.
 */
#include "link/serialadapters.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>

QString stableDevicePath(const QString &device, const QString &folder)
{
    // canonicalFilePath() is empty for a missing device, so a device that is gone gets no stable
    // name.
    const QString wanted = QFileInfo(device).canonicalFilePath();
    if (wanted.isEmpty())
        return {};
    const QDir dir(folder);
    // Sorted, so that a device with two stable names always gets the same one.
    const QStringList names =
        dir.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QString entry = dir.absoluteFilePath(name);
        // A dangling entry has an empty canonical path, which never equals the non-empty wanted
        // path.
        if (QFileInfo(entry).canonicalFilePath() == wanted)
            return entry;
    }
    return {};
}

std::vector<SerialAdapter> systemAdapters()
{
    std::vector<SerialAdapter> adapters;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &port : ports) {
        SerialAdapter a;
        a.device = port.systemLocation();
        a.description = port.description();
        a.manufacturer = port.manufacturer();
        a.serialNumber = port.serialNumber();
        if (port.hasVendorIdentifier())
            a.vendorId = port.vendorIdentifier();
        if (port.hasProductIdentifier())
            a.productId = port.productIdentifier();
        a.stablePath = stableDevicePath(a.device);
        adapters.push_back(std::move(a));
    }
    // This is plain string order on the device path, so ttyUSB10 sorts before ttyUSB2.
    std::sort(adapters.begin(), adapters.end(),
              [](const SerialAdapter &l, const SerialAdapter &r) { return l.device < r.device; });
    return adapters;
}

#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// One serial adapter the system offers, as QSerialPortInfo describes it, with the stable name
// udev gives it under /dev/serial/by-id/ when it has one.
struct SerialAdapter
{
    QString device; // e.g. /dev/ttyUSB0: numbered in the order the adapters were plugged in
    QString description;
    QString manufacturer;
    QString serialNumber;
    std::optional<quint16> vendorId;
    std::optional<quint16> productId;
    QString stablePath; // e.g. /dev/serial/by-id/usb-FTDI_..._A50285BI-if00-port0; may be empty

    // What a port link should lead to: the stable name, which follows this adapter whatever
    // order the adapters were plugged in, else the device.
    QString linkTarget() const { return stablePath.isEmpty() ? device : stablePath; }
};

// Where the adapter list comes from; tests hand over adapters of their own.
using AdapterLister = std::function<std::vector<SerialAdapter>()>;

// The folder of stable adapter names udev keeps.
inline constexpr QLatin1String kStableNameFolder("/dev/serial/by-id");

// The entry of `folder` that leads to the same device as `device`, as an absolute path; empty
// when there is none (a built-in port, a pseudo-terminal, no udev). Dangling entries count for
// nothing.
QString stableDevicePath(const QString &device, const QString &folder = QString(kStableNameFolder));

// The adapters the system lists now (QSerialPortInfo), each with its stable name when it has
// one, ordered by device.
std::vector<SerialAdapter> systemAdapters();

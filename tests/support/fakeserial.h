#pragma once

#include "link/mscom.h"

#include <functional>
#include <optional>
#include <vector>

// The serial component without a device, for tests: the test plays the line. Buffering,
// notification and error rules are those of every MSCom.
class FakeSerial : public MSCom
{
    Q_OBJECT
public:
    explicit FakeSerial(QObject *parent = nullptr) : MSCom(parent) {}

    // Bytes the line delivers, in whatever pieces the test likes. Lost while the port is
    // closed, as on a real line.
    void deliver(QByteArrayView bytes) { bytesArrived(bytes); }
    void deliver(const std::vector<std::uint8_t> &bytes)
    {
        deliver(QByteArrayView(reinterpret_cast<const char *>(bytes.data()),
                               static_cast<qsizetype>(bytes.size())));
    }
    // An event the line reports (any code, receive included).
    void injectEvent(std::int16_t code) { raiseEvent(code); }
    // The device disappears under the open port.
    void loseDevice() { deviceLost(); }

    // Every open attempt fails with this description until cleared with nullopt.
    void setOpenFailure(std::optional<QString> description)
    {
        m_openFailure = std::move(description);
    }
    // Bytes accepted but not yet sent, as the device would report them.
    void setOutputBacklog(qint64 bytes) { m_backlog = bytes; }

    const std::vector<protocol::HostFrame> &outputs() const { return m_outputs; }
    void clearOutputs() { m_outputs.clear(); }
    // Ports successfully opened, in order, and how often the port was closed.
    const std::vector<std::int16_t> &opened() const { return m_opened; }
    int closeCount() const { return m_closes; }
    // Runs as the device closes, for a test that looks at the line at that moment.
    std::function<void()> onClose;

protected:
    void openDevice(std::int16_t port) override;
    void closeDevice() override
    {
        ++m_closes;
        if (onClose)
            onClose();
    }
    void writeDevice(std::span<const std::uint8_t> bytes) override;
    qint64 outputBacklog() const override { return m_backlog; }

private:
    std::optional<QString> m_openFailure;
    qint64 m_backlog = 0;
    std::vector<protocol::HostFrame> m_outputs;
    std::vector<std::int16_t> m_opened;
    int m_closes = 0;
};

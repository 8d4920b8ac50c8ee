/*
 * Records opened ports, throwing while an open failure is set, and stores each write as one host
 * frame.
 */
#include "support/fakeserial.h"

#include <algorithm>

void FakeSerial::openDevice(std::int16_t port)
{
    if (m_openFailure)
        throw CommError(*m_openFailure);
    m_opened.push_back(port);
}

void FakeSerial::writeDevice(std::span<const std::uint8_t> bytes)
{
    protocol::HostFrame frame{};
    // Extra bytes are dropped; a short write leaves the rest zero.
    std::copy_n(bytes.begin(), std::min(bytes.size(), frame.size()), frame.begin());
    m_outputs.push_back(frame);
}

#pragma once

#include "logic/receive.h"
#include "protocol/frames.h"

#include <QObject>

#include <cstdint>

using EcuFrameBytes = logic::FrameBytes;

// What the receive path tells the window's tools that follow the link (the status line, the
// datalog, the calibration comparison). Emitted as it happens, in the middle of the receive
// path: a slot must not let pending events run. The session reports the link's own events
// (linkUp, linkLost, writeSent, switchSent).
class LinkEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // A live frame of the identified unit, decoded into the window: its bytes and the values
    // the window shows, so that no tool decodes it again.
    void liveFrame(const logic::LiveFrame &frame);
    // A table frame, stored in the link state and shown.
    void tableFrame(const EcuFrameBytes &frame);
    // A live frame identified the unit; the model line is set.
    void unitIdentified(std::uint8_t modelByte);
    // A live frame came while no unit was identified, and its model byte identifies nothing.
    void unitNotIdentified(std::uint8_t modelByte);
    // A parameter frame went on the wire.
    void parameterSent(const protocol::HostFrame &frame);
};

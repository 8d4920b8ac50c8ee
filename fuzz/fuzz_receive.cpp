// The receive path of the real window, with its real controls, on a fake serial line: after
// Connect, the line delivers arbitrary bytes in arbitrary pieces, and the link's timers and
// line events come in between. Whatever arrives, nothing may crash, no exception may reach the
// event loop, and the only frame the window sends is the one connect command: with no edit
// pending, the receive path has nothing to send.
//
// Input: a sequence of records, each starting with one byte h:
//   h < 0xC0   the line delivers the next h + 1 bytes (fewer at the end of the input)
//   0xC0-0xCF  `Tim` fires (the reopen after a rejected block), if it is running
//   0xD0-0xDF  `TimOut` fires (the reply time-out), if it is running
//   0xE0-0xEF  the line reports an event (code chosen by h's low bits)
//   0xF0       the device disappears under the open port
//   0xF1-0xFF  the event loop runs once more

#include "fuzzsupport.h"

#include "host/controlloader.h"
#include "link/messages.h"
#include "support/fakeserial.h"
#include "support/windowharness.h"
#include "window/form.h"
#include "window/mainwindow.h"

#include "protocol/frames.h"
#include "support/recordingmessagesink.h"

#include <QPushButton>
#include <QTimer>
#include <QTimerEvent>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

constexpr std::array<std::int16_t, 12> kEvents = {
    CommEvent::Receive,  CommEvent::Break,   CommEvent::CtsTimeout, CommEvent::DsrTimeout,
    CommEvent::Framing,  CommEvent::Overrun, CommEvent::CdTimeout,  CommEvent::RxOverflow,
    CommEvent::RxParity, CommEvent::TxFull,  CommEvent::Dcb,        CommEvent::Receive,
};

// A timer's tick delivered at once, exactly as the event loop would deliver it when due.
void fire(QTimer *timer)
{
    if (!timer || !timer->isActive())
        return;
    QTimerEvent tick(timer->timerId());
    QCoreApplication::sendEvent(timer, &tick);
}

// The line's notifications come one per event-loop turn: run until none is due.
void drain(FakeSerial &line)
{
    for (int round = 0; round < 64; ++round) {
        fuzz::settle(1);
        if (!line.portOpen() || line.inBufferCount() < MSCom::RThreshold)
            break;
    }
    fuzz::settle(2);
}

// Exactly one frame has left: the connect command of the Connect click.
void checkOutputs(const FakeSerial &line)
{
    static const protocol::HostFrame connect = protocol::commandFrame(protocol::kCmdConnect);
    const auto &sent = line.outputs();
    if (sent.size() == 1 && sent.front() == connect)
        return;
    QStringList frames;
    for (const auto &f : sent)
        frames << QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(f.data()), 6).toHex(' '));
    fuzz::fail("frames other than the one connect command were sent",
               frames.join(QStringLiteral(" | ")));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::startApplication(argc, argv);
    fuzz::controls();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    RecordingMessageSink boxes;
    FakeSerial *line = nullptr;
    MainWindow::Services services = harness::fakeLineServices(line, boxes);
    services.now = [] { return QDateTime(QDate(2024, 5, 17), QTime(14, 3, 9)); };

    fuzz::takeProgramWarnings();
    {
        QString error;
        const auto window = harness::buildWindow(fuzz::controls(), std::move(services), &error);
        if (!window)
            fuzz::fail("the window does not load", error);
        window->show();
        Form &form = window->form();
        form.Cmd_Start->click();
        fuzz::settle();
        if (!line->portOpen())
            fuzz::fail("Connect did not open the fake line");

        std::size_t at = 0;
        while (at < size) {
            const std::uint8_t h = data[at++];
            if (h < 0xC0) {
                const std::size_t n = std::min<std::size_t>(h + 1u, size - at);
                line->deliver(QByteArrayView(reinterpret_cast<const char *>(data + at),
                                             static_cast<qsizetype>(n)));
                at += n;
            } else if (h < 0xD0) {
                fire(form.Tim);
            } else if (h < 0xE0) {
                fire(form.TimOut);
            } else if (h < 0xF0) {
                line->injectEvent(kEvents[(h & 0x0Fu) % kEvents.size()]);
            } else if (h == 0xF0) {
                line->loseDevice();
            }
            drain(*line);
            checkOutputs(*line);
        }
    }
    fuzz::settle(1);
    if (const int n = fuzz::takeProgramWarnings())
        fuzz::fail("a handler caught an exception", QString::number(n));
    return 0;
}

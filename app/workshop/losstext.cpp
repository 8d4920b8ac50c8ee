#include "workshop/losstext.h"

#include "link/linksession.h"

QString LossText::statusLine(logic::LossCause cause)
{
    switch (cause) {
    case logic::LossCause::ReplyTimeout:
        return tr("no frame for %1 ms").arg(LinkSession::kReplyInterval);
    case logic::LossCause::ReopenFailed:
        return tr("the port did not open again after a pause");
    case logic::LossCause::Framing:
        return tr("framing noise");
    case logic::LossCause::InputOverflow:
        return tr("bytes lost, the input buffer was full");
    case logic::LossCause::DeviceLost:
        return tr("the device was removed");
    case logic::LossCause::Disconnected:
        return tr("disconnected");
    }
    return {};
}

QString LossText::jobStopped(logic::LossCause cause)
{
    // A job's warning does not deal in time-outs: the technician needs to know the unit fell
    // silent. Every other loss reads as on the status line.
    if (cause == logic::LossCause::ReplyTimeout)
        return tr("no frame came from the ECU");
    return statusLine(cause);
}

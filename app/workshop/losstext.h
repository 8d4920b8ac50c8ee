#pragma once

#include "logic/losscause.h"

#include <QCoreApplication>
#include <QString>

// The window's words for what reset the link, one function per place that tells it. The
// datalog's words are its file's and live with its columns.
class LossText
{
    Q_DECLARE_TR_FUNCTIONS(LossText)

public:
    // The status line after "Link lost at 14:06:00: ": what the line did, with the time-out a
    // technician compares with the unit's frame period.
    static QString statusLine(logic::LossCause cause);
    // Why a job on the link (a restore) stopped, inside "the link was lost (…)".
    static QString jobStopped(logic::LossCause cause);
};

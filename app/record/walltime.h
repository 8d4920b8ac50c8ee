#pragma once

#include <QDateTime>
#include <QString>

// A wall-clock time as the logs write it: ISO 8601 with milliseconds and the offset from UTC,
// "2024-05-17T14:03:09.120+02:00", whatever the locale, so that a log read elsewhere or after a
// change of daylight saving time still places its rows.
QString isoTimeWithMs(const QDateTime &time);

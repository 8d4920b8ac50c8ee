#pragma once

// The datalog's file, written and read. CSV as RFC 4180 has it: fields separated by commas,
// records ended by CR LF, a field holding a comma, a double quote or a line break enclosed in
// double quotes with its quotes doubled; UTF-8 text without a byte-order mark. Numbers use '.'
// as the decimal point and no grouping, whatever the locale.
//
// One header row, then one row per accepted live frame and one per event, in the order they
// happened:
//
//   time, elapsed (s), <each of logic::kDatalogColumns as "name (unit)">, event
//
//   time     the wall clock, ISO 8601 with milliseconds and the offset from UTC
//   elapsed  seconds since the log started (a monotonic clock: no jumps when the wall clock is
//            set), three decimals
//   values   engineering units with the decimals of their kind (logic::decimals); empty where
//            the unit has no such value (the idle stepper of an ignition unit) and in event rows
//   event    empty in a live-frame row; what happened in an event row (logic::datalogevent)

#include "logic/datalogcolumns.h"
#include "logic/livedecode.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// A field as the file holds it: quoted when it must be.
QByteArray csvField(QStringView text);

QByteArray datalogHeaderRecord();
QByteArray datalogValueRecord(const QDateTime &wallClock, double elapsedSeconds,
                              const logic::LiveValues &live);
QByteArray datalogEventRecord(const QDateTime &wallClock, double elapsedSeconds, QStringView event);

// A datalog read back, one entry per row in every list, value by value in the columns' order.
struct DatalogTable
{
    std::vector<QString> time;   // as written
    std::vector<double> elapsed; // seconds
    // One list per entry of logic::kDatalogColumns; NaN where the row has no value, and for
    // every row when the file has no such column.
    std::array<std::vector<double>, logic::kDatalogColumns.size()> values;
    std::vector<QString> event; // empty in live-frame rows

    std::size_t rowCount() const { return elapsed.size(); }
};

// Reads a datalog. The header row decides which column is which: the time, elapsed and event
// columns must be there; a live value's column may be missing, and columns it does not know
// are passed over. Nothing, with the line at fault and why, for a malformed file.
std::optional<DatalogTable> parseDatalog(QByteArrayView text, QString *error);
std::optional<DatalogTable> readDatalog(const QString &path, QString *error);

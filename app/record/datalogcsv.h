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
#include <atomic>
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

// The largest file read as a datalog. A day's log at the line's full rate is a fraction of
// it; what is larger is no datalog, and reading it would only fill the memory.
inline constexpr qint64 kMaxDatalogBytes = 256LL * 1024 * 1024;

// A reading that may take a while, shared with the thread that asked for it. Given, the
// reading can be stopped and tells how far it got, and an end cut short (a last row without its
// line end, a tail of NUL bytes where a power cut left the file's new blocks unwritten) is left
// out instead of refused: the rows before it are read.
struct DatalogReading
{
    // Set by the asker: the reading stops and fails.
    std::atomic<bool> cancel{false};
    // How far the reading got, 0 to 1000.
    std::atomic<int> permille{0};
    // Bytes at the end left out as cut short.
    std::atomic<qint64> bytesLeftOut{0};
};

// Reads a datalog. The header row decides which column is which: the time, elapsed and event
// columns must be there; a live value's column may be missing, and columns it does not know
// are passed over. Nothing, with the line at fault and why, for a malformed file.
std::optional<DatalogTable> parseDatalog(QByteArrayView text, QString *error,
                                         DatalogReading *reading = nullptr);
// Only a regular file of at most kMaxDatalogBytes is read: a folder, a named pipe or a device is
// refused before anything is read from it, so that nothing can make the reading wait.
std::optional<DatalogTable> readDatalog(const QString &path, QString *error,
                                        DatalogReading *reading = nullptr);

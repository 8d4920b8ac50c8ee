#pragma once

#include "logic/calibration.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <optional>

struct CalibrationRead;

// A calibration file (.orvcal): what a unit reported, as UTF-8 JSON that reads by hand. Besides
// the format and version, the time it was saved and the program that saved it, it names the
// unit (model byte and code, the model and lot lines as shown, an A/F unit's mode byte) and
// holds each setting by a stable key, with its label and value as the window shows them and the
// image bytes at their positions. Nothing the unit did not report is written: an A/F unit's
// table is either all there or marked as not read.
//
// Reading is strict: anything but a whole, consistent file of this format and a version this
// program knows is refused with a message that says what is wrong.
class CalibrationFile
{
    Q_DECLARE_TR_FUNCTIONS(CalibrationFile)
public:
    static constexpr int kVersion = 1;
    // A calibration takes a few kilobytes; anything much larger is no calibration, and is not
    // read into memory to find that out.
    static constexpr qint64 kMaxSize = 1024 * 1024;
    static QString format() { return QStringLiteral("orvane-calibration"); }
    static QString suffix() { return QStringLiteral("orvcal"); }
    // "Orvane 1.0.0": the application's version, or the one it was built as.
    static QString programName();

    logic::Calibration calibration;
    QDateTime saved;
    QString program;

    QByteArray toJson() const;
    // Written atomically: a temporary file beside `path`, flushed, then renamed over it, so
    // that a failure leaves any earlier file as it was. False with the reason.
    bool save(const QString &path, QString *error) const;

    // The file, or what is wrong with it.
    static CalibrationRead fromJson(const QByteArray &bytes);
    static CalibrationRead load(const QString &path);

    // What is wrong with a calibration whose bytes and values disagree.
    static QString describe(const logic::CalibrationProblem &problem);
};

struct CalibrationRead
{
    std::optional<CalibrationFile> file;
    QString error; // empty when the file was read
};

#pragma once

#include "logic/calibration.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

// How a message names both values of a setting that a restore reads or leaves, in the window
// and on the command line alike.
namespace settingtext {

// "Dwell: ECU 150, file 200"; a side without the setting, or with no value to show, reads "—".
QString bothValues(const std::string &label, const std::optional<std::string> &ecu,
                   const std::optional<std::string> &file);

struct Difference
{
    std::string key;
    QString line; // bothValues
};

// A line for every setting whose values differ between what the unit reports and the file, and
// for every setting of the file the unit does not report (a table not read), in the unit's order.
std::vector<Difference> differences(const logic::Calibration &ecu, const logic::Calibration &file);

// The lines alone.
QStringList lines(const std::vector<Difference> &differences);

} // namespace settingtext

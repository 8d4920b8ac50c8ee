/*
 * Words the messages that set a setting's value on the unit beside its value in a file. value puts
 * a dash in place of a missing or empty text, bothValues joins the two with the label, differences
 * picks the rows of logic::compareCalibrations worth reporting, and lines keeps only their texts.
 */
#include "calibration/settingtext.h"

#include <QCoreApplication>

namespace settingtext {

namespace {

// A setting one side lacks and one with an empty shown text both read as the dash.
QString value(const std::optional<std::string> &shown)
{
    if (!shown || shown->empty())
        return QCoreApplication::translate("SettingText", "—");
    return QString::fromStdString(*shown);
}

} // namespace

QString bothValues(const std::string &label, const std::optional<std::string> &ecu,
                   const std::optional<std::string> &file)
{
    return QCoreApplication::translate("SettingText", "%1: ECU %2, file %3")
        .arg(QString::fromStdString(label), value(ecu), value(file));
}

std::vector<Difference> differences(const logic::Calibration &ecu, const logic::Calibration &file)
{
    std::vector<Difference> found;
    for (const logic::ComparisonRow &row : logic::compareCalibrations(ecu, file).rows)
        if (row.differs || (!row.ecu && row.file))
            found.push_back({row.key, bothValues(row.label, row.ecu, row.file)});
    return found;
}

QStringList lines(const std::vector<Difference> &differences)
{
    QStringList list;
    for (const Difference &d : differences)
        list << d.line;
    return list;
}

} // namespace settingtext

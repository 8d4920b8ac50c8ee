#pragma once

#include "logic/calibration.h"
#include "record/jobstore.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QPrinter;

// What a workshop prints on its reports, from the settings file's [report] section:
//   workshop=Gasworks Ltd
//   address=12 Mill Road\nSpringfield      (\n starts a new line)
//   logo=/home/bench/logo.png             (relative: beside the settings file)
//   checklist=Leak test;Coolant hoses;... (items separated by ;)
struct ReportSettings
{
    QString workshop;
    QString address; // lines separated by '\n'
    QString logo;    // a picture's path; empty for none
    QStringList checklist;
    friend bool operator==(const ReportSettings &, const ReportSettings &) = default;
};

// The checks of a gas-kit installation a technician ticks by hand, when the settings name none.
QStringList defaultChecklist();

// The [report] section of the settings file at `path`. What is not set stays empty, except the
// checklist, which is defaultChecklist() unless `checklist=` is given (then its items; an empty
// value for none). `error` says what is wrong when the file cannot be read or the logo cannot
// be used; what could be read is still returned, so that a report can be made without the logo.
ReportSettings readReportSettings(const QString &path, QString *error = nullptr);

// The logo of `path` as the report draws it, or a null image with the reason in `error` (empty
// for an empty path). Only a regular file of a reasonable size is read, so that a named pipe
// or a huge picture cannot stall the report.
QImage loadReportLogo(const QString &path, QString *error = nullptr);

// What one job's installation report shows.
struct InstallationReport
{
    Job job;
    std::optional<logic::Calibration> asFound;
    std::optional<logic::Calibration> asLeft;
    ReportSettings settings;
    QDateTime made;
};

// The report of `job` from its restore points: as left is the newest "as left" point; as
// found the first "as found" point of the same unit (the same model byte and lot date), or, when
// no Write left in the job, the first "as found" point. Points of another job are left out.
InstallationReport makeInstallationReport(const Job &job, const std::vector<RestorePoint> &points,
                                          ReportSettings settings, QDateTime made);

// The report as a PDF of A4 pages (one or two for a unit's calibration and a usual checklist),
// written atomically: a failure leaves no file, and any earlier file at `path` as it was. False
// with the reason in `error`.
bool writeInstallationReport(const InstallationReport &report, const QString &path, QString *error);

// The same pages on a printer the print dialog has set up.
void printInstallationReport(const InstallationReport &report, QPrinter *printer);

#pragma once

#include "record/jobrecorder.h"
#include "record/jobstore.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CompareDialog;
class JobPanel;
class MainWindow;
class QAction;
class QLabel;
class QMenu;
class QPrinter;
class QWidget;
class WorkshopTools;
struct InstallationReport;

// Where the jobs are kept: `given` (--jobs-db) when set, else the settings file's
// [jobs] database=, else the default SQLite file. Nothing, with `error`, when the settings file
// cannot be read.
std::optional<QString> jobStoreLocation(const std::optional<QString> &given, QString *error);

// The job of a vehicle's plate for a run without a window: the one opened today and still open,
// or a new one. The store is opened at `location`; when it cannot be used, `problem` says so in
// one sentence and the job is kept for this run only (the recorder is always there).
struct OpenedJob
{
    std::unique_ptr<JobStore> store;
    std::optional<JobRecorder> recorder;
    bool created = false;
    QString problem;
};
OpenedJob openJobOfPlate(const std::optional<QString> &location, const Vehicle &vehicle,
                         std::function<QDateTime()> now,
                         std::function<void(const QString &)> storeFailed);

// The job's installation report, with the workshop's settings, as a PDF written atomically.
InstallationReport jobReport(const JobRecorder &job, const QDateTime &made);
bool writeJobReport(const JobRecorder &job, const QString &path, QString *error);

// Workshop jobs in the window: File → New job… (Ctrl+J) asks for the vehicle; Jobs → Open…
// finds an earlier job; Jobs → Show job shows the open job's restore points and attachments,
// from which a point can be restored or compared; File → Installation report… writes its PDF and
// File → Print installation report… prints it. While a job is open the title and a field of the
// status line name its plate, and the job records what the link and the tools do: the
// calibration of each unit when first met ("as found"), what the unit reports as each Write
// leaves ("as left"), calibrations saved and restored, datalogs started.
//
// The store is opened at first use. One that cannot be opened is said once; a new job is then
// kept until the program ends, and the window works as without jobs.
class JobTools : public QObject
{
    Q_OBJECT
public:
    // What the tools ask of the technician; tests answer instead.
    struct Services
    {
        // The vehicle of a new job, or nothing when cancelled. Default: the vehicle dialog.
        std::function<std::optional<Vehicle>(QWidget *parent, const Vehicle &initial)> askVehicle;
        // An earlier job to open, or nothing. Default: the job browser over the store.
        std::function<std::optional<qint64>(QWidget *parent, JobStore &store)> chooseJob;
        // The report's file; empty when cancelled. Default: a file dialog.
        std::function<QString(QWidget *parent, const QString &suggested)> reportFileName;
        // Prints a report. Default: the print dialog.
        std::function<void(QWidget *parent, const InstallationReport &report)> print;
        std::function<void(QWidget *parent, const QString &title, const QString &text)> warn;
        std::function<QDateTime()> now;
    };

    // `location`: the store as the command line gives it (--jobs-db), or nothing for the
    // settings' one.
    JobTools(MainWindow &window, WorkshopTools &tools, std::optional<QString> location,
             QObject *parent = nullptr);
    JobTools(MainWindow &window, WorkshopTools &tools, std::optional<QString> location,
             Services services, QObject *parent = nullptr);
    ~JobTools() override;

    QAction *newJobAction() const { return m_newJob; }
    QAction *openJobAction() const { return m_openJob; }
    QAction *showJobAction() const { return m_showJob; }
    QAction *closeJobAction() const { return m_closeJob; }
    QAction *reportAction() const { return m_report; }
    QAction *printAction() const { return m_print; }

    // The open job, or null.
    const JobRecorder *job() const { return m_job ? &*m_job : nullptr; }
    JobPanel *panel() const;
    QLabel *statusField() const { return m_status; }

    // --job PLATE with the window: the vehicle's job of today, or a new one.
    void openJobOfPlate(const QString &plate);

public slots:
    void newJob();
    void openJob();
    void showJob();
    void closeJob();
    void writeReport();
    void printReport();

signals:
    void jobChanged();

private:
    JobStore *store();
    void setJob(std::optional<JobRecorder> job);
    void refresh();
    void storeFailed(const QString &message);
    void restorePoint(const RestorePoint &point);
    void compareWithUnit(const RestorePoint &point);
    QString portText() const;
    QString pointName(const RestorePoint &point) const;

    MainWindow &m_window;
    WorkshopTools &m_tools;
    std::optional<QString> m_location;
    Services m_services;
    std::unique_ptr<JobStore> m_store;
    bool m_storeTried = false;
    std::optional<JobRecorder> m_job;
    QAction *m_newJob = nullptr;
    QAction *m_openJob = nullptr;
    QAction *m_showJob = nullptr;
    QAction *m_closeJob = nullptr;
    QAction *m_report = nullptr;
    QAction *m_print = nullptr;
    QLabel *m_status = nullptr;
    QPointer<JobPanel> m_panel;
    QString m_reportFolder;
};

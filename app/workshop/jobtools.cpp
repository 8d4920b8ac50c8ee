/*
 * Connects workshop jobs to the main window. Free functions find and open the job store for runs
 * without a window and build or write a job's installation report. JobTools fills in any missing
 * Services with the real dialogs and adds the File and Jobs actions; most of them run through
 * outsideYield. It records into the open JobRecorder what the unit, the calibration tools and the
 * datalog report. The store is opened lazily, at most once. refresh() is the one place that brings
 * the actions, title, status field and JobPanel in line with m_job.
 */
#include "workshop/jobtools.h"

#include "link/configfolder.h"
#include "link/linksession.h"
#include "link/mscom.h"
#include "link/settingsfile.h"
#include "workshop/calibrationtools.h"
#include "workshop/comparedialog.h"
#include "workshop/datalog.h"
#include "workshop/installationreport.h"
#include "workshop/jobdialogs.h"
#include "workshop/mainwindow.h"
#include "workshop/messageboxsink.h"
#include "workshop/plaintext.h"
#include "workshop/savefiledialog.h"
#include "workshop/unstoredchangesview.h"
#include "workshop/workshoptools.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStatusBar>

#include <utility>

// A given location is returned as is, untrimmed. Otherwise the settings value is trimmed, and a
// missing key gives an empty string. `error` is written only when the settings file cannot be
// read, and that is the only case that returns nothing.
std::optional<QString> jobStoreLocation(const std::optional<QString> &given, QString *error)
{
    if (given)
        return given;
    QString why;
    const std::optional<QString> set =
        readSetting(settingsFilePath(), QStringLiteral("jobs"), QStringLiteral("database"), &why);
    if (!why.isEmpty()) {
        *error = why;
        return std::nullopt;
    }
    return set.value_or(QString()).trimmed();
}

// Each step may fail, and `error` keeps the latest reason. The result always holds a recorder,
// stored when possible and unstored otherwise, and `problem` is set exactly when it is unstored.
OpenedJob openJobOfPlate(const std::optional<QString> &location, const Vehicle &vehicle,
                         std::function<QDateTime()> now,
                         std::function<void(const QString &)> storeFailed)
{
    OpenedJob result;
    QString error;
    const std::optional<QString> where = jobStoreLocation(location, &error);
    if (where) {
        JobStore::Opened opened = JobStore::open(*where);
        result.store = std::move(opened.store);
        error = opened.error;
    }
    // A recorder that cannot be opened also drops the store, so a non-null result.store always
    // means the job is recorded in it.
    if (result.store) {
        QString problem;
        result.recorder = JobRecorder::openOrCreate(*result.store, vehicle, now, storeFailed,
                                                    &result.created, &problem);
        if (!result.recorder) {
            error = problem;
            result.store.reset();
        }
    }
    if (!result.recorder) {
        result.recorder = JobRecorder::unstored(vehicle, std::move(now));
        // The unstored job always counts as created, because nothing earlier could be found.
        result.created = true;
        result.problem =
            QCoreApplication::translate("JobTools", "jobs are not recorded in a store: %1; the "
                                                    "job is kept for this run only.")
                .arg(error);
    }
    return result;
}

// The report settings are read from the settings file again on every call, so edits to them apply
// to the next report.
InstallationReport jobReport(const JobRecorder &job, const QDateTime &made)
{
    return makeInstallationReport(job.job(), job.restorePoints(),
                                  readReportSettings(settingsFilePath()), made);
}

// The report is stamped with the current time. The window's path uses Services::now instead.
bool writeJobReport(const JobRecorder &job, const QString &path, QString *error)
{
    return writeInstallationReport(jobReport(job, QDateTime::currentDateTime()), path, error);
}

JobTools::JobTools(MainWindow &window, WorkshopTools &tools, std::optional<QString> location,
                   QObject *parent)
    : JobTools(window, tools, std::move(location), Services{}, parent)
{}

// Each missing service is replaced on its own, so a test can supply only the ones it answers.
JobTools::JobTools(MainWindow &window, WorkshopTools &tools, std::optional<QString> location,
                   Services services, QObject *parent)
    : QObject(parent), m_window(window), m_tools(tools), m_location(std::move(location)),
      m_services(std::move(services))
{
    if (!m_services.askVehicle)
        m_services.askVehicle = [](QWidget *parent,
                                   const Vehicle &initial) -> std::optional<Vehicle> {
            VehicleDialog dialog(initial, VehicleDialog::Purpose::NewJob, parent);
            if (dialog.exec() != QDialog::Accepted)
                return std::nullopt;
            return dialog.vehicle();
        };
    if (!m_services.chooseJob)
        m_services.chooseJob = [](QWidget *parent, JobStore &store) -> std::optional<qint64> {
            JobBrowser browser(
                [&store](const JobSearch &search) {
                    FoundJobs found;
                    found.jobs = store.findJobs(search, &found.error);
                    return found;
                },
                parent);
            if (browser.exec() != QDialog::Accepted)
                return std::nullopt;
            return browser.chosenJob();
        };
    if (!m_services.reportFileName)
        m_services.reportFileName = [](QWidget *parent, const QString &suggested) {
            return askSaveFileName(parent, tr("Installation report"), suggested,
                                   tr("PDF documents (*.pdf);;All files (*)"),
                                   QStringLiteral("pdf"));
        };
    if (!m_services.print)
        m_services.print = [](QWidget *parent, const InstallationReport &report) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setPageSize(QPageSize(QPageSize::A4));
            QPrintDialog dialog(&printer, parent);
            dialog.setWindowTitle(tr("Print installation report"));
            if (dialog.exec() == QDialog::Accepted)
                printInstallationReport(report, &printer);
        };
    if (!m_services.warn)
        m_services.warn = [](QWidget *parent, const QString &title, const QString &text) {
            showWarning(parent, title, text);
        };
    if (!m_services.now)
        m_services.now = [] { return QDateTime::currentDateTime(); };

    // A dialog may open: never inside a handler that lets events run (a decode's).
    const auto later = [this](void (JobTools::*slot)()) {
        // The returned handler runs the slot only once the window is outside a yielding handler,
        // and `this` is the context, so a queued call is dropped once JobTools is gone.
        return [this, slot] { m_window.outsideYield([this, slot] { (this->*slot)(); }, this); };
    };
    m_newJob = new QAction(tr("New &job\u2026"), this);
    m_newJob->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    connect(m_newJob, &QAction::triggered, this, later(&JobTools::newJob));
    m_report = new QAction(tr("Installation &report\u2026"), this);
    connect(m_report, &QAction::triggered, this, later(&JobTools::writeReport));
    m_print = new QAction(tr("&Print installation report\u2026"), this);
    connect(m_print, &QAction::triggered, this, later(&JobTools::printReport));
    // The separator comes before New job, Installation report and Print installation report in the
    // File menu.
    m_window.addFileSeparator();
    for (QAction *action : {m_newJob, m_report, m_print})
        m_window.addFileAction(action);

    QMenu *jobs = m_window.addMenu(tr("&Jobs"));
    m_openJob = jobs->addAction(tr("&Open\u2026"));
    connect(m_openJob, &QAction::triggered, this, later(&JobTools::openJob));
    m_showJob = jobs->addAction(tr("&Show job"));
    // Show job is connected directly, without outsideYield, because it only shows the non-modal
    // panel.
    connect(m_showJob, &QAction::triggered, this, &JobTools::showJob);
    m_closeJob = jobs->addAction(tr("&Close job"));
    connect(m_closeJob, &QAction::triggered, this, later(&JobTools::closeJob));

    // The field is hidden until refresh() finds a job open.
    m_status = ui::plainLabel(new QLabel(m_window.statusBar()));
    m_status->setObjectName(QStringLiteral("jobStatus"));
    m_status->hide();
    m_window.statusBar()->addPermanentWidget(m_status);

    // The unit's reports come in the middle of the receive path; the store is written after.
    UnstoredChangesView &units = m_window.unstored();
    connect(
        &units, &UnstoredChangesView::unitMet, this,
        [this](const logic::Calibration &c) {
            // m_job is tested when the queued call is delivered, so a report queued before Close
            // job is dropped rather than recorded into the next job.
            if (m_job) {
                m_job->unitMet(c, portText());
                refresh();
            }
        },
        Qt::QueuedConnection);
    connect(
        &units, &UnstoredChangesView::tableReported, this,
        [this](const logic::Calibration &c) {
            if (m_job) {
                m_job->tableReported(c);
                refresh();
            }
        },
        Qt::QueuedConnection);
    connect(
        &units, &UnstoredChangesView::writeLeft, this,
        [this](const logic::Calibration &c) {
            if (m_job) {
                m_job->writeLeft(c);
                refresh();
            }
        },
        Qt::QueuedConnection);
    CalibrationTools &calibration = m_tools.calibration();
    // The saved path is recorded as absolute, so the attachment still names the file if the
    // working folder changes.
    connect(&calibration, &CalibrationTools::saved, this, [this](const QString &path) {
        if (m_job) {
            m_job->attach(AttachmentKind::CalibrationSaved, QFileInfo(path).absoluteFilePath(),
                          tr("saved as the ECU reported it"));
            refresh();
        }
    });
    connect(&calibration, &CalibrationTools::restoreEnded, this,
            [this](const QString &source, const QString &outcome) {
                if (!m_job)
                    return;
                // A source that is no existing file is recorded as given, so the attachment keeps
                // whatever name the restore came from.
                const QFileInfo file(source);
                m_job->attach(AttachmentKind::CalibrationRestored,
                              file.exists() ? file.absoluteFilePath() : source, outcome);
                refresh();
            });
    // Restore from a point is offered while a unit reports.
    const auto updatePanel = [this] {
        if (m_panel)
            m_panel->updateActions();
    };
    // The panel asks canRestore() again when the link is lost, when a unit is met and when a
    // restore ends. The unitMet connection is queued like the recording one above it, so the panel
    // updates after the job has recorded the unit.
    connect(&m_window.session(), &LinkSession::linkLost, this, updatePanel);
    connect(&units, &UnstoredChangesView::unitMet, this, updatePanel, Qt::QueuedConnection);
    connect(&calibration, &CalibrationTools::restoreEnded, this, updatePanel);
    // Only the start of a datalog is attached. Stopping it records nothing.
    connect(&m_tools.datalog(), &Datalog::runningChanged, this, [this](bool running) {
        if (m_job && running) {
            m_job->attach(AttachmentKind::DatalogStarted,
                          QFileInfo(m_tools.datalog().path()).absoluteFilePath(),
                          tr("datalog started"));
            refresh();
        }
    });
    // No job is open yet, so this first refresh disables the job actions and hides the status
    // field.
    refresh();
}

// The panel's parent is the window, not this object, so it is deleted here. Otherwise it would
// outlive JobTools while its services still capture `this`. Disconnecting first stops the window,
// tools and session from calling back into a half-destroyed object.
JobTools::~JobTools()
{
    m_window.unstored().disconnect(this);
    m_tools.calibration().disconnect(this);
    m_tools.datalog().disconnect(this);
    m_window.session().disconnect(this);
    delete m_panel.data();
}

JobPanel *JobTools::panel() const
{
    return m_panel;
}

// m_storeTried makes the open happen once. A failure is warned about once, and every later call
// returns null silently.
JobStore *JobTools::store()
{
    if (m_store || m_storeTried)
        return m_store.get();
    m_storeTried = true;
    QString error;
    if (const std::optional<QString> where = jobStoreLocation(m_location, &error)) {
        JobStore::Opened opened = JobStore::open(*where);
        m_store = std::move(opened.store);
        error = opened.error;
    }
    if (!m_store)
        m_services.warn(&m_window, tr("Jobs"),
                        tr("The job store cannot be used: %1\n\nOrvane goes on without it: a new "
                           "job is kept until Orvane closes, and not recorded.")
                            .arg(error));
    return m_store.get();
}

// The recorder may report a failed write from inside the receive path, so the warning waits until
// the window is outside any yielding handler.
void JobTools::storeFailed(const QString &message)
{
    m_window.outsideYield([this, message] { m_services.warn(&m_window, tr("Jobs"), message); },
                          this);
}

// A cancelled dialog or a plate that is blank after trimming leaves the current job untouched.
// When the store exists but createJob fails, the technician is warned and the job is kept
// unstored. When there is no store at all, store() has already warned.
void JobTools::newJob()
{
    const std::optional<Vehicle> vehicle = m_services.askVehicle(&m_window, Vehicle{});
    if (!vehicle || vehicle->plate.trimmed().isEmpty())
        return;
    std::optional<JobRecorder> job;
    if (JobStore *s = store()) {
        QString error;
        std::optional<Job> created = s->createJob(*vehicle, m_services.now(), &error);
        if (created)
            job.emplace(s, std::move(*created), std::vector<RestorePoint>{},
                        std::vector<Attachment>{}, m_services.now,
                        [this](const QString &m) { storeFailed(m); });
        else
            m_services.warn(&m_window, tr("New job"),
                            tr("The job could not be recorded: %1\n\nIt is kept until Orvane "
                               "closes.")
                                .arg(error));
    }
    if (!job)
        job = JobRecorder::unstored(*vehicle, m_services.now);
    setJob(std::move(job));
}

// Only the plate is known here, so a job created by this call starts with every other vehicle
// field empty.
void JobTools::openJobOfPlate(const QString &plate)
{
    Vehicle vehicle;
    vehicle.plate = plate;
    std::optional<JobRecorder> job;
    if (JobStore *s = store()) {
        bool created = false;
        QString error;
        job = JobRecorder::openOrCreate(
            *s, vehicle, m_services.now, [this](const QString &m) { storeFailed(m); }, &created,
            &error);
        if (!job)
            m_services.warn(&m_window, tr("Jobs"),
                            tr("The job of %1 could not be opened: %2").arg(plate, error));
    }
    if (!job)
        job = JobRecorder::unstored(vehicle, m_services.now);
    setJob(std::move(job));
}

// Without a store there is nothing to browse; store() has already said why, so this returns
// quietly. A loaded job is shown in the panel at once.
void JobTools::openJob()
{
    JobStore *s = store();
    if (!s)
        return;
    const std::optional<qint64> id = m_services.chooseJob(&m_window, *s);
    if (!id)
        return;
    QString error;
    std::optional<JobRecorder> job = JobRecorder::load(
        *s, *id, m_services.now, [this](const QString &m) { storeFailed(m); }, &error);
    if (!job) {
        m_services.warn(&m_window, tr("Open job"), tr("The job could not be read: %1").arg(error));
        return;
    }
    setJob(std::move(job));
    showJob();
}

// The new job meets a unit that is already reporting, so an "as found" point is taken without
// waiting for the next connection.
void JobTools::setJob(std::optional<JobRecorder> job)
{
    m_job = std::move(job);
    // A unit already reporting is met by the new job now, as it would be on connecting.
    if (m_job)
        if (const auto now = m_tools.calibration().reported())
            m_job->unitMet(*now, portText());
    refresh();
    emit jobChanged();
}

// The record is closed before it is dropped. Closing the panel deletes it (WA_DeleteOnClose), and
// m_panel then becomes null.
void JobTools::closeJob()
{
    if (!m_job)
        return;
    m_job->close();
    m_job.reset();
    if (m_panel)
        m_panel->close();
    refresh();
    emit jobChanged();
}

// The panel is created on demand and deleted when it closes, so each Show job after a close builds
// a fresh one.
void JobTools::showJob()
{
    if (!m_job)
        return;
    if (!m_panel) {
        JobPanel::Services services;
        // Restoring is offered only while a unit has reported a calibration and no restore is
        // running.
        services.canRestore = [this] {
            return m_tools.calibration().reported().has_value() &&
                   !m_tools.calibration().restoring();
        };
        // A vehicle dialog left open after Close job gets this message back and stays open,
        // instead of editing a job that no longer exists.
        services.onVehicleEdited = [this](const Vehicle &vehicle) -> QString {
            if (!m_job)
                return tr("The job was closed.");
            m_job->editVehicle(vehicle);
            refresh();
            return {};
        };
        m_panel = new JobPanel(std::move(services), &m_window);
        m_panel->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_panel, &JobPanel::restoreRequested, this, &JobTools::restorePoint);
        connect(m_panel, &JobPanel::compareWithUnitRequested, this, &JobTools::compareWithUnit);
        connect(m_panel, &JobPanel::closeJobRequested, this, &JobTools::closeJob);
    }
    refresh();
    m_panel->show();
    m_panel->raise();
}

QString JobTools::pointName(const RestorePoint &point) const
{
    // m_job must be set here; both callers check it first. Example: a point named "As found 10:02"
    // of plate AB123 gives "As found 10:02 (job AB123)".
    return tr("%1 (job %2)").arg(restorePointName(point), m_job->job().vehicle.plate);
}

void JobTools::restorePoint(const RestorePoint &point)
{
    if (!m_job)
        return;
    // Restoring is deferred like the menu actions, while comparing below runs at once.
    m_window.outsideYield(
        [this, point] {
            m_tools.calibration().restoreCalibration(point.calibration, pointName(point));
        },
        this);
}

void JobTools::compareWithUnit(const RestorePoint &point)
{
    if (!m_job)
        return;
    m_tools.calibration().compareCalibration(point.calibration, pointName(point));
}

void JobTools::writeReport()
{
    if (!m_job)
        return;
    const Job &job = m_job->job();
    // Example: plate "AB 12-3" opened on 2026-12-13 gives "report-AB 12-3-2026-12-13.pdf", and the
    // replacement turns the space into "_". Any character outside letters, digits, '.', '_' and
    // '-' is replaced the same way.
    QString suggested =
        tr("report-%1-%2.pdf").arg(job.vehicle.plate, job.opened.date().toString(Qt::ISODate));
    suggested.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    suggested = QDir(dialogFolder(m_reportFolder)).filePath(suggested);
    const QString path = m_services.reportFileName(&m_window, suggested);
    if (path.isEmpty())
        return;
    // The folder is remembered, even if the write then fails, so the next report dialog opens
    // there.
    m_reportFolder = QFileInfo(path).absolutePath();
    QString error;
    if (!writeInstallationReport(jobReport(*m_job, m_services.now()), path, &error)) {
        m_services.warn(
            &m_window, tr("Installation report"),
            tr("The report could not be written to %1:\n%2").arg(ui::quotedField(path), error));
        return;
    }
    m_tools.showTransient(tr("Installation report written to %1").arg(QFileInfo(path).fileName()));
}

void JobTools::printReport()
{
    // Whether anything is printed is left to the print service. With no job open, nothing happens.
    if (m_job)
        m_services.print(&m_window, jobReport(*m_job, m_services.now()));
}

QString JobTools::portText() const
{
    // The port is read again on each call, so a unit met after a port change records the new port.
    return tr("port %1").arg(m_window.serial().commPort());
}

void JobTools::refresh()
{
    const bool open = m_job.has_value();
    m_showJob->setEnabled(open);
    m_closeJob->setEnabled(open);
    m_report->setEnabled(open);
    m_print->setEnabled(open);
    const QString plate = open ? m_job->job().vehicle.plate : QString();
    m_window.setJobName(plate);
    const QString text =
        open ? (m_job->stored() ? tr("Job %1").arg(plate) : tr("Job %1 (not recorded)").arg(plate))
             : QString();
    m_status->setText(text);
    m_status->setAccessibleDescription(text);
    m_status->setVisible(open);
    // The panel is refreshed only while both it and a job exist. After Close job the panel is
    // already closing, and it is left as it is.
    if (m_panel && m_job) {
        m_panel->setJob(m_job->job(), m_job->restorePoints(), m_job->attachments());
        m_panel->updateActions();
    }
}

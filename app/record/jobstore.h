#pragma once

#include "logic/calibration.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The vehicle a job is for, as the technician enters it. Only the plate is required.
struct Vehicle
{
    QString plate;
    QString vin;
    QString makeModel;
    std::optional<qint64> odometerKm;
    QString customerName;
    QString customerPhone;
    QString kitSerial;
    QString technician;
    QString notes;
    friend bool operator==(const Vehicle &, const Vehicle &) = default;
};

// One vehicle on one day. The unit's model, lot date and port come from the link once a unit is
// identified in the job; `closed` is null while the job is open.
struct Job
{
    qint64 id = 0;
    Vehicle vehicle;
    QDateTime opened;
    QDateTime closed;
    QString unitModel; // "VR-606 (A/F)", as the window shows it
    QString unitLot;   // "2024-03-21"
    QString port;      // the port number or the device it was reached on
    bool isOpen() const { return closed.isNull(); }
    friend bool operator==(const Job &, const Job &) = default;
};

enum class RestorePointKind {
    AsFound, // what a unit reported when first identified in the job
    AsLeft,  // what the unit reported after a Write left
};

// A calibration a job can go back to.
struct RestorePoint
{
    qint64 id = 0;
    qint64 jobId = 0;
    RestorePointKind kind = RestorePointKind::AsFound;
    QDateTime at;
    logic::Calibration calibration;
    friend bool operator==(const RestorePoint &, const RestorePoint &) = default;
};

enum class AttachmentKind {
    CalibrationSaved,
    CalibrationRestored,
    DatalogStarted,
};

// A file the job touched: a calibration saved or restored, a datalog started; `outcome` says
// what happened in a sentence ("restored 6 settings, verified").
struct Attachment
{
    qint64 id = 0;
    qint64 jobId = 0;
    AttachmentKind kind = AttachmentKind::CalibrationSaved;
    QDateTime at;
    QString path;
    QString outcome;
    friend bool operator==(const Attachment &, const Attachment &) = default;
};

// Which jobs to list: `text` is found, ignoring case, in the plate, the VIN or the customer's
// name (empty: any); `day`, when set, is the day the job was opened (local time).
struct JobSearch
{
    QString text;
    std::optional<QDate> day;
    int limit = 500;
};

// The workshop's record of jobs, in a database through QtSql: a SQLite file by default
// (created on first use), or one PostgreSQL server shared by several benches. The schema has a
// version, and migrations in code take an older store to this program's; a store from a newer
// program is refused, never written. Every write is one transaction: a job's record is never
// half written. A failure gives nothing (or false) and the reason in `error`.
class JobStore
{
    Q_DECLARE_TR_FUNCTIONS(JobStore)
public:
    struct Opened
    {
        std::unique_ptr<JobStore> store; // null when it could not be opened
        QString error;                   // one sentence: what is wrong, and where
    };

    // The schema version this program writes.
    static constexpr int kSchemaVersion = 1;

    // `location`: empty for defaultLocation(); a file path, or "sqlite:" followed by one; or
    // "postgresql://user@host:port/database" (every part but the database may be left out, as
    // libpq allows). A URL that carries a password is refused: the password comes from
    // ~/.pgpass or the PG* environment variables, never from a settings file or a command line.
    static Opened open(const QString &location);
    // $XDG_DATA_HOME/orvane/jobs.sqlite (~/.local/share/orvane/jobs.sqlite).
    static QString defaultLocation();

    ~JobStore();
    JobStore(const JobStore &) = delete;
    JobStore &operator=(const JobStore &) = delete;

    // Where the store is, for messages.
    QString location() const;

    std::optional<Job> createJob(const Vehicle &vehicle, const QDateTime &opened, QString *error);
    bool updateVehicle(qint64 jobId, const Vehicle &vehicle, QString *error);
    bool setUnit(qint64 jobId, const QString &model, const QString &lot, const QString &port,
                 QString *error);
    bool closeJob(qint64 jobId, const QDateTime &closed, QString *error);
    std::optional<Job> job(qint64 jobId, QString *error) const;
    // The newest job of `plate` (ignoring case and spaces) opened on `day` and still open.
    std::optional<Job> openJobOf(const QString &plate, const QDate &day, QString *error) const;
    // Newest first.
    std::vector<Job> findJobs(const JobSearch &search, QString *error) const;

    std::optional<qint64> addRestorePoint(qint64 jobId, RestorePointKind kind, const QDateTime &at,
                                          const logic::Calibration &calibration, QString *error);
    // An "as found" point joined by the table frame that came after it.
    bool replaceCalibration(qint64 pointId, const logic::Calibration &calibration, QString *error);
    // Oldest first.
    std::vector<RestorePoint> restorePoints(qint64 jobId, QString *error) const;

    std::optional<qint64> addAttachment(qint64 jobId, AttachmentKind kind, const QDateTime &at,
                                        const QString &path, const QString &outcome,
                                        QString *error);
    // Oldest first.
    std::vector<Attachment> attachments(qint64 jobId, QString *error) const;

private:
    struct Private;
    explicit JobStore(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};

#pragma once

#include "record/jobstore.h"

#include <QCoreApplication>

#include <functional>
#include <optional>
#include <vector>

// What a job records as the link and the tools go: a unit's calibration when it is first met in
// the job ("as found"), what it reports when a Write leaves ("as left"), and the files the job
// touched. It keeps its own copy of the job, so that a store that fails, or none at all, loses
// nothing of the run: the report is made from the copy. Each failure to store is reported once,
// through `storeFailed`, and the job goes on.
class JobRecorder
{
    Q_DECLARE_TR_FUNCTIONS(JobRecorder)
public:
    // `store` may be null (no store could be opened): the job is kept for this run only.
    JobRecorder(JobStore *store, Job job, std::vector<RestorePoint> points,
                std::vector<Attachment> attachments, std::function<QDateTime()> now,
                std::function<void(const QString &)> storeFailed);

    // The job of the vehicle's plate opened today and still open, or a new one (`created`).
    // Nothing, with `error`, when the store cannot read or write it.
    static std::optional<JobRecorder> openOrCreate(JobStore &store, const Vehicle &vehicle,
                                                   std::function<QDateTime()> now,
                                                   std::function<void(const QString &)> failed,
                                                   bool *created, QString *error);
    // A job without a store.
    static JobRecorder unstored(const Vehicle &vehicle, std::function<QDateTime()> now);
    // A job from the store, with its restore points and attachments.
    static std::optional<JobRecorder> load(JobStore &store, qint64 jobId,
                                           std::function<QDateTime()> now,
                                           std::function<void(const QString &)> failed,
                                           QString *error);

    const Job &job() const { return m_job; }
    const std::vector<RestorePoint> &restorePoints() const { return m_points; }
    const std::vector<Attachment> &attachments() const { return m_attachments; }
    bool stored() const { return m_store != nullptr; }

    // A unit was identified and `reported` is its first report, on `port`. The first time this
    // unit (model byte and lot date) is met in the job, it is its "as found"; the job takes its
    // model, lot date and port.
    void unitMet(const logic::Calibration &reported, const QString &port);
    // The unit met last reported its table: its "as found" of this run takes the cells.
    void tableReported(const logic::Calibration &reported);
    // A Write left while the unit reported `reported`.
    void writeLeft(const logic::Calibration &reported);
    void attach(AttachmentKind kind, const QString &path, const QString &outcome);
    void editVehicle(const Vehicle &vehicle);
    void close();

private:
    void failed(const QString &error);
    void addPoint(RestorePointKind kind, const logic::Calibration &reported);

    JobStore *m_store = nullptr;
    Job m_job;
    std::vector<RestorePoint> m_points;
    std::vector<Attachment> m_attachments;
    std::function<QDateTime()> m_now;
    std::function<void(const QString &)> m_storeFailed;
    // The "as found" point made in this run for the unit met last, while its table is to come.
    std::optional<std::size_t> m_waitingForTable;
};

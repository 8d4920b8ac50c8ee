/*
 * Keeps one job's record in memory and mirrors each change into a JobStore while one is held.
 * openOrCreate, load and unstored build the recorder; unitMet, tableReported, writeLeft, attach,
 * editVehicle and close then change the copy and, after that, the store. unitMet may leave a
 * pending point index that the next tableReported consumes, so a table that arrives later fills
 * the "as found" point made just before. The first failed store call drops the store pointer, and
 * every later call changes memory only.
 */
#include "record/jobrecorder.h"

#include <utility>

JobRecorder::JobRecorder(JobStore *store, Job job, std::vector<RestorePoint> points,
                         std::vector<Attachment> attachments, std::function<QDateTime()> now,
                         std::function<void(const QString &)> storeFailed)
    : m_store(store), m_job(std::move(job)), m_points(std::move(points)),
      m_attachments(std::move(attachments)), m_now(std::move(now)),
      m_storeFailed(std::move(storeFailed))
{}

std::optional<JobRecorder> JobRecorder::openOrCreate(JobStore &store, const Vehicle &vehicle,
                                                     std::function<QDateTime()> now,
                                                     std::function<void(const QString &)> failed,
                                                     bool *created, QString *error)
{
    const QDateTime at = now();
    // The error is cleared first because openJobOf tells "no open job today" from "could not read"
    // only by whether it sets `error`.
    error->clear();
    *created = false;
    std::optional<Job> job = store.openJobOf(vehicle.plate, at.date(), error);
    // No job and a non-empty error is a failed read; no job and an empty error means none is open
    // today, so one is created below.
    if (!job && !error->isEmpty())
        return std::nullopt;
    // An open job is reloaded through load so that its restore points and attachments come with
    // it; `created` stays false.
    if (job)
        return load(store, job->id, std::move(now), std::move(failed), error);
    job = store.createJob(vehicle, at, error);
    if (!job)
        return std::nullopt;
    *created = true;
    return JobRecorder(&store, std::move(*job), {}, {}, std::move(now), std::move(failed));
}

JobRecorder JobRecorder::unstored(const Vehicle &vehicle, std::function<QDateTime()> now)
{
    Job job;
    job.vehicle = vehicle;
    job.opened = now();
    // No callback is given: with a null store no store call is made, so failed never runs.
    return JobRecorder(nullptr, std::move(job), {}, {}, std::move(now), {});
}

std::optional<JobRecorder> JobRecorder::load(JobStore &store, qint64 jobId,
                                             std::function<QDateTime()> now,
                                             std::function<void(const QString &)> failed,
                                             QString *error)
{
    std::optional<Job> job = store.job(jobId, error);
    if (!job)
        return std::nullopt;
    // From here an empty list is a valid answer, so the error text alone tells success from
    // failure; it must start empty.
    error->clear();
    std::vector<RestorePoint> points = store.restorePoints(jobId, error);
    if (!error->isEmpty())
        return std::nullopt;
    std::vector<Attachment> attachments = store.attachments(jobId, error);
    if (!error->isEmpty())
        return std::nullopt;
    return JobRecorder(&store, std::move(*job), std::move(points), std::move(attachments),
                       std::move(now), std::move(failed));
}

void JobRecorder::failed(const QString &error)
{
    // A record that misses a step is worse than one that stops: after the first failure the
    // store keeps what it had, and this run goes on in memory.
    m_store = nullptr;
    // Every store call is guarded by m_store, which is now null, so this report is made at most
    // once per recorder. An unstored recorder has no callback, hence the check.
    if (m_storeFailed)
        m_storeFailed(tr("The job %1 is no longer recorded in the job store: %2")
                          .arg(m_job.vehicle.plate, error));
}

void JobRecorder::unitMet(const logic::Calibration &reported, const QString &port)
{
    // Meeting any unit cancels a table still awaited for the previous one, so a later table cannot
    // land on the wrong point.
    m_waitingForTable.reset();
    const QString model = QString::fromStdString(reported.unit.model);
    const QString lot = QString::fromStdString(reported.unit.lot);
    // The store is written only when model, lot or port changed, so meeting the same unit again on
    // the same port costs no write.
    if (m_job.unitModel != model || m_job.unitLot != lot || m_job.port != port) {
        m_job.unitModel = model;
        m_job.unitLot = lot;
        m_job.port = port;
        QString error;
        if (m_store && !m_store->setUnit(m_job.id, model, lot, port, &error))
            failed(error);
    }
    // One "as found" per unit per job: if one of this unit is already among the points, loaded
    // from the store included, nothing is added.
    for (const RestorePoint &point : m_points)
        if (point.kind == RestorePointKind::AsFound &&
            logic::sameUnit(point.calibration.unit, reported.unit))
            return;
    addPoint(RestorePointKind::AsFound, reported);
    // Remembers the new point's index, e.g. with two points already it is 2, so tableReported can
    // fill it in.
    if (reported.table == logic::TableState::NotRead)
        m_waitingForTable = m_points.size() - 1;
}

void JobRecorder::tableReported(const logic::Calibration &reported)
{
    if (!m_waitingForTable)
        return;
    // The wait is taken and cleared in one step, so a table is applied at most once, even when the
    // check below refuses it.
    RestorePoint &point = m_points[*std::exchange(m_waitingForTable, std::nullopt)];
    if (!logic::sameUnit(point.calibration.unit, reported.unit) ||
        reported.table != logic::TableState::Read)
        return;
    point.calibration = reported;
    QString error;
    // An id of 0 marks a point with no row in the store (its insert failed or there was no store),
    // so there is nothing to replace.
    if (m_store && point.id != 0 && !m_store->replaceCalibration(point.id, reported, &error))
        failed(error);
}

void JobRecorder::writeLeft(const logic::Calibration &reported)
{
    addPoint(RestorePointKind::AsLeft, reported);
}

void JobRecorder::addPoint(RestorePointKind kind, const logic::Calibration &reported)
{
    // The point is kept in memory whether or not the store took it; a failed insert leaves its id
    // unset and drops the store.
    RestorePoint point;
    point.jobId = m_job.id;
    point.kind = kind;
    point.at = m_now();
    point.calibration = reported;
    if (m_store) {
        QString error;
        const auto id = m_store->addRestorePoint(m_job.id, point.kind, point.at, reported, &error);
        if (id)
            point.id = *id;
        else
            failed(error);
    }
    m_points.push_back(std::move(point));
}

void JobRecorder::attach(AttachmentKind kind, const QString &path, const QString &outcome)
{
    Attachment attachment;
    attachment.jobId = m_job.id;
    attachment.kind = kind;
    attachment.at = m_now();
    attachment.path = path;
    attachment.outcome = outcome;
    if (m_store) {
        QString error;
        const auto id =
            m_store->addAttachment(m_job.id, kind, attachment.at, path, outcome, &error);
        if (id)
            attachment.id = *id;
        else
            failed(error);
    }
    m_attachments.push_back(std::move(attachment));
}

void JobRecorder::editVehicle(const Vehicle &vehicle)
{
    m_job.vehicle = vehicle;
    QString error;
    if (m_store && !m_store->updateVehicle(m_job.id, vehicle, &error))
        failed(error);
}

void JobRecorder::close()
{
    // Only an open job is closed, so a second call keeps the first close time and never asks the
    // store.
    if (!m_job.isOpen())
        return;
    m_job.closed = m_now();
    QString error;
    if (m_store && !m_store->closeJob(m_job.id, m_job.closed, &error))
        failed(error);
}

/*
 * Runs one headless save, restore or identify job over a HeadlessLink and turns the link's signals
 * into progress and error lines through the Output callbacks. start() loads the restore file if
 * there is one, starts the answer timer and opens the port. The first live frame that yields a
 * reported calibration stops the timer and dispatches by action. During a restore, each later live
 * or table frame feeds the RestoreRun through followRestore until it finishes; endRestore then
 * checks the results, sends Write if asked and picks the status. Every ending goes through
 * finish(), which sets m_finished so that later signals are ignored, and queues the port close and
 * finished().
 */
#include "headless/calibrationjob.h"

#include "calibration/calibrationfile.h"
#include "calibration/settingtext.h"
#include "link/headlesslink.h"

#include <QDateTime>
#include <QMetaObject>

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

namespace {

// Converts the bytes as UTF-8 using the string's size rather than a terminator, so the whole
// buffer is taken.
QString text(const std::string &s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

CalibrationJob::CalibrationJob(const PortResolver &ports, Options options,
                               logic::EditorRanges formRanges, Output output, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_formRanges(formRanges),
      m_out(std::move(output)), m_link(std::make_unique<HeadlessLink>(ports))
{
    // Fires once, kAnswerTimeMs after start(); onNoAnswer ignores it if the unit has already
    // reported or the job has ended.
    m_answerTimer.setSingleShot(true);
    m_answerTimer.setInterval(kAnswerTimeMs);
    connect(&m_answerTimer, &QTimer::timeout, this, &CalibrationJob::onNoAnswer);

    // Every handler below runs inside the runner's receive path or its session's reports:
    // nothing here lets events run, and the job ends only after the frame (finish()).
    connect(m_link.get(), &HeadlessLink::identified, this, [this] {
        // A unit identified anew may be in another mode: a table read before is not its table.
        m_table.clear();
    });
    // The readback rows are dropped: only the raw bytes are kept, and reported() rebuilds the
    // calibration from them and m_table.
    connect(m_link.get(), &HeadlessLink::liveFrame, this,
            [this](const logic::LiveFrame &frame, const std::vector<logic::ReadbackRow> &) {
                onLiveFrame(frame.bytes);
            });
    // A table frame replaces the stored table whole, and during a restore it counts as a frame for
    // staging the next write, as a live frame does.
    connect(m_link.get(), &HeadlessLink::tableFrame, this, [this](const logic::FrameBytes &frame) {
        m_table.assign(frame.begin(), frame.end());
        followRestore();
    });
    // Forwarded only while a restore run exists and the job has not finished, so sends reported
    // after finish() leave the run as it stopped.
    connect(m_link.get(), &HeadlessLink::parameterSent, this,
            [this](const protocol::HostFrame &frame) {
                if (m_run && !m_finished)
                    m_run->onParameterSent(frame);
            });
    // Ends nothing by itself: onNoAnswer appends this reason to its line if the unit never
    // reports.
    connect(m_link.get(), &HeadlessLink::unitNotIdentified, this, [this](std::uint8_t modelByte) {
        m_lastFailure =
            tr("the unit answered with model byte %1, which names no unit this program knows")
                .arg(modelByte);
    });
    connect(m_link.get(), &HeadlessLink::linkLost, this, &CalibrationJob::onLinkLost);
    connect(m_link.get(), &HeadlessLink::failed, this, &CalibrationJob::onFailed);
}

CalibrationJob::~CalibrationJob() = default;

void CalibrationJob::start()
{
    if (m_options.action == Action::Restore) {
        // Read and checked before the port opens: a file that is refused sends nothing.
        CalibrationRead read = CalibrationFile::load(m_options.file);
        // An empty file field means the load refused the file, and read.error gives the reason;
        // the port is never opened.
        if (!read.file) {
            m_out.error(
                tr("%1 is not restored: %2 Nothing was sent.").arg(m_options.file, read.error));
            finish(JobStatus::FileRefused);
            return;
        }
        m_file = std::move(read.file->calibration);
    }
    // The answer time runs from here, so it covers both opening the port and the unit's first
    // report.
    m_answerTimer.start();
    m_link->connectTo(m_options.port);
}

std::optional<logic::Calibration> CalibrationJob::reported() const
{
    // Nothing until a live frame has arrived; after that, the result is whatever
    // reportedCalibration builds from the latest frame and the table, which can still be empty.
    if (!m_live)
        return std::nullopt;
    return logic::reportedCalibration(*m_live, m_table);
}

logic::EditorRanges CalibrationJob::editorRanges() const
{
    // As the window's sliders: the form's range, with the Max the identification gave.
    logic::EditorRanges ranges = m_formRanges;
    // Only editors for which the link has a Max override the form's range; the others keep the
    // form's value. Example: a form Max of 100 with a sliderMax of 80 gives 80.
    for (const logic::Editor e : logic::kEditors)
        if (const auto max = m_link->sliderMax(e))
            ranges.set(e, *max);
    return ranges;
}

void CalibrationJob::onLiveFrame(const logic::FrameBytes &frame)
{
    // Frames after finish() are dropped, so a late frame cannot stage a write or start the job
    // again.
    if (m_finished)
        return;
    m_live = frame;
    // Once started, a frame only advances a restore; dispatch by action happens only on the first
    // frame that yields a report.
    if (m_started) {
        followRestore();
        return;
    }
    const auto unit = reported();
    // A frame the logic cannot turn into a calibration leaves the job waiting while the answer
    // timer keeps running.
    if (!unit)
        return;
    m_started = true;
    // Stopped before the dispatch, so a save or restore that runs past the answer time is not
    // ended as NoAnswer.
    m_answerTimer.stop();
    onFirstReport(*unit);
}

void CalibrationJob::onFirstReport(const logic::Calibration &unit)
{
    m_out.progress(tr("connected: %1, lot %2").arg(text(unit.unit.model), text(unit.unit.lot)));
    if (m_out.unitMet)
        m_out.unitMet(unit);
    // Identify ends right after the connected line and unitMet.
    switch (m_options.action) {
    case Action::Save:
        save(unit);
        break;
    case Action::Restore:
        beginRestore(unit);
        break;
    case Action::Identify:
        finish(JobStatus::Done);
        break;
    }
}

void CalibrationJob::save(const logic::Calibration &unit)
{
    CalibrationFile file;
    file.calibration = unit;
    file.saved = QDateTime::currentDateTime();
    file.program = CalibrationFile::programName();
    QString error;
    // A file that cannot be written ends with FileRefused, as jobstatus.h lists for an unwritable
    // file.
    if (!file.save(m_options.file, &error)) {
        m_out.error(tr("the calibration could not be saved to %1: %2").arg(m_options.file, error));
        finish(JobStatus::FileRefused);
        return;
    }
    // The table state in the report decides whether the line says the turbo table was not read.
    m_out.progress(unit.table == logic::TableState::NotRead
                       ? tr("saved %1 (the turbo table was not read)").arg(m_options.file)
                       : tr("saved %1").arg(m_options.file));
    if (m_out.saved)
        m_out.saved(m_options.file);
    finish(JobStatus::Done);
}

void CalibrationJob::beginRestore(const logic::Calibration &unit)
{
    // m_file is set in start() for Restore, the only action that reaches here.
    const logic::Calibration &wanted = *m_file;
    if (unit.unit.modelCode != wanted.unit.modelCode) {
        m_out.error(tr("%1 is not restored: it was saved from a %2 (model code %3); the ECU is a "
                       "%4 (model code %5). Nothing was sent.")
                        .arg(m_options.file, text(wanted.unit.model))
                        .arg(wanted.unit.modelCode)
                        .arg(text(unit.unit.model))
                        .arg(unit.unit.modelCode));
        finish(JobStatus::FileRefused);
        return;
    }
    logic::RestorePlan plan;
    try {
        // The plan uses the link's current service mode and the identified slider ranges. Any
        // std::exception it throws is reported as a refusal, and m_run has not been created, so
        // nothing is sent.
        plan = logic::planRestore(unit, wanted, m_link->state().serviceMode, editorRanges());
    } catch (const std::exception &e) {
        m_out.error(tr("%1 is not restored: %2 Nothing was sent.")
                        .arg(m_options.file, QString::fromStdString(e.what())));
        finish(JobStatus::FileRefused);
        return;
    }
    // Skips do not stop the restore: each becomes an error line, and their count later turns a
    // Done into NotVerified.
    m_skipped = static_cast<int>(plan.skips.size());
    for (const logic::RestoreSkip &s : plan.skips)
        m_out.error(tr("left as the ECU holds it: %1 (%2 in the file): %3")
                        .arg(text(s.label), text(s.file), m_out.skipText(s.reason)));
    // An empty plan with no skips means the unit already holds the file's values (Done). If every
    // difference was skipped, nothing can be restored (NotVerified). Example: 3 differing
    // settings, all skipped, gives status 5.
    if (plan.writes.empty()) {
        if (m_skipped == 0) {
            m_out.progress(tr("nothing to restore"));
            recordRestore(tr("nothing to restore: the ECU holds the file's values"));
            finish(JobStatus::Done);
        } else {
            m_out.error(tr("nothing of %1 can be restored.").arg(m_options.file));
            finish(JobStatus::NotVerified);
        }
        return;
    }
    const int total = static_cast<int>(plan.writes.size());
    m_out.progress(total == 1 ? tr("restoring 1 setting") : tr("restoring %1 settings").arg(total));
    // From here m_run exists; that is what the parameterSent handler, onLinkLost, onFailed and
    // abort test.
    m_run.emplace(std::move(plan));
    // The frame that started the restore stages its first write, as the next ones will.
    followRestore();
}

void CalibrationJob::followRestore()
{
    // m_ending stops staging between the run finishing and the queued endRestore.
    if (m_finished || m_ending || !m_run)
        return;
    const auto now = reported();
    if (!now)
        return;
    // Each accepted frame lets the run check what the unit reports back and stage its next write
    // through the link's staging state.
    m_run->onAcceptedFrame(m_link->stagingState(), *now);
    if (m_run->phase() != logic::RestoreRun::Phase::Finished)
        return;
    // Set before queuing, so frames that arrive in between are ignored.
    m_ending = true;
    // Write is a command of its own: it goes after the frame that finished the restore.
    QMetaObject::invokeMethod(this, &CalibrationJob::endRestore, Qt::QueuedConnection);
}

void CalibrationJob::endRestore()
{
    // A link loss or an abort may have finished the job between the queueing and this call.
    if (m_finished || !m_run)
        return;
    const std::vector<logic::RestoreWrite> notTaken = m_run->notTaken();
    const auto unitNow = reported();
    // Every value that still differs from the file, as the unit reports it now: those sent and
    // not taken, and those the restore left as they were.
    const auto listDifferences = [&] {
        // Without a report, only the writes that were sent and not taken can be listed, with the
        // value each was meant to take.
        if (!unitNow) {
            for (const logic::RestoreWrite &w : notTaken)
                m_out.error(tr("not taken: %1").arg(settingtext::bothValues(w.label, {}, w.shown)));
            return;
        }
        // A difference counts as not taken when a not-taken write has the same key; any other is a
        // value the restore did not send, such as a skipped setting.
        for (const settingtext::Difference &d : settingtext::differences(*unitNow, *m_file)) {
            const bool sent =
                std::any_of(notTaken.begin(), notTaken.end(),
                            [&](const logic::RestoreWrite &w) { return w.key == d.key; });
            m_out.error(sent ? tr("not taken: %1").arg(d.line)
                             : tr("still differs: %1").arg(d.line));
        }
    };
    // A single value not taken makes the restore NotVerified, and Write is never sent.
    if (!notTaken.empty()) {
        listDifferences();
        m_out.error(tr("%1 of the values sent did not take; the ECU reports otherwise. Write was "
                       "not sent.")
                        .arg(notTaken.size()));
        recordRestore(tr("%1 of %2 settings did not take; not stored")
                          .arg(notTaken.size())
                          .arg(m_run->total()));
        finish(JobStatus::NotVerified);
        return;
    }
    m_out.progress(tr("verified"));
    if (m_options.write) {
        // The command leaves on the line before write() returns; the port is closed after.
        if (!m_link->write()) {
            m_out.error(tr("the write command could not be sent: the values are not stored."));
            recordRestore(tr("%1 settings restored and verified; Write could not be sent")
                              .arg(m_run->total()));
            finish(JobStatus::LinkLost);
            return;
        }
        m_out.progress(tr("write sent"));
        recordRestore(
            tr("%1 settings restored, verified and stored with Write").arg(m_run->total()));
        // writeLeft gets the report read before Write went out, not a new one.
        if (m_out.writeLeft && unitNow)
            m_out.writeLeft(*unitNow);
    } else {
        recordRestore(
            tr("%1 settings restored and verified; not stored (no Write)").arg(m_run->total()));
    }
    listDifferences();
    // Skipped settings turn a verified restore into NotVerified. Example: 5 written and 1 skipped
    // gives "1 setting of … differs" and status 5.
    if (m_skipped > 0) {
        m_out.error(m_skipped == 1
                        ? tr("1 setting of %1 differs and was left as the ECU holds it.")
                              .arg(m_options.file)
                        : tr("%1 settings of %2 differ and were left as the ECU holds them.")
                              .arg(m_skipped)
                              .arg(m_options.file));
        finish(JobStatus::NotVerified);
        return;
    }
    finish(JobStatus::Done);
}

void CalibrationJob::onLinkLost(logic::LossCause cause)
{
    if (m_finished)
        return;
    // Before any report, a lost link ends nothing: a reconnect is queued, and the answer timer
    // still limits how long the retries go on.
    if (!m_started) {
        // No unit heard yet: it has until the answer time to answer, and is asked again.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked again when the queued call runs, because the job may have ended or
                // started in the meantime.
                if (!m_finished && !m_started)
                    m_link->connectTo(m_options.port);
            },
            Qt::QueuedConnection);
        return;
    }
    // A run in progress is stopped with the link's staging state and recorded with how many
    // settings were sent.
    if (m_run) {
        m_run->stop(m_link->stagingState());
        recordRestore(tr("the link was lost after %1 of %2 settings were sent; not stored")
                          .arg(m_run->sent())
                          .arg(m_run->total()));
    }
    m_out.error(m_run ? tr("the link was lost (%1) after %2 of %3 settings were sent; nothing more "
                           "is sent.")
                            .arg(m_out.lossText(cause))
                            .arg(m_run->sent())
                            .arg(m_run->total())
                      : tr("the link was lost (%1).").arg(m_out.lossText(cause)));
    finish(JobStatus::LinkLost);
}

void CalibrationJob::onFailed(const QString &text)
{
    if (m_finished)
        return;
    // While the port is still open, a failure ends nothing. It is kept for the no-answer line and
    // shown at once only after the unit has reported.
    if (m_link->connected()) {
        m_lastFailure = text;
        if (m_started)
            m_out.error(text);
        return;
    }
    // The port is closed before any report, so the port itself cannot be used: NoAnswer.
    if (!m_started) {
        m_out.error(tr("port %1 cannot be used: %2").arg(m_options.port).arg(text));
        finish(JobStatus::NoAnswer);
        return;
    }
    if (m_run) {
        m_run->stop(m_link->stagingState());
        recordRestore(tr("the link was lost after %1 of %2 settings were sent; not stored")
                          .arg(m_run->sent())
                          .arg(m_run->total()));
    }
    m_out.error(tr("the link was lost: %1").arg(text));
    finish(JobStatus::LinkLost);
}

void CalibrationJob::abort(const QString &why)
{
    if (m_finished)
        return;
    // Only a run still sending or verifying is stopped and recorded; with no run, or a run in
    // another phase, only the reason is shown.
    if (m_run && (m_run->phase() == logic::RestoreRun::Phase::Sending ||
                  m_run->phase() == logic::RestoreRun::Phase::Verifying)) {
        m_run->stop(m_link->stagingState());
        recordRestore(tr("stopped after %1 of %2 settings were sent; not stored")
                          .arg(m_run->sent())
                          .arg(m_run->total()));
        m_out.error(tr("%1 after %2 of %3 settings were sent; Write was not sent.")
                        .arg(why)
                        .arg(m_run->sent())
                        .arg(m_run->total()));
    } else {
        m_out.error(why + QLatin1Char('.'));
    }
    finish(JobStatus::LinkLost);
}

void CalibrationJob::onNoAnswer()
{
    if (m_finished || m_started)
        return;
    // kAnswerTimeMs / 1000 gives whole seconds: 5000 shows as 5 s.
    QString line = tr("no answer from the ECU on port %1 within %2 s")
                       .arg(m_options.port)
                       .arg(kAnswerTimeMs / 1000);
    if (!m_lastFailure.isEmpty())
        line += QStringLiteral(" (%1)").arg(m_lastFailure);
    m_out.error(line + QLatin1Char('.'));
    finish(JobStatus::NoAnswer);
}

void CalibrationJob::recordRestore(const QString &outcome)
{
    // std::exchange returns the old flag and sets it, so only the first outcome of a job reaches
    // the restored callback.
    if (m_out.restored && !std::exchange(m_restoreRecorded, true))
        m_out.restored(m_options.file, outcome);
}

void CalibrationJob::finish(JobStatus status)
{
    // Repeated calls do nothing, so only the first status is ever reported.
    if (m_finished)
        return;
    // Set at once, so every handler sees the job as ended, even though the close and the signal
    // wait for the queued call.
    m_finished = true;
    m_answerTimer.stop();
    // After the frame or the report being handled: the runner may be in the middle of either.
    QMetaObject::invokeMethod(
        this,
        [this, status] {
            // The port is closed before finished() is emitted, so a receiver never sees an open
            // port.
            m_link->close();
            // The status is passed as its int value, the exit status listed in jobstatus.h.
            emit finished(static_cast<int>(status));
        },
        Qt::QueuedConnection);
}

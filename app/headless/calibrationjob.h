#pragma once

#include "headless/jobstatus.h"
#include "link/portresolver.h"
#include "logic/calibration.h"
#include "logic/losscause.h"
#include "logic/receive.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class HeadlessLink;

// Saves a unit's calibration to a file, or restores one, without a window: connects through
// HeadlessLink, waits for the unit to identify itself and then takes the window's path. A save
// writes what the unit reports (an A/F unit's table is not asked for: it is saved as not read)
// atomically; a restore refuses what the window refuses, plans with logic::planRestore for the
// unit as it is (outside service mode, with the sliders' ranges), stages one write per accepted
// frame with logic::RestoreRun and waits for the unit to report each value back, then, when
// asked, sends Write.
//
// Each step is one line through `progress`, each failure one line through `error` (without the
// program's name). finished() tells the exit status once; the port is closed by then.
class CalibrationJob : public QObject
{
    Q_OBJECT
public:
    enum class Action {
        Save,
        Restore,
        Identify, // connect and identify the unit, nothing more (a job's report)
    };
    struct Options
    {
        Action action = Action::Save;
        QString file;
        int port = 1;
        bool write = false; // Restore: send Write once every value is verified
    };
    struct Output
    {
        std::function<void(const QString &)> progress;
        std::function<void(const QString &)> error;
        // Why a job on the link stopped, inside "the link was lost (…)".
        std::function<QString(logic::LossCause)> lossText;
        // Why a restore leaves a differing setting as the unit holds it.
        std::function<QString(logic::SkipReason)> skipText;
        // What a job records, when one is kept (each may be empty): the unit's first report,
        // what it reported as a Write left, a file saved, a file restored and how it went.
        std::function<void(const logic::Calibration &)> unitMet;
        std::function<void(const logic::Calibration &)> writeLeft;
        std::function<void(const QString &path)> saved;
        std::function<void(const QString &path, const QString &outcome)> restored;
    };

    // `formRanges`: each editor's slider range as the form gives it, before the identification
    // sets the Max of some of them.
    CalibrationJob(const PortResolver &ports, Options options, logic::EditorRanges formRanges,
                   Output output, QObject *parent = nullptr);
    ~CalibrationJob() override;

    // Reads the file to restore, then opens the port. Returns at once; finished() follows.
    void start();
    // Ends the job at once, as an ending signal asks: nothing more is staged or sent, and no
    // Write; `why` says what ended it. finished() follows with JobStatus::LinkLost.
    void abort(const QString &why);

signals:
    void finished(int status);

private:
    void onLiveFrame(const logic::FrameBytes &frame);
    void onFirstReport(const logic::Calibration &unit);
    void save(const logic::Calibration &unit);
    void beginRestore(const logic::Calibration &unit);
    void followRestore();
    void endRestore();
    void onLinkLost(logic::LossCause cause);
    void onFailed(const QString &text);
    void onNoAnswer();
    std::optional<logic::Calibration> reported() const;
    logic::EditorRanges editorRanges() const;
    // Tells the job, once, how the restore ended.
    void recordRestore(const QString &outcome);
    // Closes the port and reports `status` once, after the frame being handled.
    void finish(JobStatus status);

    Options m_options;
    logic::EditorRanges m_formRanges;
    Output m_out;
    std::unique_ptr<HeadlessLink> m_link;
    QTimer m_answerTimer;
    std::optional<logic::Calibration> m_file; // Restore: the file's calibration
    std::optional<logic::FrameBytes> m_live;
    std::vector<std::uint8_t> m_table;
    bool m_started = false; // the unit identified itself and the job began
    std::optional<logic::RestoreRun> m_run;
    int m_skipped = 0;     // differing settings the restore leaves as the unit holds them
    bool m_ending = false; // the restore finished; its end is reported after the frame
    QString m_lastFailure;
    bool m_finished = false;
    bool m_restoreRecorded = false;
};

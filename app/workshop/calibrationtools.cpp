/*
 * Coordinates saving, comparing and restoring calibration files against what the connected ECU
 * reports. It keeps the last live frame and table frame from the link events and builds the
 * reported calibration from them; while a comparison dialog follows the unit or a restore runs,
 * each frame feeds that calibration to them. A restore is planned and confirmed in a loop until
 * the plan shown is the plan sent, is then followed through parameter-sent and frame events until
 * it finishes or the link goes, and is ended by a queued call that runs outside any yielding
 * handler. Services left empty fall back to Qt dialogs and the system clock, so tests can replace
 * any of them.
 */
#include "workshop/calibrationtools.h"

#include "calibration/calibrationfile.h"
#include "calibration/settingtext.h"
#include "host/controlhandle.h"
#include "host/controlloader.h"
#include "host/slider.h"
#include "window/editorpanel.h"
#include "workshop/comparedialog.h"
#include "workshop/losstext.h"
#include "workshop/mainwindow.h"
#include "workshop/messageboxsink.h"
#include "workshop/plaintext.h"
#include "workshop/savefiledialog.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Converts a std::string to QString, reading its bytes as UTF-8 as fromStdString does.
QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

// Fills each service left empty with a default that shows a Qt dialog or reads the clock, and
// keeps those given. unstoredChanges gets no default: editsWaiting checks it and falls back to the
// link state itself.
CalibrationTools::Services withDefaults(CalibrationTools::Services s)
{
    const QString filter =
        CalibrationTools::tr("Orvane calibration (*.%1)").arg(CalibrationFile::suffix());
    if (!s.saveFileName)
        s.saveFileName = [filter](QWidget *parent, const QString &suggested) {
            return askSaveFileName(parent, CalibrationTools::tr("Save calibration"), suggested,
                                   filter, CalibrationFile::suffix());
        };
    if (!s.openFileName)
        s.openFileName = [filter](QWidget *parent, const QString &title, const QString &folder) {
            return QFileDialog::getOpenFileName(parent, title, folder,
                                                filter + QStringLiteral(";;") +
                                                    CalibrationTools::tr("All files (*)"));
        };
    if (!s.ask)
        s.ask = [](QWidget *parent, const QString &title, const QString &question) {
            // Cancel is the default button, so only an explicit Yes returns true; Escape and Enter
            // both answer no.
            return askQuestion(parent, title, question, QMessageBox::Yes | QMessageBox::Cancel,
                               QMessageBox::Cancel) == QMessageBox::Yes;
        };
    if (!s.confirmRestore)
        s.confirmRestore = [](QWidget *parent, const RestoreSummary &summary) {
            RestoreDialog dialog(summary, parent);
            return dialog.exec() == QDialog::Accepted;
        };
    if (!s.inform)
        s.inform = [](QWidget *parent, const QString &title, const QString &message) {
            showInformation(parent, title, message);
        };
    if (!s.warn)
        s.warn = [](QWidget *parent, const QString &title, const QString &message) {
            showWarning(parent, title, message);
        };
    // Defaulted so that timeText, suggestedFileName and save can call now() without a check.
    if (!s.now)
        s.now = [] { return QDateTime::currentDateTime(); };
    return s;
}

} // namespace

CalibrationTools::CalibrationTools(MainWindow &window, QObject *parent)
    : CalibrationTools(window, Services{}, parent)
{}

// Creates the three actions, routes their triggers through the window's outsideYield, and
// subscribes to the link's frame and loss signals, which drive all later state.
CalibrationTools::CalibrationTools(MainWindow &window, Services services, QObject *parent)
    : QObject(parent), m_window(window), m_services(withDefaults(std::move(services)))
{
    m_save = new QAction(tr("Save calibration…"), this);
    m_save->setShortcut(QKeySequence::Save);
    m_save->setStatusTip(tr("Save what the ECU reports to a calibration file"));
    m_compare = new QAction(tr("Compare with file…"), this);
    m_compare->setStatusTip(tr("Show a calibration file beside what the ECU reports, or, with no "
                               "ECU connected, beside another calibration file"));
    m_restore = new QAction(tr("Restore from file…"), this);
    m_restore->setStatusTip(tr("Give the ECU the values of a calibration file"));
    // On the window, so that the shortcut works wherever the actions are shown.
    window.addAction(m_save);
    // Each opens a dialog: never inside a handler that lets events run (a decode's).
    const auto outsideYield = [this](void (CalibrationTools::*action)()) {
        // Turns a member function into a slot that hands the call to m_window.outsideYield with
        // this as context, instead of calling it directly from the trigger.
        return
            [this, action] { m_window.outsideYield([this, action] { (this->*action)(); }, this); };
    };
    connect(m_save, &QAction::triggered, this, outsideYield(&CalibrationTools::save));
    connect(m_compare, &QAction::triggered, this, outsideYield(&CalibrationTools::compare));
    connect(m_restore, &QAction::triggered, this, outsideYield(&CalibrationTools::restore));
    // The QPointer lets the window call this after the tools are destroyed; it then gets an empty
    // string, meaning no unfinished work.
    window.setUnfinishedWork([self = QPointer<CalibrationTools>(this)] {
        return self ? self->unfinishedRestore() : QString();
    });

    LinkEvents &events = window.events();
    connect(&events, &LinkEvents::unitIdentified, this, &CalibrationTools::onUnitIdentified);
    connect(&events, &LinkEvents::liveFrame, this,
            [this](const logic::LiveFrame &frame) { onLiveFrame(frame.bytes); });
    connect(&events, &LinkEvents::tableFrame, this, &CalibrationTools::onTableFrame);
    connect(&events, &LinkEvents::parameterSent, this, &CalibrationTools::onParameterSent);
    LinkSession &session = window.session();
    // The three ways the link can go all end in onLinkGone and differ only in the reason text,
    // which appears in the stopped-restore message.
    connect(&session, &LinkSession::linkLost, this, [this](logic::LossCause cause) {
        onLinkGone(tr("the link was lost (%1)").arg(LossText::jobStopped(cause)));
    });
    connect(&session, &LinkSession::connectFailed, this,
            [this] { onLinkGone(tr("the link was lost")); });
    connect(&session, &LinkSession::switchSent, this,
            [this] { onLinkGone(tr("the ECU was switched")); });
    // No live frame yet, so save and restore start disabled and only compare is enabled.
    updateActions();
}

// The dialog is parented to the window, not to this object, so it is deleted here; the QPointer is
// null once the dialog closed and deleted itself.
CalibrationTools::~CalibrationTools()
{
    if (m_dialog)
        delete m_dialog.data();
}

// Empty unless a restore is sending or verifying; e.g. a run of 5 with 2 sent gives "...: 2 of 5
// settings were sent."
QString CalibrationTools::unfinishedRestore() const
{
    if (!restoring())
        return {};
    return tr("The restore from %1 is not finished: %2 of %3 settings were sent.")
        .arg(m_runFile)
        .arg(m_run->sent())
        .arg(m_run->total());
}

// Called from the receive path (followRestore, onLinkGone): the queued call waits until that
// handler returns, and outsideYield then runs endRestore, which shows message boxes.
void CalibrationTools::endRestoreLater()
{
    QMetaObject::invokeMethod(
        this, [this] { m_window.outsideYield([this] { endRestore(); }, this); },
        Qt::QueuedConnection);
}

// A run in Stopped or Finished phase is still held in m_run until endRestore resets it, but no
// longer counts as restoring, so frames and parameter events stop feeding it.
bool CalibrationTools::restoring() const
{
    return m_run && (m_run->phase() == logic::RestoreRun::Phase::Sending ||
                     m_run->phase() == logic::RestoreRun::Phase::Verifying);
}

// Needs a live frame; without a table frame since the last identification or link loss an empty
// span is passed.
std::optional<logic::Calibration> CalibrationTools::reported() const
{
    if (!m_live)
        return std::nullopt;
    const std::span<const std::uint8_t> table =
        m_table ? std::span<const std::uint8_t>(*m_table) : std::span<const std::uint8_t>();
    return logic::reportedCalibration(*m_live, table);
}

// Compare stays enabled with no unit because compare() then compares two files.
void CalibrationTools::updateActions()
{
    const bool unit = m_live.has_value();
    m_save->setEnabled(unit);
    m_compare->setEnabled(true);
    m_restore->setEnabled(unit && !restoring());
}

void CalibrationTools::onUnitIdentified()
{
    // A unit identified anew may be in another mode: a table read before is not its table.
    m_table.reset();
}

// updateActions runs only when the first frame arrives, since only the presence of m_live changes
// what it enables here.
void CalibrationTools::onLiveFrame(const EcuFrameBytes &frame)
{
    const bool first = !m_live;
    m_live = frame;
    if (first)
        updateActions();
    followRestore();
}

void CalibrationTools::onTableFrame(const EcuFrameBytes &frame)
{
    m_table = frame;
    followRestore();
}

void CalibrationTools::followRestore()
{
    // Called in the middle of the receive path: nothing here may let events run. With neither
    // a comparison open nor a restore running nobody reads the settings, and reading them for
    // every frame would cost more than the frame's own decoding.
    const bool dialogFollows = m_dialog && m_dialogFollowsUnit;
    if (!dialogFollows && !restoring())
        return;
    // Can be empty even here: a table frame may arrive before any live frame.
    const auto now = reported();
    if (dialogFollows)
        m_dialog->setUnit(now);
    if (!restoring() || !now)
        return;
    // Kept so endRestore can still list differences after the link is gone and reported() is
    // empty.
    m_runLast = *now;
    m_run->onAcceptedFrame(m_window.linkState(), *now);
    // Finished stops restoring() at once, so later frames are not fed to the run while endRestore
    // waits in the queue.
    if (m_run->phase() == logic::RestoreRun::Phase::Finished)
        endRestoreLater();
}

// Progress and status are emitted only when the sent count moved; m_reportedSent starts at 0 for
// each run, so the first counted write always reports.
void CalibrationTools::onParameterSent(const protocol::HostFrame &frame)
{
    if (!restoring())
        return;
    m_run->onParameterSent(frame);
    if (m_run->sent() == m_reportedSent)
        return;
    m_reportedSent = m_run->sent();
    emit restoreProgress(m_run->sent(), m_run->total());
    // Verifying means every write went out and the run now waits for frames showing the values.
    if (m_run->phase() == logic::RestoreRun::Phase::Verifying)
        emit statusMessage(tr("Restoring %1: all %2 settings sent; waiting for the ECU to report "
                              "them")
                               .arg(m_runFile)
                               .arg(m_run->total()));
    else
        emit statusMessage(tr("Restoring %1: %2 of %3 settings sent")
                               .arg(m_runFile)
                               .arg(m_run->sent())
                               .arg(m_run->total()));
}

// Clearing both frames makes reported() empty, shows a following dialog with no unit and, through
// updateActions, disables save and restore.
void CalibrationTools::onLinkGone(const QString &why)
{
    m_live.reset();
    m_table.reset();
    if (m_dialog && m_dialogFollowsUnit)
        m_dialog->setUnit(std::nullopt);
    // m_stopReason is read by endRestore for the Stopped message.
    if (restoring()) {
        // Nothing is retried on its own: what was staged and not sent is taken back.
        m_run->stop(m_window.linkState());
        m_stopReason = why;
        endRestoreLater();
    }
    updateActions();
}

// Returns when no run is held, so a second queued end does nothing.
void CalibrationTools::endRestore()
{
    if (!m_run)
        return;
    // Copied before the reset so updateActions and any re-entrant restore see no run while the
    // message boxes are open.
    const logic::RestoreRun run = *m_run;
    m_run.reset();
    updateActions();
    // What still differs from the file, as the unit last reported it (before the link went,
    // when it went).
    const QStringList differing = m_runWanted ? settingtext::lines(settingtext::differences(
                                                    reported().value_or(m_runLast), *m_runWanted))
                                              : QStringList();
    // Empty when nothing differs; otherwise a blank line, a heading naming the file and one line
    // per differing setting.
    const QString differingText = differing.isEmpty()
                                      ? QString()
                                      : QStringLiteral("\n\n") +
                                            tr("Still different from %1:").arg(m_runFile) +
                                            QLatin1Char('\n') + differing.join(QLatin1Char('\n'));
    // The status line, the job's record and whoever waits for the end hear of it alike.
    const auto announce = [&](const QString &message, bool complete) {
        // The restoreEnded text carries the differences joined by "; " so it fits on one line.
        emit statusMessage(message);
        emit restoreFinished(complete);
        emit restoreEnded(
            m_runFile,
            differing.isEmpty()
                ? message
                : message + QLatin1Char(' ') +
                      tr("Still different: %1").arg(differing.join(QStringLiteral("; "))));
    };
    const QString title = tr("Restore from file");
    // Only onLinkGone stops a run here, e.g. "The restore from "a.orvcal" stopped at 14:03:07: the
    // link was lost after 3 of 7 settings were sent."
    if (run.phase() == logic::RestoreRun::Phase::Stopped) {
        const QString message =
            tr("The restore from %1 stopped at %2: %3 after %4 of %5 settings were sent.")
                .arg(m_runFile, timeText(), m_stopReason)
                .arg(run.sent())
                .arg(run.total());
        announce(message, false);
        m_services.warn(&m_window, title,
                        message + QStringLiteral("\n\n") +
                            tr("Nothing more is sent. Connect again and restore the file again "
                               "to finish.") +
                            differingText);
        return;
    }
    const std::vector<logic::RestoreWrite> notTaken = run.notTaken();
    // Counts as complete even if differing is not empty: settings the plan skipped may still
    // differ from the file.
    if (notTaken.empty()) {
        // In the plural form the first arg fills %1 with the total, so the remaining %2 and %3
        // take the file and time; with total 1 the singular text's %1 and %2 take them.
        const QString message =
            (run.total() == 1 ? tr("Restored 1 setting from %1 at %2.")
                              : tr("Restored %1 settings from %2 at %3.").arg(run.total()))
                .arg(m_runFile, timeText());
        announce(message, true);
        m_services.inform(&m_window, title,
                          message + QStringLiteral("\n\n") +
                              tr("The ECU reports every value sent. They are not stored yet: "
                                 "press Write to store them.") +
                              differingText);
        return;
    }
    // Some writes went out but the ECU reports other values for them; the count is their number.
    const QString message =
        tr("The restore from %1 ended at %2: %3 of the values sent did not take; the ECU "
           "reports otherwise.")
            .arg(m_runFile, timeText())
            .arg(notTaken.size());
    announce(message, false);
    m_services.warn(&m_window, title, message + differingText);
}

// The upper limit of each editor's slider on the form; an editor with no slider there is left
// unset. planRestore uses these ranges.
logic::EditorRanges CalibrationTools::editorRanges() const
{
    logic::EditorRanges ranges;
    for (logic::Editor e : logic::kEditors) {
        if (ControlHandle *slider = editorSlider(m_window.form(), e))
            ranges.set(e, Slider(slider).max());
    }
    return ranges;
}

// True when any write still waits to be sent, or when the ECU holds unstored changes; a given
// unstoredChanges service replaces the link state's flag.
bool CalibrationTools::editsWaiting() const
{
    const LinkState &state = m_window.linkState();
    const bool pending =
        std::any_of(state.PendingWrite.begin(), state.PendingWrite.end(), [](bool p) { return p; });
    const bool unstored = m_services.unstoredChanges ? m_services.unstoredChanges()
                                                     : m_window.linkState().unstoredChanges;
    return pending || unstored;
}

// 24-hour time to the second, used in status and result messages.
QString CalibrationTools::timeText() const
{
    return m_services.now().toString(QStringLiteral("HH:mm:ss"));
}

QString CalibrationTools::suggestedFileName(const logic::Calibration &c) const
{
    // "VR-606-AF-lot-2024-03-21-20240517-1403.orvcal": the unit, its lot and when.
    QString model = text(c.unit.model);
    // E.g. a model "VR 606/AF " becomes "VR-606-AF-": each run of other characters turns into one
    // dash.
    model.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9-]+")), QStringLiteral("-"));
    // Trailing dashes go, so "VR-606-AF-" becomes "VR-606-AF"; the lot is used as it stands.
    model.remove(QRegularExpression(QStringLiteral("-+$")));
    const QString name = QStringLiteral("%1-lot-%2-%3.%4")
                             .arg(model, text(c.unit.lot),
                                  m_services.now().toString(QStringLiteral("yyyyMMdd-HHmm")),
                                  CalibrationFile::suffix());
    return QDir(folder()).filePath(name);
}

// m_folder holds the folder of the last file saved or opened and is empty until one was.
QString CalibrationTools::folder() const
{
    return dialogFolder(m_folder);
}

// Returns silently without a live frame; the action is disabled then as well.
void CalibrationTools::save()
{
    const QString title = tr("Save calibration");
    if (!m_live)
        return;
    // Asks before saving when the file would not match what is stored or what the technician
    // edited.
    if (editsWaiting()) {
        QString question = tr("The ECU holds values that are not stored, or edits still wait to "
                              "be sent. The file will hold what the ECU reports now.");
        const QStringList lines = m_window.unstoredChangeLines();
        if (!lines.isEmpty())
            question += QStringLiteral("\n\n") + tr("Not stored:") + QLatin1Char('\n') +
                        lines.join(QLatin1Char('\n'));
        if (!m_services.ask(&m_window, title, question + QStringLiteral("\n\n") + tr("Save it?")))
            return;
    }
    // The suggested name comes from what the unit reports before the dialog opens.
    QString path = m_services.saveFileName(&m_window, suggestedFileName(*reported()));
    if (path.isEmpty())
        return;
    // A desktop's own dialog may hand back the bare name it asked about: the file written is
    // another one, so whether to replace that is asked here.
    if (QFileInfo(path).suffix().isEmpty()) {
        // The suffix is appended to the bare name, so the existence check below is made on the
        // name that is actually written.
        path += QLatin1Char('.') + CalibrationFile::suffix();
        const QFileInfo existing(path);
        // exists() is false for a link whose target is missing; isSymLink catches that case too.
        if ((existing.exists() || existing.isSymLink()) &&
            !m_services.ask(&m_window, title,
                            tr("%1 already exists.\n\nReplace it?").arg(existing.fileName())))
            return;
    }
    // The folder is remembered even when the save below fails.
    m_folder = QFileInfo(path).absolutePath();

    // What the unit reports now, after the technician chose the file.
    const auto now = reported();
    // The link may have gone while the file dialog was open.
    if (!now) {
        m_services.warn(&m_window, title,
                        tr("The link was lost before the calibration could be saved. Nothing "
                           "was saved."));
        return;
    }
    CalibrationFile file;
    file.calibration = *now;
    file.saved = m_services.now();
    file.program = CalibrationFile::programName();
    QString error;
    if (!file.save(path, &error)) {
        m_services.warn(
            &m_window, title,
            tr("The calibration could not be saved to %1:\n%2").arg(ui::quotedField(path), error));
        return;
    }
    QString message = tr("Calibration saved to %1 at %2")
                          .arg(ui::quotedField(QFileInfo(path).fileName()), timeText());
    // The file is still written without the turbo table; the status line says so.
    if (now->table == logic::TableState::NotRead)
        message += tr(" (the turbo table was not read)");
    emit statusMessage(message);
    emit saved(path);
}

// Sets *fileName before loading so a load error can name the file; the caller must pass a valid
// pointer. Empty when the dialog was cancelled or the file cannot be used.
std::optional<CalibrationFile> CalibrationTools::openFile(const QString &title, QString *fileName)
{
    const QString path = m_services.openFileName(&m_window, title, folder());
    if (path.isEmpty())
        return std::nullopt;
    m_folder = QFileInfo(path).absolutePath();
    *fileName = ui::quotedField(QFileInfo(path).fileName());
    CalibrationRead read = CalibrationFile::load(path);
    if (!read.file) {
        m_services.warn(&m_window, title, tr("%1 cannot be used:\n%2").arg(*fileName, read.error));
        return std::nullopt;
    }
    return std::move(read.file);
}

// With no unit connected the comparison is between two files, each chosen in turn.
void CalibrationTools::compare()
{
    if (!m_live)
        return compareTwoFiles();
    QString fileName;
    const auto file = openFile(tr("Compare with file"), &fileName);
    if (!file)
        return;
    showComparison(fileName, *file);
}

void CalibrationTools::compareTwoFiles()
{
    QString firstName;
    const auto first = openFile(tr("Compare: the first file"), &firstName);
    if (!first)
        return;
    QString secondName;
    const auto second = openFile(tr("Compare %1 with file").arg(firstName), &secondName);
    if (!second)
        return;
    // False: neither side is the unit, so frames must not update this dialog.
    showDialog(new CompareDialog({firstName, first->calibration}, {secondName, second->calibration},
                                 &m_window),
               false);
}

// Wraps the calibration in a file whose other fields keep their defaults.
void CalibrationTools::compareCalibration(const logic::Calibration &other, const QString &name)
{
    CalibrationFile file;
    file.calibration = other;
    showComparison(name, file);
}

void CalibrationTools::showComparison(const QString &fileName, const CalibrationFile &file)
{
    auto *dialog = new CompareDialog(fileName, file, &m_window);
    dialog->setUnit(reported());
    showDialog(dialog, true);
}

// Only one comparison dialog exists at a time: an open one is deleted first. WA_DeleteOnClose
// makes m_dialog null once the user closes it.
void CalibrationTools::showDialog(CompareDialog *dialog, bool followsUnit)
{
    if (m_dialog)
        delete m_dialog.data();
    m_dialog = dialog;
    m_dialogFollowsUnit = followsUnit;
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->show();
}

// Same guard as the action's enabled state, in case the call arrives after that state changed.
void CalibrationTools::restore()
{
    if (restoring() || !m_live)
        return;
    const QString title = tr("Restore from file");
    QString fileName;
    const auto file = openFile(title, &fileName);
    if (!file)
        return;
    restoreFrom(file->calibration, fileName, title);
}

void CalibrationTools::restoreCalibration(const logic::Calibration &wanted, const QString &name)
{
    if (restoring() || !m_live)
        return;
    restoreFrom(wanted, name, tr("Restore"));
}

void CalibrationTools::restoreFrom(const logic::Calibration &wanted, const QString &fileName,
                                   const QString &title)
{
    // refuse returns void, so "return refuse(...)" both warns and ends restoreFrom with nothing
    // sent.
    const auto refuse = [&](const QString &why) {
        m_services.warn(&m_window, title,
                        tr("%1 is not restored: %2\n\nNothing was sent.").arg(fileName, why));
    };
    auto unit = reported();
    if (!unit)
        return refuse(tr("the link was lost."));
    // A file saved from another model is refused before anything is planned.
    if (unit->unit.modelCode != wanted.unit.modelCode)
        return refuse(tr("it was saved from a %1 (model code %2); the ECU is a %3 (model code %4).")
                          .arg(text(wanted.unit.model))
                          .arg(wanted.unit.modelCode)
                          .arg(text(unit->unit.model))
                          .arg(unit->unit.modelCode));

    // The service mode and slider ranges shape the plan; they are read again after the
    // confirmation.
    const bool serviceMode = m_window.linkState().serviceMode;
    RestoreSummary summary{fileName,
                           *unit,
                           wanted,
                           logic::compareCalibrations(*unit, wanted),
                           logic::planRestore(*unit, wanted, serviceMode, editorRanges()),
                           QString()};
    // No writes means either the ECU already matches or every difference is skipped; skips are
    // listed when there are any.
    if (summary.plan.writes.empty()) {
        QStringList skips;
        for (const logic::RestoreSkip &s : summary.plan.skips)
            skips << restoreSkipLine(s);
        m_services.inform(
            &m_window, title,
            skips.isEmpty()
                ? tr("The ECU already holds the values of %1: nothing to restore.").arg(fileName)
                : tr("Nothing of %1 can be restored; these differ and are left as "
                     "the ECU holds them:\n%2")
                      .arg(fileName, skips.join(QLatin1Char('\n'))));
        return;
    }
    logic::RestorePlan plan;
    // Repeats confirm, re-read and re-plan until the unit and the planned writes equal those
    // shown, rebuilding the summary with a note each time they differ; a cancel ends it with
    // nothing sent.
    for (;;) {
        if (!m_services.confirmRestore(&m_window, summary))
            return;
        // The unit may have changed while the technician read the confirmation: what goes out
        // must be what was agreed to, or it is asked again.
        unit = reported();
        if (!unit)
            return refuse(tr("the link was lost."));
        if (unit->unit.modelCode != wanted.unit.modelCode)
            return refuse(tr("another unit answered: a %1 (model code %2).")
                              .arg(text(unit->unit.model))
                              .arg(unit->unit.modelCode));
        plan = logic::planRestore(*unit, wanted, m_window.linkState().serviceMode, editorRanges());
        if (plan.writes.empty()) {
            m_services.inform(
                &m_window, title,
                tr("The ECU meanwhile holds the values of %1: nothing to restore.").arg(fileName));
            return;
        }
        // Only the unit and the writes are compared; differing skips or comparison lines alone do
        // not ask again.
        if (unit->unit == summary.unit.unit && plan.writes == summary.plan.writes)
            break;
        const QString why = unit->unit == summary.unit.unit
                                ? tr("The ECU's values changed while the summary was open.")
                                : tr("Another unit answered while the summary was open (%1, lot "
                                     "%2).")
                                      .arg(text(unit->unit.model), text(unit->unit.lot));
        summary = RestoreSummary{
            fileName, *unit,
            wanted,   logic::compareCalibrations(*unit, wanted),
            plan,     why + QLatin1Char(' ') + tr("This is the restore as it stands now.")};
    }
    // m_runLast starts as the unit seen at start, so endRestore has values to compare even if no
    // frame arrives.
    m_run.emplace(std::move(plan));
    m_runFile = fileName;
    m_runWanted = wanted;
    m_runLast = *unit;
    // Reset so the first counted write emits progress.
    m_reportedSent = 0;
    m_stopReason.clear();
    updateActions();
    emit restoreProgress(0, m_run->total());
    emit statusMessage(
        tr("Restoring %1: 0 of %2 settings sent").arg(m_runFile).arg(m_run->total()));
}

#pragma once

#include "link/linksession.h"
#include "logic/calibration.h"
#include "window/linkevents.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class CalibrationFile;
class CompareDialog;
class MainWindow;
class QAction;
class QWidget;
struct RestoreSummary;

// Calibration files for the window: Save calibration… writes what the unit reports, Compare
// with file… shows a file beside the unit's values while it streams, and Restore from file…
// gives the unit a file's values, each setting staged as its own editor stages it, one position
// per accepted frame, then checks that the unit reports them. The tools follow the link through
// the window's events and its session; they hand the window three actions and report their
// progress as status lines, so that a menu and a status bar take them as they are.
class CalibrationTools : public QObject
{
    Q_OBJECT
public:
    // What the tools ask of the technician; tests answer instead.
    struct Services
    {
        // The file to save to, `suggested` first; empty when the technician cancels.
        std::function<QString(QWidget *parent, const QString &suggested)> saveFileName;
        // The file to compare with or restore from, looked for in `folder` first; empty when
        // cancelled.
        std::function<QString(QWidget *parent, const QString &title, const QString &folder)>
            openFileName;
        // A question answered with yes (go on) or no.
        std::function<bool(QWidget *parent, const QString &title, const QString &text)> ask;
        // The comparison and what a restore will do; true to go on.
        std::function<bool(QWidget *parent, const RestoreSummary &summary)> confirmRestore;
        // A box that only informs, and one that warns (a refusal, a failure).
        std::function<void(QWidget *parent, const QString &title, const QString &text)> inform;
        std::function<void(QWidget *parent, const QString &title, const QString &text)> warn;
        std::function<QDateTime()> now;
        // Whether the unit holds values that are not stored. Default: parameters went out
        // since the last Write left, across link losses (the window's own flag).
        std::function<bool()> unstoredChanges;
    };

    explicit CalibrationTools(MainWindow &window, QObject *parent = nullptr);
    CalibrationTools(MainWindow &window, Services services, QObject *parent = nullptr);
    ~CalibrationTools() override;

    // "Save calibration…" (Ctrl+S) and "Restore from file…": enabled while an identified unit
    // reports; Restore not while a restore runs. "Compare with file…" always: with no unit it
    // asks for two files and shows them side by side.
    QAction *saveAction() const { return m_save; }
    QAction *compareAction() const { return m_compare; }
    QAction *restoreAction() const { return m_restore; }

    bool restoring() const;
    // While a restore runs: how far it got, as a sentence for a question before closing.
    QString unfinishedRestore() const;
    // The comparison while it is open: with the unit, or of two files.
    CompareDialog *compareDialog() const { return m_dialog; }
    // Where the calibration dialogs (save, compare, restore) open: the folder of the last
    // calibration file saved or opened, else the home folder.
    QString folder() const;
    // What the unit reports now: its last live frame, with the table read on this link.
    std::optional<logic::Calibration> reported() const;

public slots:
    void save();
    void compare();
    void restore();

public:
    // Restores `wanted` as a file's calibration is restored (the same checks, confirmation,
    // staging and verification); `name` stands for the file in what the technician reads.
    void restoreCalibration(const logic::Calibration &wanted, const QString &name);
    // Compares `other` with the unit, as a file's calibration is compared.
    void compareCalibration(const logic::Calibration &other, const QString &name);

signals:
    // A line for the window's status: a save, a restore's progress and its outcome.
    void statusMessage(const QString &text);
    // A restore's progress: writes sent of all it will send.
    void restoreProgress(int sent, int total);
    // A restore ended; `complete` when the unit reported every value it was sent.
    void restoreFinished(bool complete);
    // The same end, with what was restored (a file, or what stands for it) and how it went.
    void restoreEnded(const QString &source, const QString &outcome);
    // A calibration was saved to `path`.
    void saved(const QString &path);

private:
    void onUnitIdentified();
    void onLiveFrame(const EcuFrameBytes &frame);
    void onTableFrame(const EcuFrameBytes &frame);
    void onParameterSent(const protocol::HostFrame &frame);
    void onLinkGone(const QString &why);
    void showComparison(const QString &fileName, const CalibrationFile &file);
    void compareTwoFiles();
    void showDialog(CompareDialog *dialog, bool followsUnit);
    void restoreFrom(const logic::Calibration &wanted, const QString &fileName,
                     const QString &title);
    void followRestore();
    void endRestore();
    // endRestore once the receive path is done, and outside any yield: it shows a box.
    void endRestoreLater();
    void updateActions();
    logic::EditorRanges editorRanges() const;
    bool editsWaiting() const;
    std::optional<CalibrationFile> openFile(const QString &title, QString *fileName);
    QString suggestedFileName(const logic::Calibration &c) const;
    QString timeText() const;

    MainWindow &m_window;
    Services m_services;
    QAction *m_save = nullptr;
    QAction *m_compare = nullptr;
    QAction *m_restore = nullptr;
    QPointer<CompareDialog> m_dialog;
    bool m_dialogFollowsUnit = false; // m_dialog shows the unit beside a file, not two files
    QString m_folder;                 // where the last calibration file was saved or opened

    // This link's reports of the identified unit.
    std::optional<EcuFrameBytes> m_live;
    std::optional<EcuFrameBytes> m_table;

    std::optional<logic::RestoreRun> m_run;
    QString m_runFile;
    std::optional<logic::Calibration> m_runWanted; // the calibration restored
    logic::Calibration m_runLast;                  // the unit's last report while it ran
    int m_reportedSent = 0;                        // the last progress reported
    QString m_stopReason;                          // set when the link went away during the restore
};

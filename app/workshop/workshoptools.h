#pragma once

#include "workshop/calibrationtools.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class ChartWindow;
class Datalog;
class LineCapture;
class MainWindow;
class QAction;
class QLabel;
class QWidget;
struct StartOptions;

// What a workshop expects around the window: calibration files (File → Save calibration…,
// Compare with file…, Restore from file…), the datalog (File → Start datalog… / Stop datalog,
// Ctrl+L, and --datalog), the line capture (--capture), the live charts (View → Charts,
// Ctrl+G), and Port → Assign adapters…. Each tool shows in the status bar while it works.
class WorkshopTools : public QObject
{
    Q_OBJECT
public:
    // What the tools ask of the technician; tests answer instead.
    struct Services
    {
        // The datalog's file, `suggested` first; empty when the technician cancels. Default: a
        // file dialog.
        std::function<QString(QWidget *parent, const QString &suggested)> datalogFileName;
        // A box that warns: a log that cannot be started or stopped writing. Default: a box.
        std::function<void(QWidget *parent, const QString &title, const QString &text)> warn;
        // Opens the Assign adapters dialog. Default: the dialog, modal to the window.
        std::function<void(QWidget *parent)> assignAdapters;
        // What the calibration tools ask. Default: their dialogs.
        CalibrationTools::Services calibration;
    };

    explicit WorkshopTools(MainWindow &window, QObject *parent = nullptr);
    WorkshopTools(MainWindow &window, Services services, QObject *parent = nullptr);
    ~WorkshopTools() override;

    // --datalog (logging from the first accepted frame) and --capture (from now on). False,
    // with the reason in `error`, when a file cannot be written.
    bool applyStartOptions(const StartOptions &options, QString *error);

    CalibrationTools &calibration() { return *m_calibration; }
    Datalog &datalog() { return *m_datalog; }
    LineCapture &capture() { return *m_capture; }
    // "Start datalog…" while no log runs, "Stop datalog" while one does.
    QAction *datalogAction() const { return m_datalogAction; }
    // View → "Charts": the chart window, made at start so that it holds the history from then.
    QAction *chartsAction() const { return m_chartsAction; }
    ChartWindow &charts() { return *m_charts; }

    // How long a passing message (a file saved, a restore's end) stays in the status line.
    static constexpr int kTransientMs = 10000;
    // A passing message in the status line, beside the link's state: it goes after
    // kTransientMs, or when another unit answers.
    void showTransient(const QString &text);
    QLabel *transientField() const { return m_toolStatus; }
    QTimer &transientTimer() { return m_transientTimer; }

private:
    void toggleDatalog();
    void showRecording();

    MainWindow &m_window;
    Services m_services;
    std::unique_ptr<CalibrationTools> m_calibration;
    std::unique_ptr<Datalog> m_datalog;
    std::unique_ptr<LineCapture> m_capture;
    std::unique_ptr<ChartWindow> m_charts;
    QAction *m_datalogAction = nullptr;
    QAction *m_chartsAction = nullptr;
    QLabel *m_toolStatus = nullptr; // the calibration tools' last line, for kTransientMs
    QTimer m_transientTimer;
    std::optional<logic::UnitInfo> m_unit; // the unit the passing message is about
    QLabel *m_recording = nullptr;         // the datalog and the capture while they run
    QString m_datalogFolder;               // where the last datalog from the menu was started
};

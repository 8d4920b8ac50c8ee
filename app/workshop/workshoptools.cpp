/*
 * Wires the workshop tools into the main window: calibration file actions, a datalog toggle, the
 * charts window, adapter assignment, and two status-bar fields, one for short messages that a
 * timer blanks and one for what is being recorded. The file-name, warning and adapter services are
 * injected functions; any left empty gets a dialog-based default, so tests can replace them.
 * Dialogs and warnings run through outsideYield, never directly inside a handler. The destructor
 * cuts this object off from the recorders and the unstored view before members go.
 */
#include "workshop/workshoptools.h"

#include "record/linecapture.h"
#include "workshop/adapterdialog.h"
#include "workshop/calibrationtools.h"
#include "workshop/chartwindow.h"
#include "workshop/commandline.h"
#include "workshop/comparedialog.h"
#include "workshop/datalog.h"
#include "workshop/mainwindow.h"
#include "workshop/messageboxsink.h"
#include "workshop/plaintext.h"
#include "workshop/savefiledialog.h"
#include "workshop/unstoredchangesview.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QStatusBar>

// Delegates with empty Services, so every default below is filled in.
WorkshopTools::WorkshopTools(MainWindow &window, QObject *parent)
    : WorkshopTools(window, Services{}, parent)
{}

WorkshopTools::WorkshopTools(MainWindow &window, Services services, QObject *parent)
    : QObject(parent), m_window(window), m_services(std::move(services))
{
    // Each service left empty is replaced here; one already set is kept as given.
    if (!m_services.datalogFileName)
        m_services.datalogFileName = [](QWidget *parent, const QString &suggested) {
            return askSaveFileName(parent, tr("Start datalog"), suggested,
                                   tr("Datalogs (*.csv);;All files (*)"), QStringLiteral("csv"));
        };
    if (!m_services.warn)
        m_services.warn = [](QWidget *parent, const QString &title, const QString &text) {
            showWarning(parent, title, text);
        };
    if (!m_services.assignAdapters)
        m_services.assignAdapters = [](QWidget *parent) {
            AdapterDialog dialog(parent);
            dialog.exec();
        };

    // The calibration services are passed through as they came, with no default filled in here.
    m_calibration = std::make_unique<CalibrationTools>(m_window, m_services.calibration);
    m_datalog = std::make_unique<Datalog>(m_window);
    m_capture = std::make_unique<LineCapture>(m_window.serial());

    // The three calibration actions go above the separator, the datalog action below it.
    for (QAction *action : {m_calibration->saveAction(), m_calibration->compareAction(),
                            m_calibration->restoreAction()})
        m_window.addFileAction(action);
    m_window.addFileSeparator();
    // The returned action is kept so its text can switch between start and stop.
    m_datalogAction = m_window.addFileAction(tr("Start datalog\u2026"));
    m_datalogAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    // A dialog may open: never inside a handler that lets events run (a decode's).
    connect(m_datalogAction, &QAction::triggered, this,
            [this] { m_window.outsideYield([this] { toggleDatalog(); }, this); });

    m_charts = std::make_unique<ChartWindow>(m_window);
    QMenu *view = m_window.addMenu(tr("&View"));
    m_chartsAction = view->addAction(tr("&Charts"));
    m_chartsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    // Showing the charts opens no dialog, so it is connected directly rather than through
    // outsideYield.
    connect(m_chartsAction, &QAction::triggered, m_charts.get(), &ChartWindow::showAndRaise);

    QAction *assign = m_window.assignAdaptersAction();
    assign->setEnabled(true);
    connect(assign, &QAction::triggered, this, [this] {
        m_window.outsideYield([this] { m_services.assignAdapters(&m_window); }, this);
    });

    m_toolStatus = ui::plainLabel(new QLabel(m_window.statusBar()));
    m_toolStatus->setObjectName(QStringLiteral("toolStatus"));
    m_toolStatus->hide();
    m_window.statusBar()->addPermanentWidget(m_toolStatus);
    // Single-shot: each message restarts it, and the timeout hides the field by passing empty
    // text.
    m_transientTimer.setSingleShot(true);
    m_transientTimer.setInterval(kTransientMs);
    connect(&m_transientTimer, &QTimer::timeout, this, [this] { showTransient(QString()); });
    connect(m_calibration.get(), &CalibrationTools::statusMessage, this,
            &WorkshopTools::showTransient);
    // What was said of one unit is not about the next.
    connect(&m_window.unstored(), &UnstoredChangesView::unitMet, this,
            [this](const logic::Calibration &reported) {
                // Only a change from a known unit clears the message; the first unit met after
                // start leaves it.
                const bool other = m_unit && !logic::sameUnit(*m_unit, reported.unit);
                m_unit = reported.unit;
                if (other)
                    showTransient(QString());
            });

    m_recording = ui::plainLabel(new QLabel(m_window.statusBar()));
    m_recording->setObjectName(QStringLiteral("recordingStatus"));
    m_recording->hide();
    m_window.statusBar()->addPermanentWidget(m_recording);
    connect(m_datalog.get(), &Datalog::runningChanged, this, [this](bool running) {
        m_datalogAction->setText(running ? tr("Stop datalog") : tr("Start datalog\u2026"));
        showRecording();
    });
    connect(m_datalog.get(), &Datalog::sizeChanged, this, &WorkshopTools::showRecording);
    connect(m_capture.get(), &LineCapture::sizeChanged, this, &WorkshopTools::showRecording);
    // The recording field is refreshed at once, while the warning dialog waits for outsideYield.
    const auto warnFailed = [this](const QString &message) {
        showRecording();
        m_window.outsideYield(
            [this, message] { m_services.warn(&m_window, tr("Orvane"), message); }, this);
    };
    connect(m_datalog.get(), &Datalog::failed, this, warnFailed);
    connect(m_capture.get(), &LineCapture::failed, this, warnFailed);
}

WorkshopTools::~WorkshopTools()
{
    // The recorders report their last hand-over as they close their files, one after the
    // other; by then the status bar's field may be about another recorder already gone.
    m_datalog->disconnect(this);
    m_capture->disconnect(this);
    m_calibration->disconnect(this);
    // The calibration tools and the window's unstored view are cut off too, so none of their
    // signals reaches this object while it is destroyed.
    m_window.unstored().disconnect(this);
}

bool WorkshopTools::applyStartOptions(const StartOptions &options, QString *error)
{
    // Read again: a file may have come since the command line was read, or the options were
    // put together by other means.
    if (QString why = recordingFilesProblem(options); !why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    // Capture starts before the datalog; when the datalog then fails, capture is stopped, so a
    // failed call leaves nothing running that it began.
    if (options.capture && !m_capture->start(*options.capture, error))
        return false;
    if (options.datalog &&
        !m_datalog->start(*options.datalog, error, Datalog::StartAt::FirstFrame)) {
        m_capture->stop();
        return false;
    }
    showRecording();
    return true;
}

void WorkshopTools::toggleDatalog()
{
    if (m_datalog->isRunning()) {
        m_datalog->stop();
        return;
    }
    // The suggestion is "datalog.csv" in the last folder used, or in the home folder when that is
    // empty or no longer a folder.
    const QString path = m_services.datalogFileName(
        &m_window, QDir(dialogFolder(m_datalogFolder)).filePath(QStringLiteral("datalog.csv")));
    // An empty path means the dialog was cancelled: nothing starts and the folder is not
    // remembered.
    if (path.isEmpty())
        return;
    QString error;
    if (!m_datalog->start(path, &error)) {
        m_services.warn(&m_window, tr("Orvane"), error);
        return;
    }
    // The folder is remembered only after a successful start, so a file that failed does not move
    // the next suggestion.
    m_datalogFolder = QFileInfo(path).absolutePath();
}

void WorkshopTools::showTransient(const QString &text)
{
    m_toolStatus->setText(text);
    m_toolStatus->setAccessibleDescription(text);
    m_toolStatus->setVisible(!text.isEmpty());
    // A new message restarts the timer, so each one stays up for the full kTransientMs; empty text
    // stops it.
    if (text.isEmpty())
        m_transientTimer.stop();
    else
        m_transientTimer.start();
}

void WorkshopTools::showRecording()
{
    const QLocale locale;
    QStringList parts;
    if (m_datalog->isRunning())
        parts << tr("Datalog %1: %2")
                     .arg(ui::quotedField(QFileInfo(m_datalog->path()).fileName()),
                          locale.formattedDataSize(m_datalog->size()));
    if (m_capture->isRunning())
        parts << tr("Capture: %1").arg(locale.formattedDataSize(m_capture->size()));
    // With neither recorder running the joined text is empty and the field hides; with both, the
    // two parts are separated by a middle dot.
    const QString text = parts.join(QStringLiteral(" \u00b7 "));
    m_recording->setText(text);
    m_recording->setAccessibleDescription(text);
    m_recording->setVisible(!text.isEmpty());
}

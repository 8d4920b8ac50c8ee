#include "headless/calibrationjob.h"
#include "host/controlhandle.h"
#include "host/controlloader.h"
#include "link/portresolver.h"
#include "record/jobrecorder.h"
#include "window/editorcontrols.h"
#include "workshop/commandline.h"
#include "workshop/comparedialog.h"
#include "workshop/fileview.h"
#include "workshop/help.h"
#include "workshop/installationreport.h"
#include "workshop/jobtools.h"
#include "workshop/losstext.h"
#include "workshop/mainwindow.h"
#include "workshop/messageboxsink.h"
#include "workshop/signalwatcher.h"
#include "workshop/translation.h"
#include "workshop/workshoptools.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMessageBox>

#include <csignal>
#include <cstdio>
#include <memory>

// The form's resources live in a static library: they are registered before they are read.
static void initFormResources()
{
    Q_INIT_RESOURCE(orvane);
}

namespace {

// Each editor's slider range as the window's form gives it, before the identification sets the
// Max of some of them: read from the form itself, so that the command line's restore judges a
// value as the window's slider would. False with the reason when the form cannot be read.
bool formEditorRanges(logic::EditorRanges *ranges, QString *error)
{
    initFormResources();
    QFile form(QStringLiteral(":/forms/test.form.json"));
    if (!form.open(QIODevice::ReadOnly)) {
        *error = form.errorString();
        return false;
    }
    const QJsonArray controls = QJsonDocument::fromJson(form.readAll())
                                    .object()
                                    .value(QStringLiteral("controls"))
                                    .toArray();
    for (const logic::Editor e : logic::kEditors) {
        const QString name =
            QString::fromLatin1(editorControls(e).sliderName.data(),
                                static_cast<qsizetype>(editorControls(e).sliderName.size()));
        bool found = false;
        for (const QJsonValue &control : controls) {
            const QJsonObject c = control.toObject();
            if (c.value(QStringLiteral("name")).toString() != name)
                continue;
            const QJsonValue max =
                c.value(QStringLiteral("bag")).toObject().value(QStringLiteral("max"));
            if (!max.isDouble())
                break;
            ranges->set(e, max.toInt());
            found = true;
            break;
        }
        if (!found) {
            *error = QStringLiteral("the form gives the slider %1 no range").arg(name);
            return false;
        }
    }
    return true;
}

// A line for the terminal: text from a file, the command line or the ECU is shown as it is,
// never taken for the terminal's own control sequences (a colour, a cleared screen, a title),
// and a line break in it does not make a line that seems to be the program's.
QByteArray terminalLine(const QString &line)
{
    QString shown;
    shown.reserve(line.size());
    for (const QChar c : line) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            shown += QLatin1Char(' ');
        else if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown.toLocal8Bit() + '\n';
}

// Saves or restores a calibration without a window, to its end: no display is needed.
// `endedBy` tells the signal that ended it (0: none).
int runWithoutWindow(int &argc, char *argv[], const StartOptions &options, int *endedBy)
{
    // A report is drawn with fonts, which need the GUI application, but never a display: one
    // that is named and missing must not stop a job run from a script.
    if (options.report)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app =
        options.report ? std::make_unique<QGuiApplication>(argc, argv)
                       : std::make_unique<QCoreApplication>(argc, argv);
    const Translation translation(QLocale::system());
    const auto errorLine = [](const QString &line) {
        std::fputs(terminalLine(QStringLiteral("orvane: ") + line).constData(), stderr);
    };
    const bool quiet = options.quiet;
    const auto progressLine = [quiet](const QString &line) {
        if (!quiet)
            std::fputs(terminalLine(line).constData(), stderr);
    };
    logic::EditorRanges ranges;
    QString error;
    if (!formEditorRanges(&ranges, &error)) {
        errorLine(error);
        return 1;
    }
    CalibrationJob::Options job;
    job.action = options.save      ? CalibrationJob::Action::Save
                 : options.restore ? CalibrationJob::Action::Restore
                                   : CalibrationJob::Action::Identify;
    job.file = options.save ? *options.save : options.restore.value_or(QString());
    job.port = options.port.value_or(kDefaultPort);
    job.write = options.write;
    CalibrationJob::Output output;
    output.progress = progressLine;
    output.error = errorLine;
    output.lossText = &LossText::jobStopped;
    output.skipText = &skipReasonText;

    // --job: what the run does is recorded in the vehicle's job. A store that cannot be used is
    // said once; the job is then kept for this run only, and the report still made from it.
    std::unique_ptr<JobStore> store;
    std::optional<JobRecorder> recorder;
    if (options.job) {
        const auto now = [] { return QDateTime::currentDateTime(); };
        Vehicle vehicle;
        vehicle.plate = *options.job;
        OpenedJob opened = openJobOfPlate(options.jobsDatabase, vehicle, now, errorLine);
        store = std::move(opened.store);
        recorder = std::move(opened.recorder);
        if (!opened.problem.isEmpty())
            errorLine(opened.problem);
        progressLine(opened.created ? QCoreApplication::translate("JobTools", "new job %1")
                                          .arg(recorder->job().vehicle.plate)
                                    : QCoreApplication::translate("JobTools", "job %1, opened %2")
                                          .arg(recorder->job().vehicle.plate,
                                               QLocale().toString(recorder->job().opened.time(),
                                                                  QLocale::ShortFormat)));
        const QString port = QCoreApplication::translate("JobTools", "port %1").arg(job.port);
        output.unitMet = [&recorder, port](const logic::Calibration &c) {
            recorder->unitMet(c, port);
        };
        output.writeLeft = [&recorder](const logic::Calibration &c) { recorder->writeLeft(c); };
        output.saved = [&recorder](const QString &path) {
            recorder->attach(
                AttachmentKind::CalibrationSaved, QFileInfo(path).absoluteFilePath(),
                QCoreApplication::translate("JobTools", "saved as the ECU reported it"));
        };
        output.restored = [&recorder](const QString &path, const QString &outcome) {
            recorder->attach(AttachmentKind::CalibrationRestored,
                             QFileInfo(path).absoluteFilePath(), outcome);
        };
    }
    CalibrationJob calibration(PortResolver::fromEnvironment(), job, ranges, output);
    QObject::connect(
        &calibration, &CalibrationJob::finished, app.get(),
        [](int status) { QCoreApplication::exit(status); }, Qt::QueuedConnection);
    // An ending signal stops the job between frames and closes the port, as the window's close
    // does; a restore cut short sends no Write.
    SignalWatcher endingSignals;
    QObject::connect(&endingSignals, &SignalWatcher::signalled, &calibration, [&](int signal) {
        calibration.abort(QCoreApplication::translate("SignalWatcher", "ended by %1")
                              .arg(SignalWatcher::signalName(signal)));
    });
    calibration.start();
    int status = QCoreApplication::exec();
    *endedBy = endingSignals.caught();
    if (options.report && recorder) {
        if (status != static_cast<int>(JobStatus::Done)) {
            errorLine(QCoreApplication::translate("JobTools",
                                                  "the report was not written: the job did not "
                                                  "finish."));
        } else if (QString reportError; !writeJobReport(*recorder, *options.report, &reportError)) {
            errorLine(QCoreApplication::translate("JobTools", "the report could not be written "
                                                              "to %1: %2")
                          .arg(*options.report, reportError));
            status = static_cast<int>(JobStatus::FileRefused);
        } else {
            progressLine(QCoreApplication::translate("JobTools", "report written to %1")
                             .arg(*options.report));
        }
    }
    return status;
}

// The calibration window with its controls loaded, or nothing once a box said why not.
std::unique_ptr<MainWindow> loadMainWindow(ControlLoader &controls)
{
    const auto refuse = [](const QString &why) {
        makeMessageBox(QMessageBox::Critical, QStringLiteral("Orvane"), why, QMessageBox::Ok,
                       nullptr)
            ->exec();
    };
    QString error;
    if (!controls.load(&error)) {
        refuse(error);
        return nullptr;
    }
    auto window = std::make_unique<MainWindow>(controls);
    if (!window->isReady()) {
        refuse(window->loadError());
        return nullptr;
    }
    return window;
}

// --view: a file shown without a link, to the end of its window. The window the calibration
// window's tools are made around is never shown: nothing connects.
int runViewer(int &argc, char *argv[], const QString &path)
{
    QApplication app(argc, argv);
    const Translation translation(QLocale::system());

    ControlLoader controls;
    const std::unique_ptr<MainWindow> made = loadMainWindow(controls);
    if (!made)
        return 1;
    MainWindow &window = *made;
    WorkshopTools tools(window);
    MessageBoxSink boxes(nullptr);
    FileView view(tools.charts(), boxes);
    bool refused = false;
    // Said on standard error too, for whoever started it from a terminal or a script; the box
    // has been closed by then.
    QObject::connect(&view, &FileView::failed, &app, [&refused](const QString &why) {
        refused = true;
        std::fputs(terminalLine(QStringLiteral("orvane: ") + why).constData(), stderr);
        QCoreApplication::exit(1);
    });
    view.open(path);
    if (refused)
        return 1;
    // A dialog closed with Escape is only hidden, which does not count as the last window closed.
    if (CompareDialog *comparison = view.comparison())
        QObject::connect(comparison, &QDialog::finished, &app, [] { QCoreApplication::exit(0); });
    const int status = QCoreApplication::exec();
    return refused ? 1 : status;
}

// The window's run, to its end. `endedBy` tells the signal that ended it (0: none).
int runWindow(int &argc, char *argv[], const StartOptions &options, int *endedBy)
{
    QApplication app(argc, argv);
    const Translation translation(QLocale::system());

    ControlLoader controls;
    const std::unique_ptr<MainWindow> made = loadMainWindow(controls);
    if (!made)
        return 1;
    MainWindow &window = *made;
    WorkshopTools tools(window);
    QString error;
    if (!tools.applyStartOptions(options, &error)) {
        std::fprintf(stderr, "orvane: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    // From here on a port may be open: an ending signal closes it as the window's close does.
    // Before, the signal's own action ends the program, with nothing to close.
    SignalWatcher endingSignals;
    endWindowOnSignal(endingSignals, window, [](const QString &line) {
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    });
    JobTools jobs(window, tools, options.jobsDatabase);
    window.applyStartOptions(options);
    window.show();
    if (options.job)
        jobs.openJobOfPlate(*options.job);
    const int status = QApplication::exec();
    *endedBy = endingSignals.caught();
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("orvane"));
    QCoreApplication::setApplicationVersion(orvaneVersion());

    // Read before the application starts: --help, --version and a usage error need no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = readCommandLine(arguments);
    if (!commandLine.options) {
        std::fputs(commandLine.output.toLocal8Bit().constData(), stdout);
        std::fputs(commandLine.error.toLocal8Bit().constData(), stderr);
        return commandLine.exitCode;
    }

    if (commandLine.options->view)
        return runViewer(argc, argv, *commandLine.options->view);

    int endedBy = 0;
    const int status = commandLine.options->windowless()
                           ? runWithoutWindow(argc, argv, *commandLine.options, &endedBy)
                           : runWindow(argc, argv, *commandLine.options, &endedBy);
    if (endedBy != 0) {
        // Everything is closed and written: the program ends as the signal ends it, so that
        // whoever sent it (a shell, a service manager) learns so.
        std::fflush(nullptr);
        std::signal(endedBy, SIG_DFL);
        std::raise(endedBy);
    }
    return status;
}

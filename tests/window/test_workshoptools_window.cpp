// The workshop's tools as the program puts them around the window: their File and Port menu
// items, the datalog started and stopped from the menu, the recording shown in the status bar,
// and what the command line asks of them.

#include "windowfixture.h"

#include "record/linecapture.h"
#include "support/scopedenv.h"
#include "workshop/calibrationtools.h"
#include "workshop/chartwindow.h"
#include "workshop/commandline.h"
#include "workshop/comparedialog.h"
#include "workshop/datalog.h"
#include "workshop/jobtools.h"
#include "workshop/workshoptools.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

namespace {

// The fixture builds WorkshopTools with its services replaced by lambdas. The file dialogs record
// the paths they were offered and return the answers held in the fields, and warnings and adapter
// dialogs are recorded, so each test drives the menus without any dialog appearing.
class WorkshopToolsTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        WorkshopTools::Services services;
        // datalogAnswer starts empty, and an empty answer counts as cancelled, as the first
        // trigger in DatalogStartsAndStopsFromTheMenu shows.
        services.datalogFileName = [this](QWidget *, const QString &suggested) {
            datalogSuggestions.push_back(suggested);
            return datalogAnswer;
        };
        services.warn = [this](QWidget *, const QString &, const QString &text) {
            warnings.push_back(text);
        };
        services.assignAdapters = [this](QWidget *) { ++adapterDialogs; };
        services.calibration.saveFileName = [this](QWidget *, const QString &suggested) {
            calibrationSuggestions.push_back(suggested);
            // With saveAnswer unset, saves get unit-1.orvcal, unit-2.orvcal and so on in the
            // temporary folder, counted by saves.
            return saveAnswer.value_or(
                m_dir.filePath(QStringLiteral("unit-%1.orvcal").arg(++saves)));
        };
        services.calibration.openFileName = [this](QWidget *, const QString &,
                                                   const QString &folder) {
            openFolders.push_back(folder);
            // openAnswers is a queue: each open dialog takes the first entry, and an empty queue
            // answers with an empty path.
            return openAnswers.empty() ? QString() : openAnswers.takeFirst();
        };
        services.calibration.warn = [this](QWidget *, const QString &, const QString &text) {
            warnings.push_back(text);
        };
        tools = std::make_unique<WorkshopTools>(*window, services);
    }

    void TearDown() override
    {
        // tools is reset before the window fixture's own teardown, because it was built on
        // *window.
        tools.reset();
        WindowTest::TearDown();
    }

    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    static QString contents(const QString &file)
    {
        QFile f(file);
        // A missing or unreadable file reads as an empty string.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QString recordingText() const
    {
        const auto *label =
            window->statusBar()->findChild<QLabel *>(QStringLiteral("recordingStatus"));
        // The label counts only while it is shown, so a hidden label that still holds old text
        // reads as empty.
        return label && label->isVisible() ? label->text() : QString();
    }

    std::unique_ptr<WorkshopTools> tools;
    QString datalogAnswer;
    std::vector<QString> datalogSuggestions;
    std::vector<QString> calibrationSuggestions;
    std::vector<QString> openFolders;
    std::optional<QString> saveAnswer; // empty: cancelled; nothing: a new file each time
    QStringList openAnswers;
    std::vector<QString> warnings;
    int adapterDialogs = 0;
    int saves = 0;

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(WorkshopToolsTest, MenusHoldTheToolsAboveQuit)
{
    // Separators are skipped; the texts are compared raw, so mnemonic '&' and the ellipsis
    // character are part of each text.
    QStringList file;
    for (QAction *a : window->fileMenu()->actions())
        if (!a->isSeparator())
            file << a->text();
    EXPECT_EQ(file, (QStringList{QStringLiteral("Save calibration\u2026"),
                                 QStringLiteral("Compare with file\u2026"),
                                 QStringLiteral("Restore from file\u2026"),
                                 QStringLiteral("Start datalog\u2026"), QStringLiteral("&Quit")}));
    EXPECT_EQ(tools->datalogAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    // Nothing to save before a unit is identified.
    EXPECT_FALSE(tools->calibration().saveAction()->isEnabled());
    connectLink();
    receive(ignitionFrame(6).bytes());
    // An ignition frame received on a connected link identifies the unit, and that enables saving.
    EXPECT_TRUE(tools->calibration().saveAction()->isEnabled());

    QAction *charts = tools->chartsAction();
    EXPECT_EQ(charts->text(), QStringLiteral("&Charts"));
    EXPECT_EQ(charts->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    charts->trigger();
    EXPECT_TRUE(tools->charts().isVisible());
    // The chart window is hidden again so that it is not left open for the rest of the test.
    tools->charts().hide();

    QAction *assign = window->assignAdaptersAction();
    ASSERT_TRUE(assign->isEnabled());
    assign->trigger();
    EXPECT_EQ(adapterDialogs, 1);
}

TEST_F(WorkshopToolsTest, APassingMessageGoesAfterItsTimeAndNeverHidesTheLinkState)
{
    // With the timer held, the passing message goes only when the test calls timers.fire.
    timers.hold(&tools->transientTimer());
    QLabel *link = window->statusBar()->findChild<QLabel *>(QStringLiteral("linkStatus"));
    ASSERT_NE(link, nullptr);
    connectLink();
    receive(ignitionFrame(6).bytes());
    tools->calibration().saveAction()->trigger();
    settle();
    QLabel *passing = tools->transientField();
    ASSERT_TRUE(passing->isVisible());
    EXPECT_TRUE(passing->text().startsWith(QStringLiteral("Calibration saved to")))
        << passing->text().toStdString();
    EXPECT_TRUE(link->isVisible());
    EXPECT_TRUE(link->text().contains(QStringLiteral("Connected")));
    EXPECT_EQ(tools->transientTimer().interval(), WorkshopTools::kTransientMs);
    ASSERT_TRUE(tools->transientTimer().isActive());

    // A message of the status bar's own comes and goes; the link's state stays.
    window->statusBar()->showMessage(QStringLiteral("a tip"));
    EXPECT_TRUE(link->isVisible());
    window->statusBar()->clearMessage();

    // One firing of the transient timer hides the passing message and leaves the link label
    // visible.
    timers.fire(&tools->transientTimer());
    EXPECT_FALSE(passing->isVisible());
    EXPECT_TRUE(link->isVisible());

    // What was said of one unit goes when another answers; the same unit again keeps it.
    tools->calibration().saveAction()->trigger();
    settle();
    ASSERT_TRUE(passing->isVisible());
    // TimOut is fired before each reconnect; afterwards ignitionFrame(6) keeps the message, while
    // ignitionFrame(4), another unit, takes it away.
    timers.fire(form().TimOut);
    connectLink();
    receive(ignitionFrame(6).bytes());
    EXPECT_TRUE(passing->isVisible()) << "the same unit answered again";
    timers.fire(form().TimOut);
    connectLink();
    receive(ignitionFrame(4).bytes());
    EXPECT_FALSE(passing->isVisible())
        << "another unit answered: " << passing->text().toStdString();
}

TEST_F(WorkshopToolsTest, DatalogStartsAndStopsFromTheMenu)
{
    QAction *toggle = tools->datalogAction();
    // Cancelled: nothing starts.
    toggle->trigger();
    EXPECT_FALSE(tools->datalog().isRunning());
    EXPECT_EQ(toggle->text(), QStringLiteral("Start datalog\u2026"));

    datalogAnswer = path("run.csv");
    // The link is connected before the start, which gives lines[2] its "port 1 (connected)"
    // ending.
    connectLink();
    toggle->trigger();
    ASSERT_TRUE(tools->datalog().isRunning());
    EXPECT_EQ(toggle->text(), QStringLiteral("Stop datalog"));
    EXPECT_TRUE(recordingText().startsWith(QStringLiteral("Datalog run.csv: ")))
        << recordingText().toStdString();

    // Three frames give the three live rows.
    for (int i = 0; i < 3; ++i)
        receive(ignitionFrame(6).bytes());
    toggle->trigger();
    EXPECT_FALSE(tools->datalog().isRunning());
    EXPECT_EQ(toggle->text(), QStringLiteral("Start datalog\u2026"));
    EXPECT_TRUE(recordingText().isEmpty());
    tools.reset(); // the file is complete once its writer is gone
    const QStringList lines =
        contents(path("run.csv")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The header, the program and the port, the unit identified with its lot date, three live
    // rows.
    EXPECT_EQ(lines.size(), 8) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(",port 1 (connected)"))) << lines[2].toStdString();
    EXPECT_TRUE(warnings.empty());
}

TEST_F(WorkshopToolsTest, ALogThatCannotBeWrittenIsSaidAndNothingRuns)
{
    datalogAnswer = path("no-such-folder/run.csv");
    tools->datalogAction()->trigger();
    EXPECT_FALSE(tools->datalog().isRunning());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("run.csv"))) << warnings[0].toStdString();
    EXPECT_EQ(tools->datalogAction()->text(), QStringLiteral("Start datalog\u2026"));
}

TEST_F(WorkshopToolsTest, CommandLineStartsTheCaptureAtOnceAndTheDatalogAtTheFirstFrame)
{
    // applyStartOptions returns false and fills error when something cannot start.
    StartOptions options;
    options.datalog = path("run.csv");
    options.capture = path("line.txt");
    QString error;
    ASSERT_TRUE(tools->applyStartOptions(options, &error)) << error.toStdString();
    EXPECT_TRUE(tools->capture().isRunning());
    // The datalog already counts as running, even though its rows wait for the first accepted
    // frame.
    EXPECT_TRUE(tools->datalog().isRunning());
    EXPECT_TRUE(recordingText().contains(QStringLiteral("Capture: ")))
        << recordingText().toStdString();

    connectLink();
    // Two frames give two rx lines in the capture and the two live rows of the log.
    receive(ignitionFrame(6).bytes());
    receive(ignitionFrame(6).bytes());
    tools.reset();
    // The connect command went out and two blocks came in.
    const QString capture = contents(path("line.txt"));
    EXPECT_EQ(capture.count(QStringLiteral(" tx AA 55 48 07 16 64")), 1) << capture.toStdString();
    EXPECT_EQ(capture.count(QStringLiteral(" rx 55 06 ")), 2) << capture.toStdString();
    // The log waited for the first accepted frame: no connect row before it; the header, the
    // program and the port, the unit identified with its lot date and the two live rows.
    const QString log = contents(path("run.csv"));
    EXPECT_FALSE(log.contains(QStringLiteral("connect port"))) << log.toStdString();
    // Seven lines, one live row fewer than the eight of the menu test.
    EXPECT_EQ(log.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(), 7) << log.toStdString();
}

TEST_F(WorkshopToolsTest, CommandLineWithAnUnwritableLogStartsNothing)
{
    StartOptions options;
    options.capture = path("line.txt");
    options.datalog = path("no-such-folder/run.csv");
    QString error;
    // The capture's path could be written, yet it does not start either: both start, or neither
    // does.
    EXPECT_FALSE(tools->applyStartOptions(options, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("run.csv"))) << error.toStdString();
    EXPECT_FALSE(tools->datalog().isRunning());
    EXPECT_FALSE(tools->capture().isRunning());
}

TEST_F(WorkshopToolsTest, StartOptionsNeverReplaceAFileUnasked)
{
    {
        QFile earlier(path("run.csv"));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier run\n");
    }
    struct Case
    {
        const char *datalog;
        const char *capture;
        bool overwrite;
        const char *says; // empty: both start
    };
    // Order matters: the third case starts both, replaces run.csv and creates line.txt, so the
    // refused cases must come before it for the file checks to hold. The first refuses an existing
    // file without overwrite; the second refuses one file for both even with overwrite.
    const Case cases[] = {
        {"run.csv", "line.txt", false, "run.csv already exists"},
        {"new.csv", "new.csv", true, "name the same file"},
        {"run.csv", "line.txt", true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.datalog) + " " + c.capture);
        StartOptions options;
        options.datalog = path(c.datalog);
        options.capture = path(c.capture);
        options.overwrite = c.overwrite;
        QString error;
        const bool started = tools->applyStartOptions(options, &error);
        // An empty says marks the only case that is expected to start.
        EXPECT_EQ(started, *c.says == '\0') << error.toStdString();
        EXPECT_EQ(tools->datalog().isRunning(), started);
        EXPECT_EQ(tools->capture().isRunning(), started);
        if (!started) {
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
            // When start is refused, the earlier file keeps its contents and neither new file
            // appears.
            EXPECT_EQ(contents(path("run.csv")), QStringLiteral("an earlier run\n"));
            EXPECT_FALSE(QFileInfo::exists(path("line.txt")));
            EXPECT_FALSE(QFileInfo::exists(path("new.csv")));
        }
    }
}

// Each kind of file keeps its own folder for the run: calibrations (save, compare, restore),
// datalogs and installation reports. Each dialog opens where the last file of its kind went,
// at first, or once that folder is gone, in the home folder.
TEST_F(WorkshopToolsTest, EachKindOfFileDialogOpensInItsOwnLastFolder)
{
    // A fresh folder over HOME; its path is what the first suggestions and the fallbacks must use.
    const harness::ScopedFolder home("HOME");
    ASSERT_TRUE(home.isValid());
    QTemporaryDir folders;
    ASSERT_TRUE(folders.isValid());
    const QDir top(folders.path());
    for (const char *name : {"logs", "calibrations", "reports"})
        ASSERT_TRUE(top.mkdir(QString::fromLatin1(name)));
    const QString logs = top.filePath("logs");
    const QString calibrations = top.filePath("calibrations");
    const QString reports = top.filePath("reports");

    JobTools::Services jobServices;
    jobServices.askVehicle = [](QWidget *, const Vehicle &) {
        Vehicle v;
        v.plate = QStringLiteral("VR 606");
        return std::optional<Vehicle>(v);
    };
    std::vector<QString> reportSuggestions;
    QString reportAnswer;
    jobServices.reportFileName = [&](QWidget *, const QString &suggested) {
        reportSuggestions.push_back(suggested);
        return reportAnswer;
    };
    jobServices.warn = [this](QWidget *, const QString &, const QString &text) {
        warnings.push_back(text);
    };
    // This local JobTools holds *tools and goes out of scope before TearDown resets tools.
    JobTools jobs(*window, *tools, top.filePath("jobs.sqlite"), jobServices);
    jobs.newJob();
    ASSERT_TRUE(jobs.job());

    const auto folderOf = [](const QString &path) { return QFileInfo(path).absolutePath(); };
    // askAll opens each of the four dialogs once and cancels each: datalogAnswer, reportAnswer and
    // openAnswers are empty and saveAnswer is an empty string, so every cleared list holds exactly
    // one entry.
    const auto askAll = [&] {
        datalogSuggestions.clear();
        calibrationSuggestions.clear();
        openFolders.clear();
        reportSuggestions.clear();
        tools->datalogAction()->trigger(); // cancelled
        tools->calibration().compareAction()->trigger();
        tools->calibration().saveAction()->trigger();
        jobs.writeReport(); // cancelled
        ASSERT_EQ(datalogSuggestions.size(), 1u);
        ASSERT_EQ(openFolders.size(), 1u);
        ASSERT_EQ(calibrationSuggestions.size(), 1u);
        ASSERT_EQ(reportSuggestions.size(), 1u);
    };
    connectLink();
    receive(ignitionFrame(6).bytes());
    // An empty string, not an unset optional, so the save dialog cancels instead of writing unit
    // files.
    saveAnswer = QString();

    // At first every kind opens at home.
    openAnswers.clear();
    askAll();
    EXPECT_EQ(folderOf(datalogSuggestions[0]), home.path());
    EXPECT_TRUE(datalogSuggestions[0].endsWith("/datalog.csv"));
    EXPECT_EQ(openFolders[0], home.path());
    EXPECT_EQ(folderOf(calibrationSuggestions[0]), home.path());
    EXPECT_EQ(folderOf(reportSuggestions[0]), home.path());
    // The plate "VR 606" shows as VR_606 in the suggested report name, followed by today's ISO
    // date.
    EXPECT_TRUE(reportSuggestions[0].endsWith("/report-VR_606-" +
                                              QDate::currentDate().toString(Qt::ISODate) + ".pdf"))
        << reportSuggestions[0].toStdString();

    // A file of each kind, each in its own folder.
    datalogAnswer = QDir(logs).filePath("run.csv");
    // The datalog is started and stopped at once, which is enough for the logs folder to be
    // remembered.
    tools->datalogAction()->trigger();
    ASSERT_TRUE(tools->datalog().isRunning());
    tools->datalogAction()->trigger();
    ASSERT_FALSE(tools->datalog().isRunning());
    datalogAnswer.clear();
    saveAnswer = QDir(calibrations).filePath("unit.orvcal");
    tools->calibration().saveAction()->trigger();
    ASSERT_TRUE(QFileInfo::exists(*saveAnswer));
    saveAnswer = QString();
    reportAnswer = QDir(reports).filePath("report.pdf");
    jobs.writeReport();
    ASSERT_TRUE(QFileInfo::exists(reportAnswer)) << warnings.size();
    reportAnswer.clear();

    askAll();
    EXPECT_EQ(folderOf(datalogSuggestions[0]), logs);
    EXPECT_EQ(openFolders[0], calibrations);
    EXPECT_EQ(folderOf(calibrationSuggestions[0]), calibrations);
    EXPECT_EQ(folderOf(reportSuggestions[0]), reports);

    // A file opened for a comparison moves the calibrations' folder, and nothing else.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    // The compare dialog answers with a file that does not exist, and its folder is remembered all
    // the same.
    openAnswers = {elsewhere.filePath("missing.orvcal")};
    tools->calibration().compareAction()->trigger();
    // openAnswers is empty again after takeFirst, so this askAll cancels its compare as well.
    askAll();
    EXPECT_EQ(openFolders[0], elsewhere.path());
    EXPECT_EQ(folderOf(calibrationSuggestions[0]), elsewhere.path());
    EXPECT_EQ(folderOf(datalogSuggestions[0]), logs);
    EXPECT_EQ(folderOf(reportSuggestions[0]), reports);

    // A folder that has gone falls back to home.
    ASSERT_TRUE(QDir(logs).removeRecursively());
    ASSERT_TRUE(QDir(reports).removeRecursively());
    askAll();
    EXPECT_EQ(folderOf(datalogSuggestions[0]), home.path());
    EXPECT_EQ(folderOf(reportSuggestions[0]), home.path());
    EXPECT_EQ(openFolders[0], elsewhere.path());
}

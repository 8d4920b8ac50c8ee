// Workshop jobs in the window: a job opened from the File menu names its plate in the title and
// the status line, and records by itself what the link and the tools do; a restore point goes
// back to the unit through the restore path; the report is written for the open job; a store
// that cannot be used is said once and the job is kept for the run.

#include "support/scopedenv.h"
#include "windowfixture.h"

#include "link/settingsfile.h"
#include "record/jobstore.h"
#include "workshop/calibrationtools.h"
#include "workshop/comparedialog.h"
#include "workshop/installationreport.h"
#include "workshop/jobdialogs.h"
#include "workshop/jobtools.h"
#include "workshop/workshoptools.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace {

constexpr int kLot = 24 * 512 + 3 * 32 + 21; // 2024-03-21

// A 6-cylinder unit: Ad/RPM 100 (word 612), lot 2024-03-21.
FrameBuilder sixCylinders(int adRpmWord = 612)
{
    FrameBuilder f = ignitionFrame(6);
    f.word(30, 29, 350).word(28, 27, adRpmWord).word(26, 25, 40400);
    f.word(24, 23, 1000).word(22, 21, 862).byte(20, 8).word(17, 16, kLot);
    return f;
}

Vehicle plate(const QString &text)
{
    Vehicle v;
    v.plate = text;
    return v;
}

class JobToolsTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        WorkshopTools::Services tools;
        tools.warn = [this](QWidget *, const QString &, const QString &text) { warnings << text; };
        tools.calibration.saveFileName = [this](QWidget *, const QString &) {
            return m_dir.filePath(QStringLiteral("unit.orvcal"));
        };
        tools.calibration.confirmRestore = [this](QWidget *, const RestoreSummary &summary) {
            confirmed = summary;
            return true;
        };
        tools.calibration.inform = [this](QWidget *, const QString &, const QString &text) {
            informed << text;
        };
        tools.calibration.warn = tools.warn;
        tools.calibration.now = [this] { return now; };
        tools.datalogFileName = [this](QWidget *, const QString &) {
            return m_dir.filePath(QStringLiteral("run.csv"));
        };
        workshop = std::make_unique<WorkshopTools>(*window, tools);
    }

    void TearDown() override
    {
        jobs.reset();
        workshop.reset();
        WindowTest::TearDown();
    }

    void makeJobs(const std::optional<QString> &location)
    {
        JobTools::Services s;
        s.askVehicle = [this](QWidget *, const Vehicle &) { return vehicle; };
        s.reportFileName = [this](QWidget *, const QString &suggested) {
            suggestedReport = suggested;
            return m_dir.filePath(QStringLiteral("report.pdf"));
        };
        s.warn = [this](QWidget *, const QString &, const QString &text) { warnings << text; };
        s.now = [this] { return now; };
        s.chooseJob = [this](QWidget *, JobStore &store) -> std::optional<qint64> {
            QString error;
            const std::vector<Job> found = store.findJobs(JobSearch{chooseText, {}, 500}, &error);
            if (found.empty())
                return std::nullopt;
            return found.front().id;
        };
        jobs = std::make_unique<JobTools>(*window, *workshop, location, s);
    }

    QString storePath() const { return m_dir.filePath(QStringLiteral("jobs.sqlite")); }

    // What another bench reading the same store finds.
    std::vector<RestorePoint> storedPoints()
    {
        JobStore::Opened opened = JobStore::open(storePath());
        EXPECT_TRUE(opened.store) << opened.error.toStdString();
        if (!opened.store)
            return {};
        QString error;
        return opened.store->restorePoints(jobs->job()->job().id, &error);
    }

    QStringList warnings, informed;
    std::optional<RestoreSummary> confirmed;
    std::optional<Vehicle> vehicle = plate(QStringLiteral("VR 606"));
    QString suggestedReport;
    QString chooseText;
    std::unique_ptr<WorkshopTools> workshop;
    std::unique_ptr<JobTools> jobs;

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(JobToolsTest, ANewJobNamesItsPlateAndRecordsTheUnitAsFoundEachWriteAndEachSave)
{
    makeJobs(storePath());
    EXPECT_EQ(jobs->newJobAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_J));
    EXPECT_FALSE(jobs->reportAction()->isEnabled()) << "no job, no report";
    jobs->newJobAction()->trigger();
    settle();
    ASSERT_NE(jobs->job(), nullptr);
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("Job VR 606")))
        << window->windowTitle().toStdString();
    EXPECT_EQ(jobs->statusField()->text(), QStringLiteral("Job VR 606"));
    EXPECT_TRUE(jobs->statusField()->isVisible());
    EXPECT_TRUE(jobs->reportAction()->isEnabled());

    // The unit met is the job's "as found", in the store at once.
    connectLink();
    receive(sixCylinders().bytes());
    settle();
    ASSERT_EQ(jobs->job()->restorePoints().size(), 1u);
    EXPECT_EQ(jobs->job()->restorePoints()[0].kind, RestorePointKind::AsFound);
    EXPECT_EQ(jobs->job()->job().unitModel, QStringLiteral("VR-606 (Ignition)"));
    EXPECT_EQ(jobs->job()->job().port, QStringLiteral("port 1"));
    EXPECT_EQ(storedPoints(), jobs->job()->restorePoints());

    // An edit reported back, then Write: what the unit reported as it left is "as left".
    harness::focusControl(form().VSc);
    ASSERT_TRUE(form().VSc->put(dispid::SliderValue, tarvil::Variant(101)));
    settle();
    receive(sixCylinders().bytes());
    form().Text1->setFocus();
    receive(sixCylinders(613).bytes());
    form().Cmd_Write->click();
    settle();
    ASSERT_EQ(jobs->job()->restorePoints().size(), 2u);
    const RestorePoint &left = jobs->job()->restorePoints()[1];
    EXPECT_EQ(left.kind, RestorePointKind::AsLeft);
    EXPECT_EQ(left.calibration.find("adRpm")->shown, "101");
    EXPECT_EQ(storedPoints(), jobs->job()->restorePoints());

    // A save is attached with its file.
    workshop->calibration().saveAction()->trigger();
    settle();
    ASSERT_EQ(jobs->job()->attachments().size(), 1u);
    EXPECT_EQ(jobs->job()->attachments()[0].kind, AttachmentKind::CalibrationSaved);
    EXPECT_TRUE(jobs->job()->attachments()[0].path.endsWith(QStringLiteral("/unit.orvcal")));

    // The report of the open job.
    jobs->reportAction()->trigger();
    settle();
    EXPECT_TRUE(suggestedReport.endsWith(QStringLiteral("report-VR_606-2024-05-17.pdf")))
        << suggestedReport.toStdString();
    QFile report(QFileInfo(storePath()).dir().filePath(QStringLiteral("report.pdf")));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_TRUE(report.read(5).startsWith("%PDF-"));

    // Closed: the title and the status line forget the plate; the store keeps the job closed.
    const qint64 id = jobs->job()->job().id;
    jobs->closeJobAction()->trigger();
    settle();
    EXPECT_EQ(jobs->job(), nullptr);
    EXPECT_FALSE(window->windowTitle().contains(QStringLiteral("Job")));
    EXPECT_FALSE(jobs->statusField()->isVisible());
    JobStore::Opened opened = JobStore::open(storePath());
    ASSERT_TRUE(opened.store);
    QString error;
    const auto stored = opened.store->job(id, &error);
    ASSERT_TRUE(stored) << error.toStdString();
    EXPECT_FALSE(stored->isOpen());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(JobToolsTest, ARestorePointGoesBackThroughTheRestorePath)
{
    makeJobs(storePath());
    connectLink();
    receive(sixCylinders().bytes());
    // A job opened while a unit reports takes it as found at once.
    jobs->newJobAction()->trigger();
    settle();
    ASSERT_EQ(jobs->job()->restorePoints().size(), 1u);
    const RestorePoint found = jobs->job()->restorePoints()[0];

    // The unit now reports Ad/RPM 150; the point gives 100 back, one frame at a time.
    receive(sixCylinders(662).bytes());
    jobs->showJob();
    ASSERT_NE(jobs->panel(), nullptr);
    emit jobs->panel()->restoreRequested(found);
    settle();
    ASSERT_TRUE(confirmed);
    EXPECT_TRUE(confirmed->fileName.startsWith(QStringLiteral("As found")))
        << confirmed->fileName.toStdString();
    ASSERT_EQ(confirmed->plan.writes.size(), 1u);
    receive(sixCylinders(662).bytes());
    ASSERT_EQ(parameterFramesSent().size(), 1u);
    EXPECT_EQ(parameterFramesSent()[0][2], 3) << "Ad/RPM's position";
    receive(sixCylinders(612).bytes());
    settle();
    ASSERT_EQ(jobs->job()->attachments().size(), 1u);
    EXPECT_EQ(jobs->job()->attachments()[0].kind, AttachmentKind::CalibrationRestored);
    EXPECT_TRUE(jobs->job()->attachments()[0].outcome.contains(QStringLiteral("Restored 1")))
        << jobs->job()->attachments()[0].outcome.toStdString();
}

TEST_F(JobToolsTest, AStoreThatCannotBeUsedIsSaidOnceAndTheJobIsKeptForTheRun)
{
    // A folder stands where the store's file would be.
    ASSERT_TRUE(QDir().mkpath(storePath() + QStringLiteral("/x")));
    makeJobs(storePath());
    jobs->newJobAction()->trigger();
    settle();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("job store cannot be used")))
        << warnings[0].toStdString();
    ASSERT_NE(jobs->job(), nullptr);
    EXPECT_FALSE(jobs->job()->stored());
    EXPECT_EQ(jobs->statusField()->text(), QStringLiteral("Job VR 606 (not recorded)"));
    connectLink();
    receive(sixCylinders().bytes());
    settle();
    EXPECT_EQ(jobs->job()->restorePoints().size(), 1u) << "kept for the run";

    vehicle = plate(QStringLiteral("AB-12"));
    jobs->newJobAction()->trigger();
    settle();
    EXPECT_EQ(warnings.size(), 1) << "said once";
    EXPECT_EQ(jobs->job()->job().vehicle.plate, QStringLiteral("AB-12"));

    // Cancelled: the open job stays.
    vehicle.reset();
    jobs->newJobAction()->trigger();
    settle();
    EXPECT_EQ(jobs->job()->job().vehicle.plate, QStringLiteral("AB-12"));
}

TEST_F(JobToolsTest, TheSettingsNameTheStoreAndAnEarlierJobIsOpenedWithItsRecord)
{
    // No --jobs-db: the settings file's [jobs] database= names the store.
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    harness::ScopedEnv home("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    ASSERT_TRUE(writeSetting(config.filePath(QStringLiteral("orvane/orvane.conf")),
                             QStringLiteral("jobs"), QStringLiteral("database"), storePath()));
    makeJobs(std::nullopt);
    jobs->newJobAction()->trigger();
    settle();
    ASSERT_TRUE(jobs->job() && jobs->job()->stored());
    connectLink();
    receive(sixCylinders().bytes());
    // A datalog started during the job is attached.
    workshop->datalogAction()->trigger();
    settle();
    ASSERT_EQ(jobs->job()->attachments().size(), 1u);
    EXPECT_EQ(jobs->job()->attachments()[0].kind, AttachmentKind::DatalogStarted);
    EXPECT_TRUE(jobs->job()->attachments()[0].path.endsWith(QStringLiteral("/run.csv")));
    workshop->datalogAction()->trigger();
    settle();
    const qint64 id = jobs->job()->job().id;
    jobs->closeJobAction()->trigger();
    settle();
    ASSERT_TRUE(QFile::exists(storePath())) << "the settings' store was used";

    // Jobs → Open… finds it by its plate and shows it with what it recorded.
    chooseText = QStringLiteral("606");
    jobs->openJobAction()->trigger();
    settle();
    ASSERT_NE(jobs->job(), nullptr);
    EXPECT_EQ(jobs->job()->job().id, id);
    EXPECT_EQ(jobs->job()->restorePoints().size(), 1u);
    EXPECT_EQ(jobs->job()->attachments().size(), 1u);
    ASSERT_NE(jobs->panel(), nullptr);
    EXPECT_TRUE(jobs->panel()->isVisible());
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("Job VR 606")));

    // Compared with the unit: the comparison window opens with the point beside it.
    emit jobs->panel()->compareWithUnitRequested(jobs->job()->restorePoints()[0]);
    settle();
    ASSERT_NE(workshop->calibration().compareDialog(), nullptr);
    EXPECT_TRUE(workshop->calibration().compareDialog()->isVisible());
    EXPECT_EQ(workshop->calibration().compareDialog()->comparison().differences, 0);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

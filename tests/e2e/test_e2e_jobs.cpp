// A vehicle's job kept from the command line, as an end-of-line script keeps it: --job with
// --save, --restore --write and --report against the simulated ECU on a pseudo-terminal, judged
// by the job store, the report's text and what the simulator logged of the line.

#include "programrun.h"
#include "simulatedecu.h"

#include "calibration/calibrationdigest.h"
#include "calibration/calibrationfile.h"
#include "model/ecu.h"
#include "model/flashfile.h"
#include "record/jobstore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Every wait in this file uses the same deadline as a program run.
constexpr int kDeadlineMs = kProgramDeadlineMs;

// Runs pdftotext with -layout and writes the text to standard output ("-"). If the process does
// not finish before the deadline, including when it cannot start, the result is an empty string,
// which the caller's non-empty assertion turns into a failure.
QString pdfText(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(kDeadlineMs))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Each test gets a fresh temporary home for the simulator, the job store and any saved files.
// `home` is declared before `sim`, so its path exists when the simulator is built and outlives it
// on teardown.
class JobFromTheCommandLine : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(home.isValid()); }
    QString file(const char *name) const { return home.filePath(QString::fromLatin1(name)); }
    QString store() const { return file("jobs.sqlite"); }

    QTemporaryDir home;
    SimulatedEcu sim{home.path()};
};

} // namespace

TEST_F(JobFromTheCommandLine, SaveRestoreAndReportAreRecordedInTheVehiclesJob)
{
    // Fails with a plain message when the tool is absent, rather than later as an empty report
    // text.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        << "pdftotext (poppler-utils) is needed";
    // With --flash the simulator keeps its image in a file, which the test rewrites between the
    // two runs.
    const QStringList unit{QStringLiteral("--model"), QStringLiteral("ign6"),
                           QStringLiteral("--flash"), sim.flashPath()};
    QString error;
    ASSERT_TRUE(sim.start(unit, &error)) << error.toStdString();
    const QString saved = file("found.orvcal");
    const QStringList job{QStringLiteral("--job"), QStringLiteral("VR 606"),
                          QStringLiteral("--jobs-db"), store()};

    const ProgramRun save =
        runOrvane(home.path(), QStringList{QStringLiteral("--save"), saved} + job);
    ASSERT_EQ(save.exitCode, 0) << save.err.toStdString();
    // "new job" shows the first run created the job; the restore run below must instead report it
    // opened.
    EXPECT_TRUE(save.err.startsWith(QStringLiteral("new job VR 606\n"))) << save.err.toStdString();

    // Max RPM changes behind the tool's back; the restore gives the saved value back and
    // stores it.
    sim.stop();
    ecusim::UnitConfig config;
    config.unit = ecusim::Unit::Ign6;
    ecusim::Image changed = ecusim::Ecu::defaultImage(config);
    // The word at positions 9 and 10 becomes 0x0384 = 900, which differs from the saved
    // calibration, so the restore has something to give back.
    changed[9] = 0x03;
    changed[10] = 0x84;
    {
        std::ofstream flash(sim.flashPath().toStdString());
        flash << ecusim::flashText({ecusim::Unit::Ign6, changed});
    }
    ASSERT_TRUE(sim.start(unit, &error)) << error.toStdString();
    const QString report = file("report.pdf");
    const ProgramRun restore = runOrvane(
        home.path(), QStringList{QStringLiteral("--restore"), saved, QStringLiteral("--write"),
                                 QStringLiteral("--report"), report} +
                         job);
    ASSERT_EQ(restore.exitCode, 0) << restore.err.toStdString();
    // "opened" rather than "new job": the second run found the job the first one made.
    EXPECT_TRUE(restore.err.startsWith(QStringLiteral("job VR 606, opened ")))
        << restore.err.toStdString();
    EXPECT_TRUE(restore.err.contains(QStringLiteral("write sent\n")));
    EXPECT_TRUE(restore.err.endsWith(QStringLiteral("report written to %1\n").arg(report)))
        << restore.err.toStdString();

    // One job, opened by the first run: its first unit "as found", the save and the restore
    // attached, and "as left" what the unit reported as Write left.
    JobStore::Opened opened = JobStore::open(store());
    ASSERT_TRUE(opened.store) << opened.error.toStdString();
    QString storeError;
    // An empty search must still find only one job, so the second run added none.
    const std::vector<Job> jobs = opened.store->findJobs(JobSearch{}, &storeError);
    ASSERT_EQ(jobs.size(), 1u) << storeError.toStdString();
    EXPECT_EQ(jobs[0].vehicle.plate, QStringLiteral("VR 606"));
    EXPECT_EQ(jobs[0].unitModel, QStringLiteral("VR-606 (Ignition)"));
    EXPECT_EQ(jobs[0].unitLot, QStringLiteral("2024-03-21"));
    const std::vector<RestorePoint> points = opened.store->restorePoints(jobs[0].id, &storeError);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].kind, RestorePointKind::AsFound);
    EXPECT_EQ(points[1].kind, RestorePointKind::AsLeft);
    const CalibrationRead file = CalibrationFile::load(saved);
    ASSERT_TRUE(file.file);
    // Both points equal the saved file. "As found" is what the first run saved, and "as left" is
    // the restored value the write stored, not the changed word at 9 and 10.
    EXPECT_EQ(points[0].calibration, file.file->calibration);
    EXPECT_EQ(points[1].calibration, file.file->calibration);
    const std::vector<Attachment> attachments = opened.store->attachments(jobs[0].id, &storeError);
    ASSERT_EQ(attachments.size(), 2u);
    EXPECT_EQ(attachments[0].kind, AttachmentKind::CalibrationSaved);
    EXPECT_EQ(attachments[1].kind, AttachmentKind::CalibrationRestored);
    EXPECT_EQ(attachments[1].path, QFileInfo(saved).absoluteFilePath());
    EXPECT_TRUE(attachments[1].outcome.contains(QStringLiteral("stored with Write")))
        << attachments[1].outcome.toStdString();

    // The report names the vehicle, shows each setting with what was found and left, and the
    // digest of what was left.
    const QString text = pdfText(report);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains(QStringLiteral("VR 606")));
    EXPECT_TRUE(text.contains(calibrationDigest(points[1].calibration)));
    // Only settings with a shown value are expected to appear by label in the report.
    for (const logic::SettingValue &s : points[1].calibration.settings) {
        if (!s.shown.empty()) {
            EXPECT_TRUE(text.contains(QString::fromStdString(s.label))) << s.label;
        }
    }
}

// A store that cannot be opened must not stop the save: the run still exits 0 and writes the file.
TEST_F(JobFromTheCommandLine, AStoreThatCannotBeOpenedIsSaidOnceAndTheWorkGoesOn)
{
    QString error;
    ASSERT_TRUE(sim.start({QStringLiteral("--model"), QStringLiteral("af606")}, &error))
        << error.toStdString();
    // A folder stands where the store's file would be.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("jobs.sqlite/x")));
    const QString saved = file("unit.orvcal");
    const ProgramRun run =
        runOrvane(home.path(), {QStringLiteral("--save"), saved, QStringLiteral("--job"),
                                QStringLiteral("AB-12"), QStringLiteral("--jobs-db"), store()});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Exactly one mention, not one per step that would have recorded something.
    EXPECT_EQ(run.err.count(QStringLiteral("jobs are not recorded")), 1) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(saved));
}

TEST_F(JobFromTheCommandLine, ReportWithoutAJobIsAUsageErrorAndTouchesNoPort)
{
    // No simulator is started here, and exit code 2 marks a usage error. The report file must not
    // be created.
    const ProgramRun run = runOrvane(home.path(), {QStringLiteral("--report"), file("r.pdf")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("--report needs --job"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(file("r.pdf")));
}

// What a job records as the link goes: each unit's "as found" once, its table joining it, "as
// left" at each Write, attachments; and a store that fails on the way is said once and no longer
// written, while the run keeps everything for its report.

#include "support/simulatedcalibration.h"

#include "record/jobrecorder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QDateTime at(int minute)
{
    return QDateTime(QDate(2024, 5, 17), QTime(9, minute));
}

Vehicle plate(const QString &text)
{
    Vehicle v;
    v.plate = text;
    return v;
}

logic::Calibration unit(ecusim::Unit u, bool tableRead = false)
{
    const bool airFuel = u == ecusim::Unit::Af606 || u == ecusim::Unit::Af404;
    return fixtures::simulatedCalibration(u, airFuel ? ecusim::AfMode::Turbo : ecusim::AfMode::Idle,
                                          tableRead);
}

class JobRecorderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        JobStore::Opened opened = JobStore::open(dir.filePath(QStringLiteral("jobs.sqlite")));
        ASSERT_TRUE(opened.store) << opened.error.toStdString();
        store = std::move(opened.store);
    }

    std::function<QDateTime()> clock()
    {
        return [this] { return at(minute++); };
    }

    QTemporaryDir dir;
    std::unique_ptr<JobStore> store;
    int minute = 0;
    QStringList failures;
};

} // namespace

TEST_F(JobRecorderTest, EachUnitIsFoundOnceItsTableJoinsAndEachWriteIsLeft)
{
    bool created = false;
    QString error;
    auto job = JobRecorder::openOrCreate(
        *store, plate(QStringLiteral("VR 606")), clock(),
        [this](const QString &m) { failures << m; }, &created, &error);
    ASSERT_TRUE(job) << error.toStdString();
    EXPECT_TRUE(created);

    const logic::Calibration noTable = unit(ecusim::Unit::Af606);
    const logic::Calibration withTable = unit(ecusim::Unit::Af606, true);
    job->unitMet(noTable, QStringLiteral("port 1"));
    job->tableReported(withTable);
    job->unitMet(withTable, QStringLiteral("port 1")); // the same unit again: found already
    job->writeLeft(withTable);
    job->attach(AttachmentKind::CalibrationSaved, QStringLiteral("/tmp/a.orvcal"),
                QStringLiteral("saved"));
    const logic::Calibration other = unit(ecusim::Unit::Ign6);
    job->unitMet(other, QStringLiteral("port 2"));

    ASSERT_EQ(job->restorePoints().size(), 3u);
    EXPECT_EQ(job->restorePoints()[0].kind, RestorePointKind::AsFound);
    EXPECT_EQ(job->restorePoints()[0].calibration, withTable) << "the table joined it";
    EXPECT_EQ(job->restorePoints()[1].kind, RestorePointKind::AsLeft);
    EXPECT_EQ(job->restorePoints()[2].calibration, other);
    EXPECT_EQ(job->job().port, QStringLiteral("port 2"));

    // Another bench opening the same job today finds all of it.
    auto again = JobRecorder::openOrCreate(*store, plate(QStringLiteral("vr606")), clock(), {},
                                           &created, &error);
    ASSERT_TRUE(again) << error.toStdString();
    EXPECT_FALSE(created);
    EXPECT_EQ(again->restorePoints(), job->restorePoints());
    EXPECT_EQ(again->attachments(), job->attachments());
    EXPECT_EQ(again->job(), job->job());
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(JobRecorderTest, AStoreThatFailsIsSaidOnceAndTheRunKeepsEverything)
{
    // A job the store does not hold: every write to it fails.
    Job missing;
    missing.id = 999;
    missing.vehicle = plate(QStringLiteral("AB-12"));
    missing.opened = at(0);
    JobRecorder job(store.get(), missing, {}, {}, clock(),
                    [this](const QString &m) { failures << m; });
    job.unitMet(unit(ecusim::Unit::Ign6), QStringLiteral("port 1"));
    job.writeLeft(unit(ecusim::Unit::Ign6));
    job.attach(AttachmentKind::DatalogStarted, QStringLiteral("/tmp/run.csv"),
               QStringLiteral("started"));
    ASSERT_EQ(failures.size(), 1) << failures.join('\n').toStdString();
    EXPECT_TRUE(failures[0].contains(QStringLiteral("AB-12")));
    EXPECT_FALSE(job.stored());
    EXPECT_EQ(job.restorePoints().size(), 2u);
    EXPECT_EQ(job.attachments().size(), 1u);
    QString error;
    EXPECT_TRUE(store->findJobs(JobSearch{}, &error).empty()) << "nothing half-written";
}

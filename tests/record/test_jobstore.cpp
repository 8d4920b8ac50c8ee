// The workshop's job store, one suite of behaviours run against both kinds of store: an SQLite
// file in a temporary folder, and a PostgreSQL server the test program starts for itself
// (scripts/postgres-test-server.sh). Without PostgreSQL installed its half is skipped, unless
// ORVANE_REQUIRE_POSTGRES=1 asks for it (CI), when it fails.
#include "model/ecu.h"
#include "record/jobstore.h"
#include "support/postgresserver.h"
#include "support/scopedenv.h"
#include "support/simulatedcalibration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// Texts in the assertions' messages.
std::ostream &operator<<(std::ostream &os, const QString &s)
{
    return os << s.toStdString();
}

namespace {

enum class Backend { Sqlite, Postgres };

// 2024-05-17 at `h`:`m`, local time, or another day of that month.
QDateTime at(int h, int m = 0, int day = 17)
{
    return QDateTime(QDate(2024, 5, day), QTime(h, m));
}

// What a fresh unit of ecusim reports; an A/F unit in turbo mode with or without its table.
logic::Calibration freshUnit(ecusim::Unit unit, bool tableRead = false)
{
    const bool airFuel = unit == ecusim::Unit::Af606 || unit == ecusim::Unit::Af404;
    return fixtures::simulatedCalibration(
        unit, airFuel ? ecusim::AfMode::Turbo : ecusim::AfMode::Idle, tableRead);
}

// A connection of the test's own, beside the store's, to look at and tamper with the database.
class RawDb
{
public:
    ~RawDb()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    RawDb(const RawDb &) = delete;
    RawDb &operator=(const RawDb &) = delete;

    static std::unique_ptr<RawDb> sqlite(const QString &file)
    {
        return std::unique_ptr<RawDb>(
            new RawDb(true, [&](QSqlDatabase &db) { db.setDatabaseName(file); }));
    }
    static std::unique_ptr<RawDb> postgres(int port, const QString &database)
    {
        return std::unique_ptr<RawDb>(new RawDb(false, [&](QSqlDatabase &db) {
            db.setHostName(QStringLiteral("127.0.0.1"));
            db.setPort(port);
            db.setUserName(harness::PostgresServer::user());
            db.setDatabaseName(database);
        }));
    }

    bool exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        const bool ok = q.exec(sql);
        EXPECT_TRUE(ok) << sql << ": " << q.lastError().text();
        return ok;
    }
    // The first column of every row.
    QStringList column(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        EXPECT_TRUE(q.exec(sql)) << sql << ": " << q.lastError().text();
        QStringList values;
        while (q.next())
            values << q.value(0).toString();
        return values;
    }
    QStringList tables()
    {
        QStringList t = QSqlDatabase::database(m_name, false).tables();
        std::sort(t.begin(), t.end());
        return t;
    }

private:
    RawDb(bool sqlite, const std::function<void(QSqlDatabase &)> &setUp)
        : m_sqlite(sqlite), m_name(QStringLiteral("raw-") + QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(
            m_sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), m_name);
        setUp(db);
        EXPECT_TRUE(db.open()) << db.lastError().text();
    }

    bool m_sqlite = true;
    QString m_name;
};

// A regular file's bytes; nothing of anything else (a named pipe would block).
QByteArray fileBytes(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return {};
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A TCP port on this machine that nobody listens on.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

class JobStoreTest : public ::testing::TestWithParam<Backend>
{
protected:
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        if (GetParam() == Backend::Sqlite) {
            ASSERT_TRUE(m_dir.isValid());
            m_location = m_dir.filePath(QStringLiteral("jobs.sqlite"));
            return;
        }
        if (!s_server && !s_failure) {
            harness::PostgresServer::Failure failure;
            s_server =
                harness::PostgresServer::start(QStringLiteral(ORVANE_PG_TEST_SERVER), &failure);
            if (!s_server)
                s_failure = failure;
        }
        if (!s_server) {
            if (!s_failure->missing || qgetenv("ORVANE_REQUIRE_POSTGRES") == "1") {
                FAIL() << "no PostgreSQL server for the test: " << s_failure->message;
            }
            GTEST_SKIP() << "PostgreSQL is not installed (Debian package postgresql); its half "
                            "of the job store's tests is skipped. "
                         << s_failure->message;
        }
        // A database of its own for each test.
        m_database = QStringLiteral("t") + QUuid::createUuid().toString(QUuid::Id128);
        RawDb::postgres(s_server->port(), QStringLiteral("jobs"))
            ->exec(QStringLiteral("CREATE DATABASE ") + m_database);
        m_location = QStringLiteral("postgresql://%1@127.0.0.1:%2/%3")
                         .arg(harness::PostgresServer::user())
                         .arg(s_server->port())
                         .arg(m_database);
    }

    std::unique_ptr<JobStore> openStore()
    {
        JobStore::Opened o = JobStore::open(m_location);
        EXPECT_TRUE(o.store) << o.error;
        EXPECT_TRUE(o.error.isEmpty()) << o.error;
        return std::move(o.store);
    }

    std::unique_ptr<RawDb> raw() const
    {
        if (GetParam() == Backend::Sqlite)
            return RawDb::sqlite(m_location);
        return RawDb::postgres(s_server->port(), m_database);
    }

    Job create(JobStore &store, const QString &plate, const QDateTime &opened,
               const QString &vin = {}, const QString &customer = {})
    {
        Vehicle v;
        v.plate = plate;
        v.vin = vin;
        v.customerName = customer;
        QString error;
        const auto job = store.createJob(v, opened, &error);
        EXPECT_TRUE(job) << error;
        return job.value_or(Job{});
    }

    QTemporaryDir m_dir;
    QString m_location;
    QString m_database;
    static inline std::unique_ptr<harness::PostgresServer> s_server;
    static inline std::optional<harness::PostgresServer::Failure> s_failure;
};

std::vector<qint64> idsOf(const std::vector<Job> &jobs)
{
    std::vector<qint64> ids;
    for (const Job &j : jobs)
        ids.push_back(j.id);
    return ids;
}

} // namespace

TEST_P(JobStoreTest, FreshStoreIsAtTheCurrentSchemaVersion)
{
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->location(), m_location);
    }
    auto db = raw();
    EXPECT_EQ(db->column(QStringLiteral("SELECT version FROM schema_version")),
              QStringList{QString::number(JobStore::kSchemaVersion)});
    EXPECT_EQ(db->tables(),
              (QStringList{"attachments", "jobs", "restore_points", "schema_version"}));
    if (GetParam() == Backend::Sqlite) {
        EXPECT_EQ(db->column(QStringLiteral("PRAGMA journal_mode")), QStringList{"wal"});
    }
    // Opened again: nothing to migrate, the same store.
    auto again = openStore();
    ASSERT_TRUE(again);
    EXPECT_EQ(db->column(QStringLiteral("SELECT version FROM schema_version")),
              QStringList{QString::number(JobStore::kSchemaVersion)});
}

TEST_P(JobStoreTest, JobKeepsEveryField)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    Vehicle full;
    full.plate = QStringLiteral("VR 123");
    full.vin = QStringLiteral("WVWZZZ1JZXW000001");
    full.makeModel = QStringLiteral("Škoda Octavia 1.6 MPI");
    full.odometerKm = 123456;
    full.customerName = QStringLiteral("Jörg Müller");
    full.customerPhone = QStringLiteral("+49 30 1234567");
    full.kitSerial = QStringLiteral("KIT-0042");
    full.technician = QStringLiteral("Ana");
    full.notes = QStringLiteral("line one\nline two\twith a tab");
    Vehicle quoted;
    quoted.plate = QStringLiteral("ÄÖ-ß 1 李");
    quoted.vin = QStringLiteral("'; DROP TABLE jobs; --");
    quoted.customerName = QStringLiteral("Zoë \"Z\" O'Neil \\ 100% _x_ 🚗");
    quoted.notes = QStringLiteral("$1 ? :name %s");
    quoted.odometerKm = 0;
    Vehicle longNotes;
    longNotes.plate = QStringLiteral("LONG 1");
    longNotes.odometerKm = 9'999'999'999LL;
    for (int i = 0; i < 20000; ++i)
        longNotes.notes += QStringLiteral("Nota %1 — ").arg(i);
    Vehicle plateOnly;
    plateOnly.plate = QStringLiteral("P1");

    struct Case
    {
        const char *what;
        Vehicle vehicle;
        QDateTime opened;
    };
    const Case cases[] = {
        {"every field", full, at(9, 15)},
        {"unicode, quotes and placeholders", quoted, at(10, 0)},
        {"very long notes", longNotes, at(11, 0)},
        {"only the plate", plateOnly, QDateTime(QDate(2024, 5, 17), QTime(12, 0, 1, 234))},
    };
    for (const Case &c : cases) {
        QString error;
        const auto created = store->createJob(c.vehicle, c.opened, &error);
        ASSERT_TRUE(created) << c.what << ": " << error;
        EXPECT_EQ(created->vehicle, c.vehicle) << c.what;
        EXPECT_EQ(created->opened, c.opened) << c.what;
        const auto read = store->job(created->id, &error);
        ASSERT_TRUE(read) << c.what << ": " << error;
        EXPECT_EQ(*read, *created) << c.what;
        EXPECT_EQ(read->vehicle.notes.size(), c.vehicle.notes.size()) << c.what;
        EXPECT_TRUE(read->isOpen()) << c.what;
        EXPECT_TRUE(read->unitModel.isEmpty()) << c.what;
    }

    // The rest of a job's life: the unit, a corrected vehicle, the close.
    const Job job = create(*store, QStringLiteral("AB 1"), at(13));
    QString error;
    ASSERT_TRUE(store->setUnit(job.id, QStringLiteral("VR-606 (A/F)"), QStringLiteral("2024-03-21"),
                               QStringLiteral("1"), &error))
        << error;
    ASSERT_TRUE(store->updateVehicle(job.id, full, &error)) << error;
    ASSERT_TRUE(store->closeJob(job.id, at(17, 45), &error)) << error;
    const auto read = store->job(job.id, &error);
    ASSERT_TRUE(read) << error;
    Job expected = job;
    expected.vehicle = full;
    expected.unitModel = QStringLiteral("VR-606 (A/F)");
    expected.unitLot = QStringLiteral("2024-03-21");
    expected.port = QStringLiteral("1");
    expected.closed = at(17, 45);
    EXPECT_EQ(*read, expected);
    EXPECT_FALSE(read->isOpen());
}

TEST_P(JobStoreTest, BadInputIsRefusedAndLeavesNothing)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    const Job job = create(*store, QStringLiteral("VR 1"), at(9));
    Vehicle withNul;
    withNul.plate = QStringLiteral("VR 2");
    withNul.notes = QStringLiteral("before") + QChar(u'\0') + QStringLiteral("after");
    Vehicle blank;
    blank.plate = QStringLiteral("   ");
    logic::Calibration shuffled = freshUnit(ecusim::Unit::Ign6);
    std::swap(shuffled.settings[0], shuffled.settings[1]);
    logic::Calibration relabelled = freshUnit(ecusim::Unit::Ign6);
    relabelled.settings[0].label = "Something else";

    struct Case
    {
        const char *what;
        std::function<bool(QString *)> write;
    };
    const Case cases[] = {
        {"a vehicle without a plate",
         [&](QString *e) { return store->createJob(blank, at(10), e).has_value(); }},
        {"a NUL character in the notes",
         [&](QString *e) { return store->createJob(withNul, at(10), e).has_value(); }},
        {"no time opened",
         [&](QString *e) { return store->createJob(job.vehicle, QDateTime(), e).has_value(); }},
        {"a NUL character in a changed vehicle",
         [&](QString *e) { return store->updateVehicle(job.id, withNul, e); }},
        {"a calibration whose settings are out of order",
         [&](QString *e) {
             return store->addRestorePoint(job.id, RestorePointKind::AsFound, at(10), shuffled, e)
                 .has_value();
         }},
        {"a calibration with another label",
         [&](QString *e) {
             return store->addRestorePoint(job.id, RestorePointKind::AsFound, at(10), relabelled, e)
                 .has_value();
         }},
        {"a NUL character in an attachment's path",
         [&](QString *e) {
             return store
                 ->addAttachment(job.id, AttachmentKind::DatalogStarted, at(10),
                                 QStringLiteral("a") + QChar(u'\0'), QString(), e)
                 .has_value();
         }},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(c.write(&error)) << c.what;
        EXPECT_TRUE(error.contains(m_location)) << c.what << ": " << error;
    }
    QString error;
    EXPECT_EQ(idsOf(store->findJobs({}, &error)), std::vector<qint64>{job.id}) << error;
    EXPECT_EQ(store->job(job.id, &error), job);
    EXPECT_TRUE(store->restorePoints(job.id, &error).empty());
    EXPECT_TRUE(store->attachments(job.id, &error).empty());
}

TEST_P(JobStoreTest, RecordsOfAMissingJobAreRefused)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    const Job job = create(*store, QStringLiteral("VR 1"), at(9));
    const qint64 missing = job.id + 1000;
    const logic::Calibration ign = freshUnit(ecusim::Unit::Ign6);

    struct Case
    {
        const char *what;
        std::function<bool(QString *)> write;
    };
    const Case cases[] = {
        {"a restore point",
         [&](QString *e) {
             return store->addRestorePoint(missing, RestorePointKind::AsFound, at(10), ign, e)
                 .has_value();
         }},
        {"an attachment",
         [&](QString *e) {
             return store
                 ->addAttachment(missing, AttachmentKind::CalibrationSaved, at(10),
                                 QStringLiteral("/tmp/a.orvcal"), QStringLiteral("saved"), e)
                 .has_value();
         }},
        {"a vehicle", [&](QString *e) { return store->updateVehicle(missing, job.vehicle, e); }},
        {"a unit",
         [&](QString *e) {
             return store->setUnit(missing, QStringLiteral("VR-6"), QString(), QString(), e);
         }},
        {"a close", [&](QString *e) { return store->closeJob(missing, at(11), e); }},
        {"a restore point's calibration",
         [&](QString *e) { return store->replaceCalibration(missing, ign, e); }},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(c.write(&error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    QString error;
    EXPECT_FALSE(store->job(missing, &error));
    EXPECT_TRUE(error.contains(QString::number(missing))) << error;
    auto db = raw();
    EXPECT_EQ(db->column(QStringLiteral("SELECT count(*) FROM restore_points")), QStringList{"0"});
    EXPECT_EQ(db->column(QStringLiteral("SELECT count(*) FROM attachments")), QStringList{"0"});

    // A job closed once keeps the time it was closed.
    ASSERT_TRUE(store->closeJob(job.id, at(12), &error)) << error;
    EXPECT_FALSE(store->closeJob(job.id, at(13), &error));
    EXPECT_EQ(store->job(job.id, &error)->closed, at(12));
}

TEST_P(JobStoreTest, RestorePointsKeepTheCalibrationExactly)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    const Job ignitionJob = create(*store, QStringLiteral("IGN 6"), at(9));
    const Job afJob = create(*store, QStringLiteral("AF 606"), at(9, 30));
    const logic::Calibration ign = freshUnit(ecusim::Unit::Ign6);
    const logic::Calibration ign4 = freshUnit(ecusim::Unit::Ign4);
    const logic::Calibration afWithoutTable = freshUnit(ecusim::Unit::Af606);
    const logic::Calibration afWithTable = freshUnit(ecusim::Unit::Af606, true);
    ASSERT_EQ(afWithTable.table, logic::TableState::Read);
    ASSERT_EQ(afWithoutTable.table, logic::TableState::NotRead);

    QString error;
    // Added out of order: read back oldest first.
    const auto left =
        store->addRestorePoint(ignitionJob.id, RestorePointKind::AsLeft, at(11), ign4, &error);
    ASSERT_TRUE(left) << error;
    const auto found =
        store->addRestorePoint(ignitionJob.id, RestorePointKind::AsFound, at(10), ign, &error);
    ASSERT_TRUE(found) << error;
    const auto afFound = store->addRestorePoint(afJob.id, RestorePointKind::AsFound, at(10, 5),
                                                afWithoutTable, &error);
    ASSERT_TRUE(afFound) << error;

    EXPECT_EQ(store->restorePoints(ignitionJob.id, &error),
              (std::vector<RestorePoint>{
                  {*found, ignitionJob.id, RestorePointKind::AsFound, at(10), ign},
                  {*left, ignitionJob.id, RestorePointKind::AsLeft, at(11), ign4}}))
        << error;

    // The table frame that came after joins the "as found" point.
    ASSERT_TRUE(store->replaceCalibration(*afFound, afWithTable, &error)) << error;
    const std::vector<RestorePoint> expected{
        {*afFound, afJob.id, RestorePointKind::AsFound, at(10, 5), afWithTable}};
    EXPECT_EQ(store->restorePoints(afJob.id, &error), expected) << error;
    // Another unit's calibration is no later report of this one.
    EXPECT_FALSE(store->replaceCalibration(*afFound, ign, &error));
    EXPECT_TRUE(error.contains(QString::number(*afFound))) << error;
    EXPECT_EQ(store->restorePoints(afJob.id, &error), expected);

    // Kept in the calibration file's format.
    const QStringList json = raw()->column(
        QStringLiteral("SELECT calibration FROM restore_points WHERE id = %1").arg(*afFound));
    ASSERT_EQ(json.size(), 1);
    EXPECT_TRUE(json.at(0).contains(QStringLiteral("\"format\": \"orvane-calibration\"")))
        << json.at(0);
}

TEST_P(JobStoreTest, AttachmentsAreListedOldestFirst)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    const Job job = create(*store, QStringLiteral("VR 1"), at(9));
    const Job other = create(*store, QStringLiteral("VR 2"), at(9));
    struct Case
    {
        AttachmentKind kind;
        QDateTime at;
        QString path;
        QString outcome;
    };
    const Case cases[] = {
        {AttachmentKind::DatalogStarted, at(12), QStringLiteral("/home/ana/run 1.csv"), QString()},
        {AttachmentKind::CalibrationSaved, at(10), QStringLiteral("/home/ana/Müller's.orvcal"),
         QStringLiteral("saved")},
        {AttachmentKind::CalibrationRestored, at(11), QStringLiteral("relative/ä.orvcal"),
         QStringLiteral("restored 6 settings, verified")},
    };
    std::vector<Attachment> expected;
    QString error;
    for (const Case &c : cases) {
        const auto id = store->addAttachment(job.id, c.kind, c.at, c.path, c.outcome, &error);
        ASSERT_TRUE(id) << error;
        expected.push_back({*id, job.id, c.kind, c.at, c.path, c.outcome});
    }
    std::sort(expected.begin(), expected.end(),
              [](const Attachment &a, const Attachment &b) { return a.at < b.at; });
    EXPECT_EQ(store->attachments(job.id, &error), expected) << error;
    EXPECT_TRUE(store->attachments(other.id, &error).empty());
}

TEST_P(JobStoreTest, SearchFindsByPlateVinCustomerAndDayNewestFirst)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    const qint64 j1 = create(*store, QStringLiteral("VR 123"), at(9), "WVWZZZ1JZXW000001",
                             QStringLiteral("Jörg Müller"))
                          .id;
    const qint64 j2 = create(*store, QStringLiteral("AB-777"), at(23, 30), "VF1AAAAA000000002",
                             QStringLiteral("Anna O'Brien"))
                          .id;
    const qint64 j3 =
        create(*store, QStringLiteral("vr123"), at(0, 30, 18), "", QStringLiteral("Ørsted Ltd")).id;
    const qint64 j4 = create(*store, QStringLiteral("XY 9"), at(12, 0, 16), "ZFA0000000000X",
                             QStringLiteral("100% Motors_ltd"))
                          .id;

    struct Case
    {
        const char *what;
        JobSearch search;
        std::vector<qint64> expected;
    };
    const Case cases[] = {
        {"everything", {}, {j3, j2, j1, j4}},
        {"blank text", {QStringLiteral("  "), {}, 500}, {j3, j2, j1, j4}},
        {"part of a plate, another case", {QStringLiteral("vr1"), {}, 500}, {j3, j1}},
        {"a plate with other spaces", {QStringLiteral("VR 12"), {}, 500}, {j3, j1}},
        {"part of a VIN", {QStringLiteral("jzxw0"), {}, 500}, {j1}},
        {"a customer, unicode case", {QStringLiteral("MÜLLER"), {}, 500}, {j1}},
        {"a customer with a quote", {QStringLiteral("o'brien"), {}, 500}, {j2}},
        {"a percent sign is no wildcard", {QStringLiteral("%"), {}, 500}, {j4}},
        {"an underscore is no wildcard", {QStringLiteral("_"), {}, 500}, {j4}},
        {"nothing of the kind", {QStringLiteral("qqq"), {}, 500}, {}},
        {"a day", {QString(), QDate(2024, 5, 17), 500}, {j2, j1}},
        {"the next day, just after midnight", {QString(), QDate(2024, 5, 18), 500}, {j3}},
        {"text and day", {QStringLiteral("vr"), QDate(2024, 5, 17), 500}, {j1}},
        {"a day without jobs", {QString(), QDate(2024, 5, 19), 500}, {}},
        {"the newest two", {QString(), {}, 2}, {j3, j2}},
        {"no rows asked for", {QString(), {}, 0}, {}},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_EQ(idsOf(store->findJobs(c.search, &error)), c.expected) << c.what;
        EXPECT_TRUE(error.isEmpty()) << c.what << ": " << error;
    }
}

TEST_P(JobStoreTest, OpenJobOfAPlateIgnoresCaseAndSpaces)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    const qint64 morning = create(*store, QStringLiteral("VR 123"), at(9)).id;
    const qint64 later = create(*store, QStringLiteral("Vr 123"), at(11)).id;
    const qint64 closed = create(*store, QStringLiteral("VR123"), at(15)).id;
    const qint64 nextDay = create(*store, QStringLiteral("vr123"), at(0, 30, 18)).id;
    create(*store, QStringLiteral("VR 1234"), at(16));
    QString error;
    ASSERT_TRUE(store->closeJob(closed, at(16), &error)) << error;

    struct Case
    {
        const char *what;
        QString plate;
        QDate day;
        std::optional<qint64> expected;
    };
    const Case cases[] = {
        {"the newest open job of the day", QStringLiteral("vr 123"), QDate(2024, 5, 17), later},
        {"spaces anywhere", QStringLiteral(" v r1 23 "), QDate(2024, 5, 17), later},
        {"another day", QStringLiteral("VR123"), QDate(2024, 5, 18), nextDay},
        {"a day without one", QStringLiteral("VR123"), QDate(2024, 5, 19), std::nullopt},
        {"part of a plate is not the plate", QStringLiteral("VR12"), QDate(2024, 5, 17),
         std::nullopt},
    };
    for (const Case &c : cases) {
        error.clear();
        const auto job = store->openJobOf(c.plate, c.day, &error);
        EXPECT_EQ(job ? std::optional<qint64>(job->id) : std::nullopt, c.expected) << c.what;
        EXPECT_TRUE(error.isEmpty()) << c.what << ": " << error;
    }
    // Once the newest is closed, the one before it is the open job.
    ASSERT_TRUE(store->closeJob(later, at(12), &error)) << error;
    const auto job = store->openJobOf(QStringLiteral("VR123"), QDate(2024, 5, 17), &error);
    ASSERT_TRUE(job) << error;
    EXPECT_EQ(job->id, morning);
}

TEST_P(JobStoreTest, StoreAtVersionZeroIsMigrated)
{
    openStore();
    {
        auto db = raw();
        for (const char *table : {"attachments", "restore_points", "jobs"})
            db->exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
        db->exec(QStringLiteral("UPDATE schema_version SET version = 0"));
        ASSERT_EQ(db->tables(), QStringList{"schema_version"});
    }
    auto store = openStore();
    ASSERT_TRUE(store);
    auto db = raw();
    EXPECT_EQ(db->column(QStringLiteral("SELECT version FROM schema_version")),
              QStringList{QString::number(JobStore::kSchemaVersion)});
    EXPECT_EQ(db->tables(),
              (QStringList{"attachments", "jobs", "restore_points", "schema_version"}));
    const Job job = create(*store, QStringLiteral("VR 1"), at(9));
    QString error;
    EXPECT_TRUE(store->addRestorePoint(job.id, RestorePointKind::AsFound, at(10),
                                       freshUnit(ecusim::Unit::Ign6), &error))
        << error;
}

// A migration is one transaction: when a later statement of it fails, nothing of the earlier
// ones stays, and the store is as it was.
TEST_P(JobStoreTest, FailedMigrationLeavesNothing)
{
    struct Case
    {
        const char *what;
        QString setUp;
        QString table;
    };
    const Case cases[] = {
        {"a table of that name is there already",
         QStringLiteral("CREATE TABLE attachments (note TEXT)"), QStringLiteral("attachments")},
        {"the version row violates a constraint",
         QStringLiteral("CREATE TABLE schema_version (id INTEGER PRIMARY KEY, version INTEGER "
                        "NOT NULL CHECK (version < 1))"),
         QStringLiteral("schema_version")},
    };
    for (const Case &c : cases) {
        raw()->exec(c.setUp);
        const JobStore::Opened o = JobStore::open(m_location);
        EXPECT_FALSE(o.store) << c.what;
        EXPECT_TRUE(o.error.contains(m_location)) << c.what << ": " << o.error;
        EXPECT_TRUE(o.error.contains(QStringLiteral("schema version 0 to 1")))
            << c.what << ": " << o.error;
        auto db = raw();
        EXPECT_EQ(db->tables(), QStringList{c.table}) << c.what;
        EXPECT_EQ(db->column(QStringLiteral("SELECT count(*) FROM %1").arg(c.table)),
                  QStringList{"0"})
            << c.what;
        db->exec(QStringLiteral("DROP TABLE %1").arg(c.table));
    }
}

TEST_P(JobStoreTest, StoreOfANewerProgramIsRefusedAndLeftAlone)
{
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        create(*store, QStringLiteral("VR 1"), at(9));
    }
    raw()->exec(
        QStringLiteral("UPDATE schema_version SET version = %1").arg(JobStore::kSchemaVersion + 1));
    const QByteArray before = GetParam() == Backend::Sqlite ? fileBytes(m_location) : QByteArray();

    const JobStore::Opened o = JobStore::open(m_location);
    EXPECT_FALSE(o.store);
    EXPECT_TRUE(o.error.contains(QStringLiteral("was written by a newer Orvane"))) << o.error;
    EXPECT_TRUE(o.error.contains(m_location)) << o.error;

    auto db = raw();
    EXPECT_EQ(db->column(QStringLiteral("SELECT version FROM schema_version")),
              QStringList{QString::number(JobStore::kSchemaVersion + 1)});
    EXPECT_EQ(db->column(QStringLiteral("SELECT plate FROM jobs")), QStringList{"VR 1"});
    if (GetParam() == Backend::Sqlite) {
        EXPECT_EQ(fileBytes(m_location), before);
    }
}

TEST_P(JobStoreTest, TwoStoresOnOneDatabaseSeeEachOthersWrites)
{
    auto first = openStore();
    auto second = openStore();
    ASSERT_TRUE(first && second);
    const Job job = create(*first, QStringLiteral("VR 1"), at(9));
    QString error;
    EXPECT_EQ(second->job(job.id, &error), job) << error;
    const auto attachment =
        second->addAttachment(job.id, AttachmentKind::CalibrationSaved, at(10),
                              QStringLiteral("/tmp/unit.orvcal"), QStringLiteral("saved"), &error);
    ASSERT_TRUE(attachment) << error;
    const auto seen = first->attachments(job.id, &error);
    ASSERT_EQ(seen.size(), 1u) << error;
    EXPECT_EQ(seen[0].id, *attachment);
    ASSERT_TRUE(first->closeJob(job.id, at(11), &error)) << error;
    EXPECT_FALSE(second->openJobOf(QStringLiteral("VR1"), QDate(2024, 5, 17), &error));
}

INSTANTIATE_TEST_SUITE_P(Backends, JobStoreTest,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const ::testing::TestParamInfo<Backend> &info) {
                             return info.param == Backend::Sqlite ? "SQLite" : "PostgreSQL";
                         });

TEST(JobStoreSqlite, DefaultLocationIsAPrivateFolderOfTheUsersData)
{
    {
        harness::ScopedFolder data("XDG_DATA_HOME");
        ASSERT_TRUE(data.isValid());
        const QString expected = data.filePath(QStringLiteral("orvane/jobs.sqlite"));
        EXPECT_EQ(JobStore::defaultLocation(), expected);
        const JobStore::Opened o = JobStore::open(QString());
        ASSERT_TRUE(o.store) << o.error;
        EXPECT_EQ(o.store->location(), expected);
        EXPECT_TRUE(QFileInfo(expected).isFile());
        struct stat folder
        {
        };
        ASSERT_EQ(
            ::stat(QFile::encodeName(data.filePath(QStringLiteral("orvane"))).constData(), &folder),
            0);
        EXPECT_EQ(folder.st_mode & 0777, 0700u);
    }
    harness::ScopedFolder home("HOME");
    for (const QByteArray &xdg : {QByteArray(), QByteArray(""), QByteArray("relative/data")}) {
        harness::ScopedEnv env("XDG_DATA_HOME", xdg);
        EXPECT_EQ(JobStore::defaultLocation(),
                  home.filePath(QStringLiteral(".local/share/orvane/jobs.sqlite")))
            << xdg.constData();
    }
}

TEST(JobStoreSqlite, UnusableFilesAreRefusedWithAReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Permissions do not hold for root: those cases are left out there.
    const QString readOnlyFolder = dir.filePath(QStringLiteral("read-only"));
    QDir().mkpath(readOnlyFolder);
    QFile::setPermissions(readOnlyFolder, QFile::ReadOwner | QFile::ExeOwner);
    const bool permissionsHold = ::access(QFile::encodeName(readOnlyFolder).constData(), W_OK) != 0;

    const QString notADatabase = dir.filePath(QStringLiteral("notes.txt"));
    QFile text(notADatabase);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'x'));
    text.close();
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString readOnlyFile = dir.filePath(QStringLiteral("read-only.sqlite"));
    {
        const JobStore::Opened o = JobStore::open(readOnlyFile);
        ASSERT_TRUE(o.store) << o.error;
    }
    QFile::setPermissions(readOnlyFile, QFile::ReadOwner);

    struct Case
    {
        const char *what;
        QString location;
        const char *reason;
        bool needsPermissions;
    };
    const Case cases[] = {
        {"a folder", dir.path(), "not a file", false},
        {"a missing folder", dir.filePath(QStringLiteral("no/such/jobs.sqlite")), "does not exist",
         false},
        {"a file that is no database", notADatabase, "not an SQLite database", false},
        {"a named pipe", pipe, "not a file", false},
        {"a read-only file system", QStringLiteral("/proc/orvane-jobs.sqlite"), "", false},
        {"a read-only file", readOnlyFile, "read-only", true},
        {"a read-only folder", readOnlyFolder + QStringLiteral("/jobs.sqlite"), "read-only", true},
        {"sqlite: and a read-only file", QStringLiteral("sqlite:") + readOnlyFile, "read-only",
         true},
    };
    for (const Case &c : cases) {
        if (c.needsPermissions && !permissionsHold)
            continue;
        const QByteArray before = fileBytes(c.location);
        const JobStore::Opened o = JobStore::open(c.location);
        EXPECT_FALSE(o.store) << c.what;
        EXPECT_TRUE(o.error.contains(QString(c.location).remove(QStringLiteral("sqlite:"))))
            << c.what << ": " << o.error;
        EXPECT_TRUE(o.error.contains(QLatin1String(c.reason))) << c.what << ": " << o.error;
        EXPECT_FALSE(o.error.contains(u'\n')) << c.what << ": " << o.error;
        EXPECT_EQ(fileBytes(c.location), before) << c.what;
    }
    EXPECT_FALSE(QFileInfo::exists(readOnlyFolder + QStringLiteral("/jobs.sqlite")));
    QFile::setPermissions(readOnlyFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(JobStorePostgres, AddressWithAPasswordIsRefusedWithoutShowingIt)
{
    const QString addresses[] = {
        QStringLiteral("postgresql://orvane:s3cr3t@bench-server:5432/jobs"),
        QStringLiteral("postgres://orvane:s3cr3t@bench-server/jobs"),
        QStringLiteral("postgresql://:s3cr3t@bench-server/jobs"),
        QStringLiteral("postgresql://bench-server/jobs?password=s3cr3t"),
        QStringLiteral("POSTGRESQL://orvane:s3cr3t@bench-server/jobs"),
    };
    for (const QString &address : addresses) {
        const JobStore::Opened o = JobStore::open(address);
        EXPECT_FALSE(o.store) << address;
        EXPECT_TRUE(o.error.contains(QStringLiteral("~/.pgpass"))) << o.error;
        EXPECT_TRUE(o.error.contains(QStringLiteral("bench-server"))) << o.error;
        EXPECT_FALSE(o.error.contains(QStringLiteral("s3cr3t"))) << o.error;
    }
}

TEST(JobStorePostgres, AddressesOtherwiseWrongAreRefused)
{
    struct Case
    {
        QString address;
        const char *reason;
    };
    const Case cases[] = {
        {QStringLiteral("postgresql://bench-server:5432/"), "names no database"},
        {QStringLiteral("postgresql://bench-server"), "names no database"},
        {QStringLiteral("postgresql://bench-server/jobs/more"), "names no database"},
        {QStringLiteral("postgresql://bench-server/jobs?options=-c%20x"), "does not know"},
        {QStringLiteral("postgresql://bench-server/jobs?sslmode=require%20host=evil"), "sslmode"},
        {QStringLiteral("mysql://bench-server/jobs"), "neither a file nor"},
        {QStringLiteral("sqlite:"), "names no file"},
    };
    for (const Case &c : cases) {
        const JobStore::Opened o = JobStore::open(c.address);
        EXPECT_FALSE(o.store) << c.address;
        EXPECT_TRUE(o.error.contains(QLatin1String(c.reason))) << c.address << ": " << o.error;
    }
}

TEST(JobStorePostgres, ServerThatIsDownGivesOneMessage)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        if (qgetenv("ORVANE_REQUIRE_POSTGRES") == "1") {
            FAIL() << "Qt's PostgreSQL driver is not installed (libqt6sql6-psql)";
        }
        GTEST_SKIP() << "Qt's PostgreSQL driver is not installed (libqt6sql6-psql)";
    }
    const int port = freePort();
    ASSERT_GT(port, 0);
    const QString address = QStringLiteral("postgresql://orvane@127.0.0.1:%1/jobs").arg(port);
    const JobStore::Opened o = JobStore::open(address);
    EXPECT_FALSE(o.store);
    EXPECT_TRUE(
        o.error.startsWith(QStringLiteral("The job store %1 cannot be reached").arg(address)))
        << o.error;
    EXPECT_FALSE(o.error.contains(u'\n')) << o.error;
}

#include "record/jobstore.h"

#include "calibration/calibrationfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <array>
#include <functional>
#include <utility>
#include <variant>

namespace {

enum class Driver { Sqlite, Postgres };

// Two programs on one SQLite file wait this long for each other's write before giving up.
constexpr int kBusyTimeoutMs = 5000;
// A PostgreSQL server that does not answer is given up after this long.
constexpr int kConnectTimeoutSeconds = 5;

// A location starting with this, in any case, names an SQLite file; parseLocation strips it.
const QLatin1String kSqlitePrefix("sqlite:");
// The QtSql driver names given to isDriverAvailable and addDatabase.
const QLatin1String kSqliteDriver("QSQLITE");
const QLatin1String kPostgresDriver("QPSQL");
const QLatin1String kVersionTable("schema_version");

// How the kinds are spelled in the store: the file's format, never the enums' numbers.
constexpr std::array<std::pair<RestorePointKind, const char *>, 2> kPointKinds{{
    {RestorePointKind::AsFound, "as-found"},
    {RestorePointKind::AsLeft, "as-left"},
}};
// A stored spelling outside this table is reported as damage when attachments are read back.
constexpr std::array<std::pair<AttachmentKind, const char *>, 3> kAttachmentKinds{{
    {AttachmentKind::CalibrationSaved, "calibration-saved"},
    {AttachmentKind::CalibrationRestored, "calibration-restored"},
    {AttachmentKind::DatalogStarted, "datalog-started"},
}};

// A kind missing from the table gives an empty text, which the column's CHECK from kindCheck
// refuses on insert.
template <typename Kind, std::size_t N>
QString kindName(const std::array<std::pair<Kind, const char *>, N> &names, Kind kind)
{
    for (const auto &[k, name] : names) {
        if (k == kind)
            return QString::fromLatin1(name);
    }
    return {};
}

// Exact, case-sensitive match; an unknown spelling gives nothing, which the readers below report
// as a damaged row.
template <typename Kind, std::size_t N>
std::optional<Kind> kindOf(const std::array<std::pair<Kind, const char *>, N> &names,
                           const QString &name)
{
    for (const auto &[k, n] : names) {
        if (name == QLatin1String(n))
            return k;
    }
    return std::nullopt;
}

// "kind IN ('as-found', 'as-left')": the store refuses a kind this program does not know.
template <typename Kind, std::size_t N>
QString kindCheck(const std::array<std::pair<Kind, const char *>, N> &names)
{
    // Each name is put into the SQL as a quoted literal, so a name must never hold a single quote.
    QStringList quoted;
    for (const auto &entry : names)
        quoted << QStringLiteral("'%1'").arg(QLatin1String(entry.second));
    return QStringLiteral("CHECK (kind IN (%1))").arg(quoted.join(QStringLiteral(", ")));
}

// Times are kept as milliseconds since the epoch, UTC: one instant whatever the zone of the
// bench that wrote it, and compared as numbers in both databases.
QVariant storedTime(const QDateTime &t)
{
    // An invalid time becomes a typed null, so the column gets SQL NULL (closed_ms of an open job)
    // rather than a number.
    if (!t.isValid())
        return QVariant(QMetaType::fromType<qlonglong>());
    return QVariant(static_cast<qlonglong>(t.toMSecsSinceEpoch()));
}

QDateTime timeFrom(const QVariant &v)
{
    if (v.isNull())
        return {};
    // NULL gives an invalid QDateTime, which is how an open job's close time reads back; a number
    // is the same instant shown in this bench's zone.
    return QDateTime::fromMSecsSinceEpoch(v.toLongLong()).toLocalTime();
}

// QtSql binds a null QString as SQL NULL; the text columns hold empty texts instead.
QVariant storedText(const QString &s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// What searches compare: case folded, so that "Öz" finds "ÖZ" in either database.
QString searchKey(const QString &s)
{
    // An empty text is mapped to a non-null empty string, because the *_key columns are NOT NULL
    // just like the text columns.
    return s.isEmpty() ? QStringLiteral("") : s.toCaseFolded();
}

// Plates are compared ignoring case and spaces: "vr 123" is "VR123".
QString plateKey(const QString &plate)
{
    QString key = searchKey(plate);
    // Any Unicode space is removed, after folding, not only ASCII blanks.
    key.removeIf([](QChar c) { return c.isSpace(); });
    return key;
}

// A LIKE pattern that finds `text` anywhere; '!' escapes the pattern's own characters.
QString containsPattern(const QString &text)
{
    // For example 50%_a becomes %50!%!_a%; the query must say ESCAPE '!' for the marks to count,
    // as findJobs does.
    QString escaped;
    for (const QChar c : text) {
        if (c == u'!' || c == u'%' || c == u'_')
            escaped += u'!';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

// The database's own words for what went wrong, on one line.
QString reasonOf(const QSqlError &e)
{
    // The database's text first, then the driver's, then a fixed fallback; simplified folds line
    // breaks and runs of blanks into single spaces, so a server's multi-line message fits in one
    // sentence.
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.driverText().trimmed();
    if (text.isEmpty())
        text = JobStore::tr("unknown error");
    return text.simplified();
}

// SQLite's primary result code, whether or not the driver reports extended codes.
int sqliteCode(const QSqlError &e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    // The low byte of an extended code is its primary code: 0x105 & 0xff is 5. A code that is not
    // a number gives -1, which matches no case in openFailed.
    return ok ? (code & 0xff) : -1;
}

// SQLite's primary result codes that openFailed gives their own messages.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteCantOpen = 14;
constexpr int kSqliteNotADatabase = 26;

// Where a store is and how to reach it.
struct Target
{
    Driver driver = Driver::Sqlite;
    QString shown; // for messages; never a password
    QString file;  // SQLite
    // True only when the location was empty; only then may checkSqliteFile create the folder.
    bool defaultFile = false;
    // PostgreSQL; empty (or -1) lets libpq take PGHOST, PGPORT, PGUSER.
    QString host;
    int port = -1;
    QString user;
    QString database;
    // Empty leaves the driver's default; otherwise one of kSslModes, checked while parsing.
    QString sslMode;
};

// The only sslmode values parsePostgres lets through; any other is refused before a connection is
// tried.
const QStringList kSslModes = {QStringLiteral("disable"),   QStringLiteral("allow"),
                               QStringLiteral("prefer"),    QStringLiteral("require"),
                               QStringLiteral("verify-ca"), QStringLiteral("verify-full")};

std::variant<Target, QString> parsePostgres(const QString &location)
{
    // Strict mode makes a malformed address invalid instead of having it silently repaired.
    const QUrl url(location, QUrl::StrictMode);
    const QUrlQuery query(url);
    // A password is found wherever it sits: after the user, as an empty one after a colon (the
    // userInfo check), or as a query item.
    const bool password = !url.password().isEmpty() || url.userInfo().contains(u':') ||
                          query.hasQueryItem(QStringLiteral("password"));
    // Checked before validity, and shown without password and query, so that no message ever
    // repeats the secret.
    if (password)
        return JobStore::tr("The job store's address %1 holds a password; leave it out and put "
                            "the password in ~/.pgpass or the PGPASSWORD environment variable.")
            .arg(url.toString(QUrl::RemovePassword | QUrl::RemoveQuery));
    if (!url.isValid())
        return JobStore::tr("The job store's address %1 is not a valid PostgreSQL address: %2.")
            .arg(location, url.errorString());

    Target t;
    t.driver = Driver::Postgres;
    t.shown = url.toString();
    t.host = url.host();
    // -1 when the address names no port; open then sets none and leaves it to the driver's
    // defaults.
    t.port = url.port(-1);
    t.user = url.userName();
    QString path = url.path();
    if (path.startsWith(u'/'))
        path.remove(0, 1);
    if (path.isEmpty() || path.contains(u'/'))
        return JobStore::tr("The job store's address %1 names no database: write it as "
                            "postgresql://user@host:port/database.")
            .arg(t.shown);
    t.database = path;
    // Items are taken in order, so a later host overrides both the address's host and an earlier
    // item. An unknown key or sslmode value stops the parse, so a misspelt option is never
    // ignored.
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("host")) {
            t.host = value;
        } else if (key == QLatin1String("sslmode") && kSslModes.contains(value)) {
            t.sslMode = value;
        } else if (key == QLatin1String("sslmode")) {
            return JobStore::tr("The job store's address %1 asks for sslmode \"%2\"; it must be "
                                "one of %3.")
                .arg(t.shown, value, kSslModes.join(QStringLiteral(", ")));
        } else {
            return JobStore::tr("The job store's address %1 has an option Orvane does not know: "
                                "\"%2\" (it knows host and sslmode).")
                .arg(t.shown, key);
        }
    }
    return t;
}

std::variant<Target, QString> parseLocation(const QString &location)
{
    const QString lower = location.trimmed().toLower();
    if (lower.startsWith(QLatin1String("postgresql://")) ||
        lower.startsWith(QLatin1String("postgres://")))
        return parsePostgres(location.trimmed());

    Target t;
    t.driver = Driver::Sqlite;
    QString file = location;
    // An empty location means the default file, the only case in which its folder may be created.
    if (file.isEmpty()) {
        file = JobStore::defaultLocation();
        t.defaultFile = true;
    } else if (file.startsWith(kSqlitePrefix, Qt::CaseInsensitive)) {
        file.remove(0, kSqlitePrefix.size());
        if (file.startsWith(QLatin1String("///")))
            file.remove(0, 2);
        if (file.isEmpty())
            return JobStore::tr("The job store's address \"%1\" names no file.").arg(location);
    } else if (location.contains(QLatin1String("://"))) {
        return JobStore::tr("The job store's address \"%1\" is neither a file nor a PostgreSQL "
                            "address (postgresql://user@host:port/database).")
            .arg(location);
    }
    // Made absolute against the current directory now, so messages and the database name show one
    // fixed path.
    t.file = QFileInfo(file).absoluteFilePath();
    t.shown = t.file;
    return t;
}

// Why an SQLite file cannot be the store, told before SQLite is asked: its own errors do not
// say which of these it is, and a named pipe would block it.
std::optional<QString> checkSqliteFile(const Target &t)
{
    const QFileInfo info(t.file);
    const QString folder = info.absolutePath();
    // Only the default file's folder is made: its parent path with mkpath, the last folder itself
    // with owner-only rights. A missing folder the user named is reported below instead.
    if (t.defaultFile && !QFileInfo::exists(folder)) {
        const QFileInfo parent(QFileInfo(folder).absolutePath());
        if (!QDir().mkpath(parent.absoluteFilePath()) ||
            !QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return JobStore::tr("The job store %1 cannot be created: its folder cannot be made.")
                .arg(t.shown);
    }
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir())
        return JobStore::tr("The job store %1 cannot be created: the folder %2 does not exist.")
            .arg(t.shown, folder);
    // A path that exists but is a folder, pipe or device is refused before SQLite is given it.
    if (info.exists() && !info.isFile())
        return JobStore::tr("The job store %1 cannot be opened: it is not a file.").arg(t.shown);
    if (info.exists() && !info.isWritable())
        return JobStore::tr("The job store %1 is read-only: Orvane must be able to write it.")
            .arg(t.shown);
    // SQLite keeps its journal beside the file.
    if (!folderInfo.isWritable())
        return JobStore::tr("The job store %1 cannot be written: its folder %2 is read-only.")
            .arg(t.shown, folder);
    return std::nullopt;
}

// The schema, step by step: each step takes a store from one version to the next.
struct Migration
{
    // The version a store must have for this step to run; prepare indexes kMigrations by version,
    // so entry v must have from equal to v.
    int from;
    // Takes the driver because the id column's syntax differs between the two databases.
    QStringList (*statements)(Driver driver);
};

QString idColumn(Driver driver)
{
    // In SQLite an INTEGER PRIMARY KEY column is the rowid and gets its value on insert;
    // PostgreSQL gets an identity column. Both hand the new id back through RETURNING id.
    return driver == Driver::Sqlite ? QStringLiteral("id INTEGER PRIMARY KEY")
                                    : QStringLiteral("id BIGINT GENERATED BY DEFAULT AS "
                                                     "IDENTITY PRIMARY KEY");
}

QStringList firstSchema(Driver driver)
{
    const QString id = idColumn(driver);
    // schema_version is made with IF NOT EXISTS and CHECK (id = 1), so it holds at most one row;
    // the other tables lack IF NOT EXISTS, so running the step on a store that has them fails
    // inside its transaction, which prepare then checks as a possible race.
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version ("
                       "id INTEGER PRIMARY KEY CHECK (id = 1), version INTEGER NOT NULL)"),
        // Times: milliseconds since the epoch, UTC. *_key: what searches compare (case folded;
        // the plate without spaces), kept beside the text as the technician wrote it.
        QStringLiteral("CREATE TABLE jobs (%1, "
                       "plate TEXT NOT NULL, plate_key TEXT NOT NULL, "
                       "vin TEXT NOT NULL, vin_key TEXT NOT NULL, "
                       "make_model TEXT NOT NULL, odometer_km BIGINT, "
                       "customer_name TEXT NOT NULL, customer_key TEXT NOT NULL, "
                       "customer_phone TEXT NOT NULL, kit_serial TEXT NOT NULL, "
                       "technician TEXT NOT NULL, notes TEXT NOT NULL, "
                       "opened_ms BIGINT NOT NULL, closed_ms BIGINT, "
                       "unit_model TEXT NOT NULL, unit_lot TEXT NOT NULL, port TEXT NOT NULL)")
            .arg(id),
        QStringLiteral("CREATE INDEX jobs_by_opened ON jobs (opened_ms)"),
        QStringLiteral("CREATE INDEX jobs_by_plate ON jobs (plate_key, opened_ms)"),
        // The calibration as a calibration file's JSON: one format wherever one is kept.
        QStringLiteral("CREATE TABLE restore_points (%1, "
                       "job_id BIGINT NOT NULL REFERENCES jobs (id), "
                       "kind TEXT NOT NULL %2, at_ms BIGINT NOT NULL, calibration TEXT NOT NULL)")
            .arg(id, kindCheck(kPointKinds)),
        QStringLiteral("CREATE INDEX restore_points_by_job ON restore_points (job_id)"),
        QStringLiteral("CREATE TABLE attachments (%1, "
                       "job_id BIGINT NOT NULL REFERENCES jobs (id), "
                       "kind TEXT NOT NULL %2, at_ms BIGINT NOT NULL, "
                       "path TEXT NOT NULL, outcome TEXT NOT NULL)")
            .arg(id, kindCheck(kAttachmentKinds)),
        QStringLiteral("CREATE INDEX attachments_by_job ON attachments (job_id)"),
    };
}

// A store at version v runs kMigrations[v]; the array has kSchemaVersion entries, so each version
// below this program's has a step.
const std::array<Migration, JobStore::kSchemaVersion> kMigrations{{
    {0, firstSchema},
}};

// jobFrom reads these by position, so the order here and the indexes there must change together.
const QString kJobColumns = QStringLiteral(
    "id, plate, vin, make_model, odometer_km, customer_name, customer_phone, kit_serial, "
    "technician, notes, opened_ms, closed_ms, unit_model, unit_lot, port");

Job jobFrom(const QSqlQuery &q)
{
    Job j;
    j.id = q.value(0).toLongLong();
    j.vehicle.plate = q.value(1).toString();
    j.vehicle.vin = q.value(2).toString();
    j.vehicle.makeModel = q.value(3).toString();
    // A NULL odometer leaves the value unset rather than 0.
    if (!q.isNull(4))
        j.vehicle.odometerKm = q.value(4).toLongLong();
    j.vehicle.customerName = q.value(5).toString();
    j.vehicle.customerPhone = q.value(6).toString();
    j.vehicle.kitSerial = q.value(7).toString();
    j.vehicle.technician = q.value(8).toString();
    j.vehicle.notes = q.value(9).toString();
    j.opened = timeFrom(q.value(10));
    j.closed = timeFrom(q.value(11));
    j.unitModel = q.value(12).toString();
    j.unitLot = q.value(13).toString();
    j.port = q.value(14).toString();
    return j;
}

void setError(QString *error, const QString &text)
{
    // Callers may pass a null pointer; then the message is dropped.
    if (error)
        *error = text;
}

// One statement and its values, in the order of its placeholders.
struct Statement
{
    QString sql;
    // Bound by position with addBindValue, so count and order must match the statement's '?'
    // marks.
    QVariantList values;
};

} // namespace

struct JobStore::Private
{
    Driver driver = Driver::Sqlite;
    QString shown;
    // A unique name in Qt's connection registry, so two stores open at once never share a
    // connection; empty until open sets it.
    QString connection;
    QSqlDatabase db;
    // The statements of the transaction under way, kept until it has ended: PostgreSQL cannot
    // free a prepared statement inside a transaction that failed.
    std::vector<std::unique_ptr<QSqlQuery>> held;

    ~Private()
    {
        // An empty name means no connection was registered, so there is nothing to close or
        // remove.
        if (connection.isEmpty())
            return;
        db.close();
        // The registry keeps the connection until no handle to it is left.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
    }

    QSqlQuery prepared(const Statement &s) const
    {
        QSqlQuery q(db);
        // Forward-only: each query here reads its rows once, in order.
        q.setForwardOnly(true);
        // A failed prepare returns the query with its error set and nothing bound; run sees that
        // error and reports it instead of executing.
        if (!q.prepare(s.sql))
            return q;
        for (const QVariant &v : s.values)
            q.addBindValue(v);
        return q;
    }

    // Runs `s`; on failure the database's reason in `reason`.
    bool run(QSqlQuery &q, QString *reason) const
    {
        // The prepare's error is checked before exec, so a statement that never prepared is
        // reported with its own reason.
        if (q.lastError().isValid() || !q.exec()) {
            *reason = reasonOf(q.lastError());
            return false;
        }
        return true;
    }

    QString writeFailed(const QString &reason) const
    {
        return JobStore::tr("The job store %1 was not changed: %2").arg(shown, reason);
    }
    QString readFailed(const QString &reason) const
    {
        return JobStore::tr("The job store %1 cannot be read: %2").arg(shown, reason);
    }

    // `body` in one transaction: committed when it returns true, rolled back otherwise, so
    // that a failure leaves nothing of it. Its reason goes into `error` as one sentence.
    bool inTransaction(const std::function<bool(QString *reason)> &body, QString *error)
    {
        if (!db.transaction()) {
            setError(error, writeFailed(reasonOf(db.lastError())));
            return false;
        }
        QString reason;
        // A false return with `reason` set rolls everything back; the body must not commit or roll
        // back itself.
        bool done = body(&reason);
        // A failed commit counts as a failure of the body: its reason replaces any and the
        // transaction is rolled back.
        if (done && !db.commit()) {
            reason = reasonOf(db.lastError());
            done = false;
        }
        if (!done) {
            db.rollback();
            setError(error, writeFailed(reason));
        }
        // The held statements are freed only after commit or rollback, as PostgreSQL needs for a
        // failed transaction.
        held.clear();
        return done;
    }

    QSqlQuery &heldQuery(const Statement &s)
    {
        // Owned through unique_ptr so the returned reference stays valid when later statements
        // grow the vector.
        held.push_back(std::make_unique<QSqlQuery>(prepared(s)));
        return *held.back();
    }

    // Runs a statement that changes exactly one row; anything else is `missing`.
    bool changeOne(const Statement &s, const QString &missing, QString *reason)
    {
        QSqlQuery &q = heldQuery(s);
        if (!run(q, reason))
            return false;
        // An UPDATE whose WHERE finds no row affects 0 rows: e.g. WHERE id = 42 with no job 42
        // fails with `missing`.
        if (q.numRowsAffected() != 1) {
            *reason = missing;
            return false;
        }
        return true;
    }

    // An INSERT ... RETURNING id; the new row's id.
    std::optional<qint64> insert(const Statement &s, QString *reason)
    {
        QSqlQuery &q = heldQuery(s);
        if (!run(q, reason))
            return std::nullopt;
        // RETURNING id yields one row; none means the driver failed while fetching or the insert
        // gave no id.
        if (!q.next()) {
            *reason = q.lastError().isValid() ? reasonOf(q.lastError())
                                              : JobStore::tr("the new row has no id");
            return std::nullopt;
        }
        const qint64 id = q.value(0).toLongLong();
        // Releases the result before the transaction is committed.
        q.finish();
        return id;
    }

    // The schema version: 0 for a store without one yet. The first read of the store, so a
    // file that is no database or is locked shows here.
    std::optional<int> schemaVersion(QSqlError *failure) const
    {
        const QString exists =
            driver == Driver::Sqlite
                ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                 "name = 'schema_version'")
                : QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE "
                                 "table_schema = current_schema() AND table_name = "
                                 "'schema_version'");
        QSqlQuery q(db);
        if (!q.exec(exists) || !q.next()) {
            *failure = q.lastError();
            return std::nullopt;
        }
        // No schema_version table: a new, empty store at version 0.
        if (q.value(0).toInt() == 0)
            return 0;
        q.finish();
        if (!q.exec(QStringLiteral("SELECT version FROM schema_version"))) {
            *failure = q.lastError();
            return std::nullopt;
        }
        std::optional<int> version;
        while (q.next()) {
            bool ok = false;
            const int v = q.value(0).toInt(&ok);
            // A second row, or a value that is not a number, is damage; a store with it is not
            // opened.
            if (!ok || version) {
                *failure = QSqlError(JobStore::tr("its schema version is damaged"), {},
                                     QSqlError::StatementError);
                return std::nullopt;
            }
            version = v;
        }
        if (q.lastError().isValid()) {
            *failure = q.lastError();
            return std::nullopt;
        }
        // A table with no rows also counts as 0.
        return version.value_or(0);
    }

    // One step from `from` to `from + 1`. False with the reason, or when another program took
    // the step meanwhile (`raced`).
    bool migrate(const Migration &step, QString *reason)
    {
        if (!db.transaction()) {
            *reason = reasonOf(db.lastError());
            return false;
        }
        const auto fail = [&](const QString &why) {
            db.rollback();
            *reason = why;
            return false;
        };
        // The step's statements and the version bump share one transaction, so a failure anywhere
        // leaves the store at its old version.
        for (const QString &sql : step.statements(driver)) {
            QSqlQuery q(db);
            if (!q.exec(sql))
                return fail(reasonOf(q.lastError()));
        }
        QSqlQuery bump(db);
        // The update matches only the expected old version, so a store another program has already
        // moved on is left as it is.
        bump.prepare(QStringLiteral("UPDATE schema_version SET version = ? WHERE version = ?"));
        bump.addBindValue(step.from + 1);
        bump.addBindValue(step.from);
        if (!bump.exec())
            return fail(reasonOf(bump.lastError()));
        // No row changed means the table is still empty: the first step inserts its single row, id
        // 1.
        if (bump.numRowsAffected() == 0) {
            QSqlQuery first(db);
            first.prepare(QStringLiteral("INSERT INTO schema_version (id, version) VALUES (1, ?)"));
            first.addBindValue(step.from + 1);
            if (!first.exec())
                return fail(reasonOf(first.lastError()));
        }
        if (!db.commit())
            return fail(reasonOf(db.lastError()));
        return true;
    }

    // Why opening failed, in one sentence that names the store.
    QString openFailed(const QSqlError &e) const
    {
        if (driver == Driver::Postgres) {
            // A server that cannot be reached is told apart from one that answers with a refusal.
            if (e.type() == QSqlError::ConnectionError)
                return JobStore::tr("The job store %1 cannot be reached: %2")
                    .arg(shown, reasonOf(e));
            return JobStore::tr("The job store %1 cannot be used: %2").arg(shown, reasonOf(e));
        }
        switch (sqliteCode(e)) {
        case kSqliteBusy:
        case kSqliteLocked:
            // The wait in whole seconds: 5000 ms gives 5.
            return JobStore::tr("The job store %1 is locked by another program, which did not "
                                "let go within %2 s.")
                .arg(shown)
                .arg(kBusyTimeoutMs / 1000);
        case kSqliteReadOnly:
            return JobStore::tr("The job store %1 is read-only: Orvane must be able to write it.")
                .arg(shown);
        case kSqliteCantOpen:
            return JobStore::tr("The job store %1 cannot be opened or created: %2")
                .arg(shown, reasonOf(e));
        case kSqliteNotADatabase:
            return JobStore::tr("The job store %1 is not an SQLite database.").arg(shown);
        default:
            return JobStore::tr("The job store %1 cannot be used: %2").arg(shown, reasonOf(e));
        }
    }

    // Makes the store ready: the same checks and settings on every open, then the schema
    // brought up to this program's. Nothing is written to a store of a newer program.
    std::optional<QString> prepare()
    {
        QSqlQuery pragma(db);
        // SQLite enforces REFERENCES only with foreign_keys on, and the setting holds for one
        // connection, so it is set on every open.
        if (driver == Driver::Sqlite && !pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON")))
            return openFailed(pragma.lastError());

        QSqlError failure;
        auto version = schemaVersion(&failure);
        if (!version)
            return openFailed(failure);
        // Checked before journal mode or schema are touched, so a newer program's store is not
        // changed in any way.
        if (*version > kSchemaVersion)
            return newer(*version);

        if (driver == Driver::Sqlite) {
            // Readers go on while one program writes.
            if (!pragma.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
                return openFailed(pragma.lastError());
            if (!pragma.next() ||
                pragma.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive))
                return JobStore::tr("The job store %1 cannot be written: SQLite cannot keep its "
                                    "journal beside it.")
                    .arg(shown);
            pragma.finish();
        }

        QString reason;
        while (*version < kSchemaVersion) {
            const Migration &step = kMigrations[static_cast<std::size_t>(*version)];
            if (migrate(step, &reason)) {
                ++*version;
                continue;
            }
            // Another program may have taken the step at the same time.
            const auto now = schemaVersion(&failure);
            if (now && *now > kSchemaVersion)
                return newer(*now);
            if (now && *now > *version) {
                version = now;
                continue;
            }
            return JobStore::tr("The job store %1 cannot be brought from schema version %2 to "
                                "%3: %4")
                .arg(shown)
                .arg(*version)
                .arg(*version + 1)
                .arg(reason);
        }

        // A store that can be read but not written (a read-only file system, a user with read
        // rights only) is found now, not at the first job.
        if (!db.transaction())
            return openFailed(db.lastError());
        QSqlQuery probe(db);
        // A no-op UPDATE in a transaction that is always rolled back: it needs write rights but
        // changes nothing.
        const bool writable = probe.exec(QStringLiteral("UPDATE schema_version SET version = "
                                                        "version"));
        // The error is taken before finish and rollback, which could replace it.
        const QSqlError probeError = probe.lastError();
        probe.finish();
        db.rollback();
        if (!writable)
            return openFailed(probeError);
        return std::nullopt;
    }

    QString newer(int version) const
    {
        return JobStore::tr("The job store %1 was written by a newer Orvane (schema version %2; "
                            "this Orvane knows up to %3); it is left as it is.")
            .arg(shown)
            .arg(version)
            .arg(kSchemaVersion);
    }

    std::optional<QByteArray> calibrationJson(const logic::Calibration &c, const QDateTime &at,
                                              QString *reason) const
    {
        // The JSON is a whole calibration file, with the time and program name, so a restore point
        // has the format of a file saved to disk.
        CalibrationFile file;
        file.calibration = c;
        file.saved = at;
        file.program = CalibrationFile::programName();
        const QByteArray json = file.toJson();
        // Only what reads back the same is kept: a restore point must restore what was seen.
        const CalibrationRead back = CalibrationFile::fromJson(json);
        if (!back.file) {
            *reason = JobStore::tr("the calibration cannot be kept: %1").arg(back.error);
            return std::nullopt;
        }
        if (back.file->calibration != c) {
            *reason = JobStore::tr("the calibration cannot be kept: its settings are not in the "
                                   "order and with the labels its unit gives them");
            return std::nullopt;
        }
        return json;
    }
};

namespace {

// A text the database cannot hold as it is: PostgreSQL ends a text at a NUL character.
std::optional<QString> nulIn(std::initializer_list<std::pair<const char *, QString>> fields)
{
    for (const auto &[name, text] : fields) {
        // Only the first field holding a NUL is named; its name is translated in the JobStore
        // context into which QT_TRANSLATE_NOOP put it.
        if (text.contains(QChar(u'\0')))
            return JobStore::tr("the %1 holds a NUL character").arg(JobStore::tr(name));
    }
    return std::nullopt;
}

std::optional<QString> checkVehicle(const Vehicle &v)
{
    // A plate of blanks only counts as none: its plateKey would be empty.
    if (v.plate.trimmed().isEmpty())
        return JobStore::tr("the vehicle has no plate");
    return nulIn({{QT_TRANSLATE_NOOP("JobStore", "plate"), v.plate},
                  {QT_TRANSLATE_NOOP("JobStore", "VIN"), v.vin},
                  {QT_TRANSLATE_NOOP("JobStore", "make and model"), v.makeModel},
                  {QT_TRANSLATE_NOOP("JobStore", "customer's name"), v.customerName},
                  {QT_TRANSLATE_NOOP("JobStore", "customer's phone"), v.customerPhone},
                  {QT_TRANSLATE_NOOP("JobStore", "kit serial"), v.kitSerial},
                  {QT_TRANSLATE_NOOP("JobStore", "technician"), v.technician},
                  {QT_TRANSLATE_NOOP("JobStore", "notes"), v.notes}});
}

QVariantList vehicleValues(const Vehicle &v)
{
    // Twelve values in the order of kVehicleColumns and of updateVehicle's SET list; the plate,
    // VIN and customer are each followed by their key.
    return {storedText(v.plate),
            plateKey(v.plate),
            storedText(v.vin),
            searchKey(v.vin),
            storedText(v.makeModel),
            v.odometerKm ? QVariant(static_cast<qlonglong>(*v.odometerKm))
                         : QVariant(QMetaType::fromType<qlonglong>()),
            storedText(v.customerName),
            searchKey(v.customerName),
            storedText(v.customerPhone),
            storedText(v.kitSerial),
            storedText(v.technician),
            storedText(v.notes)};
}

const QString kVehicleColumns = QStringLiteral(
    "plate, plate_key, vin, vin_key, make_model, odometer_km, customer_name, customer_key, "
    "customer_phone, kit_serial, technician, notes");

} // namespace

JobStore::JobStore(std::unique_ptr<Private> p) : d(std::move(p)) {}

JobStore::~JobStore() = default;

QString JobStore::defaultLocation()
{
    // A relative XDG_DATA_HOME would depend on where the program was started: it counts as
    // unset.
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // With XDG_DATA_HOME unset and a home of /home/u, the store is
    // /home/u/.local/share/orvane/jobs.sqlite.
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/orvane/jobs.sqlite");
}

JobStore::Opened JobStore::open(const QString &location)
{
    auto parsed = parseLocation(location);
    if (auto *error = std::get_if<QString>(&parsed))
        return {nullptr, *error};
    const Target t = std::get<Target>(std::move(parsed));

    const QString driverName = t.driver == Driver::Sqlite ? kSqliteDriver : kPostgresDriver;
    // Checked before any connection is added, so a missing driver gives an install hint instead of
    // an open error.
    if (!QSqlDatabase::isDriverAvailable(driverName))
        return {nullptr,
                t.driver == Driver::Sqlite
                    ? tr("The job store %1 cannot be opened: Qt's SQLite driver is not installed "
                         "(Debian package libqt6sql6-sqlite).")
                          .arg(t.shown)
                    : tr("The job store %1 cannot be opened: Qt's PostgreSQL driver is not "
                         "installed (Debian package libqt6sql6-psql).")
                          .arg(t.shown)};
    if (t.driver == Driver::Sqlite) {
        // File checks run before the driver sees the path, so a pipe or a missing folder never
        // reaches SQLite.
        if (const auto error = checkSqliteFile(t))
            return {nullptr, *error};
    }

    auto p = std::make_unique<Private>();
    p->driver = t.driver;
    p->shown = t.shown;
    p->connection = QStringLiteral("orvane-jobstore-") + QUuid::createUuid().toString();
    p->db = QSqlDatabase::addDatabase(driverName, p->connection);
    if (t.driver == Driver::Sqlite) {
        p->db.setDatabaseName(t.file);
        // Another program's write lock is waited for up to 5000 ms before the open or a write
        // fails as busy.
        p->db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    } else {
        p->db.setDatabaseName(t.database);
        if (!t.host.isEmpty())
            p->db.setHostName(t.host);
        if (t.port >= 0)
            p->db.setPort(t.port);
        if (!t.user.isEmpty())
            p->db.setUserName(t.user);
        // With sslmode=require the options read connect_timeout=5;sslmode=require.
        QString options = QStringLiteral("connect_timeout=%1").arg(kConnectTimeoutSeconds);
        if (!t.sslMode.isEmpty())
            options += QStringLiteral(";sslmode=") + t.sslMode;
        p->db.setConnectOptions(options);
    }
    // On any failure from here p is destroyed on return, and its destructor closes and unregisters
    // the connection.
    if (!p->db.open())
        return {nullptr, p->openFailed(p->db.lastError())};
    if (const auto error = p->prepare())
        return {nullptr, *error};
    return {std::unique_ptr<JobStore>(new JobStore(std::move(p))), {}};
}

QString JobStore::location() const
{
    return d->shown;
}

std::optional<Job> JobStore::createJob(const Vehicle &vehicle, const QDateTime &opened,
                                       QString *error)
{
    if (!opened.isValid()) {
        setError(error, d->writeFailed(tr("the job has no time it was opened")));
        return std::nullopt;
    }
    if (const auto problem = checkVehicle(vehicle)) {
        setError(error, d->writeFailed(*problem));
        return std::nullopt;
    }
    // The twelve vehicle values and opened_ms fill the thirteen '?' marks; unit model, lot and
    // port start as empty texts.
    QVariantList values = vehicleValues(vehicle);
    values << storedTime(opened);
    std::optional<qint64> id;
    const bool done = d->inTransaction(
        [&](QString *reason) {
            id = d->insert({QStringLiteral("INSERT INTO jobs (%1, opened_ms, unit_model, "
                                           "unit_lot, port) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                           "?, ?, ?, ?, '', '', '') RETURNING id")
                                .arg(kVehicleColumns),
                            values},
                           reason);
            return id.has_value();
        },
        error);
    if (!done)
        return std::nullopt;
    Job j;
    j.id = *id;
    j.vehicle = vehicle;
    // Rebuilt from the stored milliseconds, so the returned job equals what job() reads back
    // later.
    j.opened = QDateTime::fromMSecsSinceEpoch(opened.toMSecsSinceEpoch());
    return j;
}

bool JobStore::updateVehicle(qint64 jobId, const Vehicle &vehicle, QString *error)
{
    if (const auto problem = checkVehicle(vehicle)) {
        setError(error, d->writeFailed(*problem));
        return false;
    }
    QVariantList values = vehicleValues(vehicle);
    // The job's id is the thirteenth value, for WHERE id = ?.
    values << jobId;
    return d->inTransaction(
        [&](QString *reason) {
            return d->changeOne({QStringLiteral("UPDATE jobs SET plate = ?, plate_key = ?, vin = "
                                                "?, vin_key = ?, make_model = ?, odometer_km = ?, "
                                                "customer_name = ?, customer_key = ?, "
                                                "customer_phone = ?, kit_serial = ?, technician = "
                                                "?, notes = ? WHERE id = ?"),
                                 values},
                                tr("there is no job %1").arg(jobId), reason);
        },
        error);
}

bool JobStore::setUnit(qint64 jobId, const QString &model, const QString &lot, const QString &port,
                       QString *error)
{
    if (const auto problem = nulIn({{QT_TRANSLATE_NOOP("JobStore", "unit's model"), model},
                                    {QT_TRANSLATE_NOOP("JobStore", "unit's lot"), lot},
                                    {QT_TRANSLATE_NOOP("JobStore", "port"), port}})) {
        setError(error, d->writeFailed(*problem));
        return false;
    }
    return d->inTransaction(
        [&](QString *reason) {
            return d->changeOne(
                {QStringLiteral("UPDATE jobs SET unit_model = ?, unit_lot = ?, port = ? "
                                "WHERE id = ?"),
                 {storedText(model), storedText(lot), storedText(port), jobId}},
                tr("there is no job %1").arg(jobId), reason);
        },
        error);
}

bool JobStore::closeJob(qint64 jobId, const QDateTime &closed, QString *error)
{
    if (!closed.isValid()) {
        setError(error, d->writeFailed(tr("the job has no time it was closed")));
        return false;
    }
    // Read first to tell a missing job from a closed one; on failure `error` holds job()'s
    // message.
    const auto existing = job(jobId, error);
    if (!existing)
        return false;
    // The first close is the one that happened; a second would overwrite it.
    if (!existing->isOpen()) {
        setError(error, d->writeFailed(tr("job %1 is already closed").arg(jobId)));
        return false;
    }
    return d->inTransaction(
        [&](QString *reason) {
            // closed_ms IS NULL keeps the first close even when another program closes the job
            // between the read and this update: then no row changes and this fails.
            return d->changeOne(
                {QStringLiteral("UPDATE jobs SET closed_ms = ? WHERE id = ? AND closed_ms IS "
                                "NULL"),
                 {storedTime(closed), jobId}},
                tr("job %1 is already closed").arg(jobId), reason);
        },
        error);
}

std::optional<Job> JobStore::job(qint64 jobId, QString *error) const
{
    QSqlQuery q =
        d->prepared({QStringLiteral("SELECT %1 FROM jobs WHERE id = ?").arg(kJobColumns), {jobId}});
    QString reason;
    if (!d->run(q, &reason)) {
        setError(error, d->readFailed(reason));
        return std::nullopt;
    }
    // No row and no error: the id is unknown, which here is an error, unlike in openJobOf.
    if (!q.next()) {
        setError(error,
                 q.lastError().isValid()
                     ? d->readFailed(reasonOf(q.lastError()))
                     : tr("There is no job %1 in the job store %2.").arg(jobId).arg(d->shown));
        return std::nullopt;
    }
    return jobFrom(q);
}

std::optional<Job> JobStore::openJobOf(const QString &plate, const QDate &day, QString *error) const
{
    if (!day.isValid()) {
        setError(error, d->readFailed(tr("no valid day was given")));
        return std::nullopt;
    }
    // The day runs from its local midnight to the next one's; newest first, so when two are open
    // the latest is returned.
    QSqlQuery q = d->prepared(
        {QStringLiteral("SELECT %1 FROM jobs WHERE plate_key = ? AND opened_ms >= ? AND "
                        "opened_ms < ? AND closed_ms IS NULL ORDER BY opened_ms DESC, id DESC")
             .arg(kJobColumns),
         {plateKey(plate), storedTime(day.startOfDay()), storedTime(day.addDays(1).startOfDay())}});
    QString reason;
    if (!d->run(q, &reason)) {
        setError(error, d->readFailed(reason));
        return std::nullopt;
    }
    // No row and no error leaves `error` untouched: nothing of that plate is open that day.
    if (!q.next()) {
        if (q.lastError().isValid())
            setError(error, d->readFailed(reasonOf(q.lastError())));
        return std::nullopt;
    }
    return jobFrom(q);
}

std::vector<Job> JobStore::findJobs(const JobSearch &search, QString *error) const
{
    // A limit of 0 or less returns nothing without asking the database.
    if (search.limit <= 0)
        return {};
    QStringList where;
    QVariantList values;
    const QString text = searchKey(search.text.trimmed());
    if (!text.isEmpty()) {
        where << QStringLiteral("(plate_key LIKE ? ESCAPE '!' OR vin_key LIKE ? ESCAPE '!' OR "
                                "customer_key LIKE ? ESCAPE '!')");
        // The plate is matched with the search's spaces removed, so "vr 1" gives %vr1% and finds
        // vr123; VIN and customer are matched with the folded text as typed.
        QString plateText = plateKey(text);
        values << containsPattern(plateText) << containsPattern(text) << containsPattern(text);
    }
    if (search.day) {
        // An invalid day fails the search instead of being dropped from it, which would widen the
        // results.
        if (!search.day->isValid()) {
            setError(error, d->readFailed(tr("no valid day was given")));
            return {};
        }
        where << QStringLiteral("opened_ms >= ? AND opened_ms < ?");
        values << storedTime(search.day->startOfDay())
               << storedTime(search.day->addDays(1).startOfDay());
    }
    QString sql = QStringLiteral("SELECT %1 FROM jobs").arg(kJobColumns);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // LIMIT is bound last, after the filters' values, matching the order of the '?' marks.
    sql += QStringLiteral(" ORDER BY opened_ms DESC, id DESC LIMIT ?");
    values << search.limit;
    QSqlQuery q = d->prepared({sql, values});
    QString reason;
    if (!d->run(q, &reason)) {
        setError(error, d->readFailed(reason));
        return {};
    }
    std::vector<Job> jobs;
    while (q.next())
        jobs.push_back(jobFrom(q));
    if (q.lastError().isValid()) {
        setError(error, d->readFailed(reasonOf(q.lastError())));
        return {};
    }
    return jobs;
}

std::optional<qint64> JobStore::addRestorePoint(qint64 jobId, RestorePointKind kind,
                                                const QDateTime &at,
                                                const logic::Calibration &calibration,
                                                QString *error)
{
    QString reason;
    if (!at.isValid()) {
        setError(error, d->writeFailed(tr("the restore point has no time")));
        return std::nullopt;
    }
    // The JSON is made and checked before any transaction, so a calibration that would not read
    // back equal never reaches the store.
    const auto json = d->calibrationJson(calibration, at, &reason);
    if (!json) {
        setError(error, d->writeFailed(reason));
        return std::nullopt;
    }
    std::optional<qint64> id;
    d->inTransaction(
        [&](QString *why) {
            id = d->insert(
                {QStringLiteral("INSERT INTO restore_points (job_id, kind, at_ms, "
                                "calibration) VALUES (?, ?, ?, ?) RETURNING id"),
                 {jobId, kindName(kPointKinds, kind), storedTime(at), QString::fromUtf8(*json)}},
                why);
            return id.has_value();
        },
        error);
    return id;
}

bool JobStore::replaceCalibration(qint64 pointId, const logic::Calibration &calibration,
                                  QString *error)
{
    QSqlQuery q = d->prepared(
        {QStringLiteral("SELECT at_ms, calibration FROM restore_points WHERE id = ?"), {pointId}});
    QString reason;
    if (!d->run(q, &reason)) {
        setError(error, d->readFailed(reason));
        return false;
    }
    if (!q.next()) {
        setError(error, q.lastError().isValid()
                            ? d->readFailed(reasonOf(q.lastError()))
                            : d->writeFailed(tr("there is no restore point %1").arg(pointId)));
        return false;
    }
    // The point's time is kept and written into the new JSON as its save time.
    const QDateTime at = timeFrom(q.value(0));
    const CalibrationRead before = CalibrationFile::fromJson(q.value(1).toString().toUtf8());
    // Releases this read before the write transaction below begins.
    q.finish();
    // Joined by a later report of the same unit, never replaced by another unit's.
    if (before.file && !logic::sameUnit(before.file->calibration.unit, calibration.unit)) {
        setError(error, d->writeFailed(tr("restore point %1 is of another unit").arg(pointId)));
        return false;
    }
    const auto json = d->calibrationJson(calibration, at, &reason);
    if (!json) {
        setError(error, d->writeFailed(reason));
        return false;
    }
    return d->inTransaction(
        [&](QString *why) {
            return d->changeOne(
                {QStringLiteral("UPDATE restore_points SET calibration = ? WHERE id = ?"),
                 {QString::fromUtf8(*json), pointId}},
                tr("there is no restore point %1").arg(pointId), why);
        },
        error);
}

std::vector<RestorePoint> JobStore::restorePoints(qint64 jobId, QString *error) const
{
    QSqlQuery q = d->prepared({QStringLiteral("SELECT id, job_id, kind, at_ms, calibration FROM "
                                              "restore_points WHERE job_id = ? ORDER BY at_ms, "
                                              "id"),
                               {jobId}});
    QString reason;
    if (!d->run(q, &reason)) {
        setError(error, d->readFailed(reason));
        return {};
    }
    std::vector<RestorePoint> points;
    // Ordered by time, then id, so points made in the same millisecond keep the order they were
    // added in.
    while (q.next()) {
        RestorePoint p;
        p.id = q.value(0).toLongLong();
        p.jobId = q.value(1).toLongLong();
        const auto kind = kindOf(kPointKinds, q.value(2).toString());
        const CalibrationRead read = CalibrationFile::fromJson(q.value(4).toString().toUtf8());
        // One damaged row fails the whole read: a job's points come back all or none.
        if (!kind || !read.file) {
            setError(error,
                     tr("Restore point %1 in the job store %2 is damaged: %3")
                         .arg(p.id)
                         .arg(d->shown,
                              kind ? read.error
                                   : tr("its kind \"%1\" is unknown").arg(q.value(2).toString())));
            return {};
        }
        p.kind = *kind;
        p.at = timeFrom(q.value(3));
        p.calibration = read.file->calibration;
        points.push_back(std::move(p));
    }
    if (q.lastError().isValid()) {
        setError(error, d->readFailed(reasonOf(q.lastError())));
        return {};
    }
    return points;
}

std::optional<qint64> JobStore::addAttachment(qint64 jobId, AttachmentKind kind,
                                              const QDateTime &at, const QString &path,
                                              const QString &outcome, QString *error)
{
    if (!at.isValid()) {
        setError(error, d->writeFailed(tr("the attachment has no time")));
        return std::nullopt;
    }
    if (const auto problem = nulIn({{QT_TRANSLATE_NOOP("JobStore", "path"), path},
                                    {QT_TRANSLATE_NOOP("JobStore", "outcome"), outcome}})) {
        setError(error, d->writeFailed(*problem));
        return std::nullopt;
    }
    std::optional<qint64> id;
    d->inTransaction(
        [&](QString *reason) {
            id = d->insert({QStringLiteral("INSERT INTO attachments (job_id, kind, at_ms, path, "
                                           "outcome) VALUES (?, ?, ?, ?, ?) RETURNING id"),
                            {jobId, kindName(kAttachmentKinds, kind), storedTime(at),
                             storedText(path), storedText(outcome)}},
                           reason);
            return id.has_value();
        },
        error);
    return id;
}

std::vector<Attachment> JobStore::attachments(qint64 jobId, QString *error) const
{
    QSqlQuery q = d->prepared({QStringLiteral("SELECT id, job_id, kind, at_ms, path, outcome "
                                              "FROM attachments WHERE job_id = ? ORDER BY at_ms, "
                                              "id"),
                               {jobId}});
    QString reason;
    if (!d->run(q, &reason)) {
        setError(error, d->readFailed(reason));
        return {};
    }
    std::vector<Attachment> list;
    while (q.next()) {
        Attachment a;
        a.id = q.value(0).toLongLong();
        a.jobId = q.value(1).toLongLong();
        const auto kind = kindOf(kAttachmentKinds, q.value(2).toString());
        // As with restore points, one unknown kind fails the whole list.
        if (!kind) {
            setError(error, tr("Attachment %1 in the job store %2 is damaged: its kind \"%3\" is "
                               "unknown.")
                                .arg(a.id)
                                .arg(d->shown, q.value(2).toString()));
            return {};
        }
        a.kind = *kind;
        // A NULL at_ms would read as an invalid time, but the column is NOT NULL.
        a.at = timeFrom(q.value(3));
        a.path = q.value(4).toString();
        a.outcome = q.value(5).toString();
        list.push_back(std::move(a));
    }
    if (q.lastError().isValid()) {
        setError(error, d->readFailed(reasonOf(q.lastError())));
        return {};
    }
    return list;
}

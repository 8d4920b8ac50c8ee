// The datalog's CSV: the rows as they are written, whatever the locale, and read back.
#include "record/datalogcsv.h"
#include "record/walltime.h"
#include "support/logicframes.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QDateTime kNoon(QDate(2024, 5, 17), QTime(12, 0, 1, 20), QTimeZone(7200));

LinkState identified(std::int16_t modelCode, std::string modeText = {})
{
    LinkState s;
    s.modelCode = modelCode;
    s.modeText = std::move(modeText);
    return s;
}

// A 4-cylinder ignition frame with round values: 1831.1 r/min, O2 1 V, MAP 24.73 kPa, TPS
// 2 V, cylinders 0x73.
logic::LiveValues ignitionValues()
{
    const auto f = FrameBuilder(4)
                       .word(15, 14, 4096)
                       .word(5, 4, 13107)
                       .word(9, 8, 13107)
                       .word(13, 12, 2 * 13107)
                       .word(11, 10, 12000)
                       .word(7, 6, 30000)
                       .byte(19, 0x73);
    return logic::decodeLive(f.frame(), identified(4));
}

logic::LiveValues airFuelValues()
{
    const auto f = FrameBuilder(16).byte(2, 255 - 120).byte(3, 255 - 60).byte(19, 255);
    return logic::decodeLive(f.frame(), identified(2, "Idle "));
}

QString temperature(float celsius)
{
    return QString::fromStdString(logic::formatValue(logic::UnitKind::Temperature, celsius));
}

// Restores the default locale whatever ends the test.
class DefaultLocale
{
public:
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

constexpr int kPatienceMs = 20000; // a busy machine; a hang takes longer

QString saved(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// Should the test not get on within kPatienceMs, this opens the named pipe's writing end and
// closes it again: a reader waiting in open() for a writer goes on and reads the end, and the
// test fails instead of hanging.
class PipeRescue
{
public:
    explicit PipeRescue(const QString &pipe)
        : m_thread([this, name = QFile::encodeName(pipe)] {
              std::unique_lock lock(m_mutex);
              if (m_wake.wait_for(lock, std::chrono::milliseconds(kPatienceMs),
                                  [this] { return m_released; }))
                  return;
              m_rescued = true;
              const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
              if (fd >= 0)
                  ::close(fd);
          })
    {}
    ~PipeRescue()
    {
        release();
        m_thread.join();
    }
    bool release()
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_wake.notify_all();
        return !m_rescued;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_released = false;
    bool m_rescued = false;
    std::thread m_thread;
};

} // namespace

TEST(DatalogCsv, FieldsAreQuotedOnlyWhenTheyMustBe)
{
    struct Case
    {
        const char *text;
        const char *field;
    };
    const Case cases[] = {
        {"", ""},
        {"write", "write"},
        {"Model: VR-606 (Ignition)", "Model: VR-606 (Ignition)"},
        {"connect failed: no port, sorry", "\"connect failed: no port, sorry\""},
        {"the \"Wrong Port!\" box", "\"the \"\"Wrong Port!\"\" box\""},
        {"two\nlines", "\"two\nlines\""},
        {"carriage\rreturn", "\"carriage\rreturn\""},
        {"coolant (°C)", "coolant (\xC2\xB0"
                         "C)"}, // UTF-8
    };
    for (const Case &c : cases)
        EXPECT_EQ(csvField(QString::fromUtf8(c.text)), QByteArray(c.field)) << c.text;
}

TEST(DatalogCsv, HeaderNamesEveryColumnWithItsUnit)
{
    EXPECT_EQ(datalogHeaderRecord(),
              QByteArray("time,elapsed (s),speed (r/min),TPS (V),O2 (V),MAP (kPa),"
                         "coolant (\xC2\xB0"
                         "C),air (\xC2\xB0"
                         "C),idle stepper (steps),"
                         "A/F stepper (steps),cylinder mask,event\r\n"));
}

TEST(DatalogCsv, RowsHoldTheUnitsValuesWhateverTheLocale)
{
    const auto ign = ignitionValues();
    const auto af = airFuelValues();
    const QString ignRow =
        QStringLiteral("2024-05-17T12:00:01.020+02:00,1.500,1831.1,2.000,1.000,24.73,%1,%2,,,115,"
                       "\r\n")
            .arg(temperature(ign.coolantTemperature), temperature(ign.airTemperature));
    const QString afRow =
        QStringLiteral("2024-05-17T12:00:01.020+02:00,3725.041,0.0,0.000,0.000,0.00,%1,%2,120,60,,"
                       "\r\n")
            .arg(temperature(af.coolantTemperature), temperature(af.airTemperature));
    for (const QLocale &locale :
         {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
          QLocale(QLocale::Arabic, QLocale::Egypt), QLocale(QLocale::French, QLocale::France)}) {
        SCOPED_TRACE(locale.name().toStdString());
        DefaultLocale scoped(locale);
        EXPECT_EQ(QString::fromUtf8(datalogValueRecord(kNoon, 1.5, ign)), ignRow);
        EXPECT_EQ(QString::fromUtf8(datalogValueRecord(kNoon, 3725.0405, af)), afRow);
        EXPECT_EQ(datalogEventRecord(kNoon, 2.25, QStringLiteral("connect failed: a, b")),
                  QByteArray("2024-05-17T12:00:01.020+02:00,2.250,,,,,,,,,,"
                             "\"connect failed: a, b\"\r\n"));
    }
}

TEST(DatalogCsv, WallClockTimesCarryTheirOffset)
{
    struct Case
    {
        QDateTime time;
        const char *text;
    };
    const Case cases[] = {
        {kNoon, "2024-05-17T12:00:01.020+02:00"},
        {QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999), QTimeZone(-3 * 3600 - 1800)),
         "2024-12-31T23:59:59.999-03:30"},
        {QDateTime(QDate(2009, 3, 21), QTime(0, 0), QTimeZone::utc()),
         "2009-03-21T00:00:00.000+00:00"},
        {QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6), QTimeZone(5 * 3600 + 45 * 60)),
         "2024-01-02T03:04:05.006+05:45"},
    };
    DefaultLocale scoped(QLocale(QLocale::Arabic, QLocale::Egypt)); // other digits there
    for (const Case &c : cases)
        EXPECT_EQ(isoTimeWithMs(c.time), QString::fromLatin1(c.text));
}

TEST(DatalogCsv, WrittenRowsReadBack)
{
    QByteArray text = datalogHeaderRecord();
    text += datalogEventRecord(kNoon, 0.0, QStringLiteral("connect port 1"));
    text += datalogEventRecord(kNoon, 0.04, QStringLiteral("Model: VR-404 (Ignition)"));
    text += datalogValueRecord(kNoon, 0.041, ignitionValues());
    text += datalogEventRecord(kNoon, 0.05, QStringLiteral("the \"odd\", event\non two lines"));
    text += datalogValueRecord(kNoon, 0.074, airFuelValues());

    QString error;
    const auto table = parseDatalog(text, &error);
    ASSERT_TRUE(table) << error.toStdString();
    ASSERT_EQ(table->rowCount(), 5u);
    EXPECT_EQ(table->time[2], QStringLiteral("2024-05-17T12:00:01.020+02:00"));
    EXPECT_EQ(table->elapsed, (std::vector<double>{0.0, 0.04, 0.041, 0.05, 0.074}));
    EXPECT_EQ(table->event[0], QStringLiteral("connect port 1"));
    EXPECT_EQ(table->event[2], QString());
    EXPECT_EQ(table->event[3], QStringLiteral("the \"odd\", event\non two lines"));

    // Each value as written, an event row without values, and a value the unit lacks empty.
    const auto ign = ignitionValues();
    for (std::size_t c = 0; c < logic::kDatalogColumns.size(); ++c) {
        const auto &column = logic::kDatalogColumns[c];
        SCOPED_TRACE(column.name);
        ASSERT_EQ(table->values[c].size(), 5u);
        EXPECT_TRUE(std::isnan(table->values[c][0]));
        EXPECT_TRUE(std::isnan(table->values[c][3]));
        const auto value = column.value(ign);
        if (value)
            EXPECT_EQ(table->values[c][2], std::stod(logic::formatValue(column.kind, *value)));
        else
            EXPECT_TRUE(std::isnan(table->values[c][2]));
    }
    EXPECT_EQ(table->values[6][4], 120); // the idle stepper of the A/F unit
    EXPECT_TRUE(std::isnan(table->values[8][4]));
}

TEST(DatalogCsv, ReadsWhatOtherToolsMakeOfTheFile)
{
    // A spreadsheet saved it back: a byte-order mark, LF line ends, columns in another order,
    // one it does not know, a live value missing, and blank lines at the end.
    const QByteArray text = "\xEF\xBB\xBF"
                            "event,note,elapsed (s),time,O2 (V),speed (r/min)\n"
                            ",x,0.5,2024-05-17T12:00:01.020+02:00,0.451,850.0\n"
                            "write,,1,2024-05-17T12:00:01.520+02:00,,\n"
                            "\n\n";
    QString error;
    const auto table = parseDatalog(text, &error);
    ASSERT_TRUE(table) << error.toStdString();
    ASSERT_EQ(table->rowCount(), 2u);
    EXPECT_EQ(table->elapsed, (std::vector<double>{0.5, 1.0}));
    EXPECT_EQ(table->values[0][0], 850.0);
    EXPECT_EQ(table->values[2][0], 0.451);
    EXPECT_TRUE(std::isnan(table->values[1][0])) << "no TPS column";
    EXPECT_TRUE(std::isnan(table->values[0][1]));
    EXPECT_EQ(table->event[1], QStringLiteral("write"));
}

TEST(DatalogCsv, AMalformedFileSaysWhereAndWhy)
{
    const QByteArray header = "time,elapsed (s),speed (r/min),event\r\n";
    const QByteArray row = "2024-05-17T12:00:01.020+02:00,0.5,850.0,\r\n";
    struct Case
    {
        const char *what;
        QByteArray text;
        const char *message;
    };
    const Case cases[] = {
        {"empty", "", "The file is empty"},
        {"only blank lines", "\r\n\r\n", "The file is empty"},
        {"no datalog", "a,b,c\r\n1,2,3\r\n", "Line 1 is no datalog header"},
        {"a capture", "# Orvane line capture\n0 tx AA 55\n", "Line 1 is no datalog header"},
        {"no elapsed column", "time,speed (r/min),event\r\n", "Line 1 is no datalog header"},
        {"a field short", header + row + "2024,0.6,851.0\r\n", "Line 3 has 3 fields; the header"},
        {"a field too many", header + row + row + "t,0.7,1,,\r\n", "Line 4 has 5 fields"},
        {"a word for a number", header + row + "t,0.6,fast,\r\n",
         "Line 3: \"fast\" in the column \"speed (r/min)\" is no number"},
        {"a decimal comma", header + "t,0.6,\"850,5\",\r\n", "\"850,5\" in the column"},
        {"no elapsed time", header + "t,,850.0,\r\n", "Line 2: \"\" is no number of seconds"},
        {"quote left open", header + row + "t,0.6,1,\"connect\r\n", "Line 3: a quoted field"},
        {"text after a quote", header + "t,0.6,1,\"write\"x\r\n",
         "Line 2: a quoted field goes on after its closing quote"},
        {"quote inside a field", header + "t,0.6,1,wr\"ite\r\n", "Line 2: a double quote inside"},
        {"line count after a field on two lines", header + "t,0.6,1,\"two\nlines\"\r\nt,0.7,x,\r\n",
         "Line 4: \"x\" in the column"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_FALSE(parseDatalog(c.text, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
    }
}

TEST(DatalogCsv, AFileThatCannotBeReadIsNamed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("absent.csv"));
    QString error;
    EXPECT_FALSE(readDatalog(path, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();

    const QString bad = dir.filePath(QStringLiteral("bad.csv"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("time,elapsed (s),event\r\nt,zero,\r\n");
    file.close();
    EXPECT_FALSE(readDatalog(bad, &error));
    EXPECT_TRUE(error.startsWith(bad + QStringLiteral(": Line 2"))) << error.toStdString();
}

TEST(DatalogCsv, AFileCutShortIsReadUpToItsLastCompleteRow)
{
    const QByteArray header = "time,elapsed (s),speed (r/min),event\r\n";
    const QByteArray row = "2024-05-17T12:00:01.020+02:00,0.5,850.0,\r\n";
    const QByteArray event = "2024-05-17T12:00:01.520+02:00,1.0,,\"link lost, reply\"\r\n";
    const QByteArray partial = "2024-05-17T12:00:02.020+02:00,1.5,85";
    const QByteArray nuls(4096, '\0');
    struct Case
    {
        const char *what;
        QByteArray text;
        std::size_t rows;
        qint64 leftOut;
        bool strictlyRefused = true; // read strictly, as a log just written is checked
    };
    const Case cases[] = {
        {"whole", header + row + event + row, 3, 0, false},
        {"a partial last row", header + row + row + partial, 2, partial.size()},
        {"a tail of NUL bytes", header + row + row + nuls, 2, nuls.size()},
        {"both", header + row + partial + nuls, 1, partial.size() + nuls.size()},
        {"cut inside a quoted event", header + row + event.first(45), 1, 45},
        // Its last value could be cut in two: only its line end tells.
        {"a whole row without its line end", header + row + row.chopped(2), 1, row.size() - 2,
         false},
        {"nothing after the header but NUL bytes", header + nuls, 0, nuls.size()},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = saved(dir, "cut.csv", c.text);
        DatalogReading reading;
        QString error;
        const auto table = readDatalog(path, &error, &reading);
        ASSERT_TRUE(table) << error.toStdString();
        EXPECT_EQ(table->rowCount(), c.rows);
        EXPECT_EQ(reading.bytesLeftOut, c.leftOut);
        EXPECT_EQ(reading.permille, 1000);
        if (c.rows > 0) {
            EXPECT_EQ(table->values[0][0], 850.0);
        }
        EXPECT_EQ(!readDatalog(path, &error), c.strictlyRefused);
    }
}

TEST(DatalogCsv, OnlyARegularFileIsReadAndNothingWaitsOnAPipe)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.csv"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    ASSERT_TRUE(QFile::link(pipe, link));
    struct Case
    {
        const char *what;
        QString path;
        const char *message;
    };
    const Case cases[] = {
        {"a named pipe nobody writes", pipe, "is a named pipe, not a datalog file"},
        {"a link to it", link, "is a named pipe, not a datalog file"},
        {"a folder", folder, "is a folder, not a datalog file"},
        {"a device", QStringLiteral("/dev/null"), "is a device, not a datalog file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PipeRescue rescue(pipe);
        DatalogReading reading;
        QString error;
        EXPECT_FALSE(readDatalog(c.path, &error, &reading));
        EXPECT_TRUE(rescue.release()) << "the reading waited for a writer of the pipe";
        EXPECT_TRUE(error.contains(c.path)) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
    }
}

TEST(DatalogCsv, AFileLargerThanADatalogCanBeIsRefusedUnread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.csv"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("time,elapsed (s),event\r\n");
        // Sparse: no disk is used.
        ASSERT_TRUE(file.resize(kMaxDatalogBytes + 1024 * 1024));
    }
    DatalogReading reading;
    QString error;
    EXPECT_FALSE(readDatalog(path, &error, &reading));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("is 257.0 MB large; a datalog of more than 256 MB")))
        << error.toStdString();
    EXPECT_EQ(reading.permille, 0) << "nothing was read";
}

TEST(DatalogCsv, AReadingAskedToStopStops)
{
    QByteArray text = "time,elapsed (s),speed (r/min),event\r\n";
    for (int i = 0; i < 20000; ++i)
        text += "t," + QByteArray::number(i) + ",850.0,\r\n";
    QTemporaryDir dir;
    const QString path = saved(dir, "long.csv", text);
    DatalogReading reading;
    reading.cancel = true;
    QString error;
    EXPECT_FALSE(readDatalog(path, &error, &reading));
    EXPECT_TRUE(error.contains(QStringLiteral("canceled"))) << error.toStdString();
    // Stopped while parsing as well.
    DatalogReading parsing;
    parsing.cancel = true;
    EXPECT_FALSE(parseDatalog(text, &error, &parsing));
    EXPECT_TRUE(error.contains(QStringLiteral("canceled"))) << error.toStdString();
    DatalogReading whole;
    const auto table = readDatalog(path, &error, &whole);
    ASSERT_TRUE(table) << error.toStdString();
    EXPECT_EQ(table->rowCount(), 20000u);
}

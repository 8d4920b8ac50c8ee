/*
 * Tests reading and writing calibration files as JSON. Each unit kind must read back equal to what
 * was written, and saving must either replace a file in one step or fail without touching it. Bad
 * or oversized input must be refused with a message naming the reason. The helpers build a file
 * from a simulated unit with a fixed save time and program line, and convert between a file's
 * bytes and a QJsonObject, so a case can edit one entry and write the result back. Every refusal
 * test checks that no file comes back and that the error holds a given piece of text.
 */
#include "calibration/calibrationfile.h"
#include "model/ecu.h"
#include "support/simulatedcalibration.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

namespace {

// What a fresh unit of ecusim reports; an A/F unit in turbo mode with its table frame.
logic::Calibration freshUnit(ecusim::Unit unit, ecusim::AfMode mode = ecusim::AfMode::Idle,
                             bool tableRead = false)
{
    // By default the unit is in idle mode and no table frame is read; tableRead asks for the table
    // as well.
    return fixtures::simulatedCalibration(unit, mode, tableRead);
}

CalibrationFile fileOf(const logic::Calibration &c)
{
    CalibrationFile f;
    f.calibration = c;
    // An offset of 7200 seconds is two hours east of UTC, which the saved entry writes as
    // "+02:00".
    f.saved = QDateTime(QDate(2024, 5, 17), QTime(14, 3, 9), QTimeZone(7200));
    f.program = QStringLiteral("Orvane 1.0.0");
    return f;
}

QJsonObject jsonOf(const CalibrationFile &f)
{
    // Parses the bytes that toJson wrote, so the tests look at the file as it is stored rather
    // than at the object in memory.
    return QJsonDocument::fromJson(f.toJson()).object();
}

QByteArray bytesOf(const QJsonObject &o)
{
    return QJsonDocument(o).toJson();
}

} // namespace

TEST(CalibrationFile, EveryUnitKindReadsBackAsItWasWritten)
{
    struct Case
    {
        const char *what;
        logic::Calibration c;
        const char *table; // the "table" entry, or nothing
        int settings;
    };
    // The setting counts differ by kind: 8 for ignition, 12 for A/F, and 30 once the table is
    // read, so the table adds 18 cell settings.
    const Case cases[] = {
        {"6 cylinders", freshUnit(ecusim::Unit::Ign6), nullptr, 8},
        {"4 cylinders", freshUnit(ecusim::Unit::Ign4), nullptr, 8},
        {"A/F idle", freshUnit(ecusim::Unit::Af606), "not read", 12},
        {"A/F turbo, table not read", freshUnit(ecusim::Unit::Af404, ecusim::AfMode::Turbo),
         "not read", 12},
        {"A/F turbo with the table", freshUnit(ecusim::Unit::Af606, ecusim::AfMode::Turbo, true),
         "read", 30},
    };
    for (const auto &c : cases) {
        const CalibrationFile written = fileOf(c.c);
        const QJsonObject json = jsonOf(written);
        EXPECT_EQ(json.value("format").toString(), "orvane-calibration") << c.what;
        EXPECT_EQ(json.value("version").toInt(), 1) << c.what;
        EXPECT_EQ(json.value("saved").toString(), "2024-05-17T14:03:09+02:00") << c.what;
        // Ignition files have no table entry, and a missing value converts to an empty string.
        EXPECT_EQ(json.value("table").toString(), c.table ? c.table : "") << c.what;
        EXPECT_EQ(json.value("settings").toObject().size(), c.settings) << c.what;

        const auto read = CalibrationFile::fromJson(written.toJson());
        ASSERT_TRUE(read.file) << c.what << ": " << read.error.toStdString();
        // The calibration read back must compare equal to the one written, labels and shown texts
        // included.
        EXPECT_EQ(read.file->calibration, c.c) << c.what;
        EXPECT_EQ(read.file->saved, written.saved) << c.what;
        EXPECT_EQ(read.file->program, "Orvane 1.0.0") << c.what;
    }

    // What the file says of a setting, as a technician reads it.
    const QJsonObject maxRpm = jsonOf(fileOf(freshUnit(ecusim::Unit::Ign6)))
                                   .value("settings")
                                   .toObject()
                                   .value("maxRpm")
                                   .toObject();
    EXPECT_EQ(maxRpm.value("label").toString(), "Max RPM");
    EXPECT_EQ(maxRpm.value("shown").toString(), "5800.5 (r/min)");
    EXPECT_EQ(maxRpm.value("position").toInt(), 9);
    EXPECT_EQ(maxRpm.value("bytes").toArray(), (QJsonArray{3, 94}));
    const QJsonObject unit =
        jsonOf(fileOf(freshUnit(ecusim::Unit::Af606))).value("unit").toObject();
    // QJsonObject equality compares every entry, so the unit object must hold exactly these five
    // and no others.
    EXPECT_EQ(unit, (QJsonObject{{"modelByte", 16},
                                 {"modelCode", 2},
                                 {"model", "VR-606 (A/F)"},
                                 {"modeByte", 255},
                                 {"lot", "2024-03-21"}}));
}

TEST(CalibrationFile, SavingReplacesTheFileInOneStep)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("unit.orvcal");
    const CalibrationFile first = fileOf(freshUnit(ecusim::Unit::Ign6));
    const CalibrationFile second = fileOf(freshUnit(ecusim::Unit::Ign4));
    QString error;
    ASSERT_TRUE(first.save(path, &error)) << error.toStdString();
    // Saving twice to the same path must succeed and leave only the second calibration, with no
    // temporary file beside it.
    ASSERT_TRUE(second.save(path, &error)) << error.toStdString();
    const auto read = CalibrationFile::load(path);
    ASSERT_TRUE(read.file) << read.error.toStdString();
    EXPECT_EQ(read.file->calibration, second.calibration);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"unit.orvcal"})
        << "no temporary file left behind";

    // A save that cannot be done says why, and leaves what is there as it was.
    struct Case
    {
        const char *what;
        QString path;
    };
    // A folder with the target's name makes the save fail. Afterwards the folder must still be a
    // folder and the saved file unchanged.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.orvcal"));
    const Case cases[] = {
        {"a folder in the way", dir.filePath("taken.orvcal")},
        {"no such folder", dir.filePath("no/such/folder/unit.orvcal")},
    };
    for (const auto &c : cases) {
        error.clear();
        EXPECT_FALSE(first.save(c.path, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    EXPECT_TRUE(QFileInfo(dir.filePath("taken.orvcal")).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"unit.orvcal"});
    EXPECT_EQ(CalibrationFile::load(path).file->calibration, second.calibration);
}

TEST(CalibrationFile, BadFilesAreRefusedWithTheirReason)
{
    const CalibrationFile good =
        fileOf(freshUnit(ecusim::Unit::Af606, ecusim::AfMode::Turbo, true));
    const QByteArray goodBytes = good.toJson();
    // Each edit starts from a fresh copy of the good file's object, so the cases do not affect
    // each other.
    const auto edited = [&](const std::function<void(QJsonObject &)> &edit) {
        QJsonObject o = jsonOf(good);
        edit(o);
        return bytesOf(o);
    };
    // Changes one entry of a setting.
    const auto setting = [&](const char *key, const char *name, const QJsonValue &value) {
        return edited([=](QJsonObject &o) {
            // value() and toObject() hand back copies, so each changed level is inserted back into
            // its parent, up to the top object.
            QJsonObject settings = o.value("settings").toObject();
            QJsonObject s = settings.value(key).toObject();
            s.insert(name, value);
            settings.insert(key, s);
            o.insert("settings", settings);
        });
    };
    const auto unitEntry = [&](const char *name, const QJsonValue &value) {
        return edited([=](QJsonObject &o) {
            QJsonObject unit = o.value("unit").toObject();
            unit.insert(name, value);
            o.insert("unit", unit);
        });
    };
    struct Case
    {
        const char *what;
        QByteArray bytes;
        const char *message; // a part of the message
    };
    // A format version must be a whole number above 0, given as a number. Text and 0 are refused
    // as no version, and 2 as written by a newer program. Entries the reader does not know are
    // refused by name rather than ignored.
    const Case cases[] = {
        {"truncated", goodBytes.left(goodBytes.size() / 2), "ends too early"},
        {"cut after the last brace's line", goodBytes.left(goodBytes.lastIndexOf('}')),
         "ends too early"},
        {"empty", QByteArray(), "empty"},
        {"blank", QByteArray("  \n\n"), "empty"},
        {"junk",
         QByteArray("\x7F"
                    "ELF\x02\x01\x01\x00garbage",
                    15),
         "no JSON document"},
        {"a list", QByteArray("[1, 2, 3]"), "not a calibration file"},
        {"another format", edited([](QJsonObject &o) { o.insert("format", "orvane-datalog"); }),
         "not an Orvane calibration file (its format is \"orvane-datalog\")"},
        {"no format", edited([](QJsonObject &o) { o.remove("format"); }),
         "not an Orvane calibration file"},
        {"newer version", edited([](QJsonObject &o) { o.insert("version", 2); }),
         "newer Orvane (file version 2)"},
        {"version as text", edited([](QJsonObject &o) { o.insert("version", "1"); }),
         "not a version number"},
        {"version 0", edited([](QJsonObject &o) { o.insert("version", 0); }),
         "not a version number"},
        {"an unknown entry", edited([](QJsonObject &o) { o.insert("checksum", 7); }),
         "does not know: \"checksum\""},
        {"no time", edited([](QJsonObject &o) { o.remove("saved"); }), "not a date and time"},
        {"no unit", edited([](QJsonObject &o) { o.remove("unit"); }), "names no unit"},
        {"model byte out of range", unitEntry("modelByte", 300), "0 to 255"},
        {"unknown model", unitEntry("modelByte", 5), "does not know (model byte 5)"},
        {"model line of another unit", unitEntry("model", "VR-404 (A/F)"),
         "\"model\" reads \"VR-404 (A/F)\""},
        {"mode byte apart from its setting", unitEntry("modeByte", 251), "\"modeByte\""},
        {"table entry unknown", edited([](QJsonObject &o) { o.insert("table", "partly"); }),
         "\"read\" or \"not read\""},
        {"table read but no cells", edited([](QJsonObject &o) {
             // Leaves the table entry at "read" while removing every table cell, so the first cell
             // expected, table.cell00, is reported missing.
             QJsonObject s = o.value("settings").toObject();
             for (const QString &k : s.keys())
                 if (k.startsWith("table."))
                     s.remove(k);
             o.insert("settings", s);
         }),
         "\"table.cell00\" is missing"},
        {"a setting missing", edited([](QJsonObject &o) {
             QJsonObject s = o.value("settings").toObject();
             s.remove("ratedRpm");
             o.insert("settings", s);
         }),
         "\"ratedRpm\" is missing"},
        {"a setting of another unit", edited([](QJsonObject &o) {
             // dwell is an ignition setting in the digest tests. Copied into this A/F file under
             // its own name, it must be refused as not belonging.
             QJsonObject s = o.value("settings").toObject();
             s.insert("dwell", s.value("maxRpm"));
             o.insert("settings", s);
         }),
         "\"dwell\" does not belong"},
        {"a byte out of range", setting("maxRpm", "bytes", QJsonArray{9, 300}),
         "holds 300, out of the range of a byte"},
        {"a negative byte", setting("afAdjust", "bytes", QJsonArray{-1}), "holds -1"},
        {"a fraction", setting("afAdjust", "bytes", QJsonArray{1.5}), "holds 1.5"},
        {"three bytes", setting("maxRpm", "bytes", QJsonArray{1, 2, 3}), "one or two numbers"},
        {"position outside the image", setting("maxRpm", "position", 64),
         "outside the parameter image"},
        {"position of another setting", setting("maxRpm", "position", 7),
         "at position 7; it belongs at position 9"},
        {"a value changed by hand", setting("maxRpm", "shown", "7000.0 (r/min)"),
         "\"maxRpm\" shows \"7000.0 (r/min)\", but its bytes show \"6499.1 (r/min)\""},
        {"bytes disagreeing with the value", setting("table.cell09", "bytes", QJsonArray{1}),
         "\"table.cell09\" shows \"40\", but its bytes show \"254\""},
        {"a setting that is no object", edited([](QJsonObject &o) {
             // A setting given as a plain number instead of an object is named together with its
             // value.
             QJsonObject s = o.value("settings").toObject();
             s.insert("maxRpm", 9);
             o.insert("settings", s);
         }),
         "\"maxRpm\" is 9, not an object"},
    };
    // Only part of each message is checked, so the wording around it can change. For a value
    // changed by hand, both the stored shown text and the text worked out from the bytes appear.
    for (const auto &c : cases) {
        const auto read = CalibrationFile::fromJson(c.bytes);
        EXPECT_FALSE(read.file) << c.what;
        EXPECT_TRUE(read.error.contains(QString::fromUtf8(c.message)))
            << c.what << ": " << read.error.toStdString();
    }

    // A byte order mark in front is no fault.
    EXPECT_TRUE(CalibrationFile::fromJson("\xEF\xBB\xBF" + goodBytes).file);
}

TEST(CalibrationFile, WhatIsNoCalibrationIsNotReadWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 100 MB of junk, as a sparse file: refused by its size, before anything is read.
    const QString junk = dir.filePath("junk.orvcal");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(100 * 1024 * 1024));
    }
    struct Case
    {
        const char *what;
        QString path;
        const char *message;
    };
    // /dev/zero never ends and a folder holds no bytes, so both are refused as not a file before
    // any read.
    const Case cases[] = {
        {"100 MB of junk", junk, "too large for a calibration file"},
        {"a folder", dir.path(), "not a file"},
        {"a device without end", QStringLiteral("/dev/zero"), "not a file"},
        {"nothing there", dir.filePath("none.orvcal"), "does not exist"},
    };
    for (const auto &c : cases) {
        const auto read = CalibrationFile::load(c.path);
        EXPECT_FALSE(read.file) << c.what;
        EXPECT_TRUE(read.error.contains(QString::fromUtf8(c.message)))
            << c.what << ": " << read.error.toStdString();
    }
    // Junk just over the limit in memory is refused the same way.
    EXPECT_TRUE(CalibrationFile::fromJson(QByteArray(CalibrationFile::kMaxSize + 1, 'x'))
                    .error.contains("too large"));
}

TEST(CalibrationFile, ANameGivenTwiceInOneObjectIsRefused)
{
    // The file as written, with its line per setting; the first setting is "dwell"'s.
    const QByteArray good = fileOf(freshUnit(ecusim::Unit::Ign6)).toJson();
    ASSERT_TRUE(CalibrationFile::fromJson(good).file);
    // QByteArray::replace changes every occurrence, so an edit on text found in each setting, such
    // as the label, adds a duplicate to every setting. The expectation checks that the text is
    // there at all.
    const auto edited = [&](const char *from, const QByteArray &to) {
        QByteArray bytes = good;
        EXPECT_TRUE(bytes.contains(from)) << from;
        return bytes.replace(from, to);
    };
    // The name is 200 characters long, and the message cuts it to 80 plus an ellipsis; the loop
    // checks that no run of 81 appears.
    const QByteArray longName(200, 'n');
    struct Case
    {
        const char *what;
        QByteArray bytes;
        QString named; // the name as the message shows it
        const char *where;
    };
    const Case cases[] = {
        {"at the top", edited("    \"program\"", "    \"program\": \"Other 9\",\n    \"program\""),
         QStringLiteral("\"program\" is given twice;"), ""},
        {"in the unit", edited("\"lot\": ", "\"lot\": \"2020-01-01\", \"lot\": "),
         QStringLiteral("\"lot\" is given twice"), "in \"unit\";"},
        {"a setting twice",
         edited("    \"settings\": {\n",
                "    \"settings\": {\n        \"dwell\": {\"label\": \"Dwell\", \"shown\": "
                "\"1\", \"position\": 1, \"bytes\": [1]},\n"),
         QStringLiteral("\"dwell\" is given twice"), "in \"settings\";"},
        {"spelled with an escape",
         edited("    \"format\"", "    \"\\u0066orm\\u0061t\": \"other\",\n    \"format\""),
         QStringLiteral("\"format\" is given twice;"), ""},
        {"in a setting", edited("{\"label\": ", "{\"label\": \"Other\", \"label\": "),
         QStringLiteral("\"label\" is given twice"), "in \"settings\" \u2192 \""},
        {"a quote in the name",
         edited("    \"format\"", "    \"a\\\"b\": 1, \"a\\u0022b\": 2,\n    \"format\""),
         QStringLiteral("\"a\"b\" is given twice;"), ""},
        {"a long name",
         edited("    \"format\"",
                "    \"" + longName + "\": 1, \"" + longName + "\": 2,\n    \"format\""),
         QStringLiteral("\"%1\u2026\" is given twice;").arg(QString(80, QLatin1Char('n'))), ""},
        {"a line break in the name",
         edited("    \"format\"", "    \"a\\nb\": 1, \"a\\u000ab\": 2,\n    \"format\""),
         QStringLiteral("\"a\uFFFDb\" is given twice;"), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Qt alone keeps one of the two and reads on.
        ASSERT_FALSE(QJsonDocument::fromJson(c.bytes).isNull()) << c.bytes.constData();
        // fromJson must find the repeated name itself and refuse the whole file.
        const CalibrationRead read = CalibrationFile::fromJson(c.bytes);
        EXPECT_FALSE(read.file);
        EXPECT_TRUE(read.error.contains(c.named)) << read.error.toStdString();
        EXPECT_TRUE(read.error.contains(QString::fromUtf8(c.where))) << read.error.toStdString();
        EXPECT_FALSE(read.error.contains(QString(81, QLatin1Char('n'))));
    }
    // The same name in different objects is no fault: every setting has its "label".
    EXPECT_TRUE(CalibrationFile::fromJson(good).file);
}

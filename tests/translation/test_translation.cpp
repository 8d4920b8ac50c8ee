// The program's translation as it is loaded at start, and the files the program writes while a
// French locale is in force: they keep '.' as the decimal point and ISO dates.
#include "calibration/calibrationdigest.h"
#include "calibration/calibrationfile.h"
#include "model/ecu.h"
#include "record/datalogcsv.h"
#include "workshop/translation.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

QString mainWindowText(const char *source)
{
    return QCoreApplication::translate("MainWindow", source);
}

// A run in `locale`: its translation, the default locale and the C library's numeric locale,
// all restored whatever ends the test. The C library's is set when the system has it
// (QCoreApplication sets it from the environment at start); Qt's is set always.
class LocaleRun
{
public:
    explicit LocaleRun(const QLocale &locale) : m_translation(locale)
    {
        QLocale::setDefault(locale);
        if (const char *current = std::setlocale(LC_NUMERIC, nullptr))
            m_numeric = current;
        const std::string name = locale.name().toStdString() + ".UTF-8";
        std::setlocale(LC_NUMERIC, name.c_str());
    }
    ~LocaleRun()
    {
        QLocale::setDefault(m_saved);
        std::setlocale(LC_NUMERIC, m_numeric.c_str());
    }
    const Translation &translation() const { return m_translation; }

private:
    QLocale m_saved;
    std::string m_numeric = "C";
    Translation m_translation;
};

logic::Calibration airFuelUnit()
{
    ecusim::UnitConfig config;
    config.unit = ecusim::Unit::Af606;
    config.mode = ecusim::AfMode::Turbo;
    const ecusim::Ecu ecu(config);
    const auto live = ecu.liveFrame({});
    const auto table = ecu.tableFrame();
    auto c = logic::reportedCalibration(live, table);
    EXPECT_TRUE(c);
    return c.value_or(logic::Calibration{});
}

// A built-in translation copied to a folder of its own under another name, so that a test can
// offer it as Qt's translation of a language.
bool copyProgramTranslation(const QString &to)
{
    return QFile::copy(QStringLiteral(":/i18n/orvane_fr_CA.qm"), to);
}

} // namespace

TEST(Translation, TheProgramSpeaksTheLocalesLanguageOrEnglish)
{
    struct Case
    {
        QLocale locale;
        const char *language; // "" for none: the program stays in English
        const char *file;     // "&File" as the menu shows it
    };
    const Case cases[] = {
        {QLocale(QLocale::French, QLocale::Canada), "fr_CA", "&Fichier"},
        // Another country's French: the Canadian translation rather than English.
        {QLocale(QLocale::French, QLocale::France), "fr_CA", "&Fichier"},
        {QLocale(QLocale::French, QLocale::Switzerland), "fr_CA", "&Fichier"},
        {QLocale(QLocale::English, QLocale::Canada), "", "&File"},
        {QLocale(QLocale::German, QLocale::Germany), "", "&File"},
        {QLocale::c(), "", "&File"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        {
            const Translation translation(c.locale);
            EXPECT_EQ(translation.language().toStdString(), c.language);
            EXPECT_EQ(mainWindowText("&File").toStdString(), c.file);
        }
        EXPECT_EQ(mainWindowText("&File").toStdString(), "&File") << "still installed";
    }
}

TEST(Translation, QtsOwnTextsFollowTheProgramsLanguageOnly)
{
    QTemporaryDir qtFolder;
    ASSERT_TRUE(qtFolder.isValid());
    ASSERT_TRUE(copyProgramTranslation(qtFolder.filePath(QStringLiteral("qtbase_fr.qm"))));
    ASSERT_TRUE(copyProgramTranslation(qtFolder.filePath(QStringLiteral("qtbase_de.qm"))));
    {
        const Translation french(QLocale(QLocale::French, QLocale::Canada),
                                 QString::fromLatin1(Translation::kProgramFolder), qtFolder.path());
        EXPECT_TRUE(french.hasQtTranslation());
    }
    {
        // The program has no German: Qt's dialogs stay in English with it.
        const Translation german(QLocale(QLocale::German, QLocale::Germany),
                                 QString::fromLatin1(Translation::kProgramFolder), qtFolder.path());
        EXPECT_FALSE(german.hasQtTranslation());
    }
    {
        QTemporaryDir empty;
        ASSERT_TRUE(empty.isValid());
        const Translation french(QLocale(QLocale::French, QLocale::Canada),
                                 QString::fromLatin1(Translation::kProgramFolder), empty.path());
        EXPECT_EQ(french.language(), QStringLiteral("fr_CA")) << "the program's own still loads";
        EXPECT_FALSE(french.hasQtTranslation());
    }
}

TEST(Translation, ACalibrationWrittenInFrenchReadsBackWithItsDecimalPoints)
{
    const logic::Calibration unit = airFuelUnit();
    const QString digestInC = calibrationDigest(unit);
    CalibrationFile file;
    file.calibration = unit;
    file.saved = QDateTime(QDate(2024, 5, 17), QTime(14, 3, 9), QTimeZone(-4 * 3600));
    file.program = QStringLiteral("Orvane 1.0.0");
    const QByteArray inC = file.toJson();

    const LocaleRun french(QLocale(QLocale::French, QLocale::Canada));
    ASSERT_EQ(french.translation().language(), QStringLiteral("fr_CA"));
    ASSERT_EQ(QLocale().toString(1.5), QStringLiteral("1,5")) << "not a French run";
    EXPECT_EQ(calibrationDigest(unit), digestInC);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("unit.orvcal"));
    QString error;
    ASSERT_TRUE(file.save(path, &error)) << error.toStdString();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_EQ(bytes, inC);
    EXPECT_TRUE(bytes.contains("\"saved\": \"2024-05-17T14:03:09-04:00\""));
    // The values as shown ("1.50 V") keep their point: a comma between digits is no number of
    // this format.
    EXPECT_FALSE(QString::fromUtf8(bytes).contains(QRegularExpression(QStringLiteral("\\d,\\d"))));
    EXPECT_TRUE(QString::fromUtf8(bytes).contains(QRegularExpression(QStringLiteral("\\d\\.\\d"))));

    const CalibrationRead read = CalibrationFile::load(path);
    ASSERT_TRUE(read.file) << read.error.toStdString();
    EXPECT_EQ(read.file->calibration, unit);
    EXPECT_EQ(read.file->saved, file.saved);
}

TEST(Translation, ADatalogWrittenInFrenchReadsBackWithItsDecimalPoints)
{
    logic::LiveValues live;
    live.engineSpeed = 1831.1;
    live.throttle = 2.0;
    live.o2 = 0.875;
    live.manifoldPressure = 24.73;
    live.coolantTemperature = 81.5f;
    const QDateTime at(QDate(2024, 5, 17), QTime(12, 0, 1, 20), QTimeZone(-4 * 3600));

    const LocaleRun french(QLocale(QLocale::French, QLocale::Canada));
    ASSERT_EQ(french.translation().language(), QStringLiteral("fr_CA"));
    const QByteArray text = datalogHeaderRecord() + datalogValueRecord(at, 1.5, live) +
                            datalogEventRecord(at, 2.25, QStringLiteral("lien perdu, 1,5 s"));
    EXPECT_TRUE(text.contains("2024-05-17T12:00:01.020-04:00,1.500,1831.1,2.000,0.875,24.73,"))
        << text.toStdString();

    QString error;
    const auto table = parseDatalog(text, &error);
    ASSERT_TRUE(table) << error.toStdString();
    ASSERT_EQ(table->rowCount(), 2u);
    EXPECT_DOUBLE_EQ(table->elapsed[0], 1.5);
    EXPECT_DOUBLE_EQ(table->elapsed[1], 2.25);
    EXPECT_EQ(table->event[1], QStringLiteral("lien perdu, 1,5 s"));
}

TEST(Translation, NumbersShownOutsideTheFormTakeTheLocalesDecimalPoint)
{
    struct Case
    {
        const char *formatted;
        const char *french;
    };
    const Case cases[] = {
        {"1831.1", "1831,1"},
        {"-0.50 V", "-0,50 V"},
        {"1:05.5", "1:05,5"},
        {"12", "12"},
        {"LOT: 2024-03-21.", "LOT: 2024-03-21."}, // a full stop, not a decimal point
        {".5 and 5.", ".5 and 5."},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.formatted);
        {
            const LocaleRun french(QLocale(QLocale::French, QLocale::Canada));
            EXPECT_EQ(localDecimals(c.formatted).toStdString(), c.french);
        }
        {
            const LocaleRun english(QLocale(QLocale::English, QLocale::Canada));
            EXPECT_EQ(localDecimals(c.formatted).toStdString(), c.formatted);
        }
    }
}

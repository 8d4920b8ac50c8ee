/*
 * Reads and writes calibration files as JSON. Writing builds the text by hand in toJson, and save
 * puts it in place through QSaveFile. Reading goes from load to fromJson: the size and type
 * checks, the byte order mark, Qt's parser, a separate byte scan for names given twice
 * (duplicateMember), then the format and version. After that, Reader turns the entries into a
 * Calibration, refusing any name it does not list, and logic::checkCalibration and
 * reportedCalibration check and rebuild the whole. Every failure gives an empty file with a
 * message, worded with describeValue, shownName or describe.
 */
#include "calibration/calibrationfile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

namespace {

// The two texts of the "table" entry, shared by readTable and toJson so that a saved state reads
// back as the same state.
const QString kNotRead = QStringLiteral("not read");
const QString kRead = QStringLiteral("read");

QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

// A JSON number that is a whole number within [lo, hi].
std::optional<int> wholeNumber(const QJsonValue &v, int lo, int hi)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // QJsonValue holds every number as a double, so a whole number is one equal to its floor; NaN
    // and infinities are refused first. For example 3.0 gives 3, while 3.5, the text "3" and, with
    // hi 255, the number 256 give nothing.
    if (!std::isfinite(d) || d != std::floor(d) || d < lo || d > hi)
        return std::nullopt;
    return static_cast<int>(d);
}

// Names what the file held where something else was expected: a text is cut to 40 characters, and
// a number keeps up to 12 significant digits. Undefined is what QJsonObject::value returns for a
// missing entry, so a missing entry reads as "nothing".
QString describeValue(const QJsonValue &v)
{
    if (v.isUndefined())
        return CalibrationFile::tr("nothing");
    if (v.isString())
        return QStringLiteral("\"%1\"").arg(v.toString().left(40));
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 12);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isNull())
        return QStringLiteral("null");
    // Only an array or an object is left by this point.
    return v.isArray() ? CalibrationFile::tr("a list") : CalibrationFile::tr("an object");
}

// Every name of `o` must be one of `names`.
std::optional<QString> unknownName(const QJsonObject &o, std::initializer_list<QLatin1String> names)
{
    // Reports the first unlisted name in the object's iteration order; an empty object, or one
    // whose names are all listed, gives nothing.
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (std::none_of(names.begin(), names.end(),
                         [&](QLatin1String n) { return it.key() == n; }))
            return it.key();
    }
    return std::nullopt;
}

// Reads the document into a calibration, or says which entry is wrong. The calibration is
// checked as a whole afterwards.
class Reader
{
public:
    // Root names are checked first, so a misspelt entry is reported as unknown rather than as
    // missing. The other parts follow in a fixed order and stop at the first error. "format" and
    // "version" are accepted but not read here, since fromJson has checked them already.
    std::variant<CalibrationFile, QString> read(const QJsonObject &root)
    {
        CalibrationFile f;
        if (const auto name = unknownName(root, {QLatin1String("format"), QLatin1String("version"),
                                                 QLatin1String("saved"), QLatin1String("program"),
                                                 QLatin1String("unit"), QLatin1String("table"),
                                                 QLatin1String("settings")}))
            return CalibrationFile::tr("The file has an entry this version does not know: \"%1\".")
                .arg(*name);

        const QJsonValue savedValue = root.value(QLatin1String("saved"));
        f.saved = QDateTime::fromString(savedValue.toString(), Qt::ISODate);
        // A non-string turns into an empty text, which parses to an invalid time, so both tests
        // refuse it. The message shows the value as found, not the empty text.
        if (!savedValue.isString() || !f.saved.isValid())
            return CalibrationFile::tr("The time the file was saved (\"saved\") is %1, not a date "
                                       "and time.")
                .arg(describeValue(savedValue));
        const QJsonValue programValue = root.value(QLatin1String("program"));
        if (!programValue.isString())
            return CalibrationFile::tr("The program that saved the file (\"program\") is %1, not "
                                       "a text.")
                .arg(describeValue(programValue));
        f.program = programValue.toString();

        // Each part writes straight into f.calibration; on an error the partly filled file is
        // dropped with the variant.
        if (const auto error = readUnit(root.value(QLatin1String("unit")), f.calibration.unit))
            return *error;
        if (const auto error = readTable(root.value(QLatin1String("table")), f.calibration))
            return *error;
        if (const auto error = readSettings(root.value(QLatin1String("settings")), f.calibration))
            return *error;
        return f;
    }

private:
    // Every member but "modeByte" must be present. The model byte and model code both take 0 to
    // 255, and the message quotes both values whichever one failed.
    static std::optional<QString> readUnit(const QJsonValue &value, logic::UnitInfo &unit)
    {
        if (!value.isObject())
            return CalibrationFile::tr("The file names no unit (\"unit\" is %1).")
                .arg(describeValue(value));
        const QJsonObject o = value.toObject();
        if (const auto name = unknownName(o, {QLatin1String("modelByte"),
                                              QLatin1String("modelCode"), QLatin1String("model"),
                                              QLatin1String("modeByte"), QLatin1String("lot")}))
            return CalibrationFile::tr("The unit has an entry this version does not know: "
                                       "\"%1\".")
                .arg(*name);
        const auto byteOf = [&](QLatin1String name) { return wholeNumber(o.value(name), 0, 255); };
        const auto modelByte = byteOf(QLatin1String("modelByte"));
        const auto modelCode = byteOf(QLatin1String("modelCode"));
        if (!modelByte || !modelCode)
            return CalibrationFile::tr("The unit's model byte and model code must be numbers from "
                                       "0 to 255 (they are %1 and %2).")
                .arg(describeValue(o.value(QLatin1String("modelByte"))),
                     describeValue(o.value(QLatin1String("modelCode"))));
        unit.modelByte = static_cast<std::uint8_t>(*modelByte);
        // A code from 0 to 255 always fits the 16-bit field.
        unit.modelCode = static_cast<std::int16_t>(*modelCode);
        const QJsonValue model = o.value(QLatin1String("model"));
        const QJsonValue lot = o.value(QLatin1String("lot"));
        if (!model.isString() || !lot.isString())
            return CalibrationFile::tr("The unit's model and lot lines must be texts (they are %1 "
                                       "and %2).")
                .arg(describeValue(model), describeValue(lot));
        unit.model = model.toString().toStdString();
        unit.lot = lot.toString().toStdString();
        const QJsonValue mode = o.value(QLatin1String("modeByte"));
        // An absent mode byte leaves unit.modeByte as the default UnitInfo has it. A present one,
        // even null, must be a byte.
        if (!mode.isUndefined()) {
            const auto b = wholeNumber(mode, 0, 255);
            if (!b)
                return CalibrationFile::tr("The unit's mode byte is %1, not a number from 0 to "
                                           "255.")
                    .arg(describeValue(mode));
            unit.modeByte = static_cast<std::uint8_t>(*b);
        }
        return std::nullopt;
    }

    // An absent entry means TableState::None, the state for which toJson writes no entry. Only the
    // exact texts kRead and kNotRead are accepted, so a number, a boolean or a text cased
    // differently is refused.
    static std::optional<QString> readTable(const QJsonValue &value, logic::Calibration &c)
    {
        if (value.isUndefined())
            c.table = logic::TableState::None;
        else if (value == QJsonValue(kRead))
            c.table = logic::TableState::Read;
        else if (value == QJsonValue(kNotRead))
            c.table = logic::TableState::NotRead;
        else
            return CalibrationFile::tr("The table entry is %1; it is \"%2\" or \"%3\".")
                .arg(describeValue(value), kRead, kNotRead);
        return std::nullopt;
    }

    // Each member of "settings" becomes one SettingValue, appended in the object's iteration
    // order; fromJson later puts them in the unit's order. A key given twice never reaches here,
    // because duplicateMember refused it. An empty settings object passes this step, and the whole
    // is then judged by logic::checkCalibration.
    static std::optional<QString> readSettings(const QJsonValue &value, logic::Calibration &c)
    {
        if (!value.isObject())
            return CalibrationFile::tr("The file holds no settings (\"settings\" is %1).")
                .arg(describeValue(value));
        const QJsonObject settings = value.toObject();
        for (auto it = settings.begin(); it != settings.end(); ++it) {
            const QString key = it.key();
            if (!it.value().isObject())
                return CalibrationFile::tr("The setting \"%1\" is %2, not an object.")
                    .arg(key, describeValue(it.value()));
            const QJsonObject o = it.value().toObject();
            if (const auto name =
                    unknownName(o, {QLatin1String("label"), QLatin1String("shown"),
                                    QLatin1String("position"), QLatin1String("bytes")}))
                return CalibrationFile::tr("The setting \"%1\" has an entry this version does not "
                                           "know: \"%2\".")
                    .arg(key, *name);
            logic::SettingValue v;
            v.key = key.toStdString();
            const QJsonValue label = o.value(QLatin1String("label"));
            const QJsonValue shown = o.value(QLatin1String("shown"));
            if (!label.isString() || !shown.isString())
                return CalibrationFile::tr("The setting \"%1\" needs its label and shown value as "
                                           "texts.")
                    .arg(key);
            v.label = label.toString().toStdString();
            v.shown = shown.toString().toStdString();
            const QJsonValue position = o.value(QLatin1String("position"));
            // Positions run from 0 to one below the image size, and the message names that upper
            // bound.
            const auto p = wholeNumber(position, 0, static_cast<int>(LinkState::kImageSize) - 1);
            if (!p)
                return CalibrationFile::tr("The setting \"%1\" is at position %2, outside the "
                                           "parameter image (0 to %3).")
                    .arg(key, describeValue(position))
                    .arg(LinkState::kImageSize - 1);
            v.position = *p;
            const QJsonValue bytes = o.value(QLatin1String("bytes"));
            const QJsonArray list = bytes.toArray();
            // For a non-array, toArray gives an empty list, so the same test refuses a non-array,
            // an empty list and a list of three or more.
            if (!bytes.isArray() || list.isEmpty() || list.size() > 2)
                return CalibrationFile::tr("The setting \"%1\" needs its bytes as a list of one or "
                                           "two numbers (it has %2).")
                    .arg(key, describeValue(bytes));
            // The first element that is not a byte stops the read, so a setting is only appended
            // with all of its bytes.
            for (const QJsonValue b : list) {
                const auto byte = wholeNumber(b, 0, 255);
                if (!byte)
                    return CalibrationFile::tr("The setting \"%1\" holds %2, out of the range of a "
                                               "byte (0 to 255).")
                        .arg(key, describeValue(b));
                v.bytes.push_back(static_cast<std::uint8_t>(*byte));
            }
            c.settings.push_back(std::move(v));
        }
        return std::nullopt;
    }
};

// A name from the file as a message shows it: one line, at most kShownNameLength characters.
constexpr qsizetype kShownNameLength = 80;

// Copies the name one UTF-16 unit at a time, replacing control characters and line or paragraph
// separators so that the message stays on one line. With the limit of 80, a name of 80 units shows
// whole, and one of 81 shows as its first 80 followed by the truncation mark.
QString shownName(const QString &name)
{
    QString shown;
    for (const QChar c : name) {
        if (shown.size() >= kShownNameLength) {
            shown += QChar(0x2026);
            break;
        }
        // A half of a pair cut off at the end would show as garbage.
        if (c.isHighSurrogate() && shown.size() == kShownNameLength - 1) {
            shown += QChar(0x2026);
            break;
        }
        const bool breaks = c.category() == QChar::Other_Control ||
                            c.category() == QChar::Separator_Line ||
                            c.category() == QChar::Separator_Paragraph;
        shown += breaks ? QChar(QChar::ReplacementCharacter) : c;
    }
    return shown;
}

// QJsonDocument keeps one of two members of the same name and drops the other, where another
// program may keep the other one: a file must read the same everywhere, so a name given twice
// in one object is found here. The document has been parsed already, so that the scan can take
// its syntax for granted; it still never reads outside the bytes, whatever they hold. The names
// are compared as decoded, so that "a" and "\u0061" are one name. The member given twice, with
// the names of the objects around it from the outside in.
std::optional<QStringList> duplicateMember(const QByteArray &json)
{
    // One entry per open object or array. Arrays take part only so that closing brackets pair up
    // and paths can name the member they sit in.
    struct Level
    {
        bool object = false;
        bool nameNext = false; // in an object, the next string is a member's name
        QString name;          // the member whose value the level is
        // The decoded member names seen so far in this object.
        QSet<QString> names;
    };
    // levels[0] is the root object, which has no name of its own; the path is therefore built from
    // index 1.
    std::vector<Level> levels;
    QString lastName; // the last member name read: the name of the value that follows it
    const qsizetype size = json.size();
    const char *data = json.constData();

    // The string whose opening quote is at `i`, decoded; `i` ends after its closing quote.
    const auto readString = [&](qsizetype &i) {
        QString text;
        QByteArray run;
        const auto flush = [&] {
            text += QString::fromUtf8(run);
            run.clear();
        };
        // -1 when fewer than four bytes remain or they are not hexadecimal. The escape is then
        // skipped, and its digits are read as plain text.
        const auto hex = [&](qsizetype at) -> int {
            if (at + 4 > size)
                return -1;
            bool ok = false;
            const int value = QByteArray(data + at, 4).toInt(&ok, 16);
            return ok ? value : -1;
        };
        // An escaped quote never ends the loop, because the escape branch has already stepped onto
        // it.
        for (++i; i < size && data[i] != '"'; ++i) {
            if (data[i] != '\\') {
                run += data[i];
                continue;
            }
            flush();
            // A backslash as the last byte ends the string with what was read so far.
            if (++i >= size)
                break;
            switch (data[i]) {
            case 'b':
                text += QLatin1Char('\b');
                break;
            case 'f':
                text += QLatin1Char('\f');
                break;
            case 'n':
                text += QLatin1Char('\n');
                break;
            case 'r':
                text += QLatin1Char('\r');
                break;
            case 't':
                text += QLatin1Char('\t');
                break;
            case 'u': {
                const int unit = hex(i + 1);
                if (unit >= 0) {
                    text += QChar(static_cast<char16_t>(unit));
                    i += 4;
                }
                break;
            }
            default:
                text += QLatin1Char(data[i]);
                break;
            }
        }
        flush();
        // Steps past the closing quote. At the end of the data, i becomes size, or size + 1 after
        // a trailing backslash, and the main loop's test ends the scan either way.
        ++i;
        return text;
    };

    // Only quotes and the structural characters matter; numbers, literals, whitespace and colons
    // are stepped over. A string is a name only when it comes after '{' or ',' within an object;
    // every other string is a value and is skipped.
    for (qsizetype i = 0; i < size;) {
        const char c = data[i];
        if (c == '"') {
            const QString text = readString(i);
            if (levels.empty() || !levels.back().object || !levels.back().nameNext)
                continue;
            Level &level = levels.back();
            level.nameNext = false;
            if (level.names.contains(text)) {
                // For {"unit": {"lot": "a", "lot": "b"}} the path is "unit", "lot"; a root entry
                // given twice gives its name alone.
                QStringList path;
                for (std::size_t l = 1; l < levels.size(); ++l)
                    path << levels[l].name;
                path << text;
                return path;
            }
            level.names.insert(text);
            lastName = text;
            continue;
        }
        if (c == '{' || c == '[') {
            Level level;
            level.object = c == '{';
            // A new object expects a name first, and an array never does.
            level.nameNext = level.object;
            level.name = lastName;
            levels.push_back(std::move(level));
        } else if ((c == '}' || c == ']') && !levels.empty()) {
            levels.pop_back();
        } else if (c == ',' && !levels.empty() && levels.back().object) {
            // A comma inside an array changes nothing, since array elements have no names.
            levels.back().nameNext = true;
        }
        ++i;
    }
    return std::nullopt;
}

// A text as a JSON string, quotes and escapes included.
QByteArray quoted(const QString &s)
{
    // Serialising a one-element array lets QJsonDocument do the escaping. Dropping the first and
    // last bytes removes the brackets, so a"b comes back as "a\"b" with its quotes.
    const QByteArray list = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return list.mid(1, list.size() - 2);
}

QByteArray quoted(const std::string &s)
{
    return quoted(QString::fromStdString(s));
}

} // namespace

// A version set on the application wins. Without one, the build's ORVANE_VERSION is used, so the
// name always carries a version.
QString CalibrationFile::programName()
{
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral(ORVANE_VERSION);
    return QStringLiteral("Orvane ") + version;
}

// Texts go through quoted, so any text is escaped; numbers are written bare. "table" is left out
// for TableState::None, and "modeByte" when the unit has none, which readTable and readUnit read
// back as the same states. Every name written here is one that Reader accepts.
QByteArray CalibrationFile::toJson() const
{
    // Written by hand rather than through QJsonDocument, for an order and a layout that read
    // well: the unit first, then one line per setting in the order the window shows them.
    const logic::UnitInfo &u = calibration.unit;
    QByteArray unit = "{\"modelByte\": " + QByteArray::number(u.modelByte) +
                      ", \"modelCode\": " + QByteArray::number(u.modelCode) +
                      ", \"model\": " + quoted(u.model);
    if (u.modeByte)
        unit += ", \"modeByte\": " + QByteArray::number(*u.modeByte);
    unit += ", \"lot\": " + quoted(u.lot) + "}";

    // The time with its offset from UTC, so that it reads the same in any other zone.
    const QDateTime at = saved.toOffsetFromUtc(saved.offsetFromUtc());
    QByteArray out = "{\n";
    out += "    \"format\": " + quoted(format()) + ",\n";
    out += "    \"version\": " + QByteArray::number(kVersion) + ",\n";
    out += "    \"saved\": " + quoted(at.toString(Qt::ISODate)) + ",\n";
    out += "    \"program\": " + quoted(program) + ",\n";
    out += "    \"unit\": " + unit + ",\n";
    if (calibration.table != logic::TableState::None)
        out += "    \"table\": " +
               quoted(calibration.table == logic::TableState::Read ? kRead : kNotRead) + ",\n";
    out += "    \"settings\": {";
    // The first setting follows the brace on a new line and each later one follows a comma, so no
    // trailing comma is ever written. No settings give an empty object over two lines.
    const char *separator = "\n";
    for (const logic::SettingValue &v : calibration.settings) {
        QByteArray bytes;
        for (std::uint8_t b : v.bytes)
            bytes += (bytes.isEmpty() ? "" : ", ") + QByteArray::number(b);
        out += separator;
        out += "        " + quoted(v.key) + ": {\"label\": " + quoted(v.label) +
               ", \"shown\": " + quoted(v.shown) +
               ", \"position\": " + QByteArray::number(v.position) + ", \"bytes\": [" + bytes +
               "]}";
        separator = ",\n";
    }
    out += "\n    }\n}\n";
    return out;
}

// A short write counts as a failure too. When any step fails, commit is never reached and
// QSaveFile discards its temporary file, leaving the file at `path` as it was.
bool CalibrationFile::save(const QString &path, QString *error) const
{
    const QByteArray bytes = toJson();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// Each check comes before the ones whose message would mislead: size before parsing, parse errors
// before the shape, names given twice before any value is read, the format before the version, and
// the version before the entries.
CalibrationRead CalibrationFile::fromJson(const QByteArray &input)
{
    QByteArray bytes = input;
    // A UTF-8 byte order mark is dropped, so the emptiness test, the size test and the duplicate
    // scan see only the JSON.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // A file of whitespace alone is reported as empty, not as cut off.
    if (bytes.trimmed().isEmpty())
        return {std::nullopt, tr("The file is empty.")};
    if (bytes.size() > kMaxSize)
        return {std::nullopt, tr("The file is too large for a calibration file (%1; at most %2).")
                                  .arg(QLocale().formattedDataSize(bytes.size()),
                                       QLocale().formattedDataSize(kMaxSize))};

    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError) {
        // An unterminated object, array or string, or an error at or past the last non-blank byte,
        // means the text stopped before the document ended, as with "{" alone or a value broken
        // off.
        const bool cutOff = parse.error == QJsonParseError::UnterminatedObject ||
                            parse.error == QJsonParseError::UnterminatedArray ||
                            parse.error == QJsonParseError::UnterminatedString ||
                            parse.offset >= bytes.trimmed().size();
        if (cutOff)
            return {std::nullopt, tr("The file ends too early: it was cut off, or not written "
                                     "completely.")};
        return {std::nullopt, tr("This is not a calibration file: it is no JSON document (%1 at "
                                 "byte %2).")
                                  .arg(parse.errorString())
                                  .arg(parse.offset)};
    }
    if (!doc.isObject())
        return {std::nullopt, tr("This is not a calibration file.")};
    // Runs on the same bytes the parser accepted, which the scan relies on for its syntax.
    if (const auto path = duplicateMember(bytes)) {
        const QString name = shownName(path->constLast());
        // A path of one name is an entry of the root object.
        if (path->size() == 1)
            return {std::nullopt, tr("The entry \"%1\" is given twice; it must be given once, "
                                     "so that the file reads the same in every program.")
                                      .arg(name)};
        QStringList around;
        // Every name but the last is an object around the entry, joined by arrows from the outside
        // in.
        for (qsizetype i = 0; i + 1 < path->size(); ++i)
            around << QStringLiteral("\"%1\"").arg(shownName(path->at(i)));
        return {std::nullopt, tr("The entry \"%1\" is given twice in %2; it must be given once, "
                                 "so that the file reads the same in every program.")
                                  .arg(name, around.join(QStringLiteral(" \u2192 ")))};
    }
    const QJsonObject root = doc.object();
    const QJsonValue format = root.value(QLatin1String("format"));
    // A missing or non-string format turns into an empty text, which fails the comparison, and the
    // message shows what was found.
    if (format.toString() != CalibrationFile::format())
        return {std::nullopt, tr("This is not an Orvane calibration file (its format is %1).")
                                  .arg(describeValue(format))};
    const QJsonValue version = root.value(QLatin1String("version"));
    // Version numbers run from 1 to 2^30, so zero, negatives and fractions are refused. Anything
    // up to kVersion goes on, and a larger one is refused with both numbers.
    const auto v = wholeNumber(version, 1, 1 << 30);
    if (!v)
        return {std::nullopt,
                tr("The file's version is %1, not a version number.").arg(describeValue(version))};
    if (*v > kVersion)
        return {std::nullopt, tr("This file was saved by a newer Orvane (file version %1); this "
                                 "Orvane reads version %2.")
                                  .arg(*v)
                                  .arg(kVersion)};

    auto read = Reader().read(root);
    if (auto *error = std::get_if<QString>(&read))
        return {std::nullopt, *error};
    CalibrationFile file = std::get<CalibrationFile>(std::move(read));
    // The check sees the settings in the file's order, before they are replaced.
    if (const auto problem = logic::checkCalibration(file.calibration))
        return {std::nullopt, describe(*problem)};
    // The settings in the unit's order, with the labels it gives them.
    auto canonical = logic::reportedCalibration(logic::liveFrameOf(file.calibration),
                                                logic::tableFrameOf(file.calibration));
    if (!canonical)
        return {std::nullopt, tr("The file is for a unit Orvane does not know.")};
    // The caller gets the rebuilt calibration, not the entries as the file held them.
    file.calibration = std::move(*canonical);
    return {std::move(file), {}};
}

// The checks before opening keep a missing path, a directory or device, and a file over the limit
// from being read. fromJson then repeats the size test on the bytes actually read.
CalibrationRead CalibrationFile::load(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {std::nullopt, tr("The file does not exist.")};
    // A device or a pipe could deliver without end, or block until someone writes to it.
    if (!info.isFile())
        return {std::nullopt, tr("This is not a file.")};
    if (info.size() > kMaxSize)
        return {std::nullopt, tr("The file is too large for a calibration file (%1; at most %2).")
                                  .arg(QLocale().formattedDataSize(info.size()),
                                       QLocale().formattedDataSize(kMaxSize))};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, file.errorString()};
    // One byte over the limit tells a file that grew meanwhile.
    const QByteArray bytes = file.read(kMaxSize + 1);
    // A read error is reported as such, rather than parsing the bytes read before it.
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, file.errorString()};
    return fromJson(bytes);
}

// Turns a problem found by logic::checkCalibration into a message, quoting its key, expected and
// found texts as they are.
QString CalibrationFile::describe(const logic::CalibrationProblem &p)
{
    const QString key = text(p.key);
    const QString expected = text(p.expected);
    const QString found = text(p.found);
    switch (p.fault) {
    case logic::CalibrationFault::UnknownModel:
        return tr("The file is for a unit Orvane does not know (model byte %1).").arg(found);
    case logic::CalibrationFault::UnitDisagrees:
        // With neither text given, the message names only the entry.
        if (expected.isEmpty() && found.isEmpty())
            return tr("The unit's \"%1\" does not suit its model.").arg(key);
        return tr("The unit's \"%1\" reads \"%2\", but its model and settings make it \"%3\".")
            .arg(key, found, expected);
    case logic::CalibrationFault::TableState:
        return tr("The file's table entry does not suit the unit and its mode.");
    case logic::CalibrationFault::MissingSetting:
        return tr("The setting \"%1\" is missing.").arg(key);
    case logic::CalibrationFault::UnknownSetting:
        return tr("The setting \"%1\" does not belong to this unit, or is given twice.").arg(key);
    case logic::CalibrationFault::WrongPosition:
        return tr("The setting \"%1\" is at position %2; it belongs at position %3.")
            .arg(key, found, expected);
    case logic::CalibrationFault::WrongSize:
        return tr("The setting \"%1\" has %2 bytes; it has %3.").arg(key, found, expected);
    case logic::CalibrationFault::ShownDisagrees:
        return tr("The setting \"%1\" shows \"%2\", but its bytes show \"%3\": the file was "
                  "changed or damaged.")
            .arg(key, found, expected);
    }
    // Reached only for a fault value outside the cases above.
    return tr("The file does not describe a unit's calibration.");
}

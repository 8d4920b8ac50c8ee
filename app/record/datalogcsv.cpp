#include "record/datalogcsv.h"

#include "record/walltime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QScopeGuard>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The share of a reading's progress that reading the file takes; parsing it takes the rest.
constexpr int kReadPermille = 200;

// The texts of this file, in a translation context lupdate can tell: it tells one only from
// a class.
struct Phrase
{
    Q_DECLARE_TR_FUNCTIONS(Datalog)
};

QString canceledText()
{
    return Phrase::tr("The reading was canceled.");
}

QByteArray utf8(std::string_view text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// time, elapsed, the values (filled in by the caller) and the event.
QByteArray record(const QDateTime &wallClock, double elapsedSeconds, const logic::LiveValues *live,
                  QStringView event)
{
    QByteArray line = csvField(isoTimeWithMs(wallClock));
    line += ',';
    line += utf8(logic::formatValue(logic::UnitKind::Seconds, elapsedSeconds));
    for (const logic::DatalogColumn &column : logic::kDatalogColumns) {
        line += ',';
        if (!live)
            continue;
        const std::optional<double> value = column.value(*live);
        if (value && std::isfinite(*value))
            line += utf8(logic::formatValue(column.kind, *value));
    }
    line += ',';
    line += csvField(event);
    line += "\r\n";
    return line;
}

// Splits CSV text into records. Fields are kept in `fields`, whose strings are reused from
// record to record.
class RecordReader
{
public:
    explicit RecordReader(QByteArrayView text)
        : m_begin(text.data()), m_p(text.data()), m_end(text.data() + text.size()),
          m_recordStart(m_p)
    {
        if (text.startsWith("\xEF\xBB\xBF"))
            m_p += 3; // a byte-order mark that an editor put there
    }

    enum class Result { Record, End, Error };

    // The next record that is not an empty line; `count` fields of `fields` are set.
    Result next(std::vector<std::string> &fields, std::size_t &count, QString &error)
    {
        while (m_p < m_end && (*m_p == '\r' || *m_p == '\n'))
            skipLineEnd();
        if (m_p >= m_end)
            return Result::End;
        m_recordLine = m_line;
        m_recordStart = m_p;
        m_cutShort = false;
        count = 0;
        while (true) {
            if (fields.size() <= count)
                fields.emplace_back();
            std::string &field = fields[count++];
            field.clear();
            if (m_p < m_end && *m_p == '"') {
                if (!readQuoted(field, error))
                    return Result::Error;
            } else {
                const char *start = m_p;
                while (m_p < m_end && *m_p != ',' && *m_p != '\r' && *m_p != '\n') {
                    if (*m_p == '"') {
                        error = Phrase::tr("Line %1: a double quote inside a field that does "
                                           "not start with one.")
                                    .arg(m_line);
                        return Result::Error;
                    }
                    ++m_p;
                }
                field.assign(start, static_cast<std::size_t>(m_p - start));
            }
            if (m_p >= m_end) {
                m_cutShort = true; // no line end after it
                return Result::Record;
            }
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            skipLineEnd();
            return Result::Record;
        }
    }

    int recordLine() const { return m_recordLine; }
    // Where the last record started, in bytes from the text's start.
    qsizetype recordStart() const { return m_recordStart - m_begin; }
    qsizetype position() const { return m_p - m_begin; }
    // The last record ran into the end of the text: no line end after it, or a quoted field
    // not closed. What a file cut short ends with.
    bool cutShort() const { return m_cutShort; }

private:
    void skipLineEnd()
    {
        if (*m_p == '\r' && m_p + 1 < m_end && m_p[1] == '\n')
            ++m_p;
        ++m_p;
        ++m_line;
    }

    bool readQuoted(std::string &field, QString &error)
    {
        const int startLine = m_line;
        ++m_p; // the opening quote
        while (true) {
            const char *quote = static_cast<const char *>(
                std::memchr(m_p, '"', static_cast<std::size_t>(m_end - m_p)));
            if (!quote) {
                m_cutShort = true;
                error = Phrase::tr("Line %1: a quoted field is not closed.").arg(startLine);
                return false;
            }
            for (const char *c = m_p; c < quote; ++c)
                if (*c == '\n')
                    ++m_line;
            field.append(m_p, static_cast<std::size_t>(quote - m_p));
            m_p = quote + 1;
            if (m_p < m_end && *m_p == '"') {
                field += '"';
                ++m_p;
                continue;
            }
            if (m_p < m_end && *m_p != ',' && *m_p != '\r' && *m_p != '\n') {
                error = Phrase::tr("Line %1: a quoted field goes on after its closing quote.")
                            .arg(m_line);
                return false;
            }
            return true;
        }
    }

    const char *m_begin;
    const char *m_p;
    const char *m_end;
    const char *m_recordStart;
    int m_line = 1;
    int m_recordLine = 1;
    bool m_cutShort = false;
};

std::optional<double> number(const std::string &text)
{
    double value = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end)
        return std::nullopt;
    return value;
}

QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QByteArray csvField(QStringView text)
{
    QByteArray bytes = text.toUtf8();
    const bool plain = !bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\r') &&
                       !bytes.contains('\n');
    if (plain)
        return bytes;
    bytes.replace("\"", "\"\"");
    return '"' + bytes + '"';
}

QByteArray datalogHeaderRecord()
{
    QByteArray line = utf8(logic::kTimeHeader) + ',' + utf8(logic::kElapsedHeader);
    for (const logic::DatalogColumn &column : logic::kDatalogColumns)
        line += ',' + csvField(QString::fromStdString(logic::headerCell(column)));
    line += ',' + utf8(logic::kEventHeader) + "\r\n";
    return line;
}

QByteArray datalogValueRecord(const QDateTime &wallClock, double elapsedSeconds,
                              const logic::LiveValues &live)
{
    return record(wallClock, elapsedSeconds, &live, {});
}

QByteArray datalogEventRecord(const QDateTime &wallClock, double elapsedSeconds, QStringView event)
{
    return record(wallClock, elapsedSeconds, nullptr, event);
}

std::optional<DatalogTable> parseDatalog(QByteArrayView text, QString *error,
                                         DatalogReading *reading)
{
    QString problem;
    const auto fail = [&](const QString &why) -> std::optional<DatalogTable> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const qsizetype fileBytes = text.size();
    if (reading) {
        // A power cut after the file grew and before its new blocks were written leaves them
        // full of NUL bytes.
        while (!text.isEmpty() && text.back() == '\0')
            text.chop(1);
    }
    const auto cutShortAt = [&](qsizetype offset) {
        if (reading)
            reading->bytesLeftOut = fileBytes - offset;
    };
    cutShortAt(text.size());
    RecordReader reader(text);
    std::vector<std::string> fields;
    std::size_t count = 0;
    switch (reader.next(fields, count, problem)) {
    case RecordReader::Result::Error:
        return fail(problem);
    case RecordReader::Result::End:
        return fail(Phrase::tr("The file is empty: a datalog starts with its header row."));
    case RecordReader::Result::Record:
        break;
    }

    // Where each known column is in the file.
    constexpr std::size_t kAbsent = std::numeric_limits<std::size_t>::max();
    const std::size_t headerCount = count;
    std::size_t timeAt = kAbsent, elapsedAt = kAbsent, eventAt = kAbsent;
    std::array<std::size_t, logic::kDatalogColumns.size()> valueAt;
    valueAt.fill(kAbsent);
    for (std::size_t i = headerCount; i-- > 0;) {
        const std::string &cell = fields[i];
        if (cell == logic::kTimeHeader)
            timeAt = i;
        else if (cell == logic::kElapsedHeader)
            elapsedAt = i;
        else if (cell == logic::kEventHeader)
            eventAt = i;
        for (std::size_t c = 0; c < logic::kDatalogColumns.size(); ++c)
            if (cell == logic::headerCell(logic::kDatalogColumns[c]))
                valueAt[c] = i;
    }
    if (timeAt == kAbsent || elapsedAt == kAbsent || eventAt == kAbsent)
        return fail(Phrase::tr("Line %1 is no datalog header: it needs the columns \"%2\", "
                               "\"%3\" and \"%4\".")
                        .arg(reader.recordLine())
                        .arg(QString::fromUtf8(logic::kTimeHeader.data()),
                             QString::fromUtf8(logic::kElapsedHeader.data()),
                             QString::fromUtf8(logic::kEventHeader.data())));
    std::vector<QString> headerCells;
    for (std::size_t i = 0; i < headerCount; ++i)
        headerCells.push_back(fromUtf8(fields[i]));

    // A row's fault, or nothing when the row was taken into the table.
    DatalogTable table;
    const auto notANumber = std::numeric_limits<double>::quiet_NaN();
    std::array<double, logic::kDatalogColumns.size()> values;
    const auto takeRow = [&]() -> std::optional<QString> {
        const int line = reader.recordLine();
        if (count != headerCount)
            return Phrase::tr("Line %1 has %2 fields; the header has %3.")
                .arg(line)
                .arg(count)
                .arg(headerCount);
        const auto elapsed = number(fields[elapsedAt]);
        if (!elapsed)
            return Phrase::tr("Line %1: \"%2\" is no number of seconds.")
                .arg(line)
                .arg(fromUtf8(fields[elapsedAt]));
        for (std::size_t c = 0; c < valueAt.size(); ++c) {
            values[c] = notANumber;
            if (valueAt[c] != kAbsent && !fields[valueAt[c]].empty()) {
                const auto parsed = number(fields[valueAt[c]]);
                if (!parsed)
                    return Phrase::tr("Line %1: \"%2\" in the column \"%3\" is no number.")
                        .arg(line)
                        .arg(fromUtf8(fields[valueAt[c]]), headerCells[valueAt[c]]);
                values[c] = *parsed;
            }
        }
        table.elapsed.push_back(*elapsed);
        table.time.push_back(fromUtf8(fields[timeAt]));
        table.event.push_back(fields[eventAt].empty() ? QString() : fromUtf8(fields[eventAt]));
        for (std::size_t c = 0; c < valueAt.size(); ++c)
            table.values[c].push_back(values[c]);
        return std::nullopt;
    };

    // How often a long reading tells how far it got and looks whether to stop.
    constexpr std::size_t kRowsBetweenLooks = 4096;
    for (std::size_t row = 1;; ++row) {
        if (reading && row % kRowsBetweenLooks == 0) {
            if (reading->cancel)
                return fail(canceledText());
            reading->permille = kReadPermille + static_cast<int>((1000 - kReadPermille) *
                                                                 reader.position() / fileBytes);
        }
        const auto result = reader.next(fields, count, problem);
        if (result == RecordReader::Result::End)
            break;
        // The last row of a file cut short is left out whole: a value cut in two would read as
        // another value.
        if (reading && reader.cutShort()) {
            cutShortAt(reader.recordStart());
            break;
        }
        if (result == RecordReader::Result::Error)
            return fail(problem);
        if (auto fault = takeRow())
            return fail(*fault);
    }
    if (reading)
        reading->permille = 1000;
    return table;
}

namespace {

// What a path leads to when it is no regular file, as the technician knows it.
QString kindOfFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return Phrase::tr("a folder");
    if (S_ISFIFO(mode))
        return Phrase::tr("a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return Phrase::tr("a device");
    if (S_ISSOCK(mode))
        return Phrase::tr("a socket");
    return Phrase::tr("no regular file");
}

// Why a file is not read, or nothing when it may be: only a regular file, no larger than a
// datalog can be.
std::optional<QString> refusal(const QString &where, const struct stat &status)
{
    if (!S_ISREG(status.st_mode))
        return Phrase::tr("%1 is %2, not a datalog file.").arg(where, kindOfFile(status.st_mode));
    if (status.st_size > kMaxDatalogBytes) {
        constexpr double kMegabyte = 1024.0 * 1024.0;
        return Phrase::tr("%1 is %2 MB large; a datalog of more than %3 MB is not opened.")
            .arg(where)
            .arg(QLocale().toString(static_cast<double>(status.st_size) / kMegabyte, 'f', 1))
            .arg(QLocale().toString(static_cast<double>(kMaxDatalogBytes) / kMegabyte));
    }
    return std::nullopt;
}

} // namespace

std::optional<DatalogTable> readDatalog(const QString &path, QString *error,
                                        DatalogReading *reading)
{
    const QString where = QDir::toNativeSeparators(path);
    const auto fail = [&](const QString &why) -> std::optional<DatalogTable> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const auto cannotRead = [&](int reason) {
        return fail(
            Phrase::tr("%1 cannot be read: %2.")
                .arg(where, QString::fromStdString(std::generic_category().message(reason))));
    };
    const QByteArray name = QFile::encodeName(path);
    // Looked at before it is opened: opening a named pipe or a device may wait, or do more.
    struct stat status = {};
    if (::stat(name.constData(), &status) != 0)
        return cannotRead(errno);
    if (auto why = refusal(where, status))
        return fail(*why);
    // Not blocking, and looked at again once open: it may have been replaced meanwhile.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return cannotRead(errno);
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    if (::fstat(fd, &status) != 0)
        return cannotRead(errno);
    if (auto why = refusal(where, status))
        return fail(*why);

    // Read in pieces, so that a reading asked to stop stops soon; no more than the limit, should
    // the file grow meanwhile.
    constexpr qsizetype kPiece = 4 * 1024 * 1024;
    const qint64 expected = std::max<qint64>(status.st_size, 1);
    QByteArray text;
    text.reserve(static_cast<qsizetype>(status.st_size));
    while (true) {
        if (reading && reading->cancel)
            return fail(where + QStringLiteral(": ") + canceledText());
        const qsizetype at = text.size();
        const qsizetype piece = std::min<qsizetype>(kPiece, kMaxDatalogBytes + 1 - at);
        text.resize(at + piece);
        const ssize_t n = ::read(fd, text.data() + at, static_cast<std::size_t>(piece));
        if (n < 0 && errno == EINTR) {
            text.resize(at);
            continue;
        }
        if (n < 0)
            return cannotRead(errno);
        text.resize(at + n);
        if (n == 0)
            break;
        if (text.size() > kMaxDatalogBytes) {
            status.st_size = text.size();
            return fail(*refusal(where, status));
        }
        if (reading)
            reading->permille = static_cast<int>(std::min<qint64>(
                kReadPermille, kReadPermille * static_cast<qint64>(text.size()) / expected));
    }
    QString problem;
    auto table = parseDatalog(text, &problem, reading);
    if (!table && error)
        *error = where + QStringLiteral(": ") + problem;
    return table;
}

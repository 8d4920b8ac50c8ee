#include "record/datalogcsv.h"

#include "record/walltime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("Datalog", text);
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
    explicit RecordReader(QByteArrayView text) : m_p(text.data()), m_end(text.data() + text.size())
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
                        error = translated("Line %1: a double quote inside a field that does "
                                           "not start with one.")
                                    .arg(m_line);
                        return Result::Error;
                    }
                    ++m_p;
                }
                field.assign(start, static_cast<std::size_t>(m_p - start));
            }
            if (m_p >= m_end)
                return Result::Record;
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            skipLineEnd();
            return Result::Record;
        }
    }

    int recordLine() const { return m_recordLine; }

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
                error = translated("Line %1: a quoted field is not closed.").arg(startLine);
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
                error = translated("Line %1: a quoted field goes on after its closing quote.")
                            .arg(m_line);
                return false;
            }
            return true;
        }
    }

    const char *m_p;
    const char *m_end;
    int m_line = 1;
    int m_recordLine = 1;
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

std::optional<DatalogTable> parseDatalog(QByteArrayView text, QString *error)
{
    QString problem;
    const auto fail = [&](const QString &why) -> std::optional<DatalogTable> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    RecordReader reader(text);
    std::vector<std::string> fields;
    std::size_t count = 0;
    switch (reader.next(fields, count, problem)) {
    case RecordReader::Result::Error:
        return fail(problem);
    case RecordReader::Result::End:
        return fail(translated("The file is empty: a datalog starts with its header row."));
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
        return fail(translated("Line %1 is no datalog header: it needs the columns \"%2\", "
                               "\"%3\" and \"%4\".")
                        .arg(reader.recordLine())
                        .arg(QString::fromUtf8(logic::kTimeHeader.data()),
                             QString::fromUtf8(logic::kElapsedHeader.data()),
                             QString::fromUtf8(logic::kEventHeader.data())));
    std::vector<QString> headerCells;
    for (std::size_t i = 0; i < headerCount; ++i)
        headerCells.push_back(fromUtf8(fields[i]));

    DatalogTable table;
    const auto notANumber = std::numeric_limits<double>::quiet_NaN();
    while (true) {
        const auto result = reader.next(fields, count, problem);
        if (result == RecordReader::Result::End)
            break;
        if (result == RecordReader::Result::Error)
            return fail(problem);
        const int line = reader.recordLine();
        if (count != headerCount)
            return fail(translated("Line %1 has %2 fields; the header has %3.")
                            .arg(line)
                            .arg(count)
                            .arg(headerCount));
        const auto elapsed = number(fields[elapsedAt]);
        if (!elapsed)
            return fail(translated("Line %1: \"%2\" is no number of seconds.")
                            .arg(line)
                            .arg(fromUtf8(fields[elapsedAt])));
        table.elapsed.push_back(*elapsed);
        table.time.push_back(fromUtf8(fields[timeAt]));
        table.event.push_back(fields[eventAt].empty() ? QString() : fromUtf8(fields[eventAt]));
        for (std::size_t c = 0; c < valueAt.size(); ++c) {
            double value = notANumber;
            if (valueAt[c] != kAbsent && !fields[valueAt[c]].empty()) {
                const auto parsed = number(fields[valueAt[c]]);
                if (!parsed)
                    return fail(translated("Line %1: \"%2\" in the column \"%3\" is no number.")
                                    .arg(line)
                                    .arg(fromUtf8(fields[valueAt[c]]), headerCells[valueAt[c]]));
                value = *parsed;
            }
            table.values[c].push_back(value);
        }
    }
    return table;
}

std::optional<DatalogTable> readDatalog(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = translated("%1 cannot be read: %2.")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return std::nullopt;
    }
    const QByteArray text = file.readAll();
    QString problem;
    auto table = parseDatalog(text, &problem);
    if (!table && error)
        *error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + problem;
    return table;
}

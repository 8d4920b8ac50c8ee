/*
 * Builds installation reports from fixture jobs and restore points with makeInstallationReport,
 * writes them as PDF with writeInstallationReport, and reads them back through the poppler
 * command-line tools run as child processes. Word positions from pdftotext's bounding-box output
 * are grouped into lines and then into table rows, so a setting's found value, left value and
 * difference mark are checked column by column instead of by loose text search. Further tests
 * cover writes that fail, the logo's loading, printing, which restore points a report takes, and
 * reading the report section of the settings file.
 */
#include "calibration/calibrationdigest.h"
#include "workshop/installationreport.h"
#include "workshop/reportfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <cmath>
#include <functional>
#include <memory>
#include <tuple>

namespace {

// A poppler tool's standard output, or a failure that says why.
QString popplerOutput(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    // Waits up to 60 s. A tool that cannot start, crashes or exits non-zero marks the test failed
    // but lets it go on with an empty string, so callers then see no text, no match or a count
    // that cannot equal what they expect.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed (poppler-utils, installed by "
                      << "scripts/install-deps.sh): " << p.errorString().toStdString() << " "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const QString &path)
{
    // -layout keeps the columns' horizontal placement in the text, and "-" sends the text to
    // standard output instead of a file.
    return popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, "-"});
}

int pdfPages(const QString &path)
{
    // MultilineOption makes ^ and $ match at every line of pdfinfo's output, so only a whole line
    // such as "Pages:   2" matches.
    const auto m = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                      QRegularExpression::MultilineOption)
                       .match(popplerOutput(QStringLiteral("pdfinfo"), {path}));
    // No such line, which includes the empty output of a failed run, gives -1.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Pictures embedded in the PDF (the QR code is drawn, not embedded).
int pdfImages(const QString &path)
{
    const QStringList lines =
        popplerOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Header-only output gives 0, and the empty output of a failed run gives -2, which never
    // equals an expected count.
    return static_cast<int>(lines.size()) - 2; // two lines of column heads
}

QString written(const InstallationReport &r, const QTemporaryDir &dir, const QString &name)
{
    // The path is returned even when the write failed, so the test goes on to read it and reports
    // that failure too.
    const QString path = dir.filePath(name);
    QString error;
    EXPECT_TRUE(writeInstallationReport(r, path, &error)) << error.toStdString();
    return path;
}

// One setting row as the report should print it; differs says whether the left value must carry
// the difference mark.
struct Expected
{
    QString label;
    QString found;
    QString left;
    bool differs;
};

std::vector<Expected> expectedRows(const logic::Calibration &found, const logic::Calibration &left)
{
    std::vector<Expected> rows;
    // Each comparison row becomes one expected row, its file side read as the found value and its
    // ecu side as the left value.
    for (const logic::ComparisonRow &r : logic::compareCalibrations(left, found).rows)
        rows.push_back({QString::fromStdString(r.label), QString::fromStdString(r.file.value()),
                        QString::fromStdString(r.ecu.value()), r.differs});
    return rows;
}

// A row of the calibration's table as the PDF places its words: each column's words joined
// over the lines the row takes (a long value wraps within its column).
struct TextRow
{
    QString label;
    QString found;
    QString left; // with the difference mark, if any
};

struct Word
{
    // Counted from 0 in the order the page elements appear.
    int page;
    // x and y are the word's left and top edges (xMin, yMin) in PDF points.
    double x;
    double y;
    QString text;
};

// Every word of the PDF with where it begins, in reading order: page, line, left to right.
std::vector<Word> pdfWords(const QString &path)
{
    std::vector<Word> words;
    QXmlStreamReader xml(
        popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), path, "-"}));
    // Starts at -1 so that the first page element makes it 0.
    int page = -1;
    while (!xml.atEnd()) {
        // Only start elements matter; readElementText takes the word's text and moves past its end
        // element.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const auto a = xml.attributes();
            const double x = a.value(QLatin1String("xMin")).toDouble();
            const double y = a.value(QLatin1String("yMin")).toDouble();
            words.push_back({page, x, y, xml.readElementText()});
        }
    }
    // Malformed XML fails the test, but the words read before the error are still returned.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // Sorting by top before left can interleave words of one visual line whose tops differ
    // slightly; pdfLines regroups them with a tolerance and sorts each line by x again.
    std::sort(words.begin(), words.end(), [](const Word &a, const Word &b) {
        return std::tie(a.page, a.y, a.x) < std::tie(b.page, b.y, b.x);
    });
    return words;
}

// The words in lines: those of a page whose tops lie within 2 points of each other.
std::vector<std::vector<Word>> pdfLines(const QString &path)
{
    std::vector<std::vector<Word>> lines;
    for (const Word &w : pdfWords(path)) {
        // The distance is measured to the line's first word, not the previous one: tops 100.0,
        // 101.5 and 102.8 make two lines, because 102.8 is 2.8 points below 100.0.
        if (lines.empty() || lines.back().front().page != w.page ||
            std::abs(lines.back().front().y - w.y) > 2)
            lines.emplace_back();
        lines.back().push_back(w);
    }
    for (auto &line : lines)
        std::sort(line.begin(), line.end(), [](const Word &a, const Word &b) { return a.x < b.x; });
    return lines;
}

// The rows of every table whose head line reads "Setting", "As found" (and "As left"): its
// columns begin where their heads begin (two tables side by side repeat the heads), and a row
// begins on a line with a word where a "Setting" head begins.
std::vector<TextRow> tableRows(const QString &path)
{
    // Tolerance in points when a word's left edge is compared with a column head's.
    constexpr double slack = 1.0;
    struct Group
    {
        // end is where the next table's "Setting" head begins on the same line, or 1e9 for the
        // last table.
        double setting, found, left, end; // left < 0: no such column
        // The row this table is filling; null before its first row and after a row was ended.
        TextRow *row = nullptr;
    };
    // Rows are held by pointer so that the TextRow each Group points at stays in place while the
    // vector grows.
    std::vector<std::unique_ptr<TextRow>> rows;
    std::vector<Group> groups;
    for (const std::vector<Word> &line : pdfLines(path)) {
        const auto is = [&](std::size_t i, const char *text) {
            return i < line.size() && line[i].text == QLatin1String(text);
        };
        std::vector<Group> heads;
        for (std::size_t i = 0; i < line.size(); ++i) {
            // A head is either five words, "Setting As found As left", or three when the table has
            // no left column.
            if (is(i, "Setting") && is(i + 1, "As") && is(i + 2, "found")) {
                // A second head on the same line closes the previous table's range where the new
                // head begins.
                if (!heads.empty())
                    heads.back().end = line[i].x;
                heads.push_back({line[i].x, line[i + 1].x,
                                 is(i + 3, "As") && is(i + 4, "left") ? line[i + 3].x : -1, 1e9});
            }
        }
        if (!heads.empty()) {
            // A head line replaces every group, so rows in progress end and a repeated head on a
            // later page starts afresh.
            groups = heads;
            continue;
        }
        // Rows side by side begin on the same line: a line that begins a row in one column of
        // tables and not in another ends the other's row (a line below the tables).
        const auto startsIn = [&](const Group &g) {
            // A word within slack of this table's "Setting" head begins a new row.
            return std::any_of(line.begin(), line.end(),
                               [&](const Word &w) { return std::abs(w.x - g.setting) < slack; });
        };
        // Without this, text under only one of two side-by-side tables would be added to the other
        // table's last row.
        const bool anyStarts = std::any_of(groups.begin(), groups.end(), startsIn);
        for (Group &g : groups) {
            if (startsIn(g)) {
                rows.push_back(std::make_unique<TextRow>());
                g.row = rows.back().get();
            } else if (anyStarts) {
                g.row = nullptr;
            }
            // Lines that start no row and continue none, such as the text above the first row, are
            // dropped for this table.
            if (!g.row)
                continue;
            for (const Word &w : line) {
                // Words outside [setting - slack, end - slack) belong to a neighbouring table.
                if (w.x < g.setting - slack || w.x >= g.end - slack)
                    continue;
                // With heads at 50, 200 and 320, a word at 120 is label, at 210 found and at 330
                // left; with left at -1, every word from 199 on is found.
                QString &column = w.x < g.found - slack                ? g.row->label
                                  : g.left < 0 || w.x < g.left - slack ? g.row->found
                                                                       : g.row->left;
                // Each word is prefixed with a space; simplified() at the end removes the leading
                // one and joins wrapped lines.
                column += QLatin1Char(' ') + w.text;
            }
        }
    }
    std::vector<TextRow> out;
    for (const auto &r : rows)
        out.push_back({r->label.simplified(), r->found.simplified(), r->left.simplified()});
    return out;
}

// Each setting's row holds its label, its value as found and, when `twoSides`, its value as
// left, marked exactly where the values differ.
void expectSettingRows(const QString &pdf, const std::vector<Expected> &rows, bool twoSides)
{
    const std::vector<TextRow> found = tableRows(pdf);
    // U+2260, the not-equal sign, is the difference mark.
    const QString mark = QStringLiteral("\u2260");
    for (const Expected &row : rows) {
        // Takes the first row with the label, so of two rows sharing a label only the first is
        // checked.
        const auto it = std::find_if(found.begin(), found.end(),
                                     [&](const TextRow &r) { return r.label == row.label; });
        // ASSERT returns from this helper only; the calling test still runs its later checks.
        ASSERT_NE(it, found.end()) << "no row for " << row.label.toStdString();
        EXPECT_EQ(it->found.toStdString(), row.found.toStdString()) << row.label.toStdString();
        if (!twoSides) {
            // A table without an "As left" head puts every word past the found head into found, so
            // left must stay empty.
            EXPECT_TRUE(it->left.isEmpty()) << row.label.toStdString();
            continue;
        }
        QString left = it->left;
        // The mark is expected as the last word of the left column.
        const bool marked = left.endsWith(mark);
        if (marked)
            left = left.chopped(mark.size()).trimmed();
        EXPECT_EQ(left.toStdString(), row.left.toStdString()) << row.label.toStdString();
        EXPECT_EQ(marked, row.differs) << row.label.toStdString();
    }
}

} // namespace

TEST(InstallationReport, ShowsTheJobBothCalibrationsTheChecksAndTheDigest)
{
    struct Case
    {
        const char *what;
        logic::Calibration found;
        logic::Calibration left;
        int differences;
    };
    // The ignition fixture lowers Max RPM, giving one difference; the A/F fixture changes Max RPM
    // and one table step cell, giving two.
    const Case cases[] = {
        {"ignition", fixtures::ignitionFound(), fixtures::ignitionLeft(), 1},
        {"A/F with its table", fixtures::airFuelFound(), fixtures::airFuelLeft(), 2},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case &c : cases) {
        const Job job = fixtures::job();
        const InstallationReport r = makeInstallationReport(
            job,
            {fixtures::point(job.id, RestorePointKind::AsFound, fixtures::at(9, 20), c.found),
             fixtures::point(job.id, RestorePointKind::AsLeft, fixtures::at(11, 40), c.left)},
            fixtures::reportSettings(), fixtures::at(12, 5));
        const QString path = written(r, dir, QStringLiteral("report.pdf"));
        const QString text = pdfText(path);
        const QString flat = text.simplified();
        SCOPED_TRACE(c.what);

        const std::vector<Expected> rows = expectedRows(c.found, c.left);
        // Confirms the fixtures really differ as stated, so that checking the marks tests
        // something.
        EXPECT_EQ(
            std::count_if(rows.begin(), rows.end(), [](const Expected &e) { return e.differs; }),
            c.differences);
        // One row per setting of the found calibration.
        EXPECT_EQ(rows.size(), c.found.settings.size());
        expectSettingRows(path, rows, true);

        // The flattened text collapses the layout's runs of spaces and line breaks, so that
        // strings of several words, such as the address line, can match.
        for (const QString &s :
             {QStringLiteral("Gasworks Ltd"), QStringLiteral("Springfield 4021"),
              QStringLiteral("AB-123-CD"), QStringLiteral("Maria Lindqvist"),
              QStringLiteral("WVWZZZ1JZXW000001"), QStringLiteral("KIT-2024-0042"),
              QStringLiteral("Jonas Berg"), calibrationDigest(c.left)})
            EXPECT_TRUE(flat.contains(s)) << s.toStdString();
        // With a Write, only the digest of the calibration as left is printed.
        EXPECT_FALSE(flat.contains(calibrationDigest(c.found)));
        for (const QString &item : defaultChecklist())
            EXPECT_TRUE(flat.contains(item.simplified())) << item.toStdString();

        const int pages = pdfPages(path);
        // The report takes one or two pages.
        EXPECT_GE(pages, 1);
        EXPECT_LE(pages, 2);
    }
}

TEST(InstallationReport, WithoutAWriteShowsTheCalibrationAsFoundAndSaysSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Job job = fixtures::job();
    const logic::Calibration found = fixtures::airFuelFound();
    const InstallationReport r = makeInstallationReport(
        job, {fixtures::point(job.id, RestorePointKind::AsFound, fixtures::at(9, 20), found)},
        fixtures::reportSettings(), fixtures::at(12, 5));
    // One as-found point alone gives no calibration as left.
    ASSERT_FALSE(r.asLeft);
    const QString path = written(r, dir, QStringLiteral("report.pdf"));
    const QString text = pdfText(path);
    const QString flat = text.simplified();
    EXPECT_TRUE(flat.contains(QStringLiteral("No Write in this job"))) << text.toStdString();
    // Neither a column head nor any other text says "As left".
    EXPECT_FALSE(flat.contains(QStringLiteral("As left"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("\u2260"))) << text.toStdString();
    EXPECT_TRUE(flat.contains(calibrationDigest(found)));
    std::vector<Expected> rows;
    // Expected rows come straight from the settings: label and shown value, no left value and no
    // mark.
    for (const logic::SettingValue &v : found.settings)
        rows.push_back(
            {QString::fromStdString(v.label), QString::fromStdString(v.shown), {}, false});
    expectSettingRows(path, rows, false);
}

TEST(InstallationReport, TextFromTheJobIsPrintedAsItIs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Job job = fixtures::job();
    // Markup and entities in the job's text must appear literally in the printed text, not be read
    // as rich text.
    job.vehicle.plate = QStringLiteral("<b>X</b>&amp;");
    job.vehicle.customerName = QStringLiteral("<img src=x> & O'Brien");
    job.vehicle.notes = QStringLiteral("<h1>big</h1> &lt;ok&gt;");
    ReportSettings settings = fixtures::reportSettings();
    settings.workshop = QStringLiteral("<i>Gas</i> & Co");
    // With no restore points at all, the report says that no calibration was read.
    const InstallationReport r = makeInstallationReport(job, {}, settings, fixtures::at(12, 5));
    const QString flat = pdfText(written(r, dir, QStringLiteral("report.pdf"))).simplified();
    for (const QString &s :
         {job.vehicle.plate, job.vehicle.customerName, job.vehicle.notes, settings.workshop})
        EXPECT_TRUE(flat.contains(s)) << s.toStdString() << "\n" << flat.toStdString();
    EXPECT_TRUE(flat.contains(QStringLiteral("No calibration was read")));
}

TEST(InstallationReport, AFailedWriteLeavesNoFileAndAnEarlierOneWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const InstallationReport r = fixtures::airFuelReport();

    // The parent folder does not exist; the write must fail, name the file in its reason and not
    // create the folder.
    const QString missing = dir.filePath(QStringLiteral("no such folder/report.pdf"));
    QString error;
    EXPECT_FALSE(writeInstallationReport(r, missing, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("report.pdf"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("no such folder"))));

    // A folder where the file should be: refused, the folder untouched, nothing left beside it.
    const QString folder = dir.filePath(QStringLiteral("taken.pdf"));
    // mkpath creates a folder with the report's name, which the write must refuse.
    ASSERT_TRUE(QDir().mkpath(folder));
    error.clear();
    EXPECT_FALSE(writeInstallationReport(r, folder, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // Written over: the new report whole, no temporary file beside it.
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    InstallationReport first = r;
    first.job.vehicle.plate = QStringLiteral("FIRST-1");
    // The first report carries another plate; only the second's plate may remain after writing
    // over it.
    written(first, dir, QStringLiteral("report.pdf"));
    written(r, dir, QStringLiteral("report.pdf"));
    const QString flat = pdfText(path).simplified();
    EXPECT_TRUE(flat.contains(QStringLiteral("AB-123-CD")));
    EXPECT_FALSE(flat.contains(QStringLiteral("FIRST-1")));
    // QDir::Files lists only files, so the taken.pdf folder is not counted and a leftover
    // temporary file would be.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("report.pdf")});
}

// Files this process writes may not grow beyond `bytes` for the life of the object: a write
// past it fails (EFBIG) as on a full disk, instead of raising SIGXFSZ.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Saves the current limits for the destructor to put back.
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the
        // process; the previous handler is kept to restore.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Only the soft limit changes; the hard limit stays as it was, which lets the destructor
        // raise the soft limit again.
        limit.rlim_cur = bytes;
        // False when the system refuses the limit, for example one above the hard limit.
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        // Restores both the limit and the handler whether or not setting the limit succeeded.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    // A copy would restore the limit and handler a second time.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool set() const { return m_set; }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = SIG_DFL;
    bool m_set = false;
};

TEST(InstallationReport, AWriteThatFailsHalfWayKeepsTheEarlierReport)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = written(fixtures::airFuelReport(), dir, QStringLiteral("report.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // The earlier report is over 8192 bytes, so a new one of similar size cannot fit within the
    // 4096-byte limit and its write stops half way.
    ASSERT_GT(before.size(), 8192);

    InstallationReport other = fixtures::airFuelReport();
    other.job.vehicle.plate = QStringLiteral("OTHER-2");
    QString error;
    bool ok = true;
    {
        // The limit lives only for this block, so the later reads and the temporary folder's
        // cleanup are not limited.
        const FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.set());
        ok = writeInstallationReport(other, path, &error);
    }
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.contains(QStringLiteral("report.pdf"))) << error.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The earlier report must be byte for byte as before.
    EXPECT_EQ(file.readAll(), before);
    // No partial or temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("report.pdf")});
}

TEST(InstallationReport, TheLogoIsDrawnWhenItCanBeReadAndLeftOutOtherwise)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString logo = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(fixtures::logoImage().save(logo));
    const QString fifo = dir.filePath(QStringLiteral("fifo.png"));
    // A named pipe is not a regular file; the case expects loadReportLogo to refuse it with that
    // reason.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString notPicture = dir.filePath(QStringLiteral("notes.png"));
    {
        QFile f(notPicture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    struct Case
    {
        const char *what;
        QString logo;
        int images;
        const char *error; // in loadReportLogo's reason
    };
    const Case cases[] = {
        {"a picture", logo, 1, nullptr},
        {"none", QString(), 0, nullptr},
        {"a missing file", dir.filePath(QStringLiteral("gone.png")), 0, "does not exist"},
        {"a named pipe", fifo, 0, "not a regular file"},
        {"no picture", notPicture, 0, "cannot be read"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        const QImage image = loadReportLogo(c.logo, &error);
        // The image is null exactly when no picture is expected.
        EXPECT_EQ(image.isNull(), c.images == 0);
        if (c.error)
            EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
        else
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        // The report is written in every case; a logo that cannot be read is left out, and the
        // job's text is still printed.
        const QString path = written(fixtures::airFuelReport(c.logo), dir, "report.pdf");
        EXPECT_EQ(pdfImages(path), c.images);
        EXPECT_TRUE(pdfText(path).contains(QStringLiteral("AB-123-CD")));
    }
}

TEST(InstallationReport, PrintsTheSamePages)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const InstallationReport r = fixtures::airFuelReport();
    const QString pdf = written(r, dir, QStringLiteral("written.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    // A PDF printer, so the printed pages can be read back with the same tools.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    printInstallationReport(r, &printer);
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    // Printing and writing must give the same number of pages.
    EXPECT_EQ(pdfPages(printed), pdfPages(pdf));
    const QString flat = pdfText(printed).simplified();
    EXPECT_TRUE(flat.contains(QStringLiteral("AB-123-CD")));
    // airFuelReport includes a Write, so asLeft is set here.
    EXPECT_TRUE(flat.contains(calibrationDigest(*r.asLeft)));
}

TEST(InstallationReport, TakesTheNewestAsLeftAndTheFirstAsFoundOfTheSameUnit)
{
    using fixtures::at;
    using fixtures::point;
    const logic::Calibration a = fixtures::ignitionFound();
    const logic::Calibration aLeft = fixtures::ignitionLeft();
    // A second Write to the same unit with another value.
    const logic::Calibration aLeftAgain = fixtures::ignition(6).at(9, 830, 2).reported();
    // The same unit read again later, with other values.
    const logic::Calibration aOtherValues = fixtures::ignition(6).at(11, 9).reported();
    const logic::Calibration otherLot =
        fixtures::ignition(6).at(14, fixtures::kLot + 1, 2).reported();
    const logic::Calibration otherModel = fixtures::ignition(4).reported();
    // These preconditions keep the cases meaningful: same lot for found and left, and different
    // lot and model for the other units.
    ASSERT_EQ(a.unit.lot, aLeft.unit.lot);
    ASSERT_NE(a.unit.lot, otherLot.unit.lot);
    ASSERT_NE(a.unit.modelByte, otherModel.unit.modelByte);
    const qint64 job = 7;
    constexpr auto found = RestorePointKind::AsFound;
    constexpr auto left = RestorePointKind::AsLeft;
    using Found = std::optional<logic::Calibration>;
    struct Case
    {
        const char *what;
        std::vector<RestorePoint> points;
        Found asFound;
        Found asLeft;
    };
    // Order in the list does not matter; time decides: the newest as-left point, and the earliest
    // as-found point of the unit that as-left belongs to, or of the first-found unit when nothing
    // was written.
    const Case cases[] = {
        {"nothing recorded", {}, {}, {}},
        {"found, then left",
         {point(job, found, at(9, 0), a), point(job, left, at(10, 0), aLeft)},
         a,
         aLeft},
        {"the newest of two Writes, listed in any order",
         {point(job, left, at(11, 0), aLeftAgain), point(job, found, at(9, 0), a),
          point(job, left, at(10, 0), aLeft)},
         a,
         aLeftAgain},
        {"the first as found of that unit",
         {point(job, found, at(8, 0), otherLot), point(job, found, at(8, 30), otherModel),
          point(job, found, at(9, 30), aOtherValues), point(job, found, at(9, 0), a),
          point(job, left, at(10, 0), aLeft)},
         a,
         aLeft},
        {"no Write: the first as found",
         {point(job, found, at(9, 0), otherLot), point(job, found, at(8, 0), a)},
         a,
         {}},
        {"a Write to a unit never found",
         {point(job, found, at(9, 0), otherModel), point(job, left, at(10, 0), aLeft)},
         {},
         aLeft},
        {"points of another job left out",
         {point(job + 1, found, at(8, 0), otherLot), point(job, found, at(9, 0), a),
          point(job + 1, left, at(12, 0), aLeftAgain), point(job, left, at(10, 0), aLeft)},
         a,
         aLeft},
    };
    Job j = fixtures::job(job);
    for (const Case &c : cases) {
        const InstallationReport r =
            makeInstallationReport(j, c.points, fixtures::reportSettings(), at(12, 0));
        EXPECT_EQ(r.asFound, c.asFound) << c.what;
        EXPECT_EQ(r.asLeft, c.asLeft) << c.what;
        // The job and the time of making are carried over unchanged.
        EXPECT_EQ(r.job, j) << c.what;
        EXPECT_EQ(r.made, at(12, 0)) << c.what;
    }
}

TEST(InstallationReport, ReadsTheWorkshopFromTheSettingsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(fixtures::logoImage().save(dir.filePath(QStringLiteral("logo.png"))));
    // Truncate makes each case replace the previous case's content.
    const auto settingsFile = [&](const QByteArray &text) {
        const QString path = dir.filePath(QStringLiteral("orvane.conf"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        return path;
    };
    struct Case
    {
        const char *what;
        // A null QByteArray, as {} gives, means no file is written for that case.
        QByteArray file; // nothing: no file
        ReportSettings expected;
        const char *error;
    };
    ReportSettings defaults;
    defaults.checklist = defaultChecklist();
    ReportSettings full;
    full.workshop = QStringLiteral("Gasworks Ltd");
    full.address = QStringLiteral("12 Mill Road\nSpringfield 4021");
    full.logo = QDir(dir.path()).absoluteFilePath(QStringLiteral("logo.png"));
    full.checklist = {QStringLiteral("Leak test"), QStringLiteral("Coolant"),
                      QStringLiteral("Test drive")};
    ReportSettings noChecks = defaults;
    noChecks.checklist.clear();
    ReportSettings missingLogo = defaults;
    missingLogo.logo = QDir(dir.path()).absoluteFilePath(QStringLiteral("gone.png"));
    // In "every entry", values are trimmed, the written \n becomes a line break, the logo is
    // resolved against the settings file's folder, and empty checklist items are dropped; an empty
    // checklist entry clears the defaults, while a missing one keeps them.
    const Case cases[] = {
        {"no file", {}, defaults, nullptr},
        {"no report section", "[service]\naccessCode=qhmtqhmt\n", defaults, nullptr},
        {"every entry",
         "[service]\naccessCode=qhmtqhmt\n[report]\nworkshop = Gasworks Ltd \n"
         "address=12 Mill Road\\n Springfield 4021\nlogo=logo.png\n"
         "checklist=Leak test; Coolant ;;Test drive;\n",
         full, nullptr},
        {"an empty checklist", "[report]\nchecklist=\n", noChecks, nullptr},
        {"a logo that is not there", "[report]\nlogo=gone.png\n", missingLogo, "gone.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // For "no file" the path names a file that is never created.
        const QString path =
            c.file.isNull() ? dir.filePath(QStringLiteral("none.conf")) : settingsFile(c.file);
        QString error;
        const ReportSettings s = readReportSettings(path, &error);
        EXPECT_EQ(s.workshop, c.expected.workshop);
        EXPECT_EQ(s.address, c.expected.address);
        EXPECT_EQ(s.logo, c.expected.logo);
        EXPECT_EQ(s.checklist, c.expected.checklist);
        if (c.error)
            EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
        else
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
}

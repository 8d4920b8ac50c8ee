/*
 * Lays out a job's installation report and writes it as a PDF or sends it to a printer: the
 * workshop's header, the vehicle and job fields, the calibration as found beside the calibration
 * as left with changed settings marked, a checklist, signature lines and a digest of the
 * calibration with its QR code. makeInstallationReport picks the calibrations from the job's
 * restore points, and readReportSettings and loadReportLogo supply the workshop's name, address,
 * logo and checklist. render runs one ReportLayout twice over Pages: first without a painter, only
 * to count the pages, then with one, so that every footer can say "Page n of m".
 * writeInstallationReport writes through a QSaveFile, so the file at the path is only replaced
 * once the whole PDF has been written.
 */
#include "workshop/installationreport.h"

#include "calibration/calibrationdigest.h"
#include "calibration/calibrationfile.h"
#include "link/settingsfile.h"
#include "logic/turbotable.h"
#include "workshop/plaintext.h"
#include "workshop/qrcode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageReader>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include <algorithm>

namespace {

// One translation context for every text of the report, in its classes and its functions
// alike, in a way lupdate can tell: it tells one only from a class.
struct Phrase
{
    Q_DECLARE_TR_FUNCTIONS(InstallationReport)
};

// Strings from the logic layer are std::string; fromStdString reads them as UTF-8.
QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

// A logo is a small picture; anything larger is no logo, and is not read to find that out.
constexpr qint64 kMaxLogoFileSize = 8 * 1024 * 1024;
// Checked against the size the image header reports, before any decoding, so a small file that
// would decode to a huge picture is refused; 4000 × 4000 is exactly the limit.
constexpr qint64 kMaxLogoPixels = 16 * 1000 * 1000;

// The settings file's text for a line break inside a value.
const QString kLineBreak = QStringLiteral("\\n");

// The not-equal sign marks a changed setting, both in the table and in the legend under it.
const QString kDifferenceMark = QStringLiteral("\u2260");
// An em dash is printed wherever a field or a side holds no value.
const QString kNoValue = QStringLiteral("\u2014");

// Page geometry and type, in millimetres and points.
constexpr qreal kMarginMm = 15;
// A strip this tall is kept free at the foot of every page for the footer; Pages::bottom()
// subtracts it from the usable height.
constexpr qreal kFooterMm = 8;
constexpr qreal kBodyPt = 9;
constexpr qreal kCellPt = 8;
constexpr qreal kSmallPt = 7.5;
constexpr qreal kHeadingPt = 11;
constexpr qreal kTitlePt = 16;
constexpr qreal kWorkshopPt = 14;
// With 300 dots per inch, one millimetre is 300 / 25.4 ≈ 11.8 device pixels.
constexpr int kPdfResolution = 300;
constexpr qreal kQrSideMm = 28;

// An absent value and an empty one both print as the dash.
QString shownOrNone(const std::optional<std::string> &shown)
{
    return shown && !shown->empty() ? text(*shown) : kNoValue;
}

// A value of only blanks counts as none; any other value is returned as given, untrimmed.
QString orNone(const QString &s)
{
    return s.trimmed().isEmpty() ? kNoValue : s;
}

// A time that was never set (invalid) prints as the dash instead of an empty string.
QString timeText(const QDateTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : kNoValue;
}

// One line of the calibration's table.
struct SettingRow
{
    QString label;
    QString found;
    QString left;
    // Only ever true when the table has an "as left" column, so a one-column table never bolds or
    // marks a row.
    bool differs = false;
};

// The calibration as the report lays it out: the settings, and the cells of a turbo/RPM table
// in two columns, speeds beside steps, so that a unit with its table fits beside the rest.
struct CalibrationRows
{
    bool twoSides = false; // an "as left" column beside the "as found" one
    // The number of rows that differ; calibration() quotes it in the status line above the table.
    int differences = 0;
    std::vector<SettingRow> settings;
    // The turbo/RPM table's cells are split by isSpeedCell, so that speeds and steps can go into
    // two columns side by side.
    std::vector<SettingRow> speedCells;
    std::vector<SettingRow> stepCells;
};

// With an as-left calibration the two sides are compared (a default-constructed Calibration when
// nothing was found); without one, the as-found side is compared with itself, so every setting is
// listed and none differs.
CalibrationRows calibrationRows(const InstallationReport &r)
{
    CalibrationRows rows;
    // The as-left calibration wins when there is one, because its unit's model code decides which
    // keys are table cells.
    const logic::Calibration *shown = r.asLeft ? &*r.asLeft : r.asFound ? &*r.asFound : nullptr;
    if (!shown)
        return rows;
    rows.twoSides = r.asLeft.has_value();
    const logic::Comparison comparison =
        r.asLeft ? logic::compareCalibrations(*r.asLeft, r.asFound.value_or(logic::Calibration{}))
                 : logic::compareCalibrations(*r.asFound, *r.asFound);
    for (const logic::ComparisonRow &c : comparison.rows) {
        SettingRow row;
        // A comparison row without a label is shown by its key.
        row.label = c.label.empty() ? text(c.key) : text(c.label);
        // compareCalibrations names the as-left side "ecu" and the as-found side "file".
        row.found = shownOrNone(r.asLeft ? c.file : c.ecu);
        row.left = shownOrNone(c.ecu);
        // A difference is only counted when both sides are shown, whatever the comparison says.
        row.differs = rows.twoSides && c.differs;
        rows.differences += row.differs ? 1 : 0;
        // Only a key that findSetting knows as a table cell for this model goes into the turbo/RPM
        // columns; every other row, unknown keys included, goes to the settings table.
        const auto setting = logic::findSetting(shown->unit.modelCode, c.key);
        if (setting && setting->kind == logic::SettingKind::TableCell)
            (logic::isSpeedCell(setting->cell) ? rows.speedCells : rows.stepCells)
                .push_back(std::move(row));
        else
            rows.settings.push_back(std::move(row));
    }
    return rows;
}

// Lays the report out on pages of a paint device, top to bottom, starting a page where a block
// would not fit. Without a painter it only measures, which tells the number of pages for the
// footers before anything is drawn.
class Pages
{
    // The same translation context as Phrase, so that the footer's words are translated together
    // with the rest of the report.
    Q_DECLARE_TR_FUNCTIONS(InstallationReport)

public:
    // Only the size of the paint rectangle is kept; every position is measured from 0 at the
    // top-left of the printable area, inside the margins.
    Pages(QPagedPaintDevice *device, QPainter *painter, int pageCount)
        : m_device(device), m_painter(painter), m_pageCount(pageCount),
          m_dpi(device->logicalDpiY()),
          m_area(device->pageLayout().paintRectPixels(device->logicalDpiX()))
    {}

    // Millimetres to device pixels by the vertical DPI: 10 mm at 300 dpi is 10 × 300 / 25.4 ≈ 118
    // pixels.
    qreal mm(qreal v) const { return v * m_dpi / 25.4; }
    qreal width() const { return m_area.width(); }
    qreal y() const { return m_y; }
    void advance(qreal h) { m_y += h; }
    int page() const { return m_page; }

    // A page begins unless `h` fits below y() on this one (a block taller than a page begins
    // on a fresh one and runs over its end rather than never being drawn).
    bool ensure(qreal h)
    {
        // On A4 with 15 mm margins at 300 dpi the bottom is about 3153 − 94 = 3059 pixels, so at y
        // 3000 a block 100 pixels tall starts a new page. A page that is still empty never starts
        // another, which keeps an overlong block from making empty pages without end.
        if (m_y == 0 || m_y + h <= bottom())
            return false;
        newPage();
        return true;
    }

    // newPage() draws the footer of the page it leaves, and this draws the last page's, so every
    // page gets exactly one footer.
    void finish() { drawFooter(); }

    QFont font(qreal points, bool bold = false) const
    {
        // Built on the application's font, so the report's type follows the family the program
        // already uses.
        QFont f = QGuiApplication::font();
        f.setPointSizeF(points);
        f.setBold(bold);
        return plain(f);
    }
    QFont mono(qreal points) const
    {
        QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        f.setPointSizeF(points);
        return plain(f);
    }
    // Without ligatures, so that text copied or searched in the PDF ("fitted", a plate with
    // "fi") reads as it was typed rather than with ligature characters.
    static QFont plain(QFont f)
    {
        f.setStyleStrategy(QFont::PreferNoShaping);
        return f;
    }

    // The height `s` takes in `w`, broken into lines at words (anywhere, when `anywhere`).
    qreal height(const QFont &f, qreal w, const QString &s, bool anywhere = false) const
    {
        const QFontMetricsF m(f, m_device);
        const int flags = anywhere ? Qt::TextWrapAnywhere : Qt::TextWordWrap;
        // The text is laid out in a rectangle a million pixels tall, so the height is never cut
        // off; the result is at least one line, so even an empty string takes a line.
        return std::max(m.height(), m.boundingRect(QRectF(0, 0, w, 1e6), flags, s).height());
    }

    // Draws plain text: nothing in it is taken for markup.
    void text(const QFont &f, const QRectF &r, const QString &s, int align = Qt::AlignLeft,
              bool anywhere = false)
    {
        // In the measuring pass every drawing call returns here, and only heights and page breaks
        // are worked out.
        if (!m_painter)
            return;
        m_painter->setFont(f);
        // The same wrap flags that height() measured with, so the drawn text fills exactly the
        // rectangle that was measured for it.
        m_painter->drawText(r, align | (anywhere ? Qt::TextWrapAnywhere : Qt::TextWordWrap), s);
    }
    void line(QPointF a, QPointF b, qreal widthMm = 0.2)
    {
        if (!m_painter)
            return;
        m_painter->save();
        // The pen width is given in millimetres, so a line is equally thick at any resolution.
        m_painter->setPen(QPen(Qt::black, mm(widthMm)));
        m_painter->drawLine(a, b);
        m_painter->restore();
    }
    void box(const QRectF &r)
    {
        if (!m_painter)
            return;
        m_painter->save();
        m_painter->setPen(QPen(Qt::black, mm(0.3)));
        m_painter->setBrush(Qt::NoBrush);
        m_painter->drawRect(r);
        m_painter->restore();
    }
    void image(const QRectF &r, const QImage &img)
    {
        if (m_painter)
            m_painter->drawImage(r, img);
    }
    // Each dark module a filled square: sharp at any zoom, where a scaled picture blurs.
    void qrCode(const QRectF &r, const QImage &code)
    {
        if (!m_painter || code.isNull())
            return;
        // One image pixel per module, read one byte per pixel with 0 as dark: a 28 mm code 29
        // modules wide gives modules of about 0.97 mm.
        const qreal module = r.width() / code.width();
        for (int y = 0; y < code.height(); ++y) {
            const uchar *row = code.constScanLine(y);
            for (int x = 0; x < code.width();) {
                if (row[x] != 0) {
                    ++x;
                    continue;
                }
                // Dark modules in a row are joined into one rectangle: in the row 1 0 0 0 1, x = 1
                // and end = 4 fill one run three modules wide.
                int end = x;
                while (end < code.width() && row[end] == 0)
                    ++end;
                m_painter->fillRect(
                    QRectF(r.left() + x * module, r.top() + y * module, (end - x) * module, module),
                    Qt::black);
                x = end;
            }
        }
    }

    QString elided(const QFont &f, const QString &s, qreal w) const
    {
        return QFontMetricsF(f, m_device).elidedText(s, Qt::ElideRight, w);
    }

    void setFooter(const QString &left) { m_footer = left; }

private:
    qreal bottom() const { return m_area.height() - mm(kFooterMm); }

    void newPage()
    {
        drawFooter();
        // Only the drawing pass asks the device for a page; the measuring pass just counts.
        if (m_painter)
            m_device->newPage();
        ++m_page;
        m_y = 0;
    }

    void drawFooter()
    {
        if (!m_painter)
            return;
        const QFont f = font(kSmallPt);
        const QFontMetricsF m(f, m_device);
        // The footer sits at the very foot of the paint area, inside the strip that bottom() keeps
        // free, with a thin rule 1 mm above it.
        const qreal top = m_area.height() - m.height();
        line(QPointF(0, top - mm(1)), QPointF(width(), top - mm(1)), 0.1);
        // m_pageCount comes from the measuring pass; that pass passes 0, but it never gets this
        // far because it has no painter.
        const QString pageText = tr("Page %1 of %2").arg(m_page).arg(m_pageCount);
        // The page number keeps its full width on the right; the left text is shortened in the
        // middle to fit what is left, less a 4 mm gap.
        const qreal pageWidth = m.horizontalAdvance(pageText) + mm(2);
        text(f, QRectF(0, top, width() - pageWidth, m.height()),
             m.elidedText(m_footer, Qt::ElideMiddle, width() - pageWidth - mm(4)));
        text(f, QRectF(width() - pageWidth, top, pageWidth, m.height()), pageText, Qt::AlignRight);
    }

    QPagedPaintDevice *m_device;
    QPainter *m_painter;
    int m_pageCount;
    qreal m_dpi;
    QRectF m_area;
    // y is measured from the top of the current page and goes back to 0 on each new page.
    qreal m_y = 0;
    // Pages count from 1, so after a run page() is the number of pages.
    int m_page = 1;
    QString m_footer;
};

// The report's content, drawn or measured on Pages.
class ReportLayout
{
    Q_DECLARE_TR_FUNCTIONS(InstallationReport)

public:
    // The logo and the QR code are made once, here, so that both passes of render use the same
    // images and come out at the same heights. A logo that cannot be read simply leaves the header
    // without one; a failed QR code keeps its reason in m_qrError for the check section.
    explicit ReportLayout(const InstallationReport &r) : m_r(r), m_rows(calibrationRows(r))
    {
        m_logo = loadReportLogo(r.settings.logo);
        if (const logic::Calibration *c = checked())
            m_qr = qrCodeImage(calibrationCheckText(*c).toUtf8(), &m_qrError);
    }

    // Lays everything out; the number of pages it took.
    int run(Pages &p) const
    {
        // The footer is set before anything is laid out, so that the first page break already has
        // it.
        p.setFooter(tr("Installation report \u00b7 %1 \u00b7 made %2")
                        .arg(m_r.job.vehicle.plate.simplified(), timeText(m_r.made)));
        header(p);
        job(p);
        calibration(p);
        checklist(p);
        signatures(p);
        check(p);
        p.finish();
        return p.page();
    }

private:
    // The calibration the vehicle left with: as left, or as found when nothing was written.
    const logic::Calibration *checked() const
    {
        return m_r.asLeft ? &*m_r.asLeft : m_r.asFound ? &*m_r.asFound : nullptr;
    }

    // keepWithMm is room wanted under the heading, so that a heading is not left alone at the foot
    // of a page: the calibration heading asks for 14 mm beneath it.
    void heading(Pages &p, const QString &title, qreal keepWithMm) const
    {
        const QFont f = p.font(kHeadingPt, true);
        const qreal h = p.height(f, p.width(), title);
        // The gap above a heading is left out at the top of a page.
        if (p.y() > 0)
            p.advance(p.mm(4));
        p.ensure(h + p.mm(keepWithMm));
        p.text(f, QRectF(0, p.y(), p.width(), h), title);
        p.advance(h + p.mm(1));
        p.line(QPointF(0, p.y()), QPointF(p.width(), p.y()));
        p.advance(p.mm(1.5));
    }

    // Drawn at y 0 of the first page with its own running y and no ensure(); the page's position
    // only moves once, by the taller of the text and the logo.
    void header(Pages &p) const
    {
        const ReportSettings &s = m_r.settings;
        QSizeF logoSize;
        if (!m_logo.isNull()) {
            // The logo fits inside 50 × 22 mm with its proportions kept: a 400 × 100 pixel logo
            // becomes 50 × 12.5 mm.
            logoSize =
                QSizeF(m_logo.size()).scaled(QSizeF(p.mm(50), p.mm(22)), Qt::KeepAspectRatio);
        }
        // The name and address are narrowed by the logo's width plus 5 mm, so that they never run
        // under the logo.
        const qreal textWidth = p.width() - (logoSize.isEmpty() ? 0 : logoSize.width() + p.mm(5));
        const QFont nameFont = p.font(kWorkshopPt, true);
        const QFont addressFont = p.font(kBodyPt);
        const QString address = s.address.trimmed();
        qreal y = 0;
        if (!s.workshop.trimmed().isEmpty()) {
            const qreal h = p.height(nameFont, textWidth, s.workshop.trimmed());
            p.text(nameFont, QRectF(0, y, textWidth, h), s.workshop.trimmed());
            y += h + p.mm(1);
        }
        if (!address.isEmpty()) {
            const qreal h = p.height(addressFont, textWidth, address);
            p.text(addressFont, QRectF(0, y, textWidth, h), address);
            y += h;
        }
        if (!logoSize.isEmpty())
            p.image(QRectF(QPointF(p.width() - logoSize.width(), 0), logoSize), m_logo);
        p.advance(std::max(y, logoSize.height()) + p.mm(5));

        const QFont titleFont = p.font(kTitlePt, true);
        const QFont madeFont = p.font(kBodyPt);
        const QString title = tr("Installation report");
        const QString made = tr("Made %1").arg(timeText(m_r.made));
        const qreal h = p.height(titleFont, p.width(), title);
        p.text(titleFont, QRectF(0, p.y(), p.width(), h), title);
        // The date shares the title's rectangle, aligned to the right and the bottom, so that it
        // stands on the title's line.
        p.text(madeFont, QRectF(0, p.y(), p.width(), h), made, Qt::AlignRight | Qt::AlignBottom);
        p.advance(h + p.mm(1));
        p.line(QPointF(0, p.y()), QPointF(p.width(), p.y()), 0.5);
    }

    void job(Pages &p) const
    {
        const Vehicle &v = m_r.job.vehicle;
        const logic::Calibration *c = checked();
        // What the job records about the unit comes first; the calibration's model and lot date
        // are used only when the job has none.
        const QString unitModel = !m_r.job.unitModel.isEmpty() ? m_r.job.unitModel
                                  : c                          ? text(c->unit.model)
                                                               : QString();
        const QString unitLot = !m_r.job.unitLot.isEmpty() ? m_r.job.unitLot
                                : c                        ? text(c->unit.lot)
                                                           : QString();
        const QString odometer =
            v.odometerKm ? tr("%1 km").arg(QLocale().toString(*v.odometerKm)) : QString();
        const std::vector<std::pair<QString, QString>> fields = {
            {tr("Plate"), v.plate},
            {tr("VIN"), v.vin},
            {tr("Make and model"), v.makeModel},
            {tr("Odometer"), odometer},
            {tr("Customer"), v.customerName},
            {tr("Phone"), v.customerPhone},
            {tr("Kit serial"), v.kitSerial},
            {tr("Technician"), v.technician},
            {tr("Unit"), unitModel},
            {tr("Lot date"), unitLot},
            {tr("Opened"), timeText(m_r.job.opened)},
            {tr("Job"), m_r.job.id > 0 ? QString::number(m_r.job.id) : QString()},
        };
        heading(p, tr("Vehicle and job"), 6);
        const QFont labelFont = p.font(kBodyPt, true);
        const QFont valueFont = p.font(kBodyPt);
        // Two columns with a 6 mm gap between them, each with a 33 mm label and its value beside
        // it.
        const qreal half = (p.width() - p.mm(6)) / 2;
        const qreal labelWidth = p.mm(33);
        const qreal valueWidth = half - labelWidth;
        // Fields go two to a row, in their order; the row is as tall as the taller of the two, and
        // with an odd number of fields the last row holds one.
        for (std::size_t i = 0; i < fields.size(); i += 2) {
            qreal h = 0;
            for (std::size_t j = i; j < std::min(i + 2, fields.size()); ++j)
                h = std::max({h, p.height(labelFont, labelWidth - p.mm(2), fields[j].first),
                              p.height(valueFont, valueWidth, orNone(fields[j].second))});
            p.ensure(h);
            for (std::size_t j = i; j < std::min(i + 2, fields.size()); ++j) {
                // The second field of a row starts half a width plus the 6 mm gap to the right.
                const qreal x = (j - i) * (half + p.mm(6));
                p.text(labelFont, QRectF(x, p.y(), labelWidth - p.mm(2), h), fields[j].first);
                p.text(valueFont, QRectF(x + labelWidth, p.y(), valueWidth, h),
                       orNone(fields[j].second));
            }
            p.advance(h + p.mm(1));
        }
        if (!v.notes.trimmed().isEmpty()) {
            const qreal w = p.width() - labelWidth;
            const qreal h = p.height(valueFont, w, v.notes.trimmed());
            p.ensure(h);
            p.text(labelFont, QRectF(0, p.y(), labelWidth, h), tr("Notes"));
            p.text(valueFont, QRectF(labelWidth, p.y(), w, h), v.notes.trimmed());
            p.advance(h + p.mm(1));
        }
    }

    // Column edges of a table `w` wide at `x`: setting, as found, as left, mark.
    struct Columns
    {
        qreal label, found, left, mark, end;
    };
    // For 180 mm, a label share of 0.36 and two sides: mark 10.8, label 64.8 and each value (180 −
    // 64.8 − 10.8) / 2 = 52.2, giving edges 0, 64.8, 117, 169.2 and 180. With one side the mark is
    // 0 wide and left, mark and end all fall at 180.
    Columns columns(qreal x, qreal w, qreal labelShare, bool twoSides) const
    {
        const qreal markWidth = twoSides ? w * 0.06 : 0;
        const qreal labelWidth = w * labelShare;
        const qreal valueWidth = (w - labelWidth - markWidth) / (twoSides ? 2 : 1);
        return {x, x + labelWidth, x + labelWidth + valueWidth,
                x + labelWidth + valueWidth * (twoSides ? 2 : 1), x + w};
    }

    qreal rowHeight(Pages &p, const Columns &c, const SettingRow &row, qreal points) const
    {
        // A changed row is measured in bold, as it will be drawn, since bold text can take more
        // lines.
        const QFont f = p.font(points, row.differs);
        // Each cell leaves 1 mm before the next column's edge, and drawRow() uses the same widths.
        qreal h = std::max(p.height(f, c.found - c.label - p.mm(1), row.label),
                           p.height(f, c.left - c.found - p.mm(1), row.found));
        if (m_rows.twoSides)
            h = std::max(h, p.height(f, c.mark - c.left - p.mm(1), row.left));
        return h;
    }

    void drawRow(Pages &p, const Columns &c, const SettingRow &row, qreal points, qreal h) const
    {
        const QFont f = p.font(points, row.differs);
        p.text(f, QRectF(c.label, p.y(), c.found - c.label - p.mm(1), h), row.label);
        p.text(f, QRectF(c.found, p.y(), c.left - c.found - p.mm(1), h), row.found);
        if (!m_rows.twoSides)
            return;
        p.text(f, QRectF(c.left, p.y(), c.mark - c.left - p.mm(1), h), row.left);
        if (row.differs)
            p.text(f, QRectF(c.mark, p.y(), c.end - c.mark, h), kDifferenceMark, Qt::AlignHCenter);
    }

    void columnHeads(Pages &p, const std::vector<Columns> &cs, qreal points) const
    {
        const QFont f = p.font(points, true);
        const qreal h = p.height(f, p.width(), tr("As found"));
        for (const Columns &c : cs) {
            p.text(f, QRectF(c.label, p.y(), c.found - c.label, h), tr("Setting"));
            p.text(f, QRectF(c.found, p.y(), c.left - c.found, h), tr("As found"));
            if (m_rows.twoSides)
                p.text(f, QRectF(c.left, p.y(), c.mark - c.left, h), tr("As left"));
        }
        p.advance(h + p.mm(0.5));
        for (const Columns &c : cs)
            p.line(QPointF(c.label, p.y()), QPointF(c.end, p.y()), 0.1);
        p.advance(p.mm(0.8));
    }

    // The extra 1.3 mm is the 0.5 mm plus 0.8 mm that columnHeads() advances round its rule; the
    // two must stay in step.
    qreal columnHeadsHeight(Pages &p, qreal points) const
    {
        return p.height(p.font(points, true), p.width(), tr("As found")) + p.mm(1.3);
    }

    // Rows side by side in `cs.size()` columns, the heads drawn again on each new page.
    void table(Pages &p, const std::vector<Columns> &cs,
               const std::vector<const std::vector<SettingRow> *> &sides, qreal points) const
    {
        // The table is as long as its longest side; where a shorter side has run out, its column
        // stays blank.
        std::size_t count = 0;
        for (const auto *side : sides)
            count = std::max(count, side->size());
        if (count == 0)
            return;
        const auto heightOf = [&](std::size_t i) {
            qreal h = 0;
            for (std::size_t s = 0; s < sides.size(); ++s)
                if (i < sides[s]->size())
                    h = std::max(h, rowHeight(p, cs[s], (*sides[s])[i], points));
            return h;
        };
        // The heads are kept on the same page as the first row.
        p.ensure(columnHeadsHeight(p, points) + heightOf(0));
        columnHeads(p, cs, points);
        for (std::size_t i = 0; i < count; ++i) {
            const qreal h = heightOf(i);
            // When a row starts a new page, the heads are drawn again above it.
            if (p.ensure(h))
                columnHeads(p, cs, points);
            for (std::size_t s = 0; s < sides.size(); ++s)
                if (i < sides[s]->size())
                    drawRow(p, cs[s], (*sides[s])[i], points, h);
            p.advance(h + p.mm(0.6));
        }
    }

    void calibration(Pages &p) const
    {
        // The heading is kept with 14 mm below it, enough for the status line and the start of the
        // table.
        heading(p, tr("Calibration"), 14);
        QString status;
        if (!checked())
            status = tr("No calibration was read from a unit in this job.");
        else if (!m_r.asLeft)
            status = tr("No Write in this job: the calibration is shown as found.");
        else if (!m_r.asFound)
            status = tr("No calibration of this unit was recorded as found; the values as left "
                        "are shown.");
        else if (m_rows.differences == 0)
            status = tr("As left after the last Write, beside the values as found: no setting "
                        "changed.");
        else
            status = tr("As left after the last Write, beside the values as found. Settings "
                        "changed: %1, marked %2 and in bold.")
                         .arg(m_rows.differences)
                         .arg(kDifferenceMark);
        const QFont f = p.font(kBodyPt);
        const qreal h = p.height(f, p.width(), status);
        p.text(f, QRectF(0, p.y(), p.width(), h), status);
        p.advance(h + p.mm(2));
        if (!checked())
            return;

        // The settings take the whole width in one column, with 36% of it for the setting's name.
        table(p, {columns(0, p.width(), 0.36, m_rows.twoSides)}, {&m_rows.settings}, kBodyPt);
        if (!m_rows.speedCells.empty() || !m_rows.stepCells.empty()) {
            const QFont sub = p.font(kBodyPt, true);
            const QString title = tr("Turbo/RPM table");
            const qreal th = p.height(sub, p.width(), title);
            p.advance(p.mm(2));
            // The table's title starts a page unless its heads and 5 mm of cells fit below it.
            p.ensure(th + columnHeadsHeight(p, kCellPt) + p.mm(5));
            p.text(sub, QRectF(0, p.y(), p.width(), th), title);
            p.advance(th + p.mm(1));
            const qreal half = (p.width() - p.mm(6)) / 2;
            // Speeds go in the left column and steps in the right, each half the width.
            table(p,
                  {columns(0, half, 0.42, m_rows.twoSides),
                   columns(half + p.mm(6), half, 0.42, m_rows.twoSides)},
                  {&m_rows.speedCells, &m_rows.stepCells}, kCellPt);
        }
        // The legend only explains the mark and the dash when there are two sides to compare.
        if (m_rows.twoSides) {
            const QFont small = p.font(kSmallPt);
            const QString legend =
                tr("%1 and bold: the value as left differs from the value as found; %2: the "
                   "side holds no such value.")
                    .arg(kDifferenceMark, kNoValue);
            const qreal lh = p.height(small, p.width(), legend);
            p.advance(p.mm(1));
            p.ensure(lh);
            p.text(small, QRectF(0, p.y(), p.width(), lh), legend);
            p.advance(lh);
        }
    }

    void checklist(Pages &p) const
    {
        const QStringList &items = m_r.settings.checklist;
        // An empty checklist leaves the section out, heading and all.
        if (items.isEmpty())
            return;
        heading(p, tr("Checks"), 7);
        const QFont f = p.font(kBodyPt);
        const qreal boxSide = p.mm(3.8);
        const qreal textX = boxSide + p.mm(3);
        for (const QString &item : items) {
            // A row is at least as tall as its tick box.
            const qreal h = std::max(boxSide, p.height(f, p.width() - textX, item));
            p.ensure(h);
            p.box(QRectF(0, p.y(), boxSide, boxSide));
            p.text(f, QRectF(textX, p.y(), p.width() - textX, h), item);
            p.advance(h + p.mm(1.8));
        }
    }

    void signatures(Pages &p) const
    {
        const QFont f = p.font(kBodyPt);
        const qreal lineHeight = p.height(f, p.width(), tr("Date"));
        // Room for the signature (16 mm), the name line, 8 mm, and the date line, all kept on one
        // page by ensure().
        const qreal h = p.mm(16) + 2 * lineHeight + p.mm(9);
        p.advance(p.mm(5));
        p.ensure(h);
        const qreal half = (p.width() - p.mm(12)) / 2;
        const std::pair<QString, QString> sides[] = {
            {tr("Technician"), m_r.job.vehicle.technician.simplified()},
            {tr("Customer"), m_r.job.vehicle.customerName.simplified()},
        };
        for (int i = 0; i < 2; ++i) {
            const qreal x = i * (half + p.mm(12));
            // The signature line lies 16 mm below the block's top, leaving room to sign above it.
            qreal y = p.y() + p.mm(16);
            p.line(QPointF(x, y), QPointF(x + half, y));
            // The person's name, when known, follows the role: "Technician: <name>"; a name too
            // long for the half is cut with an ellipsis.
            const QString who = sides[i].second.isEmpty()
                                    ? sides[i].first
                                    : tr("%1: %2").arg(sides[i].first, sides[i].second);
            p.text(f, QRectF(x, y + p.mm(0.5), half, lineHeight), p.elided(f, who, half));
            y += lineHeight + p.mm(8);
            const QString date = tr("Date");
            const qreal dateWidth = p.mm(12);
            // The word "Date" sits just above a line running from its end to 60% of the half's
            // width.
            p.text(f, QRectF(x, y - lineHeight, dateWidth, lineHeight), date);
            p.line(QPointF(x + dateWidth, y), QPointF(x + half * 0.6, y));
        }
        p.advance(h);
    }

    void check(Pages &p) const
    {
        const logic::Calibration *c = checked();
        if (!c)
            return;
        const qreal qrSide = p.mm(kQrSideMm);
        // The heading keeps the QR code's full side below it, so the code and the text beside it
        // begin on the same page as the heading.
        heading(p, tr("Calibration check"), kQrSideMm);
        const QFont f = p.font(kBodyPt);
        const QFont mono = p.mono(kBodyPt);
        const qreal w = p.width() - qrSide - p.mm(6);
        const QString what = m_r.asLeft ? tr("SHA-256 of the calibration as left:")
                                        : tr("SHA-256 of the calibration as found (no Write in "
                                             "this job):");
        const QString digest = calibrationDigest(*c);
        const QString explain =
            m_qr.isNull()
                ? tr("No QR code: %1").arg(m_qrError)
                : tr("The QR code holds this digest with the unit's model byte and lot date. A "
                     "calibration read from the unit later gives the same digest only if every "
                     "setting is unchanged.");
        const qreal h1 = p.height(f, w, what);
        // The digest may break anywhere, so that a long string without word breaks still wraps
        // inside w.
        const qreal h2 = p.height(mono, w, digest, true);
        const qreal h3 = p.height(f, w, explain);
        const qreal top = p.y();
        p.text(f, QRectF(0, top, w, h1), what);
        p.text(mono, QRectF(0, top + h1 + p.mm(1), w, h2), digest, Qt::AlignLeft, true);
        p.text(f, QRectF(0, top + h1 + h2 + p.mm(3), w, h3), explain);
        p.qrCode(QRectF(p.width() - qrSide, top, qrSide, qrSide), m_qr);
        // The section is as tall as the taller of its text and its QR code; without a code, the
        // text alone counts.
        p.advance(std::max(h1 + h2 + h3 + p.mm(3), m_qr.isNull() ? 0 : qrSide));
    }

    // A reference: the report must outlive the layout, which render() keeps within a single call.
    const InstallationReport &m_r;
    CalibrationRows m_rows;
    QImage m_logo;
    QImage m_qr;
    QString m_qrError;
};

// Measures, then draws on `painter`, which is active on `device`.
void render(const InstallationReport &report, QPagedPaintDevice *device, QPainter *painter)
{
    // The measuring pass has no painter and touches neither the device nor its pages; it only
    // yields the page count that the drawing pass puts in every footer.
    const ReportLayout layout(report);
    Pages measure(device, nullptr, 0);
    const int pages = layout.run(measure);
    Pages draw(device, painter, pages);
    layout.run(draw);
}

// Newer means a later time; sorting with the arguments swapped gives oldest first.
bool newer(const RestorePoint &a, const RestorePoint &b)
{
    return a.at > b.at;
}

} // namespace

// Used when the settings have no checklist key at all.
QStringList defaultChecklist()
{
    return {
        Phrase::tr(
            "Gas leak test at every joint and union (leak detector or spray), engine running and "
            "stopped"),
        Phrase::tr(
            "Reducer/vaporiser: coolant hoses tight, coolant topped up and bled, reducer warm "
            "at idle"),
        Phrase::tr("Switch-over to gas at the set coolant temperature and engine speed"),
        Phrase::tr(
            "Injector calibration: gas and petrol trims agree at idle and under load, no fault "
            "codes"),
        Phrase::tr(
            "Gas filters (liquid and vapour phase) fitted or replaced, flow direction right"),
        Phrase::tr("Tank: fixed as the rules require, tank valve and multivalve tight and working, "
                   "vent hose fitted"),
        Phrase::tr("Wiring: connections insulated and secured, fuse fitted, away from heat and "
                   "moving parts"),
        Phrase::tr("Switch and level gauge working, gas level shown"),
        Phrase::tr("Filling valve and pipes fixed, protected and leak-free"),
        Phrase::tr("Test drive on gas: switch-over, idle and full load without hesitation"),
    };
}

// An empty path is no failure: a null image with no error. The checks run from cheapest to
// dearest, existence, a regular file, the file's size and the pixel count, and only then is the
// picture decoded.
QImage loadReportLogo(const QString &path, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return QImage();
    };
    if (error)
        error->clear();
    if (path.isEmpty())
        return QImage();
    const QString shown = QDir::toNativeSeparators(ui::quotedField(path));
    const QFileInfo info(path);
    if (!info.exists())
        return fail(Phrase::tr("The logo %1 does not exist.").arg(shown));
    if (!info.isFile())
        return fail(Phrase::tr("The logo %1 is not a regular file.").arg(shown));
    if (info.size() > kMaxLogoFileSize)
        return fail(Phrase::tr("The logo %1 is too large (more than %2 MB).")
                        .arg(shown)
                        .arg(kMaxLogoFileSize / (1024 * 1024)));
    QImageReader reader(path);
    // autoTransform turns the picture as its orientation tag says, so that a photographed logo
    // stands upright.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // The product is taken in 64 bits, since 50000 × 50000 would overflow an int. When the format
    // cannot tell its size before decoding, the size is invalid and the picture is read anyway,
    // within the file-size limit.
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxLogoPixels)
        return fail(Phrase::tr("The logo %1 has too many pixels (%2 × %3).")
                        .arg(shown)
                        .arg(size.width())
                        .arg(size.height()));
    QImage image = reader.read();
    if (image.isNull())
        return fail(Phrase::tr("The logo %1 cannot be read: %2.").arg(shown, reader.errorString()));
    return image;
}

// Each key of the "report" section is read on its own, and a missing key leaves its default; only
// the first error met, from the reads or from the logo, is handed back.
ReportSettings readReportSettings(const QString &path, QString *error)
{
    ReportSettings s;
    QString firstError;
    const auto value = [&](const char *key) -> std::optional<QString> {
        QString e;
        const auto v = readSetting(path, QStringLiteral("report"), QLatin1String(key), &e);
        if (firstError.isEmpty())
            firstError = e;
        return v;
    };
    s.workshop = value("workshop").value_or(QString()).trimmed();
    // The two characters \n in the file become a line break; each line is then trimmed and the
    // whole trimmed again, so "  Main St 1 \n  Town " becomes "Main St 1" and "Town" on two lines.
    s.address = value("address").value_or(QString()).replace(kLineBreak, QStringLiteral("\n"));
    QStringList lines = s.address.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.trimmed();
    s.address = lines.join(QLatin1Char('\n')).trimmed();
    if (const auto logo = value("logo"); logo && !logo->trimmed().isEmpty()) {
        // A relative path means the same picture wherever the program was started from.
        s.logo = QFileInfo(path).absoluteDir().absoluteFilePath(logo->trimmed());
        QString logoError;
        // The logo is loaded here only to report a problem with it; the picture is dropped, and
        // ReportLayout loads it again.
        loadReportLogo(s.logo, &logoError);
        if (firstError.isEmpty())
            firstError = logoError;
    }
    // A checklist key present but holding only blanks or semicolons gives an empty list and no
    // checks section; "Leak test; ;Wiring" gives two items.
    if (const auto checklist = value("checklist")) {
        for (const QString &item : checklist->split(QLatin1Char(';'))) {
            if (!item.trimmed().isEmpty())
                s.checklist.push_back(item.trimmed());
        }
    } else {
        s.checklist = defaultChecklist();
    }
    if (error)
        *error = firstError;
    return s;
}

InstallationReport makeInstallationReport(const Job &job, const std::vector<RestorePoint> &points,
                                          ReportSettings settings, QDateTime made)
{
    InstallationReport r;
    r.job = job;
    r.settings = std::move(settings);
    r.made = std::move(made);

    // Only the restore points recorded for this job count.
    std::vector<const RestorePoint *> ours;
    for (const RestorePoint &p : points)
        if (p.jobId == job.id)
            ours.push_back(&p);
    // Oldest first; points of the same moment keep the order they were recorded in.
    std::stable_sort(ours.begin(), ours.end(),
                     [](const RestorePoint *a, const RestorePoint *b) { return newer(*b, *a); });

    const RestorePoint *left = nullptr;
    // After the sort, the last as-left point is the newest Write.
    for (const RestorePoint *p : ours)
        if (p->kind == RestorePointKind::AsLeft)
            left = p;
    if (left)
        r.asLeft = left->calibration;
    // The oldest as-found point of the same unit as the as-left one; without an as-left point, the
    // oldest as-found point of any unit.
    for (const RestorePoint *p : ours) {
        if (p->kind == RestorePointKind::AsFound &&
            (!left || logic::sameUnit(p->calibration.unit, left->calibration.unit))) {
            r.asFound = p->calibration;
            break;
        }
    }
    return r;
}

bool writeInstallationReport(const InstallationReport &report, const QString &path, QString *error)
{
    const QString shown = QDir::toNativeSeparators(ui::quotedField(path));
    const auto fail = [&](const QString &why) {
        if (error)
            *error = Phrase::tr("The report %1 could not be written: %2").arg(shown, why);
        return false;
    };
    // QSaveFile writes to a temporary file and puts it in place only on commit().
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    {
        QPdfWriter writer(&file);
        writer.setResolution(kPdfResolution);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                         QPageLayout::Millimeter));
        writer.setTitle(
            Phrase::tr("Installation report %1").arg(report.job.vehicle.plate.simplified()));
        writer.setCreator(CalibrationFile::programName());
        QPainter painter;
        if (!painter.begin(&writer)) {
            // cancelWriting() makes the coming commit drop the partial file, leaving whatever was
            // at the path before.
            file.cancelWriting();
            return fail(Phrase::tr("the PDF could not be started."));
        }
        render(report, &writer, &painter);
        if (!painter.end()) {
            file.cancelWriting();
            return fail(Phrase::tr("the PDF could not be finished."));
        }
    }
    // Write errors during the PDF's output only show in the file's error state, so it is checked
    // before committing.
    if (file.error() != QFileDevice::NoError) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

void printInstallationReport(const InstallationReport &report, QPrinter *printer)
{
    printer->setDocName(
        Phrase::tr("Installation report %1").arg(report.job.vehicle.plate.simplified()));
    QPainter painter;
    // A printer that cannot be started prints nothing, and the caller is not told.
    if (!painter.begin(printer))
        return;
    render(report, printer, &painter);
    painter.end();
}

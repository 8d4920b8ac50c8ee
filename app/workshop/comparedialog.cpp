/*
 * Shows two calibrations side by side. CompareTable gives one row per comparison row, with the
 * setting, the unit's value and the file's value; it marks differing rows with bold, a background
 * and a "(differs)" label, and keeps each setting's key in its row so rowOf can find it.
 * CompareDialog compares either a connected unit with a file or two named sides, and setUnit
 * recomputes the comparison, then refreshes the header, summary and table, changing only the texts
 * that differ. RestoreDialog shows, before a restore is accepted, the comparison, the settings to
 * be written and those left out with their reasons, and makes Cancel, not Restore, the default
 * button.
 */
#include "workshop/comparedialog.h"

#include "calibration/settingtext.h"
#include "workshop/plaintext.h"
#include "workshop/screenfit.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

// A side of the comparison without the setting: the unit has none, or its table was not read.
QString absent()
{
    // The dash goes through tr, so a translation may choose its own mark for an empty side.
    return CompareTable::tr("—");
}

// A file's model and lot are its own texts, whatever they hold.
QString unitLine(const logic::Calibration &c)
{
    return CompareTable::tr("%1, lot %2")
        .arg(ui::quotedField(text(c.unit.model)), ui::quotedField(text(c.unit.lot)));
}

QLabel *wrappingLabel(QWidget *parent)
{
    auto *label = ui::plainLabel(new QLabel(parent));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// Starts with no rows; showComparison sets the count, and the cells are read-only and selected a
// whole row at a time.
CompareTable::CompareTable(QWidget *parent) : QTableWidget(0, ColumnCount, parent)
{
    setHorizontalHeaderLabels({tr("Setting"), tr("ECU"), tr("File")});
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    setAccessibleName(tr("Comparison"));
}

void CompareTable::nameSides(const CompareSides &sides)
{
    // Only the ECU and File headers are renamed; the Setting column keeps its label.
    setHorizontalHeaderItem(Unit, new QTableWidgetItem(sides.unit));
    setHorizontalHeaderItem(File, new QTableWidgetItem(sides.file));
}

// Creates the item on first use; text, weight and background are each set only when they change,
// so refreshing with the same comparison leaves the items untouched.
void CompareTable::setCell(int row, int column, const QString &value, bool differs)
{
    QTableWidgetItem *item = this->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        setItem(row, column, item);
    }
    if (item->text() != value)
        item->setText(value);
    QFont font = item->font();
    if (font.bold() != differs) {
        font.setBold(differs);
        item->setFont(font);
    }
    // Differing rows stand out by their colour and weight; the marker also reaches a screen
    // reader through the setting's accessible text.
    const QBrush background = differs ? QBrush(QColor(0xFF, 0xE0, 0xB0)) : QBrush();
    if (item->background() != background)
        item->setBackground(background);
}

void CompareTable::showComparison(const logic::Comparison &comparison)
{
    // The row count is changed only when it differs, so existing items are reused and then
    // overwritten in place.
    const int rows = static_cast<int>(comparison.rows.size());
    if (rowCount() != rows)
        setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const logic::ComparisonRow &row = comparison.rows[static_cast<std::size_t>(r)];
        const QString label = text(row.label);
        setCell(r, Setting, row.differs ? tr("%1 (differs)").arg(label) : label, row.differs);
        setCell(r, Unit, row.ecu ? text(*row.ecu) : absent(), row.differs);
        setCell(r, File, row.file ? text(*row.file) : absent(), row.differs);
        // The setting's key is kept out of sight in the Setting item, where rowOf looks for it.
        item(r, Setting)->setData(Qt::UserRole, text(row.key));
    }
}

// Linear search through the rows; returns -1 when no row holds the key.
int CompareTable::rowOf(const QString &key) const
{
    for (int r = 0; r < rowCount(); ++r)
        if (item(r, Setting) && item(r, Setting)->data(Qt::UserRole).toString() == key)
            return r;
    return -1;
}

// Reads the difference back from the bold font that setCell sets; a row with no item, including
// one out of range, counts as not differing.
bool CompareTable::rowDiffers(int row) const
{
    const QTableWidgetItem *i = item(row, Setting);
    return i && i->font().bold();
}

// Two lines, ECU then file, plus a third when a connected unit's model byte differs from the
// file's; without a unit, the ECU line says it is not connected.
QString comparisonHeader(const std::optional<logic::Calibration> &unit,
                         const logic::Calibration &file, const QString &fileName)
{
    QString header = unit ? CompareTable::tr("ECU: %1").arg(unitLine(*unit))
                          : CompareTable::tr("ECU: not connected");
    header += QLatin1Char('\n');
    header += CompareTable::tr("File: %1 (%2)").arg(unitLine(file), ui::quotedField(fileName));
    if (unit && unit->unit.modelByte != file.unit.modelByte)
        header += QLatin1Char('\n') + CompareTable::tr("The file was saved from another model.");
    return header;
}

// Same layout, with the side names in place of "ECU" and "File", and "none" when the first side
// has no calibration.
QString comparisonHeader(const CompareSides &sides, const std::optional<logic::Calibration> &unit,
                         const logic::Calibration &file)
{
    const QString line = CompareTable::tr("%1: %2");
    QString header = line.arg(sides.unit, unit ? unitLine(*unit) : CompareTable::tr("none"));
    header += QLatin1Char('\n');
    header += line.arg(sides.file, unitLine(file));
    if (unit && unit->unit.modelByte != file.unit.modelByte)
        header +=
            QLatin1Char('\n') +
            CompareTable::tr("%1 and %2 are of different models.").arg(sides.unit, sides.file);
    return header;
}

// Only the file's name, without its folder, is kept for the title and the header.
CompareDialog::CompareDialog(const QString &fileName, const CalibrationFile &file, QWidget *parent)
    : QDialog(parent), m_fileName(QFileInfo(fileName).fileName()), m_file(file)
{
    setWindowTitle(tr("Compare with %1").arg(ui::quotedField(m_fileName)));
    build();
    // Starts with no unit, so the table shows the file's values alone until a unit is given.
    setUnit(std::nullopt);
}

// Setting m_sides makes the header and summary use the two side names; only the file side's
// calibration is copied into m_file.
CompareDialog::CompareDialog(const Side &unit, const Side &file, QWidget *parent)
    : QDialog(parent), m_fileName(file.name), m_sides(CompareSides{unit.name, file.name})
{
    m_file.calibration = file.calibration;
    setWindowTitle(tr("Compare %1 with %2").arg(unit.name, file.name));
    build();
    m_table->nameSides(*m_sides);
    setUnit(unit.calibration);
}

void CompareDialog::build()
{
    auto *layout = new QVBoxLayout(this);
    m_header = wrappingLabel(this);
    m_header->setAccessibleName(tr("Units compared"));
    m_summary = wrappingLabel(this);
    m_summary->setAccessibleName(tr("Differences"));
    m_table = new CompareTable(this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(m_header);
    layout->addWidget(m_summary);
    layout->addWidget(m_table, 1);
    layout->addWidget(buttons);
    resize(640, 560);
}

// Keeps the unit for summaryText and rebuilds everything that depends on it.
void CompareDialog::setUnit(const std::optional<logic::Calibration> &unit)
{
    m_unit = unit;
    // With no unit, the file is compared with an empty calibration that has the file's model code
    // and table, so the rows follow the file's layout.
    logic::Calibration none;
    none.unit.modelCode = m_file.calibration.unit.modelCode;
    none.table = m_file.calibration.table;
    m_comparison = logic::compareCalibrations(unit ? *unit : none, m_file.calibration);
    // Without a unit nothing is compared: only the file's values are shown.
    if (!unit)
        for (auto &row : m_comparison.rows)
            row.ecu.reset();
    m_table->showComparison(m_comparison);
    // The named-sides header is used whenever the dialog was built with two sides.
    const QString header = m_sides ? comparisonHeader(*m_sides, unit, m_file.calibration)
                                   : comparisonHeader(unit, m_file.calibration, m_fileName);
    if (m_header->text() != header)
        m_header->setText(header);
    const QString summary = summaryText();
    if (m_summary->text() != summary)
        m_summary->setText(summary);
}

QString CompareDialog::headerText() const
{
    return m_header->text();
}

// The count picks the form: 0 gives the "same values" text, 1 the singular, and 3 gives "3
// settings differ."
QString CompareDialog::summaryText() const
{
    if (!m_unit)
        return m_sides ? tr("%1: nothing to compare with.").arg(m_sides->unit)
                       : tr("No ECU is connected: nothing to compare with.");
    if (m_comparison.differences == 0)
        return m_sides ? tr("%1 and %2 hold the same values.").arg(m_sides->unit, m_sides->file)
                       : tr("The ECU holds the file's values.");
    if (m_comparison.differences == 1)
        return tr("1 setting differs.");
    return tr("%1 settings differ.").arg(m_comparison.differences);
}

// Covers each SkipReason; a value outside the enumeration gives an empty text.
QString skipReasonText(logic::SkipReason reason)
{
    switch (reason) {
    case logic::SkipReason::LockedOutsideServiceMode:
        return RestoreDialog::tr("locked outside service mode");
    case logic::SkipReason::LotDateOutsideServiceMode:
        return RestoreDialog::tr("the lot date is changed only in service mode");
    case logic::SkipReason::ModeNeverWritten:
        return RestoreDialog::tr("only the switch changes the mode; a restore never writes it");
    case logic::SkipReason::TableNotInTurboMode:
        return RestoreDialog::tr("the ECU is not in turbo mode");
    case logic::SkipReason::TableNotRead:
        return RestoreDialog::tr("the table has not been read: press Turbo first");
    case logic::SkipReason::EditorCannotSet:
        return RestoreDialog::tr("its editor cannot set this value");
    }
    return {};
}

QString restoreSkipLine(const logic::RestoreSkip &skip)
{
    return RestoreDialog::tr("%1, %2").arg(settingtext::bothValues(skip.label, skip.ecu, skip.file),
                                           skipReasonText(skip.reason));
}

// Reads everything from the summary once; nothing here changes after construction.
RestoreDialog::RestoreDialog(const RestoreSummary &summary, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(
        tr("Restore from %1").arg(ui::quotedField(QFileInfo(summary.fileName).fileName())));
    auto *layout = new QVBoxLayout(this);
    auto *header = wrappingLabel(this);
    header->setText(
        comparisonHeader(summary.unit, summary.file, QFileInfo(summary.fileName).fileName()));
    m_table = new CompareTable(this);
    m_table->showComparison(summary.comparison);

    // One write takes the singular text; any other count, zero included, takes the plural.
    const auto writes = summary.plan.writes.size();
    const QString plan =
        (writes == 1 ? tr("1 setting will be written")
                     : tr("%1 settings will be written").arg(writes)) +
        tr(", one with each frame from the ECU. They are not stored until you press Write.");
    // A non-empty changedNote comes first, with a blank line before the plan.
    QStringList planLines{
        summary.changedNote.isEmpty() ? plan : summary.changedNote + QStringLiteral("\n\n") + plan};
    for (const logic::RestoreWrite &w : summary.plan.writes) {
        // When the unit has no such setting, find gives null and the ECU side of the line is left
        // empty.
        const logic::SettingValue *ecu = summary.unit.find(w.key);
        planLines << settingtext::bothValues(
            w.label, ecu ? std::optional(ecu->shown) : std::nullopt, w.shown);
    }
    m_plan = wrappingLabel(this);
    m_plan->setText(planLines.join(QLatin1Char('\n')));
    m_plan->setAccessibleName(tr("What will be written"));

    QStringList skips;
    for (const logic::RestoreSkip &s : summary.plan.skips)
        skips << restoreSkipLine(s);
    m_skips = wrappingLabel(this);
    m_skips->setText(skips.isEmpty() ? tr("Nothing is left out.")
                                     : tr("Left as the ECU holds it:") + QLatin1Char('\n') +
                                           skips.join(QLatin1Char('\n')));
    m_skips->setAccessibleName(tr("What is left out"));
    const auto scrolled = [this](QLabel *label) {
        auto *area = new QScrollArea(this);
        area->setWidget(label);
        area->setWidgetResizable(true);
        area->setMaximumHeight(140);
        return area;
    };

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton *restore = buttons->addButton(tr("Restore"), QDialogButtonBox::AcceptRole);
    // Cancel is made the default, so pressing Enter does not start a restore.
    restore->setDefault(false);
    buttons->button(QDialogButtonBox::Cancel)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // On a small screen what is read scrolls, and Restore and Cancel stay in view below it.
    // The table keeps a few rows before the whole begins to scroll.
    m_table->setMinimumHeight(m_table->horizontalHeader()->sizeHint().height() +
                              4 * m_table->verticalHeader()->defaultSectionSize());
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(header);
    contentLayout->addWidget(m_table, 1);
    contentLayout->addWidget(scrolled(m_plan));
    contentLayout->addWidget(scrolled(m_skips));
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("restoreScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons);
    ScreenFit::keep(this, QSize(640, 640));
}

QString RestoreDialog::skipText() const
{
    return m_skips->text();
}

QString RestoreDialog::planText() const
{
    return m_plan->text();
}

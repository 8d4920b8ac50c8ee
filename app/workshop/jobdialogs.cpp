/*
 * Builds the workshop's job dialogs: VehicleDialog to type or edit a vehicle, JobBrowser to search
 * for a job and pick one, and JobPanel to show one job with its restore points and files.
 * VehicleDialog re-checks its fields on every edit and passes the typed Vehicle to a callback
 * given by setCommit; it closes only when that callback returns no error. JobBrowser runs its
 * finder callback from a zero-interval timer after each change to the search, then records the id
 * of the chosen row. JobPanel is filled by setJob, emits signals for restore, compare-with-unit
 * and close, and opens VehicleDialog or CompareDialog for editing and comparing. Anything a
 * callback throws is caught and shown as text through thrownText.
 */
#include "workshop/jobdialogs.h"

#include "workshop/comparedialog.h"
#include "workshop/plaintext.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

// Strings are translated in JobPanel's context so every dialog shares one set; a value outside the
// enum gives an empty string.
QString restorePointKindText(RestorePointKind kind)
{
    switch (kind) {
    case RestorePointKind::AsFound:
        return JobPanel::tr("As found");
    case RestorePointKind::AsLeft:
        return JobPanel::tr("As left");
    }
    return {};
}

QString attachmentKindText(AttachmentKind kind)
{
    switch (kind) {
    case AttachmentKind::CalibrationSaved:
        return JobPanel::tr("Calibration saved");
    case AttachmentKind::CalibrationRestored:
        return JobPanel::tr("Calibration restored");
    case AttachmentKind::DatalogStarted:
        return JobPanel::tr("Datalog started");
    }
    return {};
}

// Local time to the minute; an invalid time gives an empty string, which orAbsent turns into a
// dash in the panel.
QString jobTimeText(const QDateTime &at)
{
    return at.isValid() ? at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

namespace {

// A restore point's name with its time to the minute, or to the second where two would read
// the same.
QString pointName(const RestorePoint &point, bool seconds)
{
    // Points taken at 10:15:03 and 10:15:40 both read "10:15" to the minute; with seconds they
    // read "10:15:03" and "10:15:40".
    const QString time = point.at.toLocalTime().toString(seconds ? QStringLiteral("HH:mm:ss")
                                                                 : QStringLiteral("HH:mm"));
    // Through tr, so a translation can reorder kind and time.
    return JobPanel::tr("%1 %2").arg(restorePointKindText(point.kind), time);
}

QLabel *captionFor(const QString &text, QWidget *field)
{
    // The buddy lets the caption's mnemonic move focus to the field; the label is parented with
    // the field so they sit in the same form.
    auto *label = new QLabel(text, field->parentWidget());
    label->setBuddy(field);
    // A list is named by its own accessible name only, not by its caption.
    if (qobject_cast<QAbstractItemView *>(field)) {
        // Each single & is removed and a doubled one is kept once: "&Restore points" becomes
        // "Restore points", "A && B" becomes "A & B".
        QString name = text;
        field->setAccessibleName(name.remove(QRegularExpression(QStringLiteral("&(?!&)"))));
    }
    return label;
}

QLineEdit *lineField(QWidget *parent, const char *name, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    return edit;
}

QTableWidget *listTable(const QStringList &headers, QWidget *parent)
{
    // One column per header; rows are added by the callers as they fill the table.
    auto *table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    // Read-only, row-wise selection: a row stands for one stored record.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    // Times, plates and file names are read whole; the last column takes what is left.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    // Rows stay one line high; any text cut short is still in the cell's tooltip.
    table->setWordWrap(false);
    return table;
}

// A cell of stored text: items show their text as it is; the whole of it is a hover away.
QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    // The tooltip holds the whole text for cells narrower than their contents.
    item->setToolTip(ui::plainToolTip(text));
    return item;
}

// What the callback being handled threw, told as its failure; called inside a catch block.
QString thrownText()
{
    // A bare throw rethrows the exception being handled; outside a catch block it would call
    // std::terminate.
    try {
        throw;
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return JobPanel::tr("unknown failure");
    }
}

QString absentText()
{
    return JobPanel::tr("—");
}

QString orAbsent(const QString &text)
{
    return text.isEmpty() ? absentText() : text;
}

QString pointSummary(const logic::Calibration &c)
{
    // A count of 1 gives "1 setting", 3 gives "3 settings", and a table never read adds ", table
    // not read".
    const auto n = c.settings.size();
    const QString settings =
        n == 1 ? JobPanel::tr("1 setting") : JobPanel::tr("%1 settings").arg(n);
    return c.table == logic::TableState::NotRead ? JobPanel::tr("%1, table not read").arg(settings)
                                                 : settings;
}

} // namespace

QString restorePointName(const RestorePoint &point)
{
    // Always to the minute; compareChosen compares these names to decide whether seconds are
    // needed.
    return pointName(point, false);
}

// VehicleDialog

VehicleDialog::VehicleDialog(const Vehicle &initial, Purpose purpose, QWidget *parent)
    : QDialog(parent)
{
    // The purpose sets both the title and the OK button's text.
    setWindowTitle(purpose == Purpose::NewJob ? tr("New job") : tr("Edit vehicle"));

    // The form sits in a scroll area so a small screen can still reach every field; m_scroll and
    // m_form are kept for fitInto.
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_scroll = scroll;
    m_form = new QWidget(scroll);
    auto *form = new QFormLayout(m_form);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);

    m_plate = lineField(m_form, "plate", kPlateLength);
    m_plate->setPlaceholderText(tr("required"));
    m_vin = lineField(m_form, "vin", kVinLength);
    m_makeModel = lineField(m_form, "makeModel", kShortTextLength);
    m_odometer = lineField(m_form, "odometer", kOdometerDigits);
    // Only digits, at most kOdometerDigits of them, or nothing; so vehicle() either reads a number
    // or leaves the odometer out.
    m_odometer->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(kOdometerDigits)), m_odometer));
    m_odometer->setPlaceholderText(tr("km"));
    m_customerName = lineField(m_form, "customerName", kShortTextLength);
    m_customerPhone = lineField(m_form, "customerPhone", kShortTextLength);
    m_kitSerial = lineField(m_form, "kitSerial", kShortTextLength);
    m_technician = lineField(m_form, "technician", kShortTextLength);
    m_notes = new QPlainTextEdit(m_form);
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setTabChangesFocus(true);

    // Caption and field pairs in the order the form shows them; the & marks each caption's
    // mnemonic.
    const std::pair<QString, QWidget *> rows[] = {
        {tr("&Plate"), m_plate},
        {tr("&VIN"), m_vin},
        {tr("&Make and model"), m_makeModel},
        {tr("&Odometer (km)"), m_odometer},
        {tr("C&ustomer name"), m_customerName},
        {tr("Customer p&hone"), m_customerPhone},
        {tr("&Kit serial"), m_kitSerial},
        {tr("&Technician"), m_technician},
        {tr("&Notes"), m_notes},
    };
    for (const auto &[text, field] : rows)
        form->addRow(captionFor(text, field), field);
    scroll->setWidget(m_form);

    // Shows what keeps OK disabled, or the commit's error; hidden when empty.
    m_problem = ui::plainLabel(new QLabel(this));
    m_problem->setObjectName(QStringLiteral("problem"));
    m_problem->setWordWrap(true);
    m_problem->setAccessibleName(tr("Problem"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(purpose == Purpose::NewJob ? tr("&Start job") : tr("&Save"));
    // Accepted goes to this class's accept, which runs the commit before closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &VehicleDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);

    // What is stored is shown whole, even where it is longer than can be typed: an edit of
    // other fields must not cut it short.
    const auto showStored = [](QLineEdit *edit, const QString &text) {
        // QLineEdit cuts text to its maximum length, so it is raised first: a limit of 20 with 25
        // stored characters becomes 25.
        edit->setMaxLength(std::max(edit->maxLength(), static_cast<int>(text.size())));
        edit->setText(text);
    };
    showStored(m_plate, initial.plate);
    showStored(m_vin, initial.vin);
    showStored(m_makeModel, initial.makeModel);
    // Without a stored odometer the field stays empty.
    if (initial.odometerKm)
        showStored(m_odometer, QString::number(*initial.odometerKm));
    showStored(m_customerName, initial.customerName);
    showStored(m_customerPhone, initial.customerPhone);
    showStored(m_kitSerial, initial.kitSerial);
    showStored(m_technician, initial.technician);
    m_notes->setPlainText(initial.notes);

    // Every edit re-runs check, and the first call sets the OK button for the starting values: an
    // empty plate leaves it disabled.
    for (QLineEdit *edit : {m_plate, m_vin, m_makeModel, m_odometer, m_customerName,
                            m_customerPhone, m_kitSerial, m_technician})
        connect(edit, &QLineEdit::textChanged, this, &VehicleDialog::check);
    connect(m_notes, &QPlainTextEdit::textChanged, this, &VehicleDialog::check);
    check();
    // The dialog is sized for its screen only when one is known.
    if (const QScreen *screen = this->screen())
        fitInto(screen->availableGeometry().size());
}

void VehicleDialog::setCommit(std::function<QString(const Vehicle &)> commit)
{
    // The commit gets the typed vehicle and returns an error text, empty when the vehicle was
    // stored.
    m_commit = std::move(commit);
}

QString VehicleDialog::vinProblem(const QString &vin)
{
    // Exactly 17 characters from A to Z and 0 to 9 without I, O and Q; the input is trimmed and
    // uppercased first, and an empty VIN is no problem.
    static const QRegularExpression valid(QStringLiteral("^[A-HJ-NPR-Z0-9]{17}$"));
    const QString v = vin.trimmed().toUpper();
    if (v.isEmpty() || valid.match(v).hasMatch())
        return {};
    return tr("A VIN is 17 letters and digits, without I, O or Q.");
}

Vehicle VehicleDialog::vehicle() const
{
    // Every text is trimmed, and the VIN is uppercased as vinProblem checked it.
    Vehicle v;
    v.plate = m_plate->text().trimmed();
    v.vin = m_vin->text().trimmed().toUpper();
    v.makeModel = m_makeModel->text().trimmed();
    const QString km = m_odometer->text().trimmed();
    bool ok = false;
    // An empty odometer fails to convert, so odometerKm is not assigned.
    const qint64 value = km.toLongLong(&ok);
    if (ok)
        v.odometerKm = value;
    v.customerName = m_customerName->text().trimmed();
    v.customerPhone = m_customerPhone->text().trimmed();
    v.kitSerial = m_kitSerial->text().trimmed();
    v.technician = m_technician->text().trimmed();
    v.notes = m_notes->toPlainText().trimmed();
    return v;
}

QString VehicleDialog::problemText() const
{
    return m_problem->text();
}

void VehicleDialog::check()
{
    // Each problem takes one line of the label.
    QStringList problems;
    const QString vin = vinProblem(m_vin->text());
    if (!vin.isEmpty())
        problems << vin;
    // Counted in QString units, the same as the limit in the message.
    const auto notes = m_notes->toPlainText().size();
    if (notes > kNotesLength)
        problems << tr("The notes are too long: %1 characters, at most %2.")
                        .arg(notes)
                        .arg(kNotesLength);
    m_problem->setText(problems.join(QLatin1Char('\n')));
    m_problem->setVisible(!problems.isEmpty());
    // A missing plate disables OK without a message; its placeholder says it is required.
    m_ok->setEnabled(problems.isEmpty() && !m_plate->text().trimmed().isEmpty());
}

void VehicleDialog::accept()
{
    // accept can be reached without the enabled button, so a dialog with problems never commits.
    if (!m_ok->isEnabled())
        return;
    if (m_commit) {
        QString error;
        // Storing the vehicle is the caller's database work: whatever it throws is its failure,
        // told in the dialog with everything typed kept.
        try {
            // On an error the dialog stays open with everything typed kept, and the error replaces
            // the problem text.
            error = m_commit(vehicle());
        } catch (...) {
            // Must run inside this catch block, since thrownText rethrows the current exception.
            error = thrownText();
        }
        if (!error.isEmpty()) {
            m_problem->setText(error);
            m_problem->setVisible(true);
            return;
        }
    }
    // Reached only when there is no commit or the commit returned no error.
    QDialog::accept();
}

void VehicleDialog::fitInto(const QSize &available)
{
    // A scroll area asks for a few lines only; the form it holds says what it needs.
    const QSize content = m_form->sizeHint();
    const QSize scrollHint = m_scroll->sizeHint();
    QSize wanted = sizeHint();
    wanted.rwidth() += std::max(0, content.width() - scrollHint.width());
    wanted.rheight() += std::max(0, content.height() - scrollHint.height());
    // Kept within nine tenths of the screen and no smaller than the minimum: on a 1000x600 screen
    // 540x780 becomes 540x540.
    resize(wanted.boundedTo(available * 9 / 10).expandedTo(minimumSizeHint()));
}

// JobBrowser

JobBrowser::JobBrowser(JobFinder find, QWidget *parent) : QDialog(parent), m_find(std::move(find))
{
    setWindowTitle(tr("Open job"));

    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("search"));
    m_text->setPlaceholderText(tr("Plate, VIN or customer"));
    m_text->setMaxLength(VehicleDialog::kShortTextLength);
    m_text->setClearButtonEnabled(true);
    auto *textLabel = captionFor(tr("&Search"), m_text);

    // Any day starts checked, so the day field starts disabled and search() leaves the day out.
    m_anyDay = new QCheckBox(tr("&Any day"), this);
    m_anyDay->setChecked(true);
    m_day = new QDateEdit(QDate::currentDate(), this);
    m_day->setObjectName(QStringLiteral("day"));
    m_day->setCalendarPopup(true);
    m_day->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_day->setEnabled(false);
    auto *dayLabel = captionFor(tr("&Day"), m_day);

    // Columns follow the Opened, Plate, MakeModel, Customer, Unit and State indexes used by query
    // and accept.
    m_table = listTable(
        {tr("Opened"), tr("Plate"), tr("Make and model"), tr("Customer"), tr("Unit"), tr("State")},
        this);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *tableLabel = captionFor(tr("&Jobs"), m_table);

    m_message = ui::plainLabel(new QLabel(this));
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setWordWrap(true);
    m_message->setAccessibleName(tr("Search result"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    // Open is the default button, so Enter in the search field opens the selected or first job.
    m_open = buttons->addButton(tr("&Open"), QDialogButtonBox::AcceptRole);
    m_open->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &JobBrowser::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(textLabel);
    searchRow->addWidget(m_text, 1);
    searchRow->addWidget(dayLabel);
    searchRow->addWidget(m_day);
    searchRow->addWidget(m_anyDay);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(tableLabel);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_message);
    layout->addWidget(buttons);

    // A single-shot, zero-interval timer: changes made in one pass of the event loop, each
    // restarting it, cause one query.
    m_pending.setSingleShot(true);
    m_pending.setInterval(0);
    connect(&m_pending, &QTimer::timeout, this, &JobBrowser::query);
    connect(m_text, &QLineEdit::textChanged, this, &JobBrowser::scheduleQuery);
    // Unchecking Any day enables the date and searches on it; checking it drops the date again.
    connect(m_anyDay, &QCheckBox::toggled, this, [this](bool any) {
        m_day->setEnabled(!any);
        scheduleQuery();
    });
    connect(m_day, &QDateEdit::dateChanged, this, &JobBrowser::scheduleQuery);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &JobBrowser::updateButtons);
    // A double click first selects the row so that accept opens that job.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        m_table->selectRow(row);
        accept();
    });

    resize(760, 480);
    // The first query runs with an empty text and any day.
    query();
}

JobSearch JobBrowser::search() const
{
    JobSearch s;
    s.text = m_text->text().trimmed();
    // The day is searched only while Any day is unchecked.
    if (!m_anyDay->isChecked())
        s.day = m_day->date();
    return s;
}

QString JobBrowser::messageText() const
{
    return m_message->text();
}

void JobBrowser::scheduleQuery()
{
    m_pending.start();
    // With the timer running, updateButtons keeps Open enabled even on an empty table.
    updateButtons();
}

void JobBrowser::query()
{
    // Stopped so that a query run directly from accept does not run again on the timeout.
    m_pending.stop();
    const JobSearch s = search();
    FoundJobs found;
    // The finder reads a database: whatever it throws is its failure, told in the dialog.
    try {
        // With no finder the result is empty and "No jobs match." is shown.
        found = m_find ? m_find(s) : FoundJobs{};
    } catch (...) {
        found = FoundJobs{{}, thrownText()};
    }

    std::optional<qint64> selected;
    // The selected job's id, kept in the Opened cell's user data, is remembered so the same job
    // stays selected after the refill.
    if (const QList<QTableWidgetItem *> items = m_table->selectedItems(); !items.isEmpty())
        selected = m_table->item(items.first()->row(), Opened)->data(Qt::UserRole).toLongLong();

    // On a failure no rows are shown, only the message.
    if (!found.error.isEmpty())
        found.jobs.clear();
    m_table->clearSelection();
    m_table->setRowCount(static_cast<int>(found.jobs.size()));
    // Without an earlier choice that is still listed, the first row is selected.
    int reselect = found.jobs.empty() ? -1 : 0;
    for (int r = 0; r < m_table->rowCount(); ++r) {
        const Job &job = found.jobs[static_cast<std::size_t>(r)];
        auto *opened = cell(jobTimeText(job.opened));
        opened->setData(Qt::UserRole, job.id);
        m_table->setItem(r, Opened, opened);
        m_table->setItem(r, Plate, cell(job.vehicle.plate));
        m_table->setItem(r, MakeModel, cell(job.vehicle.makeModel));
        m_table->setItem(r, Customer, cell(job.vehicle.customerName));
        m_table->setItem(r, Unit, cell(job.unitModel));
        m_table->setItem(
            r, State,
            cell(job.isOpen() ? tr("Open") : tr("Closed %1").arg(jobTimeText(job.closed))));
        if (selected && job.id == *selected)
            reselect = r;
    }
    if (reselect >= 0) {
        // Moves the current cell and selects the whole row in one step, replacing any earlier
        // selection.
        m_table->setCurrentCell(reselect, Opened,
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    QString message;
    if (!found.error.isEmpty())
        message = tr("The jobs could not be listed: %1").arg(found.error);
    else if (found.jobs.empty())
        message = tr("No jobs match.");
    else if (static_cast<int>(found.jobs.size()) >= s.limit)
        message = tr("Only the newest %1 jobs are listed; narrow the search.").arg(s.limit);
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
    updateButtons();
}

void JobBrowser::updateButtons()
{
    // While a query waits, what Open would open is not known yet: it is known when pressed.
    m_open->setEnabled(m_pending.isActive() || m_table->rowCount() > 0);
}

void JobBrowser::accept()
{
    // A waiting query runs now so that Open acts on the latest search.
    if (m_pending.isActive())
        query();
    if (m_table->rowCount() == 0)
        return;
    const QList<QTableWidgetItem *> chosen = m_table->selectedItems();
    // With no selection the first row is opened.
    const int row = chosen.isEmpty() ? 0 : chosen.first()->row();
    m_chosen = m_table->item(row, Opened)->data(Qt::UserRole).toLongLong();
    QDialog::accept();
}

// JobPanel

namespace {

// The job's fields as the panel shows them, in order.
enum Field {
    FieldPlate,
    FieldVin,
    FieldMakeModel,
    FieldOdometer,
    FieldCustomerName,
    FieldCustomerPhone,
    FieldKitSerial,
    FieldTechnician,
    FieldNotes,
    // Fields before FieldOpened go to the vehicle form, the rest to the unit form; FieldCount
    // sizes both field arrays.
    FieldOpened,
    FieldClosed,
    FieldUnit,
    FieldLot,
    FieldPort,
    FieldCount
};

} // namespace

JobPanel::JobPanel(Services services, QWidget *parent)
    : QDialog(parent), m_services(std::move(services))
{
    // Non-modal, so the main window stays in use while the panel is open.
    setModal(false);

    // Indexed by Field, so entries must keep the enum's order; the names become the value labels'
    // object names.
    const struct
    {
        const char *name;
        QString caption;
    } fields[FieldCount] = {
        {"plate", tr("Plate")},
        {"vin", tr("VIN")},
        {"makeModel", tr("Make and model")},
        {"odometer", tr("Odometer")},
        {"customerName", tr("Customer name")},
        {"customerPhone", tr("Customer phone")},
        {"kitSerial", tr("Kit serial")},
        {"technician", tr("Technician")},
        {"notes", tr("Notes")},
        {"opened", tr("Opened")},
        {"closed", tr("Closed")},
        {"unit", tr("Unit")},
        {"lot", tr("Lot date")},
        {"port", tr("Port")},
    };
    auto *vehicleForm = new QFormLayout;
    auto *unitForm = new QFormLayout;
    for (int f = 0; f < FieldCount; ++f) {
        auto *value = ui::plainLabel(new QLabel(this));
        value->setObjectName(QLatin1String(fields[f].name));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true);
        // m_values is indexed by Field, which showFields relies on.
        m_values.push_back(value);
        (f < FieldOpened ? vehicleForm : unitForm)->addRow(fields[f].caption, value);
    }
    auto *fieldsRow = new QHBoxLayout;
    fieldsRow->addLayout(vehicleForm, 3);
    fieldsRow->addLayout(unitForm, 2);

    m_points =
        listTable({tr("Kind"), tr("Time"), tr("Unit model"), tr("Lot date"), tr("Settings")}, this);
    // Extended selection lets two points be chosen for Compare.
    m_points->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *pointsLabel = captionFor(tr("&Restore points"), m_points);
    m_restore = new QPushButton(tr("Res&tore…"), this);
    m_restore->setToolTip(tr("Sends the chosen restore point to the connected unit."));
    m_compareWithUnit = new QPushButton(tr("Compare with &unit"), this);
    m_compare = new QPushButton(tr("Com&pare"), this);
    m_compare->setToolTip(tr("Compares the two chosen restore points."));
    auto *pointButtons = new QHBoxLayout;
    pointButtons->addWidget(m_restore);
    pointButtons->addWidget(m_compareWithUnit);
    pointButtons->addWidget(m_compare);
    pointButtons->addStretch(1);

    m_attachments = listTable({tr("Kind"), tr("Time"), tr("File"), tr("What happened")}, this);
    m_attachments->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *attachmentsLabel = captionFor(tr("&Files"), m_attachments);

    m_edit = new QPushButton(tr("&Edit vehicle…"), this);
    m_closeJob = new QPushButton(tr("C&lose job"), this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(m_edit, QDialogButtonBox::ActionRole);
    buttons->addButton(m_closeJob, QDialogButtonBox::ActionRole);
    // Close is the reject role and only closes the panel.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fieldsRow);
    layout->addWidget(pointsLabel);
    layout->addWidget(m_points, 1);
    layout->addLayout(pointButtons);
    layout->addWidget(attachmentsLabel);
    layout->addWidget(m_attachments, 1);
    layout->addWidget(buttons);

    connect(m_points, &QTableWidget::itemSelectionChanged, this, &JobPanel::updateActions);
    connect(m_restore, &QPushButton::clicked, this, [this] {
        // Connection state may have changed since the last update, so it is checked again before
        // the restore is asked for.
        updateActions();
        const auto chosen = chosenPoints();
        if (m_restore->isEnabled() && chosen.size() == 1)
            emit restoreRequested(chosen.front());
    });
    connect(m_compareWithUnit, &QPushButton::clicked, this, [this] {
        const auto chosen = chosenPoints();
        if (chosen.size() == 1)
            emit compareWithUnitRequested(chosen.front());
    });
    connect(m_compare, &QPushButton::clicked, this, &JobPanel::compareChosen);
    connect(m_edit, &QPushButton::clicked, this, &JobPanel::editVehicle);
    connect(m_closeJob, &QPushButton::clicked, this, [this] {
        // Closing is asked for only while the job is open.
        if (m_job.isOpen())
            emit closeJobRequested();
    });

    resize(820, 640);
    // An empty job starts the panel with dashes everywhere and with Edit and Close disabled, as
    // its id is 0.
    setJob(Job{}, {}, {});
}

void JobPanel::setJob(const Job &job, const std::vector<RestorePoint> &points,
                      const std::vector<Attachment> &attachments)
{
    // The chosen point ids are read before the list is replaced, so the same points stay chosen
    // after a refresh.
    QSet<qint64> chosen;
    for (const RestorePoint &p : chosenPoints())
        chosen.insert(p.id);

    m_job = job;
    m_pointList = points;
    showFields();

    // Blocks selection signals during the refill; updateActions runs once at the end instead.
    const QSignalBlocker quiet(m_points);
    m_points->clearSelection();
    m_points->setRowCount(static_cast<int>(points.size()));
    for (int r = 0; r < m_points->rowCount(); ++r) {
        const RestorePoint &p = points[static_cast<std::size_t>(r)];
        m_points->setItem(r, PointKind, cell(restorePointKindText(p.kind)));
        m_points->setItem(r, PointTime, cell(jobTimeText(p.at)));
        m_points->setItem(r, PointModel, cell(QString::fromStdString(p.calibration.unit.model)));
        m_points->setItem(r, PointLot, cell(QString::fromStdString(p.calibration.unit.lot)));
        m_points->setItem(r, PointSummary, cell(pointSummary(p.calibration)));
        if (chosen.contains(p.id))
            m_points->selectionModel()->select(m_points->model()->index(r, 0),
                                               QItemSelectionModel::Select |
                                                   QItemSelectionModel::Rows);
    }

    m_attachments->setRowCount(static_cast<int>(attachments.size()));
    for (int r = 0; r < m_attachments->rowCount(); ++r) {
        const Attachment &a = attachments[static_cast<std::size_t>(r)];
        m_attachments->setItem(r, FileKind, cell(attachmentKindText(a.kind)));
        m_attachments->setItem(r, FileTime, cell(jobTimeText(a.at)));
        // The column shows the file name only; the tooltip is replaced by the full path.
        auto *file = cell(QFileInfo(a.path).fileName());
        file->setToolTip(ui::plainToolTip(a.path));
        m_attachments->setItem(r, FilePath, file);
        m_attachments->setItem(r, FileOutcome, cell(a.outcome));
    }
    updateActions();
}

void JobPanel::showFields()
{
    const Vehicle &v = m_job.vehicle;
    setWindowTitle(tr("Job %1").arg(ui::quotedField(v.plate)));
    // In Field order; an open job shows "open" as closed, and any empty text becomes a dash.
    const QString texts[FieldCount] = {
        v.plate,
        v.vin,
        v.makeModel,
        v.odometerKm ? tr("%1 km").arg(*v.odometerKm) : QString(),
        v.customerName,
        v.customerPhone,
        v.kitSerial,
        v.technician,
        v.notes,
        jobTimeText(m_job.opened),
        m_job.isOpen() ? tr("open") : jobTimeText(m_job.closed),
        m_job.unitModel,
        m_job.unitLot,
        m_job.port,
    };
    for (int f = 0; f < FieldCount; ++f)
        m_values[static_cast<std::size_t>(f)]->setText(orAbsent(texts[f]));
}

std::vector<RestorePoint> JobPanel::chosenPoints() const
{
    std::vector<RestorePoint> chosen;
    QModelIndexList rows = m_points->selectionModel()->selectedRows();
    // Selected rows come in the order they were selected; sorting gives table order, and a row
    // past the stored list is skipped.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    for (const QModelIndex &index : rows)
        if (index.row() < static_cast<int>(m_pointList.size()))
            chosen.push_back(m_pointList[static_cast<std::size_t>(index.row())]);
    return chosen;
}

void JobPanel::updateActions()
{
    const auto chosen = chosenPoints().size();
    // Without a canRestore callback, Restore stays disabled.
    const bool connected = m_services.canRestore && m_services.canRestore();
    m_restore->setEnabled(chosen == 1 && connected);
    m_compareWithUnit->setEnabled(chosen == 1);
    m_compare->setEnabled(chosen == 2);
    // An id of 0 means no job is shown.
    m_closeJob->setEnabled(m_job.id != 0 && m_job.isOpen());
    m_edit->setEnabled(m_job.id != 0);
}

void JobPanel::editVehicle()
{
    // While one edit dialog is open, a second press brings it forward.
    if (m_vehicleDialog) {
        m_vehicleDialog->raise();
        m_vehicleDialog->activateWindow();
        return;
    }
    auto *dialog = new VehicleDialog(m_job.vehicle, VehicleDialog::Purpose::EditVehicle, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A successful edit updates the panel's copy of the vehicle and its fields; an error keeps the
    // dialog open with the text shown.
    dialog->setCommit([this](const Vehicle &v) {
        const QString error =
            m_services.onVehicleEdited ? m_services.onVehicleEdited(v) : QString();
        if (error.isEmpty()) {
            m_job.vehicle = v;
            showFields();
        }
        return error;
    });
    m_vehicleDialog = dialog;
    // open() shows it window-modal over the panel.
    dialog->open();
}

void JobPanel::compareChosen()
{
    auto chosen = chosenPoints();
    if (chosen.size() != 2)
        return;
    // The earlier point on the left, as the job went.
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const RestorePoint &a, const RestorePoint &b) { return a.at < b.at; });
    // Names that read the same to the minute, such as both "As left 10:15", are shown to the
    // second on both sides.
    const bool sameName = restorePointName(chosen[0]) == restorePointName(chosen[1]);
    auto *dialog = new CompareDialog(
        CompareDialog::Side{pointName(chosen[0], sameName), chosen[0].calibration},
        CompareDialog::Side{pointName(chosen[1], sameName), chosen[1].calibration}, this);
    // Deleted when closed, and shown without blocking the panel.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_comparison = dialog;
    dialog->show();
}

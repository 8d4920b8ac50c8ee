/*
 * Lets the technician pick a port, runs the connection doctor on it in the background, and turns
 * its findings into a three-column table and a plain-text report. check() clears the previous
 * results, locks the port choice and the Check button through setRunning, and starts the doctor.
 * The doctor's finished signal reaches onFinished, which fills the table from findings(), writes
 * the status summary, marks a report as present and emits checked(). The static findingText and
 * severityWord serve both the table and report(), so both give a finding in the same words. Copy
 * report is disabled until a check has finished, and again while one runs.
 */
#include "workshop/connectiondialog.h"

#include "link/mscom.h"
#include "workshop/help.h"
#include "workshop/plaintext.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using Kind = DoctorFinding::Kind;
using Severity = DoctorFinding::Severity;

// Column indexes of the findings table, in the order of the three header labels set in
// buildWidgets.
enum Column { SeverityColumn, WhatColumn, FixColumn };

// Problem, and any value not listed in the switch, reach the critical icon after the switch.
QStyle::StandardPixmap severityIcon(Severity severity)
{
    switch (severity) {
    case Severity::Ok:
        return QStyle::SP_DialogApplyButton;
    case Severity::Warning:
        return QStyle::SP_MessageBoxWarning;
    case Severity::Problem:
        break;
    }
    return QStyle::SP_MessageBoxCritical;
}

} // namespace

// Delegates with default Services, which take the system paths and the current account.
ConnectionDialog::ConnectionDialog(int port, QWidget *parent)
    : ConnectionDialog(port, Services{}, parent)
{}

// The doctor is built from the moved-in services before any widget exists. The finished connection
// is made once here, so every later check reports through onFinished.
ConnectionDialog::ConnectionDialog(int port, Services services, QWidget *parent)
    : QDialog(parent), m_doctor(std::move(services.paths), std::move(services.account))
{
    buildWidgets(port);
    connect(&m_doctor, &ConnectionDoctor::finished, this, &ConnectionDialog::onFinished);
}

ConnectionDialog::~ConnectionDialog() = default;

void ConnectionDialog::buildWidgets(int port)
{
    setObjectName(QStringLiteral("ConnectionDialog"));
    setWindowTitle(tr("Check connection"));
    setAccessibleName(windowTitle());

    auto name = [](QWidget *w, const QString &objectName, const QString &accessible) {
        w->setObjectName(objectName);
        w->setAccessibleName(accessible);
    };

    auto *portLabel = new QLabel(tr("&Port:"), this);
    m_portChoice = new QComboBox(this);
    name(m_portChoice, QStringLiteral("port"), tr("Port"));
    // One entry per port from kFirstPort to kLastPort, each carrying its number as item data,
    // which check() reads back.
    for (int p = MSCom::kFirstPort; p <= MSCom::kLastPort; ++p)
        m_portChoice->addItem(QString::number(p), p);
    // The index is the clamped port minus the first port. For example, if kFirstPort is 1, port 3
    // selects index 2, and a port below or above the range selects the first or last entry.
    m_portChoice->setCurrentIndex(std::clamp(port, MSCom::kFirstPort, MSCom::kLastPort) -
                                  MSCom::kFirstPort);
    portLabel->setBuddy(m_portChoice);

    m_checkButton = new QPushButton(tr("&Check"), this);
    name(m_checkButton, QStringLiteral("check"), tr("Check"));
    m_checkButton->setAccessibleDescription(
        tr("Checks the port, the device, your access to it and whether the ECU answers."));
    // Default button, so Enter in the dialog starts a check.
    m_checkButton->setDefault(true);
    connect(m_checkButton, &QPushButton::clicked, this, &ConnectionDialog::check);

    m_status = ui::plainLabel(new QLabel(tr("Choose the port and press Check."), this));
    name(m_status, QStringLiteral("status"), tr("Check status"));
    m_status->setWordWrap(true);

    m_findings = new QTableWidget(0, 3, this);
    name(m_findings, QStringLiteral("findings"), tr("Findings"));
    m_findings->setHorizontalHeaderLabels({tr("Result"), tr("Found"), tr("What to do")});
    m_findings->verticalHeader()->hide();
    m_findings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_findings->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_findings->setSelectionMode(QAbstractItemView::SingleSelection);
    m_findings->setShowGrid(false);
    // Each sentence whole: a row grows to the lines its text needs at the columns' widths.
    m_findings->setWordWrap(true);
    m_findings->setTextElideMode(Qt::ElideNone);
    m_findings->horizontalHeader()->setStretchLastSection(true);
    // Only the first two columns get fixed widths; the fix column takes the rest because the last
    // section stretches.
    m_findings->setColumnWidth(SeverityColumn, 100);
    m_findings->setColumnWidth(WhatColumn, 340);
    // A resized column changes how many lines the wrapped text needs, so the row heights are
    // recomputed on every resize.
    connect(m_findings->horizontalHeader(), &QHeaderView::sectionResized, m_findings,
            &QTableWidget::resizeRowsToContents);
    m_findings->setMinimumSize(780, 320);

    m_copyButton = new QPushButton(tr("Copy &report"), this);
    name(m_copyButton, QStringLiteral("copyReport"), tr("Copy report"));
    m_copyButton->setAccessibleDescription(
        tr("Puts the findings as plain text on the clipboard, to send to whoever helps."));
    // There is nothing to copy before the first check finishes; setRunning enables the button from
    // then on.
    m_copyButton->setEnabled(false);
    connect(m_copyButton, &QPushButton::clicked, this, &ConnectionDialog::copyReport);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // With ActionRole, Copy report sits in the button box but pressing it neither accepts nor
    // rejects the dialog.
    buttons->addButton(m_copyButton, QDialogButtonBox::ActionRole);

    auto *top = new QHBoxLayout;
    top->addWidget(portLabel);
    top->addWidget(m_portChoice);
    top->addWidget(m_checkButton);
    top->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_status);
    layout->addWidget(m_findings, 1);
    layout->addWidget(buttons);
}

// Copy report needs both no running check and a finished one, so it stays off during the first
// check.
void ConnectionDialog::setRunning(bool running)
{
    m_checkButton->setEnabled(!running);
    m_portChoice->setEnabled(!running);
    m_copyButton->setEnabled(!running && m_haveReport);
}

void ConnectionDialog::check()
{
    // A press while the doctor runs is ignored rather than restarting the check.
    if (m_doctor.running())
        return;
    // The old report and rows are dropped before starting, so report() stays empty and the table
    // blank until onFinished runs.
    m_haveReport = false;
    m_findings->setRowCount(0);
    const int port = m_portChoice->currentData().toInt();
    // kAnswerTime is shown in seconds as a double; for example, a duration of 1500 ms shows as
    // 1.5.
    m_status->setText(
        tr("Checking port %1; the ECU is given %2 s to answer\u2026")
            .arg(port)
            .arg(std::chrono::duration<double>(ConnectionDoctor::kAnswerTime).count()));
    setRunning(true);
    // Returns at once; the results arrive through the finished signal.
    m_doctor.start(port);
}

void ConnectionDialog::onFinished()
{
    // Only Problem and Warning findings are counted; Ok findings are listed but leave the summary
    // unchanged.
    int problems = 0;
    int warnings = 0;
    for (const DoctorFinding &finding : m_doctor.findings()) {
        const Severity severity = finding.severity();
        // Each comparison adds 1 when true and 0 when false.
        problems += severity == Severity::Problem;
        warnings += severity == Severity::Warning;
        const FindingText text = findingText(finding);
        // Each finding is appended as a new row, in the order findings() gives them.
        const int row = m_findings->rowCount();
        m_findings->insertRow(row);
        auto *word = new QTableWidgetItem(style()->standardIcon(severityIcon(severity)),
                                          severityWord(severity));
        word->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_findings->setItem(row, SeverityColumn, word);
        // The what and fix texts are set up the same way; an empty fix gives an empty cell.
        for (const auto &[column, cellText] :
             {std::pair{WhatColumn, text.what}, std::pair{FixColumn, text.fix}}) {
            auto *item = new QTableWidgetItem(cellText);
            item->setToolTip(ui::plainToolTip(cellText));
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            m_findings->setItem(row, column, item);
        }
    }
    // Rows are sized once all are filled, so each wrapped sentence shows whole.
    m_findings->resizeRowsToContents();
    // For example, one problem and two warnings on port 3 give "Port 3: 1 problem(s), 2
    // warning(s).", while findings that are all Ok give the nothing-stands-in-the-way line.
    m_status->setText(problems == 0 && warnings == 0
                          ? tr("Port %1: nothing stands in the way.").arg(m_doctor.port())
                          : tr("Port %1: %2 problem(s), %3 warning(s).")
                                .arg(m_doctor.port())
                                .arg(problems)
                                .arg(warnings));
    // Set before setRunning(false), which reads it to enable Copy report. checked() is emitted
    // last, so its receivers see the finished table and report.
    m_haveReport = true;
    setRunning(false);
    emit checked();
}

// Builds a header of title, current time in ISO form, program version, port and device, then a
// blank line. Each finding follows as a "[Severity] what" line, with its fix, if any, indented
// four spaces on the next line.
QString ConnectionDialog::report() const
{
    // Before the first finished check, and during any later one, there is nothing to report.
    if (!m_haveReport)
        return {};
    QStringList lines;
    lines << tr("Orvane connection check")
          << tr("Date: %1").arg(QDateTime::currentDateTime().toString(Qt::ISODate))
          << tr("Program version: %1").arg(orvaneVersion()) << tr("Port: %1").arg(m_doctor.port())
          << tr("Device: %1").arg(m_doctor.device()) << QString();
    for (const DoctorFinding &finding : m_doctor.findings()) {
        const FindingText text = findingText(finding);
        lines << QStringLiteral("[%1] %2").arg(severityWord(finding.severity()), text.what);
        if (!text.fix.isEmpty())
            lines << QStringLiteral("    %1").arg(text.fix);
    }
    // The lines are joined by newlines and one more is added, so the text ends in a line break.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void ConnectionDialog::copyReport()
{
    const QString text = report();
    // An empty report leaves the clipboard as it was.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

// Problem, and any value not listed, give "Problem", the same fallback severityIcon uses.
QString ConnectionDialog::severityWord(Severity severity)
{
    switch (severity) {
    case Severity::Ok:
        return tr("OK");
    case Severity::Warning:
        return tr("Warning");
    case Severity::Problem:
        break;
    }
    return tr("Problem");
}

// Maps each finding kind to a translated what/fix pair, taking path, target, group, detail,
// process, pid, model, lot or model byte from the finding as the kind needs. Kinds that need no
// action return an empty fix, which report() leaves out.
ConnectionDialog::FindingText ConnectionDialog::findingText(const DoctorFinding &f)
{
    // Paths, process names and what the ECU reports come from outside: quoted as they are.
    const QString path = ui::quotedField(f.path);
    const QString target = ui::quotedField(f.target);
    // The fix shared by the two kinds where the path is not a serial port.
    const QString assign = tr("Give the port its adapter with Port \u2192 Assign adapters\u2026");
    switch (f.kind) {
    case Kind::PortLinked:
        return {tr("The port's link %1 leads to %2.").arg(path, target), {}};
    case Kind::PortDefault:
        return {tr("The port has no link of its own and means %1.").arg(path), {}};
    case Kind::LinkDangling:
        return {tr("The port's link %1 leads to %2, which does not exist.").arg(path, target),
                tr("Plug the adapter in, or give the port another adapter with Port \u2192 Assign "
                   "adapters\u2026")};
    case Kind::NoDevice:
        return {tr("The port means %1, which does not exist.").arg(path),
                tr("Plug the adapter in (if it appears and vanishes at once, see brltty), or give "
                   "the port its adapter with Port \u2192 Assign adapters\u2026")};
    case Kind::NotCharacterDevice: {
        // A detail of "file" or "folder" is named as such; any other detail reads as no device.
        const QString what = f.detail == QLatin1String("file")     ? tr("a file")
                             : f.detail == QLatin1String("folder") ? tr("a folder")
                                                                   : tr("no device");
        return {tr("%1 is %2, not a serial device.").arg(path, what), assign};
    }
    case Kind::NotTerminal:
        return {tr("%1 is a device, but not a serial port.").arg(path), assign};
    case Kind::OpenFailed:
        return {tr("%1 does not open: %2.").arg(path, f.detail),
                tr("Unplug the adapter, plug it in again (another USB socket if it stays), then "
                   "check again.")};
    case Kind::SerialDevice:
        return {tr("%1 is a serial device.").arg(path), {}};
    case Kind::Accessible:
        return {tr("Your account may read and write %1.").arg(path), {}};
    case Kind::NotInGroup:
        return {tr("Your account may not use %1: it belongs to the group '%2', which your account "
                   "has not joined.")
                    .arg(path, f.group),
                tr("Run sudo usermod -aG %1 $USER, then log out and in again.").arg(f.group)};
    case Kind::GroupNotInSession:
        // The sentence names %2 before %1; the two-argument arg still fills %1 with the path and
        // %2 with the group, whatever their order in the text.
        return {tr("Your account has joined the group '%2' of %1, but this session started "
                   "before it did.")
                    .arg(path, f.group),
                tr("Log out and in again (or restart the computer), then check again.")};
    case Kind::ModeForbids:
        return {tr("%1 (%2, group '%3') may not be read and written by your account.")
                    .arg(path, f.detail, f.group),
                tr("Serial devices are crw-rw---- in the group dialout: ask whoever runs this "
                   "computer to check its udev rules.")};
    case Kind::HeldBy:
        return {
            tr("%1 is open in %2 (process %3).").arg(path, ui::quotedField(f.process)).arg(f.pid),
            tr("Close %1 (or end it: kill %2), then check again.")
                .arg(ui::quotedField(f.process))
                .arg(f.pid)};
    case Kind::HeldByThisProgram:
        return {tr("This program itself has %1 open (process %2).").arg(path).arg(f.pid),
                tr("Press Disconnect in the main window, then check again.")};
    case Kind::Locked:
        return {tr("%1 is in use by a program your account cannot see (often ModemManager "
                   "probing a new adapter).")
                    .arg(path),
                tr("Wait a few seconds and check again; if it stays, close the other program or "
                   "keep ModemManager off the adapter.")};
    case Kind::NotHeld:
        return {tr("No other program has %1 open.").arg(path), {}};
    case Kind::ModemManager:
        return {
            tr("ModemManager is installed (%1): it opens new serial adapters and sends them "
               "modem commands.")
                .arg(target),
            tr("Keep it off the adapter with a udev rule setting ENV{ID_MM_DEVICE_IGNORE}=\"1\" "
               "for "
               "the "
               "adap"
               "ter'"
               "s "
               "USB "
               "ids "
               "(lsu"
               "sb "
               "show"
               "s "
               "them"
               "), "
               "or, "
               "with"
               "out "
               "a "
               "mode"
               "m, "
               "run "
               "sudo"
               " "
               "syst"
               "emct"
               "l "
               "disa"
               "ble "
               "--"
               "now "
               "Mode"
               "mMan"
               "ager"
               ".")};
    case Kind::Brltty:
        return {tr("brltty is installed (%1): it takes CH340 and some CP210x adapters for braille "
                   "displays, and their device vanishes.")
                    .arg(target),
                tr("Without a braille display run sudo apt remove brltty; otherwise run sudo "
                   "systemctl mask brltty-udev.service and plug the adapter in again.")};
    case Kind::NoInterference:
        return {tr("Neither ModemManager nor brltty is installed."), {}};
    case Kind::StableName:
        return {tr("The port uses the adapter's stable name %1.").arg(target), {}};
    case Kind::StableNameUnused:
        return {
            tr("%1 has the stable name %2, which the port does not use: the ttyUSB numbers "
               "change with the order the adapters are plugged in.")
                .arg(path, target),
            tr("Give the port this adapter with Port \u2192 Assign adapters\u2026: the port then "
               "follows it.")};
    case Kind::EcuAnswers:
        return {
            tr("The ECU answers: %1, %2.").arg(ui::quotedField(f.model), ui::quotedField(f.lot)),
            {}};
    case Kind::EcuForeignFrames:
        return {tr("Something answers, but its frames are not an ECU's (model byte %1).")
                    .arg(f.modelByte),
                tr("Check that the cable goes to the ECU and not to another device.")};
    case Kind::EcuGarbage:
        return {tr("Bytes come from the line, but no ECU frame."),
                tr("Check that the cable goes to the ECU: another device, or a line at another "
                   "speed, sends such bytes.")};
    case Kind::EcuSilent:
        // Gives the same number of seconds as the status text in check(), so both name the same
        // waiting time.
        return {tr("The ECU does not answer within %1 s.")
                    .arg(std::chrono::duration<double>(ConnectionDoctor::kAnswerTime).count()),
                tr("Check that the ECU is powered (ignition on) and the cable is plugged in at "
                   "both ends.")};
    case Kind::EcuOpenFailed:
        return {tr("The port does not open to ask the ECU: %1").arg(f.detail),
                tr("Solve what this names, then check again.")};
    case Kind::EcuNotAsked:
        return {tr("The ECU was not asked: the problems above stand in the way."),
                tr("Solve the problems above, then check again.")};
    }
    // Reached only for a kind value not listed in the switch; the empty what and fix give an empty
    // row.
    return {};
}

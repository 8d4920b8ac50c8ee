/*
 * A dialog that lists the serial adapters present and the port-number links kept in a
 * configuration folder, and lets the user point a port number at an adapter or remove a port's
 * link. refresh rebuilds both tables from listAdapters and PortLinks and keeps the selections
 * where it can. assignSelected and removeSelected re-read the port's link before changing it,
 * refresh afterwards whatever the outcome, and emit linksChanged only after a successful write or
 * a removal of an existing link. Services lets the adapter lister, message sink, yes/no question
 * and configuration folder be supplied. Any of them left empty falls back to the system one or to
 * the dialog's own.
 */
#include "workshop/adapterdialog.h"

#include "link/configfolder.h"
#include "link/messages.h"
#include "link/mscom.h"
#include "workshop/messageboxsink.h"
#include "workshop/plaintext.h"

#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// fillAdapters places items by these values, so their order matches the header list that
// buildWidgets passes to makeTable.
enum AdapterColumn { Device, Ports, Description, Manufacturer, SerialNumber, UsbId, StableName };
// Columns of the link table, in the order of its headers.
enum LinkColumn { Port, LeadsTo, State };

// The tables are read-only and select whole rows, one at a time; the last column takes the spare
// width.
QTableWidget *makeTable(const QStringList &headers, QWidget *parent)
{
    auto *table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setWordWrap(false);
    // One line of text a row, so that all eight ports fit.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    return table;
}

// What the system reports of an adapter (its maker's texts included) and paths: shown as they
// are, in the cell and in its tooltip.
QTableWidgetItem *cell(const QString &text, const QString &toolTip = {})
{
    // Without a separate tooltip the text itself becomes the tooltip.
    auto *item = new QTableWidgetItem(text);
    item->setToolTip(ui::plainToolTip(toolTip.isEmpty() ? text : toolTip));
    return item;
}

// Four zero-padded lower-case hex digits: 0x1a gives "001a".
QString hex4(quint16 id)
{
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0'));
}

// The states that count as an existing link: only these make assignSelected ask before replacing,
// and only these enable Remove link.
bool isLink(PortLinks::State state)
{
    return state == PortLinks::State::Linked || state == PortLinks::State::Dangling ||
           state == PortLinks::State::NotSerial;
}

} // namespace

AdapterDialog::AdapterDialog(QWidget *parent) : AdapterDialog(Services{}, parent) {}

// An empty configHome means the user's configuration folder.
AdapterDialog::AdapterDialog(Services services, QWidget *parent)
    : QDialog(parent), m_services(std::move(services)),
      m_portLinks(m_services.configHome.isEmpty() ? configFolder() : m_services.configHome)
{
    if (!m_services.listAdapters)
        m_services.listAdapters = [] { return systemAdapters(); };
    if (!m_services.messages) {
        // The dialog owns this fallback sink through m_ownMessages, and m_services.messages only
        // points at it.
        m_ownMessages = std::make_unique<MessageBoxSink>(this);
        m_services.messages = m_ownMessages.get();
    }
    if (!m_services.ask)
        m_services.ask = [this](const QString &title, const QString &text) {
            return askYesNo(this, title, text);
        };
    // The widgets must exist before refresh fills them.
    buildWidgets();
    refresh();
    // A free port is the likely choice for a new adapter.
    for (const PortLinks::Link &l : m_links) {
        // The combo lists the ports from kFirstPort upward, one item each, so a port's index is
        // port - kFirstPort, and kFirstPort itself is index 0.
        if (l.state == PortLinks::State::None) {
            m_portChoice->setCurrentIndex(l.port - MSCom::kFirstPort);
            break;
        }
    }
}

AdapterDialog::~AdapterDialog() = default;

void AdapterDialog::buildWidgets()
{
    setObjectName(QStringLiteral("AdapterDialog"));
    setWindowTitle(tr("Assign adapters"));
    setAccessibleName(windowTitle());

    // Gives a widget both an object name and a name for assistive tools.
    auto name = [](QWidget *w, const QString &objectName, const QString &accessible) {
        w->setObjectName(objectName);
        w->setAccessibleName(accessible);
    };

    auto *adaptersLabel = new QLabel(tr("Serial &adapters present:"), this);
    m_adapterTable = makeTable({tr("Device"), tr("Port"), tr("Description"), tr("Manufacturer"),
                                tr("Serial number"), tr("USB id"), tr("Stable name")},
                               this);
    name(m_adapterTable, QStringLiteral("adapters"), tr("Serial adapters"));
    m_adapterTable->setAccessibleDescription(
        tr("The serial adapters present; choose one to give it a port number."));
    adaptersLabel->setBuddy(m_adapterTable);
    m_noAdapters = new QLabel(tr("No serial adapter found. Plug one in and press Refresh."), this);
    name(m_noAdapters, QStringLiteral("noAdapters"), m_noAdapters->text());

    m_refreshButton = new QPushButton(tr("&Refresh"), this);
    name(m_refreshButton, QStringLiteral("refresh"), tr("Refresh"));
    m_refreshButton->setAccessibleDescription(tr("Lists the adapters and the links anew."));

    auto *portLabel = new QLabel(tr("Port &number:"), this);
    m_portChoice = new QComboBox(this);
    // Each item carries its port number as data, which assignSelected reads back.
    for (int port = MSCom::kFirstPort; port <= MSCom::kLastPort; ++port)
        m_portChoice->addItem(QString::number(port), port);
    name(m_portChoice, QStringLiteral("portNumber"), tr("Port number"));
    portLabel->setBuddy(m_portChoice);

    m_assignButton = new QPushButton(tr("&Assign to port"), this);
    name(m_assignButton, QStringLiteral("assign"), tr("Assign to port"));
    m_assignButton->setAccessibleDescription(
        tr("Links the chosen port number to the chosen adapter."));

    auto *linksLabel = new QLabel(tr("Port &links:"), this);
    m_linkTable = makeTable({tr("Port"), tr("Leads to"), tr("State")}, this);
    name(m_linkTable, QStringLiteral("links"), tr("Port links"));
    m_linkTable->setAccessibleDescription(
        tr("What each port number opens; dangling links lead to nothing."));
    linksLabel->setBuddy(m_linkTable);

    m_removeButton = new QPushButton(tr("R&emove link"), this);
    name(m_removeButton, QStringLiteral("remove"), tr("Remove link"));
    m_removeButton->setAccessibleDescription(tr("Removes the chosen port's link."));

    // The folder as the user knows it, ~ for the home folder.
    QString shownFolder = m_portLinks.folder();
    const QString home = QDir::homePath();
    if (shownFolder.startsWith(home + QLatin1Char('/')))
        shownFolder = QStringLiteral("~") + shownFolder.mid(home.size());
    auto *note = new QLabel(
        tr("The links live in %1. Changes take effect at the next Connect.").arg(shownFolder),
        this);
    ui::plainLabel(note);
    // The tooltip keeps the full, unshortened path.
    note->setToolTip(ui::plainToolTip(m_portLinks.folder()));
    note->setWordWrap(true);
    note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    name(note, QStringLiteral("note"), note->text());

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *close = buttons->button(QDialogButtonBox::Close);
    // The accessible name drops the mnemonic marker, so "&Close" becomes "Close".
    name(close, QStringLiteral("close"), close->text().remove(QLatin1Char('&')));
    // Close reports rejected, which ends the dialog through reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *assignRow = new QHBoxLayout;
    assignRow->addWidget(m_refreshButton);
    assignRow->addStretch();
    assignRow->addWidget(portLabel);
    assignRow->addWidget(m_portChoice);
    assignRow->addWidget(m_assignButton);

    auto *removeRow = new QHBoxLayout;
    removeRow->addStretch();
    removeRow->addWidget(m_removeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(adaptersLabel);
    // The adapter and link tables share spare height in the ratio 3 to 4.
    layout->addWidget(m_adapterTable, 3);
    layout->addWidget(m_noAdapters);
    layout->addLayout(assignRow);
    layout->addSpacing(8);
    layout->addWidget(linksLabel);
    layout->addWidget(m_linkTable, 4);
    layout->addLayout(removeRow);
    layout->addWidget(note);
    layout->addWidget(buttons);

    connect(m_refreshButton, &QPushButton::clicked, this, &AdapterDialog::refresh);
    connect(m_assignButton, &QPushButton::clicked, this, &AdapterDialog::assignSelected);
    connect(m_removeButton, &QPushButton::clicked, this, &AdapterDialog::removeSelected);
    connect(m_adapterTable, &QTableWidget::itemSelectionChanged, this,
            &AdapterDialog::updateButtons);
    connect(m_linkTable, &QTableWidget::itemSelectionChanged, this, &AdapterDialog::onLinkSelected);
    // A double click on an adapter assigns it, as the button does.
    connect(m_adapterTable, &QTableWidget::cellDoubleClicked, this, &AdapterDialog::assignSelected);

    resize(940, 600);
}

void AdapterDialog::refresh()
{
    // The selections follow the adapter and the port, wherever their rows move.
    const int adapterRow = m_adapterTable->currentRow();
    // The device is saved before m_adapters is replaced, since the row number alone may point at
    // another adapter afterwards.
    const QString selectedDevice = adapterRow >= 0 && adapterRow < int(m_adapters.size())
                                       ? m_adapters[std::size_t(adapterRow)].device
                                       : QString();
    const int linkRow = m_linkTable->currentRow();

    m_adapters = m_services.listAdapters();
    m_links = m_portLinks.links();
    fillAdapters();
    fillLinks();

    for (std::size_t i = 0; i < m_adapters.size(); ++i) {
        // With nothing selected before, the first adapter is chosen; if the selected device has
        // gone, no row is selected.
        if (m_adapters[i].device == selectedDevice || (selectedDevice.isEmpty() && i == 0)) {
            m_adapterTable->selectRow(int(i));
            break;
        }
    }
    if (linkRow >= 0 && linkRow < m_linkTable->rowCount()) {
        // Only the row comes back; the port chosen meanwhile stays chosen.
        const QSignalBlocker blocker(m_linkTable);
        m_linkTable->selectRow(linkRow);
    }
    // The blocked signals above did not run updateButtons, so it runs here once.
    updateButtons();
}

void AdapterDialog::fillAdapters()
{
    // Signals are blocked while rows are rebuilt, so updateButtons does not run against a
    // half-filled table; refresh calls it at the end.
    const QSignalBlocker blocker(m_adapterTable);
    m_adapterTable->clearSelection();
    m_adapterTable->setRowCount(int(m_adapters.size()));
    for (std::size_t i = 0; i < m_adapters.size(); ++i) {
        const SerialAdapter &a = m_adapters[i];
        const int row = int(i);
        // The USB id is shown only when both ids are known: vendor 0x1a and product 0x2b give
        // "001a:002b".
        const QString usbId =
            a.vendorId && a.productId
                ? QStringLiteral("%1:%2").arg(hex4(*a.vendorId), hex4(*a.productId))
                : QString();
        m_adapterTable->setItem(row, Device, cell(a.device));
        m_adapterTable->setItem(row, Description, cell(a.description));
        m_adapterTable->setItem(row, Manufacturer, cell(a.manufacturer));
        m_adapterTable->setItem(row, SerialNumber, cell(a.serialNumber));
        m_adapterTable->setItem(row, UsbId, cell(usbId));
        // A stable path shows by its file name, with the full path in the tooltip.
        m_adapterTable->setItem(row, StableName,
                                a.stablePath.isEmpty()
                                    ? cell(tr("none"), tr("This adapter has no stable name; the "
                                                          "link leads to its device."))
                                    : cell(QFileInfo(a.stablePath).fileName(), a.stablePath));
        // portsOf reads m_links, which refresh loads before it calls this.
        m_adapterTable->setItem(row, Ports, cell(portsOf(a)));
    }
    m_adapterTable->resizeColumnsToContents();
    // The hint replaces an empty table when no adapter was found.
    m_noAdapters->setVisible(m_adapters.empty());
}

void AdapterDialog::fillLinks()
{
    const QSignalBlocker blocker(m_linkTable);
    m_linkTable->clearSelection();
    m_linkTable->setRowCount(int(m_links.size()));
    for (std::size_t i = 0; i < m_links.size(); ++i) {
        const PortLinks::Link &l = m_links[i];
        const int row = int(i);
        QString leadsTo = l.target;
        QString state;
        // None and NotALink have no target: None shows the device the port opens directly, and
        // NotALink shows the path itself.
        switch (l.state) {
        case PortLinks::State::None:
            leadsTo = l.device;
            state = tr("no link: the port opens %1").arg(l.device);
            break;
        case PortLinks::State::Linked:
            state = tr("linked");
            break;
        case PortLinks::State::Dangling:
            state = tr("dangling: nothing is there (adapter unplugged?)");
            break;
        case PortLinks::State::NotSerial:
            state = tr("not a serial device");
            break;
        case PortLinks::State::NotALink:
            leadsTo = l.path;
            state = tr("not a link (left alone)");
            break;
        }
        auto *stateCell = cell(state);
        // Dangling and non-serial links stand out in red with a warning icon.
        if (l.state == PortLinks::State::Dangling || l.state == PortLinks::State::NotSerial) {
            stateCell->setForeground(QColor(0xb0, 0x00, 0x20));
            stateCell->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
        }
        // The port cell's tooltip is the path of its link.
        m_linkTable->setItem(row, Port, cell(QString::number(l.port), l.path));
        m_linkTable->setItem(row, LeadsTo, cell(leadsTo));
        m_linkTable->setItem(row, State, stateCell);
    }
    m_linkTable->resizeColumnsToContents();
}

QString AdapterDialog::portsOf(const SerialAdapter &adapter) const
{
    // Both sides are compared by canonical path, so a link made through a stable name still
    // matches the device. A device that cannot be resolved gives an empty path, and then no ports
    // are listed.
    const QString device = QFileInfo(adapter.device).canonicalFilePath();
    if (device.isEmpty())
        return {};
    QStringList ports;
    for (const PortLinks::Link &l : m_links) {
        // Only Linked entries count; dangling or non-serial links list no port.
        if (l.state == PortLinks::State::Linked && QFileInfo(l.path).canonicalFilePath() == device)
            ports << QString::number(l.port);
    }
    return ports.join(QStringLiteral(", "));
}

void AdapterDialog::updateButtons()
{
    const int adapterRow = m_adapterTable->currentRow();
    // Assign needs a real selection, not just a current row, which can remain after
    // clearSelection.
    m_assignButton->setEnabled(m_adapterTable->selectionModel()->hasSelection() &&
                               adapterRow >= 0 && adapterRow < int(m_adapters.size()));
    const int linkRow = m_linkTable->currentRow();
    // Remove is enabled only for states that isLink counts, so neither a NotALink file nor a port
    // without a link is offered for removal.
    m_removeButton->setEnabled(m_linkTable->selectionModel()->hasSelection() && linkRow >= 0 &&
                               linkRow < int(m_links.size()) &&
                               isLink(m_links[std::size_t(linkRow)].state));
}

void AdapterDialog::onLinkSelected()
{
    const int row = m_linkTable->currentRow();
    // Choosing a link also moves the port choice to its port, ready for a new assignment.
    if (row >= 0 && row < int(m_links.size()))
        m_portChoice->setCurrentIndex(m_links[std::size_t(row)].port - MSCom::kFirstPort);
    updateButtons();
}

void AdapterDialog::assignSelected()
{
    const int row = m_adapterTable->currentRow();
    if (row < 0 || row >= int(m_adapters.size()))
        return;
    const SerialAdapter adapter = m_adapters[std::size_t(row)];
    const int port = m_portChoice->currentData().toInt();
    const QString target = adapter.linkTarget();
    // What is there now, not what the list showed: the folder may have changed meanwhile.
    const PortLinks::Link now = m_portLinks.link(port);
    if (isLink(now.state)) {
        // Same target already: nothing is written and nothing is emitted; the tables are only
        // refreshed.
        if (now.target == target) {
            refresh();
            return;
        }
        // A dangling link is named as such, so the user knows nothing is lost by replacing it.
        const QString what = now.state == PortLinks::State::Dangling
                                 ? tr("%1, where nothing is now").arg(now.target)
                                 : now.target;
        // Declining leaves the link and the tables as they were.
        if (!m_services.ask(tr("Replace the link?"),
                            tr("Port %1 leads to %2.\n\nReplace that link with one to %3?")
                                .arg(port)
                                .arg(what, target)))
            return;
    }
    QString error;
    const bool written = m_portLinks.assign(port, target, &error);
    // The tables are refreshed whether or not the write worked, so they show what the folder now
    // holds.
    refresh();
    if (!written) {
        warn(error);
        return;
    }
    emit linksChanged();
}

void AdapterDialog::removeSelected()
{
    const int row = m_linkTable->currentRow();
    if (row < 0 || row >= int(m_links.size()))
        return;
    const int port = m_links[std::size_t(row)].port;
    // Whether a link existed is read before removing, so linksChanged is emitted only when a link
    // was actually there to remove.
    const bool hadLink = isLink(m_portLinks.link(port).state);
    QString error;
    const bool removed = m_portLinks.remove(port, &error);
    refresh();
    if (!removed) {
        warn(error);
        return;
    }
    if (hadLink)
        emit linksChanged();
}

void AdapterDialog::warn(const QString &text)
{
    // Every failure goes through the message sink, titled like the dialog.
    m_services.messages->warn(tr("Assign adapters"), text);
}

#pragma once

#include "link/portlinks.h"
#include "link/serialadapters.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class MessageSink;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// Assign adapters: lists the serial adapters present and the port links, gives an adapter a
// port number (the link `orvane/ports/comN` in the configuration folder, to the adapter's
// stable name when it has one) and removes links. A port that has a link is replaced only
// after the user agreed. Changes take effect at the next Connect; linksChanged() tells the
// window at once, so that what it shows of the ports follows.
class AdapterDialog : public QDialog
{
    Q_OBJECT
public:
    // What the dialog takes from its surroundings; tests replace any of these.
    struct Services
    {
        QString configHome;              // default: the user's configuration folder
        AdapterLister listAdapters;      // default: the adapters the system lists
        MessageSink *messages = nullptr; // what went wrong; default: message boxes
        // A yes/no question (title, text); true for yes. Default: a message box.
        std::function<bool(const QString &title, const QString &text)> ask;
    };

    explicit AdapterDialog(QWidget *parent = nullptr);
    AdapterDialog(Services services, QWidget *parent = nullptr);
    ~AdapterDialog() override;

    // Lists the adapters and the links anew (the Refresh button).
    void refresh();

    // The widgets, for the tests (each also has its object name and accessible name).
    QTableWidget *adapterTable() const { return m_adapterTable; }
    QComboBox *portChoice() const { return m_portChoice; }
    QPushButton *assignButton() const { return m_assignButton; }
    QTableWidget *linkTable() const { return m_linkTable; }
    QPushButton *removeButton() const { return m_removeButton; }
    QPushButton *refreshButton() const { return m_refreshButton; }

    // The adapters and the links as last listed.
    const std::vector<SerialAdapter> &adapters() const { return m_adapters; }
    const std::vector<PortLinks::Link> &links() const { return m_links; }

signals:
    // A link was written or removed.
    void linksChanged();

private:
    void buildWidgets();
    void fillAdapters();
    void fillLinks();
    void updateButtons();
    void assignSelected();
    void removeSelected();
    void onLinkSelected();
    // The ports whose links lead to `adapter` now, as text ("2, 5"); empty when none.
    QString portsOf(const SerialAdapter &adapter) const;
    void warn(const QString &text);

    Services m_services;
    PortLinks m_portLinks;
    std::unique_ptr<MessageSink> m_ownMessages;
    std::vector<SerialAdapter> m_adapters;
    std::vector<PortLinks::Link> m_links;

    QTableWidget *m_adapterTable = nullptr;
    QLabel *m_noAdapters = nullptr;
    QComboBox *m_portChoice = nullptr;
    QPushButton *m_assignButton = nullptr;
    QTableWidget *m_linkTable = nullptr;
    QPushButton *m_removeButton = nullptr;
    QPushButton *m_refreshButton = nullptr;
};

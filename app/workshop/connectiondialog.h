#pragma once

#include "link/connectiondoctor.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// Check connection: runs the connection doctor on a port chosen from 1 to 8 and lists what it
// found, each finding with its severity and the one sentence that fixes it, and copies the
// whole as a plain-text report (for a message to whoever helps). The check runs in the
// background: the window goes on while the ECU is given its time to answer.
class ConnectionDialog : public QDialog
{
    Q_OBJECT
public:
    // What the dialog takes from its surroundings; tests hand over fake trees and accounts.
    struct Services
    {
        DoctorPaths paths = DoctorPaths::system();
        DoctorAccount account = DoctorAccount::current();
    };

    // A finding in words: what was found, and what to do (empty when nothing is to be done).
    struct FindingText
    {
        QString what;
        QString fix;
    };

    // `port` is the port the window has chosen (1 to 8), chosen here at first.
    explicit ConnectionDialog(int port, QWidget *parent = nullptr);
    ConnectionDialog(int port, Services services, QWidget *parent = nullptr);
    ~ConnectionDialog() override;

    // Checks the chosen port (the Check button).
    void check();
    // The report of the last check as plain text; empty before the first one finished.
    QString report() const;
    // Puts report() on the clipboard (the Copy report button).
    void copyReport();

    static FindingText findingText(const DoctorFinding &finding);
    static QString severityWord(DoctorFinding::Severity severity);

    // The widgets, for the tests (each also has its object name and accessible name).
    QComboBox *portChoice() const { return m_portChoice; }
    QPushButton *checkButton() const { return m_checkButton; }
    QTableWidget *findingList() const { return m_findings; }
    QPushButton *copyButton() const { return m_copyButton; }
    QLabel *statusLabel() const { return m_status; }

signals:
    // A check finished; its findings are listed.
    void checked();

private:
    void buildWidgets(int port);
    void onFinished();
    void setRunning(bool running);

    ConnectionDoctor m_doctor;
    bool m_haveReport = false;
    QComboBox *m_portChoice = nullptr;
    QPushButton *m_checkButton = nullptr;
    QLabel *m_status = nullptr;
    QTableWidget *m_findings = nullptr;
    QPushButton *m_copyButton = nullptr;
};

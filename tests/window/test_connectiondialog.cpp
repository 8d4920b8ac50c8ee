// The Check connection dialog on fake trees (configuration folder, /dev, /proc, the folders
// services are installed in) and a pseudo-terminal: Check lists each finding with its severity
// and fix, and Copy report puts every one of them on the clipboard.

#include "support/pseudoterminal.h"
#include "workshop/connectiondialog.h"
#include "workshop/help.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Generous: these waits tell a hang from progress on a busy machine, they measure nothing.
constexpr int kDeadlineMs = 20000;

class ConnectionDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(pty.ok());
        services.paths.configHome = root.filePath(QStringLiteral("config"));
        services.paths.dev = root.filePath(QStringLiteral("dev"));
        services.paths.proc = root.filePath(QStringLiteral("proc"));
        services.paths.groupFile = root.filePath(QStringLiteral("group"));
        services.paths.binaryFolders = {root.filePath(QStringLiteral("sbin"))};
        services.paths.unitFolders = {root.filePath(QStringLiteral("units"))};
        services.account.pid = 999999;
        const QString ports = services.paths.configHome + QStringLiteral("/orvane/ports");
        for (const QString &folder : {ports, services.paths.dev, services.paths.proc + "/55/fd",
                                      services.paths.binaryFolders[0]})
            ASSERT_TRUE(QDir().mkpath(folder));
        // Port 2: the adapter, held by a terminal program whose name looks like markup, on a
        // machine with ModemManager.
        ASSERT_TRUE(QFile::link(pty.slave(), ports + QStringLiteral("/com2")));
        ASSERT_TRUE(QFile::link(pty.slave(), services.paths.proc + QStringLiteral("/55/fd/4")));
        write(services.paths.proc + QStringLiteral("/55/comm"), "<b>term</b>\n");
        write(services.paths.binaryFolders[0] + QStringLiteral("/ModemManager"), "");
    }

    static void write(const QString &file, const QByteArray &text)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Presses Check and waits for the findings.
    static void check(ConnectionDialog &dialog)
    {
        QSignalSpy checked(&dialog, &ConnectionDialog::checked);
        dialog.checkButton()->click();
        // The findings come from the event loop: meanwhile a second check is not offered.
        EXPECT_FALSE(dialog.checkButton()->isEnabled());
        EXPECT_FALSE(dialog.copyButton()->isEnabled());
        ASSERT_TRUE(checked.wait(kDeadlineMs));
        EXPECT_TRUE(dialog.checkButton()->isEnabled());
        EXPECT_TRUE(dialog.copyButton()->isEnabled());
    }

    QTemporaryDir root;
    harness::PseudoTerminal pty;
    ConnectionDialog::Services services;
};

} // namespace

TEST_F(ConnectionDialogTest, ListsEachFindingAndCopiesThemAll)
{
    ConnectionDialog dialog(2, services);
    dialog.show();
    EXPECT_EQ(dialog.portChoice()->currentText(), QStringLiteral("2"));
    EXPECT_FALSE(dialog.copyButton()->isEnabled());
    check(dialog);
    if (HasFatalFailure())
        return;

    // What the doctor found on the same trees, in words.
    const DoctorChecks expected = checkPort(2, services.paths, services.account);
    QTableWidget *list = dialog.findingList();
    ASSERT_EQ(list->rowCount(), static_cast<int>(expected.findings.size()) + 1);
    QStringList severities;
    for (int row = 0; row < list->rowCount(); ++row)
        severities << list->item(row, 0)->text();
    EXPECT_TRUE(severities.contains(QStringLiteral("Problem")));
    EXPECT_TRUE(severities.contains(QStringLiteral("Warning")));
    EXPECT_TRUE(severities.contains(QStringLiteral("OK")));

    QApplication::clipboard()->clear();
    dialog.copyButton()->click();
    const QString report = QApplication::clipboard()->text();
    EXPECT_TRUE(report.contains(QStringLiteral("Port: 2"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Device: ") + expected.device));
    EXPECT_TRUE(report.contains(orvaneVersion()));
    std::vector<DoctorFinding> all = expected.findings;
    DoctorFinding notAsked;
    notAsked.kind = DoctorFinding::Kind::EcuNotAsked;
    all.push_back(notAsked);
    int row = 0;
    for (const DoctorFinding &finding : all) {
        const ConnectionDialog::FindingText text = ConnectionDialog::findingText(finding);
        ASSERT_FALSE(text.what.isEmpty());
        EXPECT_TRUE(report.contains(text.what)) << text.what.toStdString();
        EXPECT_TRUE(report.contains(text.fix)) << text.fix.toStdString();
        EXPECT_EQ(list->item(row, 1)->text(), text.what);
        EXPECT_EQ(list->item(row, 2)->text(), text.fix);
        ++row;
    }
    // The process's name is shown as it is, never as markup.
    EXPECT_TRUE(report.contains(QStringLiteral("is open in <b>term</b> (process 55)")))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("ModemManager is installed")));
}

TEST_F(ConnectionDialogTest, ACheckOfAnotherPortReplacesTheFindings)
{
    ConnectionDialog dialog(2, services);
    check(dialog);
    if (HasFatalFailure())
        return;
    dialog.portChoice()->setCurrentIndex(dialog.portChoice()->findText(QStringLiteral("3")));
    check(dialog);
    if (HasFatalFailure())
        return;

    const QString report = dialog.report();
    EXPECT_TRUE(report.contains(QStringLiteral("Port: 3")));
    EXPECT_FALSE(report.contains(QStringLiteral("<b>term</b>"))) << report.toStdString();
    EXPECT_TRUE(report.contains(services.paths.dev + QStringLiteral("/ttyUSB2, which does not "
                                                                    "exist")))
        << report.toStdString();
    EXPECT_EQ(dialog.findingList()->rowCount(), report.count(QStringLiteral("\n[")));
}

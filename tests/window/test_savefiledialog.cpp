// The Save dialogs (calibration, datalog): a name typed without its extension is checked for an
// existing file with the extension added, so an earlier file is never replaced unasked.

#include "workshop/savefiledialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers the first question box that comes up with `button`; what it asked is kept.
class BoxAnswerer
{
public:
    explicit BoxAnswerer(QMessageBox::StandardButton button) : m_button(button)
    {
        // The box runs a loop of its own inside accept(); it is looked for from that loop.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (!box || !box->isVisible())
                    continue;
                m_asked = box->text();
                m_timer.stop();
                box->button(m_button)->click();
                return;
            }
        });
        m_timer.start(5);
    }
    const std::optional<QString> &asked() const { return m_asked; }

private:
    QMessageBox::StandardButton m_button;
    QTimer m_timer;
    std::optional<QString> m_asked;
};

TEST(SaveFileDialog, IsASaveDialogThatAddsTheExtensionBeforeItChecks)
{
    QTemporaryDir dir;
    const auto dialog = makeSaveFileDialog(nullptr, QStringLiteral("Save calibration"),
                                           dir.filePath(QStringLiteral("unit-lot.orvcal")),
                                           QStringLiteral("Orvane calibration (*.orvcal)"),
                                           QStringLiteral("orvcal"));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("orvcal"));
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save calibration"));
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
}

TEST(SaveFileDialog, TypingTheBareNameOfAnExistingFileAsksFirst)
{
    struct Case
    {
        const char *typed;
        QMessageBox::StandardButton answer;
        bool asks;
        bool accepted;
        const char *chosen; // when accepted
    };
    const Case cases[] = {
        {"base", QMessageBox::No, true, false, ""},
        {"base", QMessageBox::Yes, true, true, "base.orvcal"},
        {"base.orvcal", QMessageBox::No, true, false, ""},
        {"fresh", QMessageBox::No, false, true, "fresh.orvcal"},
        {"fresh.txt", QMessageBox::No, false, true, "fresh.txt"},
    };
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("base.orvcal"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the workshop's file");
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.answer == QMessageBox::Yes ? " yes" : " no"));
        const auto dialog = makeSaveFileDialog(
            nullptr, QStringLiteral("Save calibration"), dir.filePath(QStringLiteral("x.orvcal")),
            QStringLiteral("Orvane calibration (*.orvcal)"), QStringLiteral("orvcal"));
        // The dialog Qt draws itself, the same on every desktop, driven as a person would.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->show();
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        EXPECT_EQ(name->text(), QStringLiteral("x.orvcal")) << "the suggested name is offered";
        name->setText(QString::fromUtf8(c.typed));

        BoxAnswerer answerer(c.answer);
        // What the Save button does.
        static_cast<QDialog *>(dialog.get())->accept();
        EXPECT_EQ(answerer.asked().has_value(), c.asks);
        if (c.asks) {
            EXPECT_TRUE(answerer.asked()->contains(QStringLiteral("base.orvcal already exists")))
                << answerer.asked()->toStdString();
        }
        EXPECT_EQ(dialog->result() == QDialog::Accepted, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(dialog->selectedFiles(),
                      QStringList{dir.filePath(QString::fromUtf8(c.chosen))});
        }
        dialog->close();
    }
    EXPECT_EQ(contents(existing), QByteArray("the workshop's file")) << "a dialog writes nothing";
}

} // namespace

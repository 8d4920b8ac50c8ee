#include "workshop/savefiledialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

std::unique_ptr<QFileDialog> makeSaveFileDialog(QWidget *parent, const QString &title,
                                                const QString &suggested, const QString &filter,
                                                const QString &suffix)
{
    const QFileInfo offered(suggested);
    auto dialog = std::make_unique<QFileDialog>(parent, title, offered.absolutePath(), filter);
    dialog->selectFile(offered.fileName());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The dialog checks for an existing file after it has added the suffix; adding it after
    // the dialog would replace "name.suffix" without a question when "name" was typed.
    dialog->setDefaultSuffix(suffix);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    return dialog;
}

QString askSaveFileName(QWidget *parent, const QString &title, const QString &suggested,
                        const QString &filter, const QString &suffix)
{
    const auto dialog = makeSaveFileDialog(parent, title, suggested, filter, suffix);
    if (dialog->exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog->selectedFiles();
    return files.isEmpty() ? QString() : files.constFirst();
}

QString dialogFolder(const QString &folder)
{
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return QFileInfo(folder).absoluteFilePath();
    return QDir::homePath();
}

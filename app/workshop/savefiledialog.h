#pragma once

#include <QString>

#include <memory>

class QFileDialog;
class QWidget;

// A Save dialog that completes a name typed without its extension before it looks for an
// existing file, so that "Replace it?" is asked about the file that will really be written.
// `suggested` is the name (and folder) offered first, `filter` the name filters, `suffix` the
// extension added to a bare name (no dot).
std::unique_ptr<QFileDialog> makeSaveFileDialog(QWidget *parent, const QString &title,
                                                const QString &suggested, const QString &filter,
                                                const QString &suffix);

// Shows that dialog: the file chosen (already agreed to replace when it exists), or empty when
// the technician cancels.
QString askSaveFileName(QWidget *parent, const QString &title, const QString &suggested,
                        const QString &filter, const QString &suffix);

// Where a file dialog of one kind (calibrations, datalogs, reports) opens: `folder`, the last
// one used for that kind, while it is still a folder; else the home folder.
QString dialogFolder(const QString &folder);

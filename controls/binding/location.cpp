/*
 * Builds the two candidate library paths from the program's folder; cleanPath folds the "../" so
 * the second is absolute.
 */
#include "binding/location.h"

#include <QDir>

namespace tarvil {

QStringList defaultLibraryPaths(const QString &programDir)
{
    const QDir dir(programDir);
    // Both candidates share this file name; TARVIL_INSTALL_DIR is a string literal joined at
    // compile time.
    const QString name = QStringLiteral("libtarvil.so");
    return {
        QDir::cleanPath(dir.absoluteFilePath(name)),
        QDir::cleanPath(dir.absoluteFilePath(QStringLiteral("../" TARVIL_INSTALL_DIR "/") + name))};
}

} // namespace tarvil

/*
 * Builds the About box's text and finds the user guide from values fixed at build time: the
 * program's version, the build tree's bin folder, and where the guide lives in the source tree and
 * in an installed package.
 */
#include "workshop/help.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

namespace {

// The texts of this file, in a translation context lupdate can tell: it tells one only from
// a class.
struct Phrase
{
    // Gives Phrase a static tr() with the context Help, so the texts of these free functions are
    // translated under that one context.
    Q_DECLARE_TR_FUNCTIONS(Help)
};

} // namespace

QString orvaneVersion()
{
    return QStringLiteral(ORVANE_VERSION);
}

QString aboutText(const AboutFacts &facts)
{
    // When the library reports no version, the line holds only its path, shown with the platform's
    // separators.
    const QString library =
        facts.libraryVersion.isEmpty()
            ? QDir::toNativeSeparators(facts.libraryPath)
            : Phrase::tr("%1, version %2")
                  .arg(QDir::toNativeSeparators(facts.libraryPath), facts.libraryVersion);
    return Phrase::tr("Orvane %1\n"
                      "The calibration tool for the engine control unit of a gas-fuel conversion "
                      "kit.\n\n"
                      "Qt: %2 (built with %3)\n"
                      "Control library: %4\n"
                      "Configuration folder: %5\n"
                      "Settings file: %6\n\n"
                      "Licence: GNU General Public License, version 3 or (at your option) any "
                      "later version. Orvane comes with absolutely no warranty.")
        .arg(orvaneVersion(), QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR),
             library, QDir::toNativeSeparators(facts.configFolder),
             QDir::toNativeSeparators(facts.settingsFile));
}

QString userGuidePath(const QString &programDir)
{
    const QString here = QFileInfo(programDir).canonicalFilePath();
    // A folder that does not exist has an empty canonical path, so it never counts as the build
    // tree; the installed guide is then chosen.
    if (!here.isEmpty() &&
        here == QFileInfo(QStringLiteral(ORVANE_BUILD_BIN_DIR)).canonicalFilePath())
        return QStringLiteral(ORVANE_SOURCE_USER_GUIDE);
    // cleanPath folds any ".." in the installed guide's relative place into one plain path beside
    // the program's folder.
    return QDir::cleanPath(QDir(programDir).filePath(QStringLiteral(ORVANE_INSTALLED_USER_GUIDE)));
}

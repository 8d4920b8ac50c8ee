#pragma once

#include <QString>
#include <QStringList>

namespace tarvil {

// Where hosts and the registration tool find the library when nobody names it, relative to
// the folder of the running program, in that order: beside the program (the build tree), then
// in the library's private folder of the installed layout (lib/<multiarch>/orvane/ next to
// bin/). Clean absolute paths; whether the files exist is the caller's business.
QStringList defaultLibraryPaths(const QString &programDir);

} // namespace tarvil

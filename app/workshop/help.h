#pragma once

#include <QString>

// The program's version, "1.0.0".
QString orvaneVersion();

// What the About box tells besides the version.
struct AboutFacts
{
    QString libraryPath;    // the control library that was loaded
    QString libraryVersion; // its own version; empty when it reports none
    QString configFolder;   // where the port links and the settings file live
    QString settingsFile;
};
QString aboutText(const AboutFacts &facts);

// The user guide for a program that runs from `programDir`: the source tree's guide when the
// program runs from the build tree it was built in, else the installed one, in the package's
// documentation folder beside the program's bin/.
QString userGuidePath(const QString &programDir);

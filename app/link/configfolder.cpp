/*
 * Builds the paths from the environment on every call, so a changed XDG_CONFIG_HOME takes effect
 * at once.
 */
#include "link/configfolder.h"

#include <QDir>

QString configFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

QString settingsFilePath()
{
    return configFolder() + QStringLiteral("/orvane/orvane.conf");
}

#pragma once

#include <QString>

// The user's configuration folder, where the port links and the settings file live:
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config. A relative value would make
// the folder depend on where the program was started from, so it counts as unset.
QString configFolder();

// The tool's one settings file, orvane/orvane.conf in the configuration folder.
QString settingsFilePath();

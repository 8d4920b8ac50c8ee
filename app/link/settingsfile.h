#pragma once

#include <QString>

#include <optional>

// One value of the settings file (an INI file people edit by hand), exactly as written.
// Nothing when the file or the key is missing, or when the file cannot be read; `error` then
// says why (empty when the file or the key is just not there).
std::optional<QString> readSetting(const QString &path, const QString &section, const QString &key,
                                   QString *error = nullptr);

// Sets one value of the settings file and leaves every other line as it was (the access code
// among them). The file is replaced in one step, never left half written, and keeps its
// permissions; a new one is readable by its owner only, as it may come to hold the access
// code. False with `error` when it could not be written.
bool writeSetting(const QString &path, const QString &section, const QString &key,
                  const QString &value, QString *error = nullptr);

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The settings file is a few lines people edit by hand; anything much larger is no settings
// file, and is not read into memory to find that out.
inline constexpr qint64 kMaxSettingsFileSize = 64 * 1024;

// The settings file's whole text as read, or why it was not read.
struct SettingsText
{
    enum class State {
        Missing, // no file: nothing is set
        Read,    // `text` holds the whole file
        Refused  // not a regular file, too large or unreadable: `reason` says which
    };
    State state = State::Missing;
    QByteArray text;
    QString reason;
};

// Reads the file whole, if it is a regular file (a link to one counts) of at most
// kMaxSettingsFileSize bytes. A named pipe or a device is refused without being opened, so that
// it cannot block.
SettingsText readSettingsText(const QString &path);

// One value of the settings file (an INI file people edit by hand), exactly as written.
// Nothing when the file or the key is missing, or when the file cannot be read; `error` then
// says why (empty when the file or the key is just not there).
std::optional<QString> readSetting(const QString &path, const QString &section, const QString &key,
                                   QString *error = nullptr);

// Sets one value of the settings file and leaves every other line as it was (the access code
// among them). The file is replaced in one step, never left half written, and keeps its
// permissions; a new one is readable by its owner only, as it may come to hold the access
// code. A file that cannot be read whole is never written over. Reading and writing hold a lock
// (a file beside it, `<name>.lock`, there only while a program writes), so that programs writing
// at once each keep the other's lines. False with `error` when it could not be written.
bool writeSetting(const QString &path, const QString &section, const QString &key,
                  const QString &value, QString *error = nullptr);

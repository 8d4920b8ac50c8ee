#pragma once

// Per-user registration records of control libraries: which library serves a class id, what a
// ProgID names, where a type library lives. They are kept in one INI file under the user's
// data folder, laid out like the platform's class registry, e.g.
//
//     CLSID/{956605AB-...}/InprocServer32 = /usr/lib/x86_64-linux-gnu/orvane/libtarvil.so
//     Tarvil.GHScrollBar/CLSID            = {956605AB-...}
//
// The library writes them (DllRegisterServer), hosts read them to find the library.

#include "binding/binding.h"
#include "binding/typeinfo.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarvil::registry {

struct Record
{
    QString key; // '/'-separated path
    QString value;
    friend bool operator==(const Record &, const Record &) = default;
};

// $XDG_DATA_HOME/tarvil/registry.ini; XDG_DATA_HOME counts only when it is an absolute path,
// else ~/.local/share stands in.
QString recordsFile();

// Everything registering `lib`, served from `libraryPath`, records: per class its ProgID and
// class id both ways, the in-process server, the control flag, the status flags, the toolbox
// bitmap, the type library and version; each interface with its type library; the type library
// with its id, version, locale and file.
std::vector<Record> registrationRecords(const LibraryInfo &lib, const QString &libraryPath);

// Writes the records into `file`, creating it (and its folder) when needed and keeping every
// other record in it. A file that cannot be read as records is left untouched and the call
// fails, as does a file or folder that cannot be written.
HResult writeRecords(const QString &file, const std::vector<Record> &records);

// Removes the records' keys from `file` and nothing else; the file goes once no record is left
// in it, and its folder once that is empty. A missing file is success.
HResult removeRecords(const QString &file, const std::vector<Record> &records);

// Reads one record; nullopt when the file or the key is missing.
std::optional<QString> readRecord(const QString &file, const QString &key);

// Key names of the records a host looks up.
QString inprocServerKey(const Guid &classId);
QString progIdClassKey(const QString &progId);
QString typeLibFileKey(const LibraryInfo &lib);

} // namespace tarvil::registry

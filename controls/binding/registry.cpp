/*
 * Builds the key/value records that register a control library's classes, interfaces and type
 * library. It writes, removes or reads them in one INI file through QSettings. registrationRecords
 * derives the list from a LibraryInfo and a library path. writeRecords and removeRecords take that
 * same list, so registering and unregistering touch the same keys. Both check the file's shape by
 * hand first and refuse with SELFREG_E_CLASS rather than let QSettings rewrite a file it could not
 * parse.
 */
#include "binding/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace tarvil::registry {
namespace {

QString qs(std::string_view s)
{
    // The length is passed explicitly, so views that are not NUL-terminated convert correctly.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString versionText(const LibraryInfo &lib)
{
    // Major 1 and minor 0 give "1.0", used in type-library keys and version values.
    return QStringLiteral("%1.%2").arg(lib.major).arg(lib.minor);
}

QString classKey(const Guid &classId)
{
    return QStringLiteral("CLSID/") + classId.toString();
}

QString interfaceKey(const Guid &iid)
{
    return QStringLiteral("Interface/") + iid.toString();
}

QString typeLibKey(const LibraryInfo &lib)
{
    // Yields "TypeLib/{ID}/1.0" for version 1.0, the prefix that typeLibFileKey extends.
    return QStringLiteral("TypeLib/%1/%2").arg(lib.id.toString(), versionText(lib));
}

// Whether `file` (which exists) reads as records: sections and key=value lines only. QSettings
// would report other files as malformed only the first time it reads them in a process (it
// keeps what it parsed), and would then write its own reading of them back.
bool looksLikeRecords(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        // A line opening with '[' must close with ']'; any other line must contain '='. Blank and
        // ';' or '#' comment lines were skipped above.
        if (line.startsWith('[') ? !line.endsWith(']') : !line.contains('='))
            return false;
    }
    // A read error part-way also counts as not records.
    return f.error() == QFileDevice::NoError;
}

bool readable(QSettings &settings)
{
    (void)settings.childGroups(); // QSettings reads lazily
    return settings.status() == QSettings::NoError;
}

} // namespace

QString recordsFile()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored like an unset one. Either way the result is
    // ~/.local/share/tarvil/registry.ini.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir(base).filePath(QStringLiteral("tarvil/registry.ini"));
}

QString inprocServerKey(const Guid &classId)
{
    return classKey(classId) + QStringLiteral("/InprocServer32");
}

QString progIdClassKey(const QString &progId)
{
    return progId + QStringLiteral("/CLSID");
}

QString typeLibFileKey(const LibraryInfo &lib)
{
    // lib.locale sits between the version and "linux", e.g. "TypeLib/{ID}/1.0/<locale>/linux".
    return typeLibKey(lib) + QStringLiteral("/%1/linux").arg(lib.locale);
}

std::vector<Record> registrationRecords(const LibraryInfo &lib, const QString &libraryPath)
{
    std::vector<Record> r;
    const QString libId = lib.id.toString();
    const QString version = versionText(lib);

    // Each class gives nine records, each of its two interfaces three, and the library three more.
    // Two classes therefore give 18 + 12 + 3 = 33 records.
    for (const ClassInfo &c : lib.classes) {
        const QString key = classKey(c.classId);
        const QString progId = qs(c.progId);
        r.push_back({key + QStringLiteral("/Name"), qs(c.name)});
        r.push_back({key + QStringLiteral("/ProgID"), progId});
        r.push_back({inprocServerKey(c.classId), libraryPath});
        r.push_back({key + QStringLiteral("/Control"), QStringLiteral("1")});
        r.push_back({key + QStringLiteral("/MiscStatus"), QString::number(c.miscStatus)});
        r.push_back({key + QStringLiteral("/ToolboxBitmap32"),
                     QStringLiteral("%1, %2").arg(libraryPath).arg(c.toolboxBitmap)});
        r.push_back({key + QStringLiteral("/TypeLib"), libId});
        r.push_back({key + QStringLiteral("/Version"), version});
        r.push_back({progIdClassKey(progId), c.classId.toString()});
    }
    for (const ClassInfo &c : lib.classes) {
        // An interface shared by several classes yields the same keys again; when written, the
        // later value wins.
        for (const auto &[name, iid] : {std::pair{c.defaultInterface.name, c.defaultInterface.iid},
                                        std::pair{c.eventInterface.name, c.eventInterface.iid}}) {
            const QString key = interfaceKey(iid);
            r.push_back({key + QStringLiteral("/Name"), qs(name)});
            r.push_back({key + QStringLiteral("/TypeLib"), libId});
            r.push_back({key + QStringLiteral("/TypeLibVersion"), version});
        }
    }
    const QString key = typeLibKey(lib);
    r.push_back({key + QStringLiteral("/Name"), qs(lib.helpString)});
    r.push_back({key + QStringLiteral("/Flags"), QString::number(lib.flags)});
    r.push_back({typeLibFileKey(lib), libraryPath});
    return r;
}

HResult writeRecords(const QString &file, const std::vector<Record> &records)
{
    // An existing file that fails the shape check is left untouched; a missing one is created by
    // QSettings.
    if (QFileInfo::exists(file) && !looksLikeRecords(file))
        return SELFREG_E_CLASS; // never overwrite what we could not read
    QSettings settings(file, QSettings::IniFormat);
    if (!readable(settings))
        return SELFREG_E_CLASS;
    for (const Record &rec : records)
        settings.setValue(rec.key, rec.value);
    // sync flushes to disk, and the status is read only after it so write failures are reported.
    settings.sync();
    return settings.status() == QSettings::NoError ? S_OK : SELFREG_E_CLASS;
}

HResult removeRecords(const QString &file, const std::vector<Record> &records)
{
    const QFileInfo info(file);
    // Nothing to remove counts as success.
    if (!info.exists())
        return S_OK;
    if (!looksLikeRecords(file))
        return SELFREG_E_CLASS;
    bool empty = false;
    {
        QSettings settings(file, QSettings::IniFormat);
        if (!readable(settings))
            return SELFREG_E_CLASS;
        for (const Record &rec : records)
            settings.remove(rec.key);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return SELFREG_E_CLASS;
        empty = settings.allKeys().isEmpty();
    }
    if (empty) {
        if (!QFile::remove(file))
            return SELFREG_E_CLASS;
        // A failure here is ignored; the records file itself is already gone.
        QDir().rmdir(info.absolutePath()); // only succeeds when nothing else is in it
    }
    return S_OK;
}

std::optional<QString> readRecord(const QString &file, const QString &key)
{
    // A missing file gives nothing without creating one. Unlike writing and removing, no shape
    // check is made here.
    if (!QFileInfo::exists(file))
        return std::nullopt;
    const QSettings settings(file, QSettings::IniFormat);
    const QVariant v = settings.value(key);
    // An absent key reads as an invalid QVariant and gives nothing; any present value is returned
    // as text.
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

} // namespace tarvil::registry

#include "link/settingsfile.h"

#include "logic/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

std::string_view bytesView(const QByteArray &bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

std::optional<QString> readSetting(const QString &path, const QString &section, const QString &key,
                                   QString *error)
{
    setError(error, {});
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QObject::tr("the settings file %1 cannot be read (%2)")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
        return std::nullopt;
    }
    const QByteArray text = file.readAll();
    const auto value =
        logic::rawIniValue(bytesView(text), section.toStdString(), key.toStdString());
    if (!value)
        return std::nullopt;
    return QString::fromStdString(*value);
}

bool writeSetting(const QString &path, const QString &section, const QString &key,
                  const QString &value, QString *error)
{
    const auto fail = [&](const QString &why) {
        setError(error, QObject::tr("the settings file %1 cannot be written (%2)")
                            .arg(QDir::toNativeSeparators(path), why));
        return false;
    };
    QByteArray old;
    QFile current(path);
    const bool exists = current.exists();
    if (exists) {
        if (!current.open(QIODevice::ReadOnly))
            return fail(current.errorString());
        old = current.readAll();
        current.close();
    } else if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return fail(QObject::tr("its folder cannot be made"));
    }
    const auto text = logic::withIniValue(bytesView(old), section.toStdString(), key.toStdString(),
                                          value.toStdString());
    if (!text)
        return fail(QObject::tr("the value does not fit on one line"));

    // QSaveFile writes beside the file and renames over it, following a link to the file and
    // keeping its permissions.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (!exists)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(text->data(), static_cast<qint64>(text->size())) !=
            static_cast<qint64>(text->size()) ||
        !file.commit())
        return fail(file.errorString());
    return true;
}

#include "workshop/translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>

namespace {

const QString kProgramPrefix = QStringLiteral("orvane");
const QString kQtPrefix = QStringLiteral("qtbase");

// The translation for `locale` in `folder`: the one of its country ("fr_CA"), else of its
// language ("fr"), as QTranslator looks them up. Failing those, one for another country of the
// same language: French of Canada reads better to a technician in France than English does.
bool load(QTranslator *translator, const QLocale &locale, const QString &prefix,
          const QString &folder)
{
    const QString separator = QStringLiteral("_");
    if (translator->load(locale, prefix, separator, folder))
        return true;
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return false;
    const QStringList names = QDir(folder).entryList({prefix + separator + QStringLiteral("*.qm")},
                                                     QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QString tag = name.mid(prefix.size() + separator.size()).chopped(3);
        if (QLocale(tag).language() == locale.language() && translator->load(name, folder))
            return true;
    }
    return false;
}

} // namespace

Translation::Translation(const QLocale &locale, const QString &programFolder,
                         const QString &qtFolder)
{
    m_hasProgram = load(&m_program, locale, kProgramPrefix, programFolder) &&
                   QCoreApplication::installTranslator(&m_program);
    if (!m_hasProgram)
        return;
    // Qt's texts in the language the program speaks, not in one it does not.
    m_hasQt = load(&m_qt, QLocale(m_program.language()), kQtPrefix, qtFolder) &&
              QCoreApplication::installTranslator(&m_qt);
}

QString Translation::language() const
{
    return m_hasProgram ? m_program.language() : QString();
}

QString Translation::qtTranslationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QString localDecimals(std::string_view formatted)
{
    QString text = QString::fromUtf8(formatted.data(), static_cast<qsizetype>(formatted.size()));
    const QString point = QLocale().decimalPoint();
    if (point == QStringLiteral("."))
        return text;
    // Only a point between digits is a decimal point: "LOT: 2024-03-21." keeps its full stop.
    for (qsizetype i = text.size() - 2; i >= 1; --i) {
        if (text.at(i) == QLatin1Char('.') && text.at(i - 1).isDigit() && text.at(i + 1).isDigit())
            text.replace(i, 1, point);
    }
    return text;
}

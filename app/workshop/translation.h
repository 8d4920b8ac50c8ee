#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>

#include <string_view>

// The program's texts in the language of a locale, and Qt's own (the buttons of its dialogs,
// the file dialog) in the same language, installed on the running application for as long as
// this lives. Nothing is installed for a language the program has no translation for: the
// program stays in English, Qt's dialogs with it.
//
// The program's translations are built into it (under kProgramFolder); Qt's come from the
// system's Qt translations folder when they are installed there.
class Translation
{
public:
    static constexpr const char *kProgramFolder = ":/i18n";

    // Needs a running application.
    explicit Translation(const QLocale &locale, const QString &programFolder = kProgramFolder,
                         const QString &qtFolder = qtTranslationsFolder());
    Translation(const Translation &) = delete;
    Translation &operator=(const Translation &) = delete;

    // The translation's language ("fr_CA"); empty when the program stays in English.
    QString language() const;
    // Whether Qt's own translation for that language was found and installed.
    bool hasQtTranslation() const { return m_hasQt; }

    static QString qtTranslationsFolder();

private:
    QTranslator m_program;
    QTranslator m_qt;
    bool m_hasProgram = false;
    bool m_hasQt = false;
};

// A number the Qt-free logic formatted ("1831.1", "-0.50 V", "1:05.5"), with the decimal point
// of the interface's locale ("1831,1" in French) for showing it outside the form. Files and the
// form's own captions keep the logic's '.'.
QString localDecimals(std::string_view formatted);

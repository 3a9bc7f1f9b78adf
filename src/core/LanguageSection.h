#pragma once

#include "base/IniFile.h"

#include <QString>

namespace core {

// A window's section of the language file, for its fnApplyLanguage: the file is parsed once when the
// object is made, and every text() is a lookup with the language file's rules (key without letter case,
// built-in default when the file, the section or the key is missing, at most 254 characters).
//
//     const core::LanguageSection lang(objectName(), AppSettings.LanguageFile);
//     setWindowTitle(lang.title(QStringLiteral("Aliquote I.V.A.")));
//     lblDescrizione->setText(lang.text("Descrizione", "Descrizione"));
class LanguageSection
{
public:
    LanguageSection(const QString &section, const QString &languageFile);

    QString text(const QString &key, const QString &defaultText) const;
    // The same with the key and the default written in the source (UTF-8); without a default the key
    // is its own default.
    QString text(const char *key, const char *defaultText = nullptr) const;
    // The "Titolo Finestra" text.
    QString title(const QString &defaultTitle) const;

    const QString &section() const { return m_section; }

private:
    QString m_section;
    IniDocument m_document;
};

} // namespace core

#include "core/LanguageSection.h"

#include "core/Messages.h"

namespace core {

LanguageSection::LanguageSection(const QString &section, const QString &languageFile)
    : m_section(section), m_document(IniDocument::fromFile(languageFile))
{
}

QString LanguageSection::text(const QString &key, const QString &defaultText) const
{
    return m_document.value(m_section, key, defaultText);
}

QString LanguageSection::title(const QString &defaultTitle) const
{
    return text(QString::fromUtf8(lang::WindowTitleKey), defaultTitle);
}

QString LanguageSection::text(const char *key, const char *defaultText) const
{
    const QString k = QString::fromUtf8(key);
    return text(k, defaultText ? QString::fromUtf8(defaultText) : k);
}

} // namespace core

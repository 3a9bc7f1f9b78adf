#include "app/startup/ProgramLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace app {

QLocale programLocale(const QLocale &system)
{
    if (system.language() == QLocale::C || system.language() == QLocale::AnyLanguage)
        return QLocale(QLocale::Italian, QLocale::Italy);
    return system;
}

bool applyProgramLocale(QCoreApplication &app)
{
    const QLocale locale = programLocale();
    QLocale::setDefault(locale);
    if (locale.language() == QLocale::English)
        return true; // Qt's own texts are English
    auto *translator = new QTranslator(&app);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace app

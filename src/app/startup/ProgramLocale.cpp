/*
 * Settles which language Qt works in. The order of calls matters: settleEnvironmentLocale() before
 * Qt reads the system locale, then applyProgramLocale(), then restoreEnvironmentLocale(). The
 * first and the last share one saved copy of LC_ALL.
 */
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

namespace {
// wasSet keeps an unset LC_ALL apart from one set to an empty value, which value alone could not
// tell.
struct SavedVariable
{
    bool saved = false;
    bool wasSet = false;
    QByteArray value;
};
SavedVariable &savedLcAll()
{
    static SavedVariable variable;
    return variable;
}
} // namespace

bool settleEnvironmentLocale()
{
    // The variables Qt reads the system locale from, in the order it does.
    QString name;
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            break;
    }
    // Drops the encoding and the modifier: "de_DE.UTF-8@euro" becomes "de_DE" and is kept,
    // "C.UTF-8" becomes "C" and is replaced. QLocale also gives C for a name it does not know.
    const QString base = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    if (!name.isEmpty() && base != QLatin1String("POSIX") && QLocale(base).language() != QLocale::C)
        return false;
    SavedVariable &saved = savedLcAll();
    saved = {true, qEnvironmentVariableIsSet("LC_ALL"), qgetenv("LC_ALL")};
    qputenv("LC_ALL", "it_IT.UTF-8");
    return true;
}

void restoreEnvironmentLocale()
{
    SavedVariable &saved = savedLcAll();
    if (!saved.saved)
        return;
    if (saved.wasSet)
        qputenv("LC_ALL", saved.value);
    else
        qunsetenv("LC_ALL");
    // Clearing the record makes a second call do nothing, so a later change to LC_ALL is not
    // overwritten.
    saved = {};
}

bool applyProgramLocale(QCoreApplication &app)
{
    const QLocale locale = programLocale();
    QLocale::setDefault(locale);
    if (locale.language() == QLocale::English)
        return true; // Qt's own texts are English
    // Owned by the application, because an installed translator must outlive this function; one
    // that fails to load is deleted at once.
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

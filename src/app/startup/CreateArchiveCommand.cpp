#include "app/startup/CreateArchiveCommand.h"

#include "app/startup/ArchiveCheck.h"
#include "base/AppSettings.h"
#include "app/startup/PasswordPrompt.h"
#include "archive/ArchiveCreator.h"
#include "ui/KeyValidator.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

namespace CreateArchiveCommand {

// Tests emptiness, then length, then the characters, and reports the first problem found. With a
// limit of 10, an 11-character name is refused for its length before its characters are looked at.
QString loginTextProblem(const QString &label, const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("%1 mancante.").arg(label);
    if (text.size() > LoginFieldLength)
        return QStringLiteral("%1 troppo lungo: al massimo %2 caratteri, come nella finestra di accesso.")
            .arg(label).arg(LoginFieldLength);
    // The characters are tested after the case conversion, as the field would hold them, so small
    // letters are not refused for their case.
    const QString typed = loginText(text);
    for (const QChar c : typed) {
        // A result of 0 means that the field drops the key; the message names the first such
        // character.
        if (cKeyValidator::validate(LoginFieldTag, QString(), c.unicode(), QString()) == 0)
            return QStringLiteral("%1 non valido: il carattere \"%2\" non si può scrivere nella finestra di accesso "
                                  "(solo lettere senza accento e cifre).").arg(label, QString(c));
    }
    return QString();
}

QString loginText(const QString &text)
{
    return cKeyValidator::convertCase(LoginFieldTag, text);
}

int readAccountAndPlaces(const QString &user, const QString &municipalities, archive::NewArchive &spec, QTextStream &err)
{
    spec.userName = loginText(user);
    const QString password = app::readPassword(QStringLiteral("Password di accesso per %1: ").arg(spec.userName));
    if (const QString problem = loginTextProblem(QStringLiteral("Password di accesso"), password); !problem.isEmpty()) {
        err << problem << Qt::endl;
        return 2;
    }
    // The login window writes what is typed in capitals: the account is stored as it will be typed.
    spec.userPassword = loginText(password);
    if (spec.userPassword != password)
        err << "Nota: la finestra di accesso scrive in maiuscolo; la password è registrata come "
               "\"" << spec.userPassword << "\"." << Qt::endl;
    spec.municipalitiesFile = municipalities.isEmpty() ? AppSettings.ShippedDataFolder + QLatin1String("comuni.json") : municipalities;
    if (!QFileInfo::exists(spec.municipalitiesFile)) {
        err << "Elenco dei comuni non trovato: " << spec.municipalitiesFile << Qt::endl;
        return 1;
    }
    return 0;
}

bool handles(const QStringList &arguments)
{
    return arguments.contains(QLatin1String("--create-archive"));
}

int run(const QStringList &arguments, const QString &programFolder)
{
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("create-archive"), QStringLiteral("Crea un nuovo archivio."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("user"), QStringLiteral("Nome utente di accesso."), QStringLiteral("nome")});
    parser.addOption({QStringLiteral("municipalities"), QStringLiteral("Elenco dei comuni (JSON)."), QStringLiteral("file")});
    QTextStream err(stderr);
    if (!parser.parse(arguments)) {
        err << parser.errorText() << Qt::endl;
        return 2;
    }
    const QString file = parser.value(QStringLiteral("create-archive"));
    const QString user = parser.value(QStringLiteral("user")).trimmed();
    if (file.isEmpty() || user.isEmpty()) {
        err << "Uso: Odonix5 --create-archive FILE --user NOME [--municipalities FILE]" << Qt::endl;
        return 2;
    }
    if (const QString problem = loginTextProblem(QStringLiteral("Nome utente"), user); !problem.isEmpty()) {
        err << problem << Qt::endl;
        return 2;
    }
    fnLoadPreferences(programFolder);
    if (const QString unreadable = app::unreadableSettings(AppSettings.IniFile); !unreadable.isEmpty()) {
        err << unreadable << Qt::endl;
        return 1;
    }

    archive::NewArchive spec;
    spec.file = file;
    spec.archivePassword = AppSettings.archivePassword();
    if (const int refused = readAccountAndPlaces(user, parser.value(QStringLiteral("municipalities")), spec, err))
        return refused;
    QString error;
    if (!archive::createArchive(spec, &error)) {
        err << error << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace CreateArchiveCommand

/*
 * Builds the launcher's two message texts, choosing the wording by a switch over the language.
 * Each text is put together by lines() from literals, and names, codes and reasons are filled in
 * afterwards through numbered placeholders. English has no wording of its own and shares the
 * Italian one.
 */
#include "Messages.h"

#include <QStringList>

namespace varnexlu {
namespace {

// Each list element becomes one line of the message. Neighbouring literals without a comma between
// them are one element, so adding or dropping a comma changes the line breaks.
QString lines(std::initializer_list<const char *> parts)
{
    QStringList out;
    // The literals hold accented letters, so they are decoded as UTF-8 whatever the locale.
    for (const char *p : parts)
        out << QString::fromUtf8(p);
    return out.join(QLatin1Char('\n'));
}

} // namespace

QString notInstalledMessage(Language language, const QString &serviceName)
{
    switch (language) {
    case Language::Spanish:
        return lines({"Esta operación requiere una instalación anterior del servicio \"Varnex Live Update\" "
                      "distribuido con el programa.",
                      "Asegurarse de que el programa se haya instalado correctamente."});
    case Language::French:
        return lines({"Cette opération requiert l'installation préalable du service \"Varnex Live Update\" "
                      "distribué avec le programme.",
                      "S'assurer que le programme a bien été installé correctement."});
    case Language::German:
        return lines({"Diese Operation erfordert eine ältere Version des Programms\"Varnex Live Update\".",
                      "Bitte versichern Sie sich, dass das Produkt korrekt installiert wurde."});
    // Both leave the switch for the shared text below instead of returning.
    case Language::English:
    case Language::Italian:
        break;
    }
    // launch() switches to Italian for the second brand, so that brand's name arrives here through
    // serviceName.
    const QString name = language == Language::English ? firstBrand().serviceName : serviceName;
    return lines({"Questa operazione richiede una precedente installazione del servizio \"%1\" distribuito "
                  "con il programma.",
                  "Assicurarsi che il programma sia stato installato correttamente."})
        .arg(name);
}

QString cannotStartMessage(Language language, const QString &serviceName, int code, const QString &reason)
{
    // In every wording %1 is the service, %2 the code and %3 the reason, the order in which the
    // arg() call at the end supplies them. Code 2 with "No such file or directory" fills the last
    // two lines of the message.
    QString text;
    switch (language) {
    case Language::Spanish:
        text = lines({"No ha sido posible ejecutar el servicio \"%1\" distribuido con el programa.",
                      "El sistema operativo ha señalado el siguiente problema:", "%2", "%3"});
        break;
    case Language::French:
        text = lines({"Il n'a pas été possible d'activer le service \"%1\" distribué avec le programme.",
                      "Le système d'exploitation a signalé le problème suivant :", "%2", "%3"});
        break;
    case Language::German:
        text = lines({"Das Programm \"%1\" konnte nicht gestartet werden.",
                      "Das Betriebssystem hat folgenden Fehler gemeldet:", "%2", "%3"});
        break;
    case Language::English:
    case Language::Italian:
        text = lines({"Non è stato possibile eseguire il servizio \"%1\" distribuito con il programma.",
                      "Il sistema operativo ha segnalato il seguente problema:", "%2", "%3"});
        break;
    }
    // One pass over the placeholders, so a name or reason holding "%1" stays as it is.
    return text.arg(serviceName, QString::number(code), reason);
}

} // namespace varnexlu

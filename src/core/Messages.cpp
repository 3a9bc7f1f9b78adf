#include "core/Messages.h"

#include "base/IniFile.h"

#include <QHash>

namespace {

using MessageIcon = lang::MessageBoxText::Icon;
using MessageButtons = lang::MessageBoxText::Buttons;

enum class TitleStyle { Detail, Bracketed, Nominativo };

struct MessageSpec
{
    const char *section;
    const char *key;
    const char *text;
    MessageIcon icon;
    MessageButtons buttons;
    TitleStyle title;
};

constexpr const char *E = lang::SectionErrors;
constexpr const char *I = lang::SectionInformation;
constexpr const char *Q = lang::SectionQuestions;

const MessageSpec kMessages[] = {
    {E, msg::CampoOmesso, "Sono stati omessi uno o più campi obbligatori!", MessageIcon::Critical,
     MessageButtons::Ok, TitleStyle::Bracketed},
    {E, msg::Confronto, "Errore di confronto fra i campi!", MessageIcon::Critical, MessageButtons::Ok,
     TitleStyle::Bracketed},
    {E, msg::DocumentoDuplicato, "Numero e anno di competenza del documento già presenti in archivio!",
     MessageIcon::Critical, MessageButtons::Ok, TitleStyle::Detail},
    {E, msg::DocumentoEmesso,
     "Il documento è definitivo e non può essere eliminato! Per correggerlo emettere una nota di credito con Storna.",
     MessageIcon::Critical, MessageButtons::Ok, TitleStyle::Detail},
    {E, msg::NotaDiCredito,
     "La nota di credito si emette con Storna dal documento definitivo che corregge (una fattura o una ricevuta non "
     "ancora stornata)!",
     MessageIcon::Critical, MessageButtons::Ok, TitleStyle::Detail},
    {E, msg::FileNonTrovato, "File non trovato nella posizione specificata!", MessageIcon::Critical,
     MessageButtons::Ok, TitleStyle::Bracketed},
    {E, msg::FormatoDati, "Il formato dati non è valido o il valore non consentito!", MessageIcon::Critical,
     MessageButtons::Ok, TitleStyle::Bracketed},
    {E, msg::Nominativo, "Il nominativo appena inserito potrebbe essere già in archivio!", MessageIcon::Warning,
     MessageButtons::Ok, TitleStyle::Nominativo},
    {E, msg::NonRiuscita, "Operazione non riuscita!", MessageIcon::Critical, MessageButtons::Ok,
     TitleStyle::Bracketed},
    {E, msg::NonTrovato, "Record non trovato in archivio!", MessageIcon::Critical, MessageButtons::Ok,
     TitleStyle::Detail},
    {E, msg::OpzioniEmail,
     "Attenzione! I dati impostati in Preferenze Internet per l'invio dei messaggi non sono corretti!",
     MessageIcon::Critical, MessageButtons::Ok, TitleStyle::Detail},
    {E, msg::RecordDuplicato, "Record già presente in archivio!", MessageIcon::Critical, MessageButtons::Ok,
     TitleStyle::Detail},
    {E, msg::OperazioneInCorso, "Nel modulo specificato è in corso un'operazione di aggiornamento!",
     MessageIcon::Critical, MessageButtons::Ok, TitleStyle::Detail},
    {E, msg::RisoluzioneVideo, "Clinora 5 per poter funzionare necessita di una risoluzione minima di 800x600!",
     MessageIcon::Critical, MessageButtons::Ok, TitleStyle::Detail},
    {I, msg::Riavviare, "Per rendere effettive le modifiche sarà necessario riavviare l'applicazione!",
     MessageIcon::Information, MessageButtons::Ok, TitleStyle::Detail},
    {I, msg::Riuscita, "Operazione effettuata con successo!", MessageIcon::Information, MessageButtons::Ok,
     TitleStyle::Detail},
    {Q, msg::Annulla, "Attenzione! Possibile operazione in corso! Confermi la chiusura del modulo?",
     MessageIcon::Warning, MessageButtons::YesNo, TitleStyle::Detail},
    {Q, msg::CancellaCollaboratore,
     "L'anagrafica in cancellazione è un Collaboratore! E' possibile che vi siano degli appuntamenti "
     "associati! Continuare?",
     MessageIcon::Warning, MessageButtons::YesNo, TitleStyle::Detail},
    {Q, msg::Confermi, "Confermi l'operazione?", MessageIcon::Warning, MessageButtons::YesNo, TitleStyle::Detail},
    {Q, msg::DocumentoDefinitivo,
     "Il documento in uso è stato contrassegnato come Definitivo. Non sarà più possibile modificare questo "
     "documento e verranno automaticamente eseguite le operazioni di Carico/Scarico degli elementi associati!",
     MessageIcon::Warning, MessageButtons::YesNo, TitleStyle::Detail},
    {Q, msg::EliminaRighe,
     "Per emettere il documento specificato sarà necessario eliminare le righe di dettaglio! Confermi "
     "l'operazione?",
     MessageIcon::Warning, MessageButtons::YesNo, TitleStyle::Detail},
    {Q, msg::Esci, "Confermi l'uscita?", MessageIcon::Warning, MessageButtons::YesNo, TitleStyle::Detail},
};

struct ButtonSpec
{
    const char *key;
    const char *text;
};

const ButtonSpec kButtons[] = {
    {"Nuovo", "Nuovo"}, {"Modifica", "Modifica"}, {"Annulla", "Annulla"}, {"Salva", "Salva"},
    {"Elimina", "Elimina"}, {"Stampa", "Stampa"}, {"Primo", "Primo"}, {"Precedente", "Precedente"},
    {"Successivo", "Successivo"}, {"Ultimo", "Ultimo"}, {"Aiuto", "Aiuto"}, {"Chiudi", "Chiudi"},
    {"Acquisisci", "Acquisisci"}, {"Apri", "Apri"}, {"Cerca", "Cerca"},
    {"Documenti Fiscali", "Documenti Fiscali"}, {"Esegui", "Esegui"}, {"Incrementa", "Incrementa"},
    {"Inserisci", "Inserisci"}, {"Inventario", "Inventario"}, {"Invia", "Invia"}, {"Macro", "Macro"},
    {"OK", "OK"}, {"Proprieta", "Proprietà"}, {"Rimuovi", "Rimuovi"}, {"Seleziona", "Seleziona"},
    {"Visualizza", "Visualizza"}, {"Designer", "Designer"}, {"Decrementa", "Decrementa"}, {"Storna", "Storna"},
};

struct Table
{
    QHash<QString, QString> messages; // case-folded key -> text
    QHash<QString, QString> buttons;
};

Table builtInTable()
{
    Table t;
    for (const MessageSpec &m : kMessages)
        t.messages.insert(QString::fromUtf8(m.key).toCaseFolded(),
                          QString::fromUtf8(m.text).left(ini::MaxValueLength));
    for (const ButtonSpec &b : kButtons)
        t.buttons.insert(QString::fromUtf8(b.key).toCaseFolded(), QString::fromUtf8(b.text));
    return t;
}

Table &table()
{
    static Table t = builtInTable();
    return t;
}

const MessageSpec *findMessage(const QString &name)
{
    for (const MessageSpec &m : kMessages)
        if (name.compare(QString::fromUtf8(m.key), Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

const ButtonSpec *findButton(const QString &key)
{
    for (const ButtonSpec &b : kButtons)
        if (key.compare(QString::fromUtf8(b.key), Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

} // namespace

void fnLoadMessages(const QString &languageFile)
{
    const IniDocument doc = IniDocument::fromFile(languageFile);
    Table t;
    for (const MessageSpec &m : kMessages)
        t.messages.insert(QString::fromUtf8(m.key).toCaseFolded(),
                          doc.value(QString::fromUtf8(m.section), QString::fromUtf8(m.key),
                                    QString::fromUtf8(m.text)));
    const QString buttons = QString::fromUtf8(lang::SectionButtons);
    for (const ButtonSpec &b : kButtons)
        t.buttons.insert(QString::fromUtf8(b.key).toCaseFolded(),
                         doc.value(buttons, QString::fromUtf8(b.key), QString::fromUtf8(b.text)));
    table() = std::move(t);
}

std::optional<lang::MessageBoxText> lang::messageBox(const QString &message, const QString &detail,
                                                    const QString &reason)
{
    const MessageSpec *spec = findMessage(message);
    if (!spec)
        return std::nullopt;
    const QString product = QString::fromUtf8(lang::ProductTitle);
    const QString base = detail.isEmpty() ? product : detail;
    const QString text = fnMessageText(message);

    MessageBoxText box;
    box.icon = spec->icon;
    box.buttons = spec->buttons;
    switch (spec->title) {
    case TitleStyle::Nominativo:
        box.text = text + QLatin1String("\n\n") + base;
        box.title = product;
        break;
    case TitleStyle::Bracketed:
        box.text = text;
        box.title = QLatin1String("[ ") + base + QLatin1String(" ]");
        break;
    case TitleStyle::Detail:
        box.text = text;
        box.title = base;
        break;
    }
    if (!reason.isEmpty())
        box.text += QLatin1String("\n\n") + reason;
    return box;
}

QString fnButtonText(const QString &key)
{
    return table().buttons.value(key.toCaseFolded(), key);
}

QString fnMessageText(const QString &message)
{
    return table().messages.value(message.toCaseFolded());
}

QString fnExecuteTip(const QString &fieldLabel)
{
    return fnButtonText(QStringLiteral("Esegui")) + QLatin1String(" [") + fieldLabel + QLatin1Char(']');
}

QStringList lang::messageKeys()
{
    QStringList keys;
    for (const MessageSpec &m : kMessages)
        keys << QString::fromUtf8(m.key);
    return keys;
}

QStringList lang::buttonKeys()
{
    QStringList keys;
    for (const ButtonSpec &b : kButtons)
        keys << QString::fromUtf8(b.key);
    return keys;
}

QString lang::messageSection(const QString &message)
{
    const MessageSpec *m = findMessage(message);
    return m ? QString::fromUtf8(m->section) : QString();
}

QString lang::builtInMessage(const QString &message)
{
    const MessageSpec *m = findMessage(message);
    return m ? QString::fromUtf8(m->text) : QString();
}

QString lang::builtInButton(const QString &key)
{
    const ButtonSpec *b = findButton(key);
    return b ? QString::fromUtf8(b->text) : QString();
}

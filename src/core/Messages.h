#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The process-wide table of global messages and button captions, read once at start from the language
// file ("MSG ERRORI", "MSG INFORMAZIONI", "MSG RICHIESTE", "PULSANTI"), each text with its built-in
// Italian default. Until fnLoadMessages runs the table holds the built-in texts.
//
// A message is named by its key alone ("Campo Omesso", "Confermi"): keys are unique across the three
// message sections. Names are matched without regard to letter case, as the language file's keys are;
// the constants of namespace `msg` spell them.

namespace lang {
inline constexpr auto SectionErrors = "MSG ERRORI";
inline constexpr auto SectionInformation = "MSG INFORMAZIONI";
inline constexpr auto SectionQuestions = "MSG RICHIESTE";
inline constexpr auto SectionButtons = "PULSANTI";
inline constexpr auto WindowTitleKey = "Titolo Finestra";
inline constexpr auto ProductTitle = "Clinora 5";
}

namespace msg {
inline constexpr auto CampoOmesso = "Campo Omesso";
inline constexpr auto Confronto = "Confronto";
inline constexpr auto DocumentoDuplicato = "Documento Duplicato";
inline constexpr auto DocumentoEmesso = "Documento Emesso";
inline constexpr auto NotaDiCredito = "Nota di Credito";
inline constexpr auto FileNonTrovato = "File non Trovato";
inline constexpr auto FormatoDati = "Formato Dati";
inline constexpr auto Nominativo = "Nominativo";
inline constexpr auto NonRiuscita = "Non Riuscita";
inline constexpr auto NonTrovato = "Non Trovato";
inline constexpr auto OpzioniEmail = "Opzioni Email";
inline constexpr auto RecordDuplicato = "Record Duplicato";
inline constexpr auto OperazioneInCorso = "Operazione in Corso";
inline constexpr auto RisoluzioneVideo = "Risoluzione Video";
inline constexpr auto Riavviare = "Riavviare";
inline constexpr auto Riuscita = "Riuscita";
inline constexpr auto Annulla = "Annulla";
inline constexpr auto CancellaCollaboratore = "Cancella Collaboratore";
inline constexpr auto Confermi = "Confermi";
inline constexpr auto DocumentoDefinitivo = "Documento Definitivo";
inline constexpr auto EliminaRighe = "Elimina Righe";
inline constexpr auto Esci = "Esci";
}

// Fills the table from `languageFile`; a missing or unreadable file, section or key keeps the built-in
// text. Texts are cut at 254 characters.
void fnLoadMessages(const QString &languageFile);

// The caption of button `key` of section "PULSANTI" ("Salva", "Proprieta", ...); an unknown key
// answers with the key itself.
QString fnButtonText(const QString &key);

// The current text of a global message, empty for an unknown name.
QString fnMessageText(const QString &message);

// The tool tip of a small button that acts on a field: the "Esegui" caption + " [" + label + "]".
QString fnExecuteTip(const QString &fieldLabel);

namespace lang {
// The keys of the global table, in the language file's order.
QStringList messageKeys();
QStringList buttonKeys();
// The section of a message key ("MSG ERRORI", ...), empty for an unknown name.
QString messageSection(const QString &message);
// The built-in texts.
QString builtInMessage(const QString &message);
QString builtInButton(const QString &key);
// The box of the global message `message` with `detail` and `reason` (see fnMessage in
// ui/MessageService.h, which shows it); nothing for a name that is not in the table.
struct MessageBoxText
{
    enum class Icon { Critical, Warning, Information };
    enum class Buttons { Ok, YesNo };
    Icon icon = Icon::Critical;
    Buttons buttons = Buttons::Ok;
    QString title;
    QString text;
};
std::optional<MessageBoxText> messageBox(const QString &message, const QString &detail = QString(),
                                         const QString &reason = QString());
}

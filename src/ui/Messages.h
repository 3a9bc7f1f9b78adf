#pragma once

#include <QString>
#include <QStringList>

class QWidget;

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

// Shows the global message `message` with `detail` (see the header comment for naming) and returns
// 6 (Yes) or 7 (No) for a question, 1 after an information message, 0 after an error or warning and
// for a name that is not in the table (nothing is shown then). The title is the detail ("Clinora 5"
// when it is empty), in "[ ... ]" for the field and file errors; "Nominativo" shows its text, a blank
// line and the detail, titled "Clinora 5".
int fnMessage(const QString &message, const QString &detail = QString(), QWidget *parent = nullptr);
// The same with `reason` (why an operation failed: the disk full, the archive read-only) after the
// message's text and a blank line.
int fnMessageWithReason(const QString &message, const QString &detail, const QString &reason, QWidget *parent = nullptr);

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
}

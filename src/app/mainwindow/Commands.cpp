#include "app/mainwindow/Commands.h"

namespace app {

// The order of the rows is the order of the menus in the bar. The first column is what the command
// rows refer to in their second column, so a menu that is renamed here must be renamed in its
// commands too.
const QList<MenuDef> &menuDefs()
{
    static const QList<MenuDef> menus = {
        {"mnuFile", "popFile", "File", "&File"},
        {"mnuArchivi", "popArchivi", "Archivi", "&Archivi"},
        {"mnuGestionePazienti", "popGestionePazienti", "Gestione Pazienti", "&Gestione Pazienti"},
        {"mnuMagazzino", "popMagazzino", "Magazzino", "&Magazzino"},
        {"mnuCassa", "popCassa", "Cassa", "&Cassa"},
        {"mnuStrumenti", "popStrumenti", "Strumenti", "&Strumenti"},
        {"mnuPreferenze", "popPreferenze", "Preferenze", "&Preferenze"},
        {"mnuAiuto", "popAiuto", "Aiuto", "&?"},
    };
    return menus;
}

const QList<CommandDef> &commandDefs()
{
    using K = CommandKind;
    static const QList<CommandDef> commands = {
        {"mnuFLPrinterSetup", "mnuFile", "Imposta Stampante", "&Imposta Stampante", "gifImpostaPagina.gif", K::PrinterSetup, {}, true},
        {"mnuFLQuit", "mnuFile", "Esci", "&Esci", {}, K::Quit, {}, true},
        {"mnuARAnagrafiche", "mnuArchivi", "Anagrafiche", "&Anagrafiche", "gifAnagrafiche.gif", K::Document, "frmAnagrafiche", true},
        {"mnuARClassiVoci", "mnuArchivi", "Classi Voci", "C&lassi Voci", "gifClassi.gif", K::Document, "frmClassiVoci", false},
        {"mnuARMacro", "mnuArchivi", "Macro", "&Macro", "gifMacro.gif", K::Document, "frmMacro", true},
        {"mnuARVociDiListino", "mnuArchivi", "Voci di Listino", "&Voci di Listino", "gifVociDiListino.gif", K::Document, "frmVociDiListino", true},
        {"mnuARAliquoteIVA", "mnuArchivi", "Aliquote IVA", "Aliquote &I.V.A.", "gifAliquoteIVA.gif", K::Document, "frmAliquoteIVA", false},
        {"mnuARComuni", "mnuArchivi", "Comuni", "&Comuni", "gifComuni.gif", K::Document, "frmComuni", false},
        {"mnuARTitoliAnagrafici", "mnuArchivi", "Titoli Anagrafici", "&Titoli Anagrafici", "gifTitoli.gif", K::Document, "frmTitoliAnagrafici", false},
        {"mnuARUnitaDiMisura", "mnuArchivi", "Unita di Misura", "&Unità di Misura", "gifUnitaDiMisura.gif", K::Document, "frmUnitaDiMisura", false},
        {"mnuARTipiRichiamo", "mnuArchivi", "Tipi Richiamo", "Tipi &Richiamo", "gifClassi.gif", K::Document, "frmTipiRichiamo", false},
        {"mnuGPCartellaClinica", "mnuGestionePazienti", "Cartella Clinica", "&Cartella Clinica", "gifCartellaClinica.gif", K::Document, "frmCartellaClinica", true},
        {"mnuGPPrescrizioneMedica", "mnuGestionePazienti", "Prescrizione Medica", "&Prescrizione Medica", "gifPrescrizioneMedica.gif", K::Document, "frmPrescrizioneMedica", true},
        {"mnuMGMovimentazione", "mnuMagazzino", "Movimentazione", "&Movimentazione", "gifMovimentazione.gif", K::Dialog, "frmCaricoScarico", true},
        {"mnuMGSituazioneScorte", "mnuMagazzino", "Situazione Scorte", "&Situazione Scorte", "gifSituazioneScorte.gif", K::Dialog, "frmSottoscorta", true},
        {"mnuCSDocumentiFiscali", "mnuCassa", "Documenti Fiscali", "&Documenti Fiscali", "gifDocumentiFiscali.gif", K::Document, "frmDocumentiFiscali", true},
        {"mnuCSMovimentiCassa", "mnuCassa", "Movimenti Cassa", "&Movimenti Cassa", "gifMovimentiCassa.gif", K::Document, "frmMovimentiCassa", true},
        {"mnuCSInvioSpeseSanitarie", "mnuCassa", "Invio Spese Sanitarie", "&Invio Spese Sanitarie", "gifDocumentiFiscali.gif", K::Document, "frmInvioSpeseSanitarie", false},
        {"mnuSTAgenda", "mnuStrumenti", "Agenda", "&Agenda", "gifAgenda.gif", K::Document, "frmAgendaAppuntamenti", true},
        {"mnuSTEMailer", "mnuStrumenti", "EMailer", "&E-Mailer", "gifEMailer.gif", K::Document, "frmEMailer", true},
        {"mnuSTRichiami", "mnuStrumenti", "Richiami", "Ric&hiami", "gifAgenda.gif", K::Dialog, "frmRichiami", false},
        {"mnuSTPromemoria", "mnuStrumenti", "Promemoria", "&Promemoria Appuntamenti", "gifEMailer.gif", K::Dialog, "frmPromemoria", false},
        {"mnuSTRubrica", "mnuStrumenti", "Rubrica", "&Rubrica", "gifRubrica.gif", K::Document, "frmRubrica", true},
        {"mnuSTStatistiche", "mnuStrumenti", "Statistiche", "&Statistiche", "gifStatistiche.gif", K::Document, "frmStatistiche", true},
        {"mnuPFAzienda", "mnuPreferenze", "Studio", "&Studio", "gifAzienda.gif", K::Document, "frmAzienda", false},
        {"mnuPFInternet", "mnuPreferenze", "Internet", "&Internet", "gifInternet.gif", K::Dialog, "frmPrfEMail", false},
        {"mnuPFPercorsi", "mnuPreferenze", "Percorsi", "&Percorsi", "gifPercorsi.gif", K::Dialog, "frmPrfPercorsi", false},
        {"mnuPFProgressivi", "mnuPreferenze", "Progressivi", "P&rogressivi", "gifProgressivi.gif", K::Dialog, "frmPrfProgressivi", false},
        {"mnuPFCopieDiSicurezza", "mnuPreferenze", "Copie di Sicurezza", "&Copie di Sicurezza", "gifPercorsi.gif", K::Dialog, "frmCopieDiSicurezza", false},
        {"mnuPFModelliMessaggio", "mnuPreferenze", "Modelli Messaggi", "&Modelli Messaggi", "gifEMailer.gif", K::Document, "frmModelliMessaggio", false},
        {"mnuPFRegistroAttivita", "mnuPreferenze", "Registro Attivita", "&Registro Attività", "gifAzienda.gif", K::Dialog, "frmRegistroAttivita", false},
        {"mnuPFSistemaTS", "mnuPreferenze", "Sistema TS", "Sistema &TS", "gifAzienda.gif", K::Dialog, "frmPrfSistemaTS", false},
        {"mnuHLGuidaInLinea", "mnuAiuto", "Guida in Linea", "&Guida in Linea", "gifGuidaInLinea.gif", K::Help, "finestra_principale.html", false},
        {"mnuHLSommario", "mnuAiuto", "Sommario", "&Sommario", "gifSommario.gif", K::Help, "INDEX.HTML", false},
        {"mnuHLLiveUpdate", "mnuAiuto", "Live Update", "&Varnex Live Update", "gifLiveUpdate.gif", K::LiveUpdate, {}, false},
        {"mnuHLInformazioni", "mnuAiuto", "Informazioni Su", "&Informazioni su...", {}, K::Dialog, "frmAboutBox", false},
    };
    return commands;
}

// The result points into the static list, so it stays valid for the life of the program and must
// not be deleted. An unknown name gives null, which fnDispatch takes as nothing to do.
const CommandDef *findCommand(const QString &name)
{
    // The comparison is exact and case-sensitive, and the first match wins, so a second row with
    // the same name would never be found here.
    for (const CommandDef &c : commandDefs())
        if (c.name == name)
            return &c;
    return nullptr;
}

// buildToolbar makes one button per name and one separator per empty string. Captions and icons
// arrive later through commandDefs, so a name without a row there would stay a blank button that
// does nothing when clicked.
QStringList toolbarLayout()
{
    // Each name here belongs to a row marked true in its last column. Setup and quit stand alone
    // between separators, which keeps quit apart from the buttons in daily use.
    return {"mnuARAnagrafiche", "mnuARMacro", "mnuARVociDiListino", "",
            "mnuGPCartellaClinica", "mnuGPPrescrizioneMedica", "",
            "mnuMGMovimentazione", "mnuMGSituazioneScorte", "",
            "mnuCSDocumentiFiscali", "mnuCSMovimentiCassa", "",
            "mnuSTAgenda", "mnuSTEMailer", "mnuSTRubrica", "mnuSTStatistiche", "",
            "mnuFLPrinterSetup", "", "mnuFLQuit"};
}

} // namespace app

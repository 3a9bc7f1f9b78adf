#include "registry/reference/ui/frmTitoliAnagrafici.h"

#include "registry/reference/ui/ReferencePrint.h"

FormSpec frmTitoliAnagrafici::spec()
{
    FormSpec s;
    s.name = QStringLiteral("frmTitoliAnagrafici");
    s.table = QStringLiteral("tblTitoli");
    s.title = QStringLiteral("Titoli Anagrafici");
    s.iconFile = QStringLiteral("gifTitoli.gif");
    s.helpPage = QStringLiteral("titoli.html");
    s.reportFile = QStringLiteral("titoli.lst");
    s.findByCode = true;
    s.saveQuestionOptional = true; // nothing is lost by saving a reference row
    s.fields = {
        FieldSpec::key(QStringLiteral("IDTitolo")),
        FieldSpec::line(QStringLiteral("txtDescrizione"), QStringLiteral("sDescrizione"), QStringLiteral("Standard"), 30,
                        QStringLiteral("Descrizione")).required().bold(),
        FieldSpec::memo(QStringLiteral("txtNote"), QStringLiteral("sNote"), QStringLiteral("Standard"), 255,
                        QStringLiteral("Note")),
    };
    s.gridColumns = {{QStringLiteral("IDTitolo"), QStringLiteral("Codice")},
                     {QStringLiteral("sDescrizione"), QStringLiteral("Descrizione")}};
    return s;
}

// Stampa: every row of the list.
void frmTitoliAnagrafici::fnPrint(bool designer)
{
    static const registry::ReferencePrint print{
        reports::printtable::Titoli, "TIT", registry::ReferencePrint::Rows::All,
        {{"Descrizione", "sDescrizione"}}};
    registry::fnPrintReference(*this, print, designer);
}

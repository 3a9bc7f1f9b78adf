#include "registry/reference/ui/frmAliquoteIVA.h"

#include "registry/reference/ui/ReferencePrint.h"

FormSpec frmAliquoteIVA::spec()
{
    FormSpec s;
    s.name = QStringLiteral("frmAliquoteIVA");
    s.table = QStringLiteral("tblAliquoteIVA");
    s.title = QStringLiteral("Aliquote I.V.A.");
    s.iconFile = QStringLiteral("gifAliquoteIVA.gif");
    s.helpPage = QStringLiteral("aliquote_iva.html");
    s.reportFile = QStringLiteral("aliquote_iva.lst");
    s.findByCode = true;
    s.saveQuestionOptional = true; // nothing is lost by saving a reference row
    s.fields = {
        FieldSpec::key(QStringLiteral("IDAliquotaIVA")).at(0, 0),
        FieldSpec::line(QStringLiteral("txtDescrizione"), QStringLiteral("sDescrizione"), QStringLiteral("Standard"), 30,
                        QStringLiteral("Descrizione")).required().bold().at(1, 0),
        FieldSpec::line(QStringLiteral("txtPercentuale"), QStringLiteral("dPercentuale"), QStringLiteral("Integer"), 2,
                        QStringLiteral("Percentuale")).numeric().centred().at(1, 1),
        FieldSpec::memo(QStringLiteral("txtNote"), QStringLiteral("sNote"), QStringLiteral("Standard"), 255,
                        QStringLiteral("Note")).at(2, 0, 1, 2),
    };
    s.gridColumns = {{QStringLiteral("IDAliquotaIVA"), QStringLiteral("Codice")},
                     {QStringLiteral("sDescrizione"), QStringLiteral("Descrizione")},
                     {QStringLiteral("dPercentuale"), QStringLiteral("Percentuale")}};
    return s;
}

// Stampa: every row of the list.
void frmAliquoteIVA::fnPrint(bool designer)
{
    static const registry::ReferencePrint print{
        reports::printtable::AliquoteIVA, "ALI", registry::ReferencePrint::Rows::All,
        {{"Descrizione", "sDescrizione"}, {"Percentuale", "dPercentuale"}}};
    registry::fnPrintReference(*this, print, designer);
}

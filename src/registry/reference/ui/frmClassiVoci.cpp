#include "registry/reference/ui/frmClassiVoci.h"

#include "registry/reference/ui/ReferencePrint.h"

FormSpec frmClassiVoci::spec()
{
    FormSpec s;
    s.name = QStringLiteral("frmClassiVoci");
    s.table = QStringLiteral("tblClassi");
    s.title = QStringLiteral("Classi Voci");
    s.iconFile = QStringLiteral("gifClassi.gif");
    s.helpPage = QStringLiteral("classi.html");
    s.reportFile = QStringLiteral("classi.lst");
    s.findByCode = true;
    s.saveQuestionOptional = true; // nothing is lost by saving a reference row
    s.fields = {
        FieldSpec::key(QStringLiteral("IDClasse")),
        FieldSpec::line(QStringLiteral("txtDescrizione"), QStringLiteral("sDescrizione"), QStringLiteral("Standard"), 30,
                        QStringLiteral("Descrizione")).required().bold(),
        FieldSpec::memo(QStringLiteral("txtNote"), QStringLiteral("sNote"), QStringLiteral("Standard"), 255,
                        QStringLiteral("Note")),
        FieldSpec::check(QStringLiteral("chkLocked"), QStringLiteral("bLocked")).hidden(),
    };
    s.gridColumns = {{QStringLiteral("IDClasse"), QStringLiteral("Codice")},
                     {QStringLiteral("sDescrizione"), QStringLiteral("Descrizione")}};
    return s;
}

bool frmClassiVoci::isLocked() const
{
    return dcMain.hasCurrent() && dcMain.value(QStringLiteral("bLocked")).toBool();
}

void frmClassiVoci::fnSetButtons()
{
    RecordForm::fnSetButtons();
    if (Operation() == 0 && isLocked()) {
        setButtonState(QStringLiteral("Modifica"), false);
        setButtonState(QStringLiteral("Elimina"), false);
    }
}

// Stampa: every row of the list.
void frmClassiVoci::fnPrint(bool designer)
{
    static const registry::ReferencePrint print{
        reports::printtable::Classi, "CLA", registry::ReferencePrint::Rows::All,
        {{"Descrizione", "sDescrizione"}}};
    registry::fnPrintReference(*this, print, designer);
}

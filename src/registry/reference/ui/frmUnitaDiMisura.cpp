#include "registry/reference/ui/frmUnitaDiMisura.h"

#include "registry/reference/ui/ReferencePrint.h"

FormSpec frmUnitaDiMisura::spec()
{
    FormSpec s;
    s.name = QStringLiteral("frmUnitaDiMisura");
    s.table = QStringLiteral("tblUnitaDiMisura");
    s.title = QStringLiteral("Unità di Misura");
    s.iconFile = QStringLiteral("gifUnitaDiMisura.gif");
    s.helpPage = QStringLiteral("unita_di_misura.html");
    s.reportFile = QStringLiteral("unita_di_misura.lst");
    s.findByCode = true;
    s.saveQuestionOptional = true; // nothing is lost by saving a reference row
    s.fields = {
        FieldSpec::key(QStringLiteral("IDUnitaDiMisura")).at(0, 0),
        FieldSpec::line(QStringLiteral("txtDescrizione"), QStringLiteral("sDescrizione"), QStringLiteral("Standard"), 30,
                        QStringLiteral("Descrizione")).required().at(1, 0),
        FieldSpec::line(QStringLiteral("txtAbbreviazione"), QStringLiteral("sAbbreviazione"), QStringLiteral("UCase"), 2,
                        QStringLiteral("ABBREVIAZIONE"), QStringLiteral("Abbreviazione")).required().centred().at(1, 1),
        FieldSpec::memo(QStringLiteral("txtNote"), QStringLiteral("sNote"), QStringLiteral("Standard"), 255,
                        QStringLiteral("Note")).at(2, 0, 1, 2),
    };
    s.gridColumns = {{QStringLiteral("IDUnitaDiMisura"), QStringLiteral("Codice")},
                     {QStringLiteral("sDescrizione"), QStringLiteral("Descrizione")},
                     {QStringLiteral("sAbbreviazione"), QStringLiteral("ABBREVIAZIONE"), QStringLiteral("Abbreviazione")}};
    return s;
}

// Stampa: every row of the list.
void frmUnitaDiMisura::fnPrint(bool designer)
{
    static const registry::ReferencePrint print{
        reports::printtable::UnitaDiMisura, "UM", registry::ReferencePrint::Rows::All,
        {{"Descrizione", "sDescrizione"}, {"Abbreviazione", "sAbbreviazione"}}};
    registry::fnPrintReference(*this, print, designer);
}

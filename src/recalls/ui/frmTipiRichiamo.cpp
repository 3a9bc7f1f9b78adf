#include "recalls/ui/frmTipiRichiamo.h"

FormSpec frmTipiRichiamo::spec()
{
    FormSpec s;
    s.name = QStringLiteral("frmTipiRichiamo");
    s.table = QStringLiteral("tblTipiRichiamo");
    s.title = QStringLiteral("Tipi Richiamo");
    s.iconFile = QStringLiteral("gifClassi.gif");
    s.helpPage = QStringLiteral("tipi_richiamo.html");
    s.findByCode = true;
    s.saveQuestionOptional = true; // nothing is lost by saving a reference row
    s.fields = {
        FieldSpec::key(QStringLiteral("IDTipoRichiamo")),
        FieldSpec::line(QStringLiteral("txtDescrizione"), QStringLiteral("sDescrizione"), QStringLiteral("Standard"), 30,
                        QStringLiteral("Descrizione")).required().bold(),
        FieldSpec::line(QStringLiteral("txtMesi"), QStringLiteral("lMesi"), QStringLiteral("Integer"), 3, QStringLiteral("Mesi"),
                        QStringLiteral("Intervallo (mesi)")).numeric().centred(),
        FieldSpec::combo(QStringLiteral("cmbClasse"), QStringLiteral("IDClasse"), QStringLiteral("Classe"),
                         QStringLiteral("Classe delle prestazioni"))
            .listFrom(QStringLiteral("tblClassi"), QStringLiteral("IDClasse"), QStringLiteral("sDescrizione")),
        FieldSpec::memo(QStringLiteral("txtNote"), QStringLiteral("sNote"), QStringLiteral("Standard"), 255,
                        QStringLiteral("Note")),
    };
    s.gridColumns = {{QStringLiteral("IDTipoRichiamo"), QStringLiteral("Codice")},
                     {QStringLiteral("sDescrizione"), QStringLiteral("Descrizione")},
                     {QStringLiteral("lMesi"), QStringLiteral("Mesi"), QStringLiteral("Intervallo (mesi)")}};
    return s;
}

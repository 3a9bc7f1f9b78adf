#include "recalls/ui/frmModelliMessaggio.h"

FormSpec frmModelliMessaggio::spec()
{
    FormSpec s;
    s.name = QStringLiteral("frmModelliMessaggio");
    s.table = QStringLiteral("tblModelliMessaggio");
    s.title = QStringLiteral("Modelli Messaggi");
    s.iconFile = QStringLiteral("gifEMailer.gif");
    s.helpPage = QStringLiteral("promemoria.html");
    s.saveQuestionOptional = true;
    s.fields = {
        FieldSpec::key(QStringLiteral("IDModelloMessaggio")),
        FieldSpec::line(QStringLiteral("txtDescrizione"), QStringLiteral("sDescrizione"), QStringLiteral("Standard"), 50,
                        QStringLiteral("Descrizione")).required().bold(),
        FieldSpec::line(QStringLiteral("txtOggetto"), QStringLiteral("sOggetto"), QStringLiteral("Standard"), 255,
                        QStringLiteral("Oggetto")).required(),
        FieldSpec::memo(QStringLiteral("txtCorpo"), QStringLiteral("sCorpo"), QStringLiteral("Standard"), 0,
                        QStringLiteral("Corpo"), QStringLiteral("Testo")).required(),
    };
    s.gridColumns = {{QStringLiteral("IDModelloMessaggio"), QStringLiteral("Codice")},
                     {QStringLiteral("sDescrizione"), QStringLiteral("Descrizione")},
                     {QStringLiteral("sOggetto"), QStringLiteral("Oggetto")}};
    return s;
}

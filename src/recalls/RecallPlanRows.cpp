#include "recalls/RecallPlanRows.h"

#include "base/Values.h"
#include "core/LanguageSection.h"
#include "recalls/RecallStore.h"

namespace recalls {

QStringList planListHeadings(const QString &languageFile)
{
    const core::LanguageSection lang(QStringLiteral("Richiami"), languageFile);
    return {lang.text("Tipo Richiamo", "Richiamo"), lang.text("Ultimo", "Ultima volta"), lang.text("Prossimo", "Prossimo"),
            lang.text("Contatto", "Contattato")};
}

QList<QStringList> planListRows(Connection *connection, qint32 patient)
{
    QList<QStringList> rows;
    if (!connection || patient <= 0)
        return rows;
    for (const RecallPlan &p : RecallStore::plansOf(*connection, patient)) {
        QString contact = values::formatDate(p.contacted);
        if (!p.contactNote.trimmed().isEmpty())
            contact += (contact.isEmpty() ? QString() : QStringLiteral(" - ")) + p.contactNote.trimmed();
        rows << QStringList{p.kindName, values::formatDate(p.last), values::formatDate(p.next), contact};
    }
    return rows;
}

} // namespace recalls

#include "registry/reference/ui/ReferencePrint.h"

#include "ui/forms/RecordForm.h"

namespace registry {

reports::PrintCommand::Result fnPrintReference(RecordForm &form, const ReferencePrint &print, bool designer)
{
    DataSource &dc = form.dcMain;
    const QString keyField = dc.keyField();
    const QVariant shownKey = dc.value(keyField);

    reports::PrintCommand command(form.formSpec().reportFile, QString::fromLatin1(print.table),
                                  QString::fromLatin1(print.prefix));
    command.begin();

    auto stage = [&](int row) {
        const QVariant key = dc.rowValue(row, keyField);
        QVariantHash values{{QStringLiteral("ID"), key}, {QStringLiteral("Codice"), key}};
        for (const PrintColumn &c : print.columns)
            values.insert(QString::fromLatin1(c.column), dc.rowValue(row, QString::fromLatin1(c.field)));
        command.addRow(values);
    };
    if (print.rows == ReferencePrint::Rows::Shown) {
        if (dc.hasCurrent())
            stage(dc.position());
    } else {
        for (int row = 0; row < dc.recordCount(); ++row)
            stage(row);
    }
    form.fnCallFindRecord(shownKey);

    return command.run(designer ? Qt::ShiftModifier : Qt::NoModifier, &form);
}

} // namespace registry

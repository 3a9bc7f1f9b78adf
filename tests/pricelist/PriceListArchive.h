#pragma once

#include "archive/ArchiveFixture.h"
#include "archive/ArchiveSnapshot.h"
#include "archive/FreeKeys.h"

#include <QStringList>

// Rows of the price list and a copy of tables to compare an archive with after a broken save.
namespace pricelisttest {

struct Item
{
    int key;
    QString internalCode;
    QString barcode;
    int classKey;
    QString description;
    double price = 0;
    double stock1 = 0, stock2 = 0, stock3 = 0, minimum = 0;
    int vatKey = 1, unitKey = 1;
};

inline bool insertItem(Connection &c, const Item &i)
{
    auto text = [](const QString &s) { return s.isNull() ? QVariant() : QVariant(s); };
    return c.execute(QStringLiteral("INSERT INTO [tblVociDiListino] ([IDVoceDiListino], [sCodiceInterno], [sCodiceABarre], [IDClasse], "
                                    "[sDescrizione], [dPrezzo], [dScorta1], [dScorta2], [dScorta3], [dMinima], [IDAliquotaIVA], "
                                    "[IDUnitaDiMisura]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {i.key, text(i.internalCode), text(i.barcode), i.classKey, i.description, i.price, i.stock1, i.stock2,
                      i.stock3, i.minimum, i.vatKey, i.unitKey});
}

// Every row of `table` in key order, one text per row.
inline QStringList rows(Connection &c, const QString &table)
{
    ResultSet rs;
    if (!c.query(QStringLiteral("SELECT * FROM [%1] ORDER BY 1, 2").arg(table), rs))
        return {QStringLiteral("unreadable")};
    QStringList out;
    for (const auto &r : std::as_const(rs.rows)) {
        QStringList cells;
        for (const QVariant &v : r)
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The rows of the tables and of the archive's own free-key ranges.
inline archivetest::TableRows snapshot(Connection &c, const QStringList &tables)
{
    return archivetest::archiveRows(c, tables + QStringList{freekeys::tableName()});
}

} // namespace pricelisttest

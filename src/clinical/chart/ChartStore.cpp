/*
 * Reads and rewrites the treatments, X-rays and diary entries that hang from a chart, and lists
 * the charts themselves. Saving replaces rows instead of updating them: within one transaction
 * each table's rows are deleted, new keys are drawn through RowKeys and the list is inserted
 * again. Stored keys held by the caller are therefore out of date after a save and should be read
 * afresh. The readers answer a failed query with an empty list, while the writers report failure
 * as false.
 */
#include "clinical/chart/ChartStore.h"

#include "archive/Connection.h"
#include "archive/Transaction.h"
#include "archive/ArchiveHelpers.h"

namespace clinical {
namespace ChartStore {

namespace {

// An invalid date is bound as a null value, which the readers turn back into an invalid QDate.
QVariant dateOrNull(const QDate &date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

// The keys of a table's new rows, asked after its stored rows went, so the freed keys are taken again
// lowest first: all at once from the key source, or row by row from fnNextKey.
class RowKeys
{
public:
    RowKeys(Connection &c, const QString &table, int count, const KeySource &source)
        : m_c(c), m_table(table)
    {
        // With no source, or no rows to write, nothing is asked here and ok() stays true.
        if (source && count > 0) {
            m_keys = source(c, table, count);
            // The batch must match the request exactly: four keys for five rows fail the save
            // before any of those rows is inserted.
            m_ok = m_keys.size() == count;
            m_batch = true;
        }
    }
    bool ok() const { return m_ok; }
    bool take(int row, qint32 &key)
    {
        // value() gives 0 for a row beyond the batch, and the test below turns that into a
        // failure. Without a batch, one key is asked per call, and writeChildren inserts each row
        // before asking for the next.
        key = m_batch ? m_keys.value(row) : fnNextKey(m_c, m_table);
        return key > 0;
    }

private:
    Connection &m_c;
    QString m_table;
    QVector<qint32> m_keys;
    bool m_ok = true;
    bool m_batch = false;
};

} // namespace

QList<TreatmentEntry> readTreatments(Connection &c, qint32 chart, bool invoiced)
{
    QList<TreatmentEntry> out;
    ResultSet rs;
    // A chart not saved yet has no rows, so the query is skipped. An empty result can also mean
    // that the query failed; the caller cannot tell the two apart.
    if (chart <= 0
        || !c.query(QStringLiteral("SELECT [IDPrestazione], [IDVoceDiListino], [sCodiceInterno], [sDescrizione], [dPrezzo], "
                                   "[dQuantita], [dTotale], [sCodiceABarre], [IDUnitaDiMisura], [IDAliquotaIVA], [sNote] "
                                   "FROM [tblPrestazioni] WHERE [IDCartellaClinica] = ? AND [bFatturato] = %1 "
                                   "ORDER BY [IDPrestazione]")
                        .arg(invoiced ? QLatin1String("True") : QLatin1String("False")),
                    rs, {chart}))
        return out;
    out.reserve(rs.rows.size());
    for (const QVector<QVariant> &row : std::as_const(rs.rows)) {
        // Values are taken by position, so the indexes must change together with the column list
        // above. The line's rowKey is not filled here.
        TreatmentEntry t;
        t.key = row.at(0).toInt();
        // The query has already filtered on this flag, so the argument stands for the column.
        t.invoiced = invoiced;
        t.line.itemKey = row.at(1).toInt();
        t.line.internalCode = row.at(2).toString();
        t.line.description = row.at(3).toString();
        t.line.price = row.at(4).toDouble();
        t.line.quantity = row.at(5).toDouble();
        t.line.total = row.at(6).toDouble();
        t.line.barcode = row.at(7).toString();
        t.line.unitKey = row.at(8).toInt();
        t.line.vatKey = row.at(9).toInt();
        t.line.notes = row.at(10).toString();
        out << t;
    }
    return out;
}

QList<XrayEntry> readXrays(Connection &c, qint32 chart)
{
    QList<XrayEntry> out;
    ResultSet rs;
    if (chart <= 0
        || !c.query(QStringLiteral("SELECT [IDLastra], [sNumeroLastra], [sDescrizione], [sNote], [sImmagine], [dtData] "
                                   "FROM [tblLastre] WHERE [IDCartellaClinica] = ? ORDER BY [IDLastra]"),
                    rs, {chart}))
        return out;
    out.reserve(rs.rows.size());
    for (const QVector<QVariant> &row : std::as_const(rs.rows)) {
        XrayEntry x;
        x.key = row.at(0).toInt();
        x.number = row.at(1).toString();
        x.description = row.at(2).toString();
        x.notes = row.at(3).toString();
        x.image = row.at(4).toString();
        x.date = row.at(5).toDate();
        out << x;
    }
    return out;
}

// Entries come by date and, within one day, by key, so the order can differ from that of the list
// last saved.
QList<DiaryEntry> readDiary(Connection &c, qint32 chart)
{
    QList<DiaryEntry> out;
    ResultSet rs;
    if (chart <= 0
        || !c.query(QStringLiteral("SELECT [IDDiario], [sDescrizione], [sNote], [dtData] FROM [tblDiario] "
                                   "WHERE [IDCartellaClinica] = ? ORDER BY [dtData], [IDDiario]"),
                    rs, {chart}))
        return out;
    out.reserve(rs.rows.size());
    for (const QVector<QVariant> &row : std::as_const(rs.rows)) {
        DiaryEntry d;
        d.key = row.at(0).toInt();
        d.description = row.at(1).toString();
        d.notes = row.at(2).toString();
        d.date = row.at(3).toDate();
        out << d;
    }
    return out;
}

// Replaces the chart's children with the given lists; an empty list leaves that table with no rows
// for the chart, invoiced treatments aside. The keys inside the entries are ignored. The
// treatments must be the ones not invoiced: an invoiced entry passed here would be stored a second
// time as not invoiced. Each failure returns before commit().
bool writeChildren(Connection &c, qint32 chart, qint32 patient, const ChartChildren &children, const KeySource &keys)
{
    if (chart <= 0)
        return false;
    Transaction tx(c);
    if (!tx.isActive())
        return false;

    // Invoiced treatments are left in place with their keys.
    if (!c.execute(QStringLiteral("DELETE FROM [tblPrestazioni] WHERE [IDCartellaClinica] = ? AND [bFatturato] = False"),
                   {chart}))
        return false;
    qint32 key = 0;
    // Constructed after the delete on purpose, since a batch is drawn in the constructor and could
    // not otherwise reuse the keys just freed.
    RowKeys treatmentKeys(c, QStringLiteral("tblPrestazioni"), int(children.treatments.size()), keys);
    if (!treatmentKeys.ok())
        return false;
    // The fiscal document 0 and the False flag are written as constants, leaving thirteen
    // placeholders to match the thirteen values bound below.
    const QString treatment = QStringLiteral(
        "INSERT INTO [tblPrestazioni] ([IDPrestazione], [IDCartellaClinica], [IDVoceDiListino], [IDPaziente], "
        "[IDDocumentoFiscale], [sCodiceInterno], [sDescrizione], [dPrezzo], [dQuantita], [dTotale], [sCodiceABarre], "
        "[IDUnitaDiMisura], [IDAliquotaIVA], [sNote], [bFatturato]) VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, False)");
    // Rows take their keys in list order, and readTreatments sorts by key, so the order on screen
    // survives a reload as long as the keys come in ascending order.
    for (int i = 0; i < children.treatments.size(); ++i) {
        const LineValues &l = children.treatments.at(i).line;
        if (!treatmentKeys.take(i, key))
            return false;
        if (!c.execute(treatment, {key, chart, l.itemKey, patient, l.internalCode, l.description, l.price, l.quantity,
                                   l.total, l.barcode, l.unitKey, l.vatKey, l.notes}))
            return false;
    }

    if (!c.execute(QStringLiteral("DELETE FROM [tblLastre] WHERE [IDCartellaClinica] = ?"), {chart}))
        return false;
    RowKeys xrayKeys(c, QStringLiteral("tblLastre"), int(children.xrays.size()), keys);
    if (!xrayKeys.ok())
        return false;
    // This table gets no patient column, unlike the other two.
    const QString xray = QStringLiteral("INSERT INTO [tblLastre] ([IDLastra], [IDCartellaClinica], [sNumeroLastra], "
                                        "[sDescrizione], [sNote], [sImmagine], [dtData]) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < children.xrays.size(); ++i) {
        const XrayEntry &x = children.xrays.at(i);
        if (!xrayKeys.take(i, key))
            return false;
        if (!c.execute(xray, {key, chart, x.number, x.description, x.notes, x.image, dateOrNull(x.date)}))
            return false;
    }

    if (!c.execute(QStringLiteral("DELETE FROM [tblDiario] WHERE [IDCartellaClinica] = ?"), {chart}))
        return false;
    RowKeys diaryKeys(c, QStringLiteral("tblDiario"), int(children.diary.size()), keys);
    if (!diaryKeys.ok())
        return false;
    const QString diary = QStringLiteral("INSERT INTO [tblDiario] ([IDDiario], [IDPaziente], [IDCartellaClinica], "
                                         "[dtData], [sDescrizione], [sNote]) VALUES (?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < children.diary.size(); ++i) {
        const DiaryEntry &d = children.diary.at(i);
        if (!diaryKeys.take(i, key))
            return false;
        // Patient comes before chart here, the reverse of the treatments. Both are plain integers,
        // so the compiler would not notice a swap.
        if (!c.execute(diary, {key, patient, chart, dateOrNull(d.date), d.description, d.notes}))
            return false;
    }
    return tx.commit();
}

// Removes invoiced treatments as well, unlike writeChildren. The chart's own record is not
// touched.
bool deleteChildren(Connection &c, qint32 chart)
{
    Transaction tx(c);
    if (!tx.isActive())
        return false;
    // A table name cannot be bound as a parameter, so it is put into the text from this fixed
    // list; the chart key is bound.
    for (const char *table : {"tblPrestazioni", "tblDiario", "tblLastre"})
        if (!c.execute(QStringLiteral("DELETE FROM [%1] WHERE [IDCartellaClinica] = ?").arg(QLatin1String(table)), {chart}))
            return false;
    return tx.commit();
}

QList<ChartSummary> findCharts(Connection &c, qint32 patient)
{
    QList<ChartSummary> out;
    ResultSet rs;
    QString sql = QStringLiteral("SELECT [IDCartellaClinica], [sCodiceInterno], [dtData], [IDPaziente] FROM [tblCartelleCliniche]");
    QVariantList params;
    // A patient of zero or less means no filter, and the charts of all patients are listed.
    if (patient > 0) {
        sql += QLatin1String(" WHERE [IDPaziente] = ?");
        params << patient;
    }
    if (!c.query(sql + QLatin1String(" ORDER BY [IDCartellaClinica]"), rs, params))
        return out;
    // The braces fill ChartSummary in the order its fields are declared, so reordering that struct
    // or the SELECT would mix up the values.
    for (const QVector<QVariant> &row : std::as_const(rs.rows))
        out << ChartSummary{row.at(0).toInt(), row.at(1).toString(), row.at(2).toDate(), row.at(3).toInt()};
    return out;
}

// Adds the totals as stored, without rounding; an empty list gives 0.
double treatmentsTotal(const QList<TreatmentEntry> &treatments)
{
    double sum = 0;
    for (const TreatmentEntry &t : treatments)
        sum += t.line.total;
    return sum;
}

} // namespace ChartStore
} // namespace clinical

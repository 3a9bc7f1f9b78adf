#include "clinical/chart/ChartStore.h"

#include "archive/Connection.h"
#include "archive/Transaction.h"
#include "archive/ArchiveHelpers.h"
#include "core/ChildRowStore.h"

#include <QSet>

namespace clinical {
namespace ChartStore {

namespace {

// An invalid date is bound as a null value, which the readers turn back into an invalid QDate.
QVariant dateOrNull(const QDate &date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

} // namespace

namespace {

QList<TreatmentEntry> treatmentsWhere(Connection &c, qint32 chart, const QString &condition)
{
    QList<TreatmentEntry> out;
    ResultSet rs;
    if (chart <= 0
        || !c.query(QStringLiteral("SELECT [IDPrestazione], [IDVoceDiListino], [sCodiceInterno], [sDescrizione], [dPrezzo], "
                                   "[dQuantita], [dTotale], [sCodiceABarre], [IDUnitaDiMisura], [IDAliquotaIVA], [sNote], "
                                   "[bFatturato], [IDPaziente] FROM [tblPrestazioni] WHERE [IDCartellaClinica] = ?%1 "
                                   "ORDER BY [IDPrestazione]")
                        .arg(condition),
                    rs, {chart}))
        return out;
    out.reserve(rs.rows.size());
    for (const QVector<QVariant> &row : std::as_const(rs.rows)) {
        TreatmentEntry t;
        t.key = row.at(0).toInt();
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
        t.invoiced = row.at(11).toBool();
        t.patient = row.at(12).toInt();
        out << t;
    }
    return out;
}

} // namespace

QList<TreatmentEntry> readTreatments(Connection &c, qint32 chart)
{
    return treatmentsWhere(c, chart, QString());
}

QList<TreatmentEntry> readTreatments(Connection &c, qint32 chart, bool invoiced)
{
    return treatmentsWhere(c, chart, invoiced ? QStringLiteral(" AND [bFatturato] = True") : QStringLiteral(" AND [bFatturato] = False"));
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

QList<DiaryEntry> readDiary(Connection &c, qint32 chart)
{
    QList<DiaryEntry> out;
    ResultSet rs;
    if (chart <= 0
        || !c.query(QStringLiteral("SELECT [IDDiario], [sDescrizione], [sNote], [dtData], [IDPaziente] FROM [tblDiario] "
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
        d.patient = row.at(4).toInt();
        out << d;
    }
    return out;
}

forms::ChildTable treatmentTable()
{
    forms::ChildTable t;
    t.table = QStringLiteral("tblPrestazioni");
    t.keyField = QStringLiteral("IDPrestazione");
    t.parentField = QStringLiteral("IDCartellaClinica");
    t.fields = {QStringLiteral("IDVoceDiListino"), QStringLiteral("IDPaziente"),     QStringLiteral("sCodiceInterno"),
                QStringLiteral("sDescrizione"),    QStringLiteral("dPrezzo"),        QStringLiteral("dQuantita"),
                QStringLiteral("dTotale"),         QStringLiteral("sCodiceABarre"),  QStringLiteral("IDUnitaDiMisura"),
                QStringLiteral("IDAliquotaIVA"),   QStringLiteral("sNote")};
    t.newRowValues = {{QStringLiteral("IDDocumentoFiscale"), 0}, {QStringLiteral("bFatturato"), false}};
    return t;
}

forms::ChildTable xrayTable()
{
    forms::ChildTable t;
    t.table = QStringLiteral("tblLastre");
    t.keyField = QStringLiteral("IDLastra");
    t.parentField = QStringLiteral("IDCartellaClinica");
    t.fields = {QStringLiteral("sNumeroLastra"), QStringLiteral("sDescrizione"), QStringLiteral("sNote"),
                QStringLiteral("sImmagine"), QStringLiteral("dtData")};
    return t;
}

forms::ChildTable diaryTable()
{
    forms::ChildTable t;
    t.table = QStringLiteral("tblDiario");
    t.keyField = QStringLiteral("IDDiario");
    t.parentField = QStringLiteral("IDCartellaClinica");
    t.fields = {QStringLiteral("IDPaziente"), QStringLiteral("dtData"), QStringLiteral("sDescrizione"), QStringLiteral("sNote")};
    return t;
}

forms::ChildColumns<TreatmentEntry> treatmentColumns()
{
    forms::ChildColumns<TreatmentEntry> c;
    c.key = [](const TreatmentEntry &t) { return t.key; };
    c.setKey = [](TreatmentEntry &t, qint32 key) { t.key = key; };
    c.rowKey = [](TreatmentEntry &t) -> QString & { return t.line.rowKey; };
    c.values = [](const TreatmentEntry &t) {
        const LineValues &l = t.line;
        return QVariantList{l.itemKey, t.patient, l.internalCode, l.description, l.price, l.quantity,
                            l.total, l.barcode, l.unitKey, l.vatKey, l.notes};
    };
    c.locked = [](const TreatmentEntry &t) { return t.invoiced; };
    return c;
}

forms::ChildColumns<XrayEntry> xrayColumns()
{
    forms::ChildColumns<XrayEntry> c;
    c.key = [](const XrayEntry &x) { return x.key; };
    c.setKey = [](XrayEntry &x, qint32 key) { x.key = key; };
    c.rowKey = [](XrayEntry &x) -> QString & { return x.rowKey; };
    c.values = [](const XrayEntry &x) {
        return QVariantList{x.number, x.description, x.notes, x.image, dateOrNull(x.date)};
    };
    return c;
}

forms::ChildColumns<DiaryEntry> diaryColumns()
{
    forms::ChildColumns<DiaryEntry> c;
    c.key = [](const DiaryEntry &d) { return d.key; };
    c.setKey = [](DiaryEntry &d, qint32 key) { d.key = key; };
    c.rowKey = [](DiaryEntry &d) -> QString & { return d.rowKey; };
    c.values = [](const DiaryEntry &d) { return QVariantList{d.patient, dateOrNull(d.date), d.description, d.notes}; };
    return c;
}

bool writeChanges(Connection &c, qint32 chart, const ChartChanges &changes)
{
    if (chart <= 0)
        return false;
    Transaction tx(c);
    if (!tx.isActive())
        return false;
    for (const auto &[table, list] : {std::pair{treatmentTable(), &changes.treatments}, {xrayTable(), &changes.xrays},
                                      {diaryTable(), &changes.diary}})
        if (!forms::ChildRowStore(c, table).write(chart, *list))
            return false;
    return tx.commit();
}


bool writeChildren(Connection &c, qint32 chart, qint32 patient, const ChartChildren &children)
{
    ChartChildren wanted = children;
    for (TreatmentEntry &t : wanted.treatments) {
        t.patient = patient;
        t.invoiced = false;
    }
    for (DiaryEntry &d : wanted.diary)
        d.patient = patient;
    ChartChanges changes;
    changes.treatments = forms::changesTo(treatmentColumns(), readTreatments(c, chart, false), wanted.treatments);
    changes.xrays = forms::changesTo(xrayColumns(), readXrays(c, chart), wanted.xrays);
    changes.diary = forms::changesTo(diaryColumns(), readDiary(c, chart), wanted.diary);
    return writeChanges(c, chart, changes);
}

bool readContacts(Connection &c, qint32 patient, Contacts &contacts)
{
    contacts = {};
    if (patient <= 0)
        return true;
    ResultSet rs;
    if (!c.query(QStringLiteral("SELECT [sTelefono], [sCellulare], [sEMail] FROM [tblAnagrafiche] WHERE [IDAnagrafica] = ?"), rs,
                 {patient}))
        return false;
    if (!rs.rows.isEmpty())
        contacts = {rs.rows[0].value(0).toString(), rs.rows[0].value(1).toString(), rs.rows[0].value(2).toString()};
    return true;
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

QString patientsQuery()
{
    return QStringLiteral("SELECT * FROM [tblAnagrafiche] WHERE [IDCategoria] = 1 ORDER BY [sCognomeRS], [sNome]");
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

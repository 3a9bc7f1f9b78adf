#include "accounting/documents/DocumentSave.h"

#include "accounting/CashMovements.h"
#include "accounting/DownPaymentReceipts.h"
#include "accounting/documents/CreditNote.h"
#include "accounting/documents/DocumentNumbering.h"
#include "accounting/documents/DocumentTypes.h"
#include "archive/ArchiveHelpers.h"
#include "archive/Connection.h"
#include "archive/Transaction.h"
#include "base/IniFile.h"
#include "base/Log.h"
#include "base/Values.h"
#include "core/Clock.h"
#include "core/NotificationHub.h"
#include "warehouse/StockMovements.h"

#include <QSet>

namespace accounting {

namespace {

// An invalid date becomes a null variant, so the column is bound as NULL.
QVariant dateValue(const QDate &date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

} // namespace

DocumentSave::DocumentSave(Connection &connection, QString iniFile, DocumentSaveTexts texts)
    : m_connection(connection)
    , m_iniFile(std::move(iniFile))
    , m_texts(std::move(texts))
{
}

// Here itemKey holds the down payment's key, not a price-list item, so the line must not reach
// moveStock(). With quantity 1, price and total are both the amount; the VAT and unit keys keep
// their defaults.
DocumentLine DocumentSave::downPaymentLine(const DownPaymentValues &d)
{
    DocumentLine line;
    line.values.itemKey = d.key;
    line.values.internalCode = QStringLiteral("*ACCONTO*");
    line.values.description = values::formatDate(d.date) + QStringLiteral(" - ") + d.description;
    line.values.price = d.amount;
    line.values.quantity = 1;
    line.values.total = d.amount;
    line.values.notes = d.notes;
    return line;
}

// Uses each line's total as it stands, not price times quantity, and turns it into cents first:
// 12.50 becomes 1250.
DocumentTotals DocumentSave::totalsOf(const DocumentDraft &d, const QHash<qint32, double> &rates)
{
    QList<TotalsLine> lines;
    lines.reserve(d.lines.size());
    for (const DocumentLine &l : d.lines)
        lines << TotalsLine{toCents(l.values.total), l.values.vatKey};
    QList<Cents> downPayments;
    downPayments.reserve(d.downPayments.size());
    for (const DownPaymentValues &p : d.downPayments)
        downPayments << toCents(p.amount);
    return DocumentTotals::compute(lines, downPayments, d.discount, d.stampDuty, d.forDownPayments, rates);
}

// Common exit for archive errors. Both keys are cleared so that none is left pointing to rows that
// were not committed.
DocumentSave::Result DocumentSave::fail(const QString &step)
{
    m_error = m_connection.lastErrorText();
    qCWarning(lcArchive).noquote() << "fiscal document save failed at" << step << ':' << m_error;
    m_key = 0;
    m_cashKey = 0;
    return Result::Failed;
}

// Invalid is decided before a transaction is opened. Duplicate, Changed and Invoiced pass through
// from prepare() and writeDetails(), so the caller can tell a conflict from an archive failure.
// Each return before tx.commit() leaves the transaction uncommitted.
DocumentSave::Result DocumentSave::save(const DocumentDraft &draft)
{
    m_key = 0;
    m_cashKey = 0;
    m_error.clear();
    m_lines.clear();
    if (draft.type <= 0 || draft.number <= 0 || !draft.date.isValid() || (!draft.isNew && draft.key <= 0))
        return Result::Invalid;

    // Opened before the key is taken and the number checked, so that both still hold when the rows
    // are written.
    Transaction tx(m_connection);
    if (!tx.isActive())
        return fail(QStringLiteral("begin"));
    // The new document's key under the save's write lock, as every record takes it.
    const qint32 key = draft.isNew ? fnNextKey(m_connection, QStringLiteral("tblDocumentiFiscali")) : draft.key;
    if (key <= 0)
        return fail(QStringLiteral("key"));
    Result result = prepare(draft, key);
    if (result != Result::Saved)
        return result;
    result = writeDetails();
    if (result != Result::Saved)
        return result;
    // Takes m_draft rather than draft, because prepare() may have turned the document final.
    if (!writeDocument(m_draft))
        return fail(QStringLiteral("document"));
    if (!tx.commit()) {
        m_error = tx.errorText();
        return fail(QStringLiteral("commit"));
    }
    // Only after the commit: a counter written earlier would stay in the settings even if the
    // archive kept nothing.
    finish();
    return Result::Saved;
}

DocumentSave::Result DocumentSave::prepare(const DocumentDraft &draft, qint32 key)
{
    m_key = 0;
    m_cashKey = 0;
    m_error.clear();
    m_lines.clear();
    m_invoicedElsewhere = false;
    m_alreadyInCashBook = 0;
    m_receiptDay = QDate();
    if (draft.type <= 0 || draft.number <= 0 || !draft.date.isValid() || key <= 0)
        return Result::Invalid;
    if (draft.type == doctype::CreditNote && draft.reversed <= 0)
        return Result::Invalid; // a credit note is made from the document it corrects
    m_draft = draft;
    DocumentDraft &d = m_draft;
    d.key = key;
    if (d.forDownPayments)
        d.final = true; // a down-payment document is final at its first save

    // Under the save's write lock: no other workstation can store the same number before the commit.
    if (d.isNew) {
        bool failed = false;
        if (numbering::isTaken(m_connection, d.type, d.number, d.date, 0, &failed))
            return Result::Duplicate;
        if (failed)
            return fail(QStringLiteral("number"));
        // A deleted document's key comes back: its down payments stay, linked to no document.
        if (!m_connection.execute(QStringLiteral("UPDATE [tblAcconti] SET [IDDocumentoFiscale] = 0 WHERE [IDDocumentoFiscale] = ?"),
                                  {key}))
            return fail(QStringLiteral("leftover down payments"));
    } else {
        ResultSet stored;
        if (!m_connection.query(QStringLiteral("SELECT [bDefinitivo] FROM [tblDocumentiFiscali] WHERE [IDDocumentoFiscale] = ?"),
                                stored, {key}))
            return fail(QStringLiteral("stored document"));
        if (stored.rows.isEmpty() || stored.rows.first().value(0).toBool())
            return Result::Changed;
    }
    if (d.type != doctype::CreditNote)
        d.reversed = 0;
    // Under the write lock: the original is still a final sale that no other credit note corrects.
    if (d.reversed > 0) {
        const creditnote::Refusal refusal = creditnote::check(m_connection, d.reversed, key);
        if (m_connection.lastError() != ArchiveError::None)
            return fail(QStringLiteral("original document"));
        if (refusal != creditnote::Refusal::None)
            return Result::NotReversible;
    }
    m_key = key;

    if (d.forDownPayments) {
        d.lines.clear();
        for (const DownPaymentValues &p : std::as_const(d.downPayments))
            d.lines << downPaymentLine(p);
    }
    bool ratesRead = false;
    const QHash<qint32, double> rates = readVatRates(m_connection, &ratesRead);
    if (!ratesRead)
        return fail(QStringLiteral("VAT rates"));
    m_totals = totalsOf(d, rates);
    return Result::Saved;
}

// The writing helpers return a plain false for an archive error and for a conflict;
// m_invoicedElsewhere tells them apart. A conflict is not logged, and m_cashKey needs no clearing
// because the cash movement comes later.
DocumentSave::Result DocumentSave::detailsFailed(const QString &step)
{
    if (!m_invoicedElsewhere)
        return fail(step);
    m_key = 0;
    return Result::Invoiced;
}

// Lines and down payments can meet a row billed by another document, so they end in
// detailsFailed(); the cash step has no such conflict and goes straight to fail().
DocumentSave::Result DocumentSave::writeDetails()
{
    if (m_key <= 0)
        return Result::Invalid;
    const DocumentDraft &d = m_draft;
    if (!writeLines(d))
        return detailsFailed(QStringLiteral("lines"));
    if (!writeDownPayments(d))
        return detailsFailed(QStringLiteral("down payments"));
    if (d.final && doctype::isBilling(d.type) && !writeCashMovement(d))
        return fail(QStringLiteral("cash book"));
    return Result::Saved;
}

void DocumentSave::finish()
{
    const DocumentDraft &d = m_draft;
    // The workstation's own settings, once the archive holds the document.
    if (d.isNew)
        numbering::setCounter(d.typeName, d.number, m_iniFile);
    if (d.stampDuty != 0)
        fnWriteIni(QLatin1String(numbering::Section), m_texts.stampDutyKey, centsText(d.stampDuty), m_iniFile);
    m_lines = d.lines;
    if (m_cashKey > 0)
        NotificationHub::instance().requestCashBookMove(d.date);
    else if (m_receiptDay.isValid())
        NotificationHub::instance().requestCashBookMove(m_receiptDay);
}

// Replaces the stored lines as a whole: the old ones are deleted and each current line is inserted
// under a key from fnNextKey. An empty list leaves the document without lines.
bool DocumentSave::writeLines(const DocumentDraft &d)
{
    if (!m_connection.execute(QStringLiteral("DELETE FROM [tblRighe] WHERE [IDDocumentoFiscale] = ?"), {m_key}))
        return false;
    const QString insert = QStringLiteral(
        "INSERT INTO [tblRighe] ([IDRiga], [IDCartellaClinica], [IDVoceDiListino], [IDPaziente], [IDDocumentoFiscale], "
        "[sCodiceInterno], [sDescrizione], [dPrezzo], [dQuantita], [dTotale], [sCodiceABarre], [IDUnitaDiMisura], "
        "[IDAliquotaIVA], [sNote], [bFatturato]) VALUES (?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const DocumentLine &line : d.lines) {
        const qint32 key = fnNextKey(m_connection, QStringLiteral("tblRighe"));
        if (key <= 0)
            return false;
        const LineValues &v = line.values;
        if (!m_connection.execute(insert, {key, v.itemKey, d.holder, m_key, v.internalCode, v.description, v.price, v.quantity,
                                           v.total, v.barcode, v.unitKey, v.vatKey, v.notes, d.forDownPayments}))
            return false;
        // Without this, a down payment's key held in itemKey would move the stock of an unrelated
        // item.
        if (d.forDownPayments || !doctype::isBilling(d.type))
            continue;
        if (!markTreatment(d, line))
            return false;
        // Treatments are marked at every save of a billing document, but stock waits for the final
        // one.
        if (d.final && !moveStock(d, line))
            return false;
    }
    return true;
}

// False means either a failed query or a row that may not be billed; only the second sets
// m_invoicedElsewhere. With m_key 7, a row holding True and 7 passes, True and 9 does not, False
// and 9 passes, and so does a missing row. Table and field names are joined into the SQL, so pass
// constants.
bool DocumentSave::checkNotInvoicedElsewhere(const QString &table, const QString &keyField, qint32 key)
{
    ResultSet rs;
    if (!m_connection.query(QStringLiteral("SELECT [bFatturato], [IDDocumentoFiscale] FROM [") + table + QStringLiteral("] WHERE [")
                                + keyField + QStringLiteral("] = ?"),
                            rs, {key}))
        return false;
    // Two workstations billing the same row: the second finds it invoiced and must not bill it again.
    if (!rs.rows.isEmpty() && rs.rows.first().value(0).toBool() && rs.rows.first().value(1).toInt() != m_key) {
        m_invoicedElsewhere = true;
        return false;
    }
    return true;
}

// Copies the line's values back onto the treatment, so edits made in the document reach it, and
// links it as invoiced. Lines read back from tblRighe have link 0 and touch no treatment.
bool DocumentSave::markTreatment(const DocumentDraft &d, const DocumentLine &line)
{
    if (line.linkedTreatment == 0)
        return true;
    if (!checkNotInvoicedElsewhere(QStringLiteral("tblPrestazioni"), QStringLiteral("IDPrestazione"), line.linkedTreatment))
        return false;
    const LineValues &v = line.values;
    // A treatment no longer in the archive changes nothing.
    return m_connection.execute(
        QStringLiteral("UPDATE [tblPrestazioni] SET [IDVoceDiListino] = ?, [sCodiceInterno] = ?, [sDescrizione] = ?, "
                       "[dPrezzo] = ?, [dQuantita] = ?, [dTotale] = ?, [sCodiceABarre] = ?, [IDUnitaDiMisura] = ?, "
                       "[IDAliquotaIVA] = ?, [sNote] = ?, [IDPaziente] = ?, [IDDocumentoFiscale] = ?, [bFatturato] = True "
                       "WHERE [IDPrestazione] = ?"),
        {v.itemKey, v.internalCode, v.description, v.price, v.quantity, v.total, v.barcode, v.unitKey, v.vatKey, v.notes,
         d.holder, m_key, line.linkedTreatment});
}

bool DocumentSave::moveStock(const DocumentDraft &d, const DocumentLine &line)
{
    const LineValues &v = line.values;
    if (v.itemKey == 0)
        return true; // a free line moves nothing
    const bool load = doctype::isMoneyOut(d.type); // a purchase, or a credit note giving the stock back
    const QString description = QStringLiteral("[%1 n.%2] %3 n. %4")
                                    .arg(d.typeName)
                                    .arg(d.number)
                                    .arg(load ? m_texts.load : m_texts.unload, values::formatNumber(v.quantity));
    warehouse::StockMove move;
    move.item = v.itemKey;
    move.warehouse = 1;
    move.operation = load ? warehouse::Operation::Load : warehouse::Operation::Unload;
    move.quantity = v.quantity;
    move.description = description;
    move.day = core::Clock::today();
    warehouse::StockMovements stock(m_connection);
    switch (stock.apply(move)) {
    case warehouse::MoveResult::Done:
        return true;
    case warehouse::MoveResult::Failed:
        return false;
    case warehouse::MoveResult::NotFound:
    case warehouse::MoveResult::NoStock:
    case warehouse::MoveResult::InvalidRequest:
        break;
    }
    // An item no longer listed, one of the class without stock, or a quantity that cannot move stock
    // (below 0): the stock stays as it is, the line's movement is logged all the same.
    const qint32 key = fnNextKey(m_connection, QStringLiteral("tblMovimentiMagazzino"));
    if (key <= 0)
        return false;
    const QString side = load ? QStringLiteral("[dQuantitaIN]") : QStringLiteral("[dQuantitaOUT]");
    return m_connection.execute(QStringLiteral("INSERT INTO [tblMovimentiMagazzino] ([IDMovimentoMagazzino], [IDVoceDiListino], "
                                               "[dtData], [iMagazzino], ") + side + QStringLiteral(", [sDescrizione]) "
                                               "VALUES (?, ?, ?, 1, ?, ?)"),
                                {key, v.itemKey, core::Clock::today(), v.quantity, description});
}

bool DocumentSave::writeDownPayments(const DocumentDraft &d)
{
    // The down payments the stored document lists (a down-payment document lists none of its own: it is
    // final at its first save).
    QHash<qint32, qint32> stored; // IDAcconto -> IDMovimentoCassa
    {
        ResultSet rs;
        if (!m_connection.query(QStringLiteral("SELECT [IDAcconto], [IDMovimentoCassa] FROM [tblAcconti] WHERE [IDDocumentoFiscale] = ?"),
                                rs, {m_key}))
            return false;
        for (const QVector<QVariant> &row : std::as_const(rs.rows))
            stored.insert(row.value(0).toInt(), row.value(1).toInt());
    }
    QSet<qint32> listed;
    for (const DownPaymentValues &p : d.downPayments)
        if (p.key > 0)
            listed.insert(p.key);
    // One taken off the document is the person's again, still to be deducted; its receipt stays.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        if (!listed.contains(it.key())
            && !m_connection.execute(QStringLiteral("UPDATE [tblAcconti] SET [IDDocumentoFiscale] = 0, [bFatturato] = False "
                                                    "WHERE [IDAcconto] = ?"),
                                     {it.key()}))
            return false;

    const bool billing = doctype::isBilling(d.type);
    const QString acknowledged = d.typeName + QStringLiteral(" n. ") + QString::number(d.number) + QStringLiteral(" del ")
                                 + values::formatDate(d.date);
    for (const DownPaymentValues &p : d.downPayments) {
        bool exists = false;
        qint32 movement = 0;
        if (p.key > 0) {
            ResultSet rs;
            if (!m_connection.query(QStringLiteral("SELECT [bFatturato], [IDDocumentoFiscale], [IDMovimentoCassa] FROM [tblAcconti] "
                                                   "WHERE [IDAcconto] = ?"),
                                    rs, {p.key}))
                return false;
            exists = !rs.rows.isEmpty();
            // Deducted by another document meanwhile: not deducted a second time.
            if (exists && rs.rows.first().value(0).toBool() && rs.rows.first().value(1).toInt() != m_key) {
                m_invoicedElsewhere = true;
                return false;
            }
            if (exists)
                movement = rs.rows.first().value(2).toInt();
        }
        const qint32 key = exists ? p.key : fnNextKey(m_connection, QStringLiteral("tblAcconti"));
        if (key <= 0)
            return false;
        if (!exists && !m_connection.execute(QStringLiteral("INSERT INTO [tblAcconti] ([IDAcconto]) VALUES (?)"), {key}))
            return false;
        QString sql = QStringLiteral("UPDATE [tblAcconti] SET [dtData] = ?, [IDTipoPagamento] = ?, [dImporto] = ?, "
                                     "[sDescrizione] = ?, [sNote] = ?, [IDAnagrafica] = ?");
        QVariantList params{dateValue(p.date), p.paymentTypeKey, p.amount};
        if (d.forDownPayments) {
            // Acknowledged: still to be deducted by a later document.
            sql += QStringLiteral(", [IDPerAcconto] = ?");
            params << acknowledged << p.notes << d.holder << m_key;
        } else {
            sql += QStringLiteral(", [IDDocumentoFiscale] = ?");
            if (billing)
                sql += QStringLiteral(", [bFatturato] = True");
            params << p.description << p.notes << d.holder << m_key;
        }
        sql += QStringLiteral(" WHERE [IDAcconto] = ?");
        params << key;
        if (!m_connection.execute(sql, params))
            return false;
        if (!writeReceipt(d, key, p, movement, !exists))
            return false;
    }
    return true;
}

bool DocumentSave::writeReceipt(const DocumentDraft &d, qint32 key, const DownPaymentValues &p, qint32 movement, bool isNew)
{
    if (isNew) {
        // Received now: in the cash book at once, whatever the document becomes.
        movement = writeDownPaymentReceipt(m_connection, p, {key, d.holder, d.collaborator}, &m_error);
        if (movement <= 0)
            return false;
        m_receiptDay = p.date;
    } else if (!updateDownPaymentReceipt(m_connection, movement, p, d.holder)) {
        return false;
    }
    // A down-payment document records only what its down payments did not record already.
    if (d.forDownPayments && movement > 0)
        m_alreadyInCashBook += toCents(p.amount);
    return true;
}

bool DocumentSave::writeCashMovement(const DocumentDraft &d)
{
    CashMovement m;
    m.date = d.date;
    m.personKey = d.holder;
    m.description = d.typeName + QStringLiteral(" n. ") + QString::number(d.number) + QStringLiteral(" [")
                    + values::formatDate(d.date) + QLatin1Char(']');
    m.paymentTypeKey = d.paymentType;
    m.documentKey = m_key;
    m.userKey = d.collaborator;
    const Cents dueCents = m_totals.due - m_alreadyInCashBook;
    // Every down payment it acknowledges already in the cash book, nothing else: nothing to record.
    if (m_alreadyInCashBook != 0 && dueCents == 0)
        return true;
    const double due = fromCents(dueCents);
    // Money in for a sale, out for a purchase or a credit note; an amount due of 0 or less goes to the
    // other side.
    const bool credit = doctype::isMoneyOut(d.type) != (dueCents > 0);
    if (credit)
        m.credit = due;
    else
        m.debit = due;
    if (!accounting::writeCashMovement(m_connection, m, &m_error))
        return false;
    m_cashKey = m.key;
    return true;
}

QVariantHash DocumentSave::documentRow() const
{
    const DocumentDraft &d = m_draft;
    return {{QStringLiteral("IDTipoDocumento"), d.type},
            {QStringLiteral("lNumero"), d.number},
            {QStringLiteral("dtData"), dateValue(d.date)},
            {QStringLiteral("IDIntestatario"), d.holder},
            {QStringLiteral("IDTipoPagamento"), d.paymentType},
            {QStringLiteral("dTotaleRighe"), fromCents(m_totals.lines)},
            {QStringLiteral("dTotaleIVA"), fromCents(m_totals.vat)},
            {QStringLiteral("dAcconti"), fromCents(m_totals.downPayments)},
            {QStringLiteral("dSconto"), fromCents(m_totals.discount)},
            {QStringLiteral("dBollo"), fromCents(m_totals.stampDuty)},
            {QStringLiteral("dImportoDovuto"), fromCents(m_totals.due)},
            {QStringLiteral("bPerAcconto"), d.forDownPayments},
            {QStringLiteral("bDefinitivo"), d.final},
            {QStringLiteral("IDDocumentoStornato"), d.reversed},
            {QStringLiteral("IDCollaboratore"), d.collaborator}};
}

bool DocumentSave::writeDocument(const DocumentDraft &d)
{
    const QVariantList values{d.type,
                              d.number,
                              dateValue(d.date),
                              d.holder,
                              d.paymentType,
                              fromCents(m_totals.lines),
                              fromCents(m_totals.vat),
                              fromCents(m_totals.downPayments),
                              fromCents(m_totals.discount),
                              fromCents(m_totals.stampDuty),
                              fromCents(m_totals.due),
                              d.forDownPayments,
                              d.final,
                              d.reversed,
                              d.collaborator,
                              m_key};
    const QString fields = QStringLiteral("[IDTipoDocumento], [lNumero], [dtData], [IDIntestatario], [IDTipoPagamento], "
                                          "[dTotaleRighe], [dTotaleIVA], [dAcconti], [dSconto], [dBollo], [dImportoDovuto], "
                                          "[bPerAcconto], [bDefinitivo], [IDDocumentoStornato], [IDCollaboratore], [IDDocumentoFiscale]");
    if (d.isNew)
        return m_connection.execute(QStringLiteral("INSERT INTO [tblDocumentiFiscali] (") + fields
                                        + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                    values);
    if (!m_connection.execute(QStringLiteral("UPDATE [tblDocumentiFiscali] SET [IDTipoDocumento] = ?, [lNumero] = ?, [dtData] = ?, "
                                             "[IDIntestatario] = ?, [IDTipoPagamento] = ?, [dTotaleRighe] = ?, [dTotaleIVA] = ?, "
                                             "[dAcconti] = ?, [dSconto] = ?, [dBollo] = ?, [dImportoDovuto] = ?, "
                                             "[bPerAcconto] = ?, [bDefinitivo] = ?, [IDDocumentoStornato] = ?, [IDCollaboratore] = ? "
                                             "WHERE [IDDocumentoFiscale] = ?"),
                              values))
        return false;
    return m_connection.changedRows() != 0;
}

} // namespace accounting

#include "accounting/cashbook/ui/frmMovimentiCassa.h"

#include "accounting/CashBookPrint.h"
#include "accounting/PaymentTypes.h"
#include "archive/Archive.h"
#include "archive/ArchiveHelpers.h"
#include "base/Values.h"
#include "registry/people/PersonLookups.h"
#include "reports/driver/PrintCommand.h"
#include "core/Clock.h"
#include "ui/KeyValidator.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/MessageService.h"
#include "core/NotificationHub.h"
#include "ui/forms/ImageButton.h"
#include "ui/frame/FormFrame.h"
#include "ui/pickers/ListHelpers.h"
#include "ui/pickers/frmCalendar.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QHash>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString str(const char *text)
{
    return QString::fromLatin1(text);
}

// "Totale Dare" -> "TotaleDare": the name part of the control showing a text key.
QString namePart(const char *key)
{
    return str(key).remove(QLatin1Char(' '));
}

const QString kTable = QStringLiteral("tblMovimentiCassa");

} // namespace

FormSpec frmMovimentiCassa::spec()
{
    FormSpec s;
    s.name = QStringLiteral("frmMovimentiCassa");
    s.table = kTable;
    s.title = QStringLiteral("Movimenti Cassa");
    s.iconFile = QStringLiteral("gifMovimentiCassa.gif");
    s.helpPage = QStringLiteral("movimenti_cassa.html");
    s.reportFile = QStringLiteral("movimenti_cassa.lst");
    // Declared in the order of the checks before a save; placed by their rows and columns.
    s.fields = {
        FieldSpec::key(QStringLiteral("IDMovimentoCassa")).hidden(),
        FieldSpec::line(QStringLiteral("txtDescrizione"), QStringLiteral("sDescrizione"), QStringLiteral("Standard"), 100,
                        QStringLiteral("Descrizione"))
            .required()
            .bold()
            .chars(60)
            .at(1, 0, 1, 3),
        // A movement without a date would be listed in no period and counted in no statistics.
        FieldSpec::line(QStringLiteral("txtData"), QStringLiteral("dtData"), QStringLiteral("Date"), 10, QStringLiteral("Data"))
            .required()
            .date()
            .chars(10)
            .dateButton(QStringLiteral("Data"))
            .at(0, 0),
        FieldSpec::combo(QStringLiteral("cmbTipoPagamento"), QStringLiteral("IDTipoPagamento"), QStringLiteral("Tipo Pagamento"))
            .required()
            .listFrom(accounting::paymentTypesSource(), QStringLiteral("IDTipoPagamento"), QStringLiteral("sDescrizione"))
            .at(2, 0),
        FieldSpec::line(QStringLiteral("txtDare"), QStringLiteral("dDare"), QStringLiteral("Currency"), values::AmountLength, QStringLiteral("Dare"))
            .amount()
            .fixedDecimals(2)
            .chars(10)
            .at(2, 1),
        FieldSpec::line(QStringLiteral("txtAvere"), QStringLiteral("dAvere"), QStringLiteral("Currency"), values::AmountLength, QStringLiteral("Avere"))
            .amount()
            .fixedDecimals(2)
            .chars(10)
            .at(2, 2),
        FieldSpec::combo(QStringLiteral("cmbNominativo"), QStringLiteral("IDAnagrafica"), QStringLiteral("Nominativo"))
            .listFrom(registry::personNamesSource(), QStringLiteral("IDAnagrafica"), QStringLiteral("sCognomeRS&sNome"))
            .at(0, 1, 1, 2),
        FieldSpec::memo(QStringLiteral("txtNote"), QStringLiteral("sNote"), QStringLiteral("Standard"), 255, QStringLiteral("Note"))
            .at(3, 0, 1, 3),
        // The collaborator (category 4) the money goes to: the statistics per collaborator read it.
        FieldSpec::combo(QStringLiteral("cmbCollaboratore"), QStringLiteral("IDUtente"), QStringLiteral("Collaboratore"))
            .listFrom(registry::personNamesSource(registry::Collaborators), QStringLiteral("IDAnagrafica"), QStringLiteral("sCognomeRS&sNome"))
            .at(4, 0, 1, 2),
    };
    s.gridColumns = {{QStringLiteral("dtData"), QStringLiteral("Data")},
                     {QStringLiteral("sDescrizione"), QStringLiteral("Descrizione")},
                     {QStringLiteral("dDare"), QStringLiteral("Dare")},
                     {QStringLiteral("dAvere"), QStringLiteral("Avere")}};
    return s;
}

frmMovimentiCassa::frmMovimentiCassa(QWidget *parent)
    : RecordForm(spec(), parent)
{
    m_filter.from = m_filter.to = core::Clock::today();
    // The fields are declared in the order of the checks; Tab follows the order on screen.
    QWidget *previous = nullptr;
    for (const char *name : {"txtData", "cmbNominativo", "txtDescrizione", "cmbTipoPagamento", "txtDare", "txtAvere", "txtNote"}) {
        QWidget *field = fieldControl(str(name));
        if (previous && field)
            setTabOrder(previous, field);
        previous = field;
    }
    buildSummary();
    connect(&NotificationHub::instance(), &NotificationHub::cashBookMoveRequested, this,
            [this](const QDate &date) { onMovementWritten(date); });
    // Saves and deletes of this window and of others: the totals follow.
    connect(&NotificationHub::instance(), &NotificationHub::tableChanged, this, [this](const QString &table) {
        if (table.compare(kTable, Qt::CaseInsensitive) == 0)
            fnCalculate();
    });
}

void frmMovimentiCassa::buildSummary()
{
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("fraRiepilogo"));
    panel->setStyleSheet(QStringLiteral(
        "QFrame#fraRiepilogo { background: rgba(255, 255, 255, 205); border: 1px solid rgba(0, 0, 0, 35); border-radius: 6px; }"
        "QFrame#fraRiepilogo QLabel { background: transparent; }"
        "QFrame#fraRiepilogo QLabel#lblSubRiepilogo { background: #5a6b7d; color: white; font-weight: bold; padding: 2px 6px;"
        " border-radius: 3px; }"
        "QLineEdit#txtTotaleDare, QLineEdit#txtTotaleAvere, QLineEdit#txtSituazione { background: #808890; color: white;"
        " font-weight: bold; }"));
    // The title strip over two rows: the period and the payment type, then the totals and the balance.
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(10, 6, 10, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    grid->addWidget(addLabel(QStringLiteral("lblSubRiepilogo"), QStringLiteral("Sub Riepilogo"), QStringLiteral("Riepilogo")), 0, 0,
                    1, 9);
    const int fieldWidth = fontMetrics().horizontalAdvance(QStringLiteral("-0.000.000,00")) + 24;
    auto dateField = [&](QLineEdit *&field, ImageButton *&button, const char *name, const char *defaultText, int column) {
        grid->addWidget(addLabel(QStringLiteral("lbl") + str(name), str(name), str(defaultText)), 1, column);
        auto *cell = new QHBoxLayout;
        cell->setSpacing(4);
        field = new QLineEdit(panel);
        field->setObjectName(QStringLiteral("txt") + str(name));
        field->setAlignment(Qt::AlignCenter);
        field->setMaxLength(10);
        cKeyValidator::setTag(field, QStringLiteral("Date"));
        connect(field, &QLineEdit::editingFinished, this, [this, field] { typedPeriodDay(field); });
        field->setFixedWidth(fieldWidth);
        cell->addWidget(field);
        button = new ImageButton(str(name), ImageButton::Size::Small, panel);
        frame().trackHover(button);
        cell->addWidget(button);
        cell->addStretch(1);
        grid->addLayout(cell, 1, column + 1);
        connect(button, &QAbstractButton::clicked, this, [this, field] { pickPeriodDay(field); });
    };
    dateField(txtDal, imgBtnDal, "Dal", "dal", 0);
    dateField(txtAl, imgBtnAl, "Al", "al", 3);
    grid->addWidget(addLabel(QStringLiteral("lblSelTipoPagamento"), QStringLiteral("Tipo Pagamento")), 1, 6);
    cmbSelTipoPagamento = new QComboBox(panel);
    cmbSelTipoPagamento->setObjectName(QStringLiteral("cmbSelTipoPagamento"));
    cmbSelTipoPagamento->setMinimumContentsLength(18);
    grid->addWidget(cmbSelTipoPagamento, 1, 7);
    auto total = [&](QLineEdit *&field, const char *name, int column) {
        grid->addWidget(addLabel(QStringLiteral("lbl") + namePart(name), str(name)), 2, column);
        field = new QLineEdit(panel);
        field->setObjectName(QStringLiteral("txt") + namePart(name));
        field->setReadOnly(true);
        field->setFocusPolicy(Qt::NoFocus);
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        field->setFixedWidth(fieldWidth);
        grid->addWidget(field, 2, column + 1, Qt::AlignLeft);
    };
    total(txtTotaleDare, "Totale Dare", 0);
    total(txtTotaleAvere, "Totale Avere", 3);
    total(txtSituazione, "Situazione", 6);
    grid->setColumnMinimumWidth(2, 18);
    grid->setColumnMinimumWidth(5, 18);
    grid->setColumnStretch(8, 1);
    extraBand()->addWidget(panel, 1);

    connect(cmbSelTipoPagamento, &QComboBox::activated, this, [this] {
        if (Operation() != 0)
            return;
        m_filter.paymentTypeKey = fnSelectedItemData(cmbSelTipoPagamento);
        relist();
    });
}

void frmMovimentiCassa::languageApplied(const core::LanguageSection &lang)
{
    Q_UNUSED(lang);
    // The filter's payment types, with the archive's rows (languageApplied runs before the first list).
    DataSource types;
    if (fnSetRecordSource(types, accounting::paymentTypesSource()))
        fnFillComboFromRows(cmbSelTipoPagamento, types, QStringLiteral("IDTipoPagamento"), QStringLiteral("sDescrizione"),
                    m_filter.paymentTypeKey);
    if (cmbSelTipoPagamento->currentIndex() < 0 && cmbSelTipoPagamento->count() > 0)
        cmbSelTipoPagamento->setCurrentIndex(0);
    txtDal->setText(values::formatDate(m_filter.from));
    txtAl->setText(values::formatDate(m_filter.to));
}

void frmMovimentiCassa::fnInit(const QVariant &argument)
{
    RecordForm::fnInit(argument);
    fnCalculate();
}

void frmMovimentiCassa::currentRowShown()
{
    // A new movement is dated today.
    if (Operation() == 1 && dcMain.editMode() == DataSource::EditMode::Adding)
        if (auto *date = qobject_cast<QLineEdit *>(fieldControl(QStringLiteral("txtData"))); date && date->text().isEmpty())
            date->setText(values::formatDate(core::Clock::today()));
}

QString frmMovimentiCassa::recordSource() const
{
    return accounting::cashBookListing(m_filter);
}

QWidget *frmMovimentiCassa::firstField() const
{
    return fieldControl(QStringLiteral("cmbNominativo"));
}

void frmMovimentiCassa::fnLockFields()
{
    RecordForm::fnLockFields();
    const bool browse = Operation() == 0;
    for (ImageButton *b : {imgBtnDal, imgBtnAl})
        if (b)
            b->setEnabled(browse);
    for (QLineEdit *field : {txtDal, txtAl})
        if (field) {
            field->setReadOnly(!browse);
            field->setProperty("locked", !browse);
        }
    if (cmbSelTipoPagamento)
        cmbSelTipoPagamento->setEnabled(browse);
    if (browse && m_listStale)
        QTimer::singleShot(0, this, [this] {
            if (Operation() == 0 && m_listStale)
                relist();
        });
}

void frmMovimentiCassa::relist()
{
    m_listStale = false;
    dcMain.setRecordSource(recordSource());
    requery();
    fnCalculate();
    fnSetButtons();
}

void frmMovimentiCassa::fnSetFilter(const QDate &from, const QDate &to, qint32 paymentTypeKey)
{
    if (Operation() != 0)
        return;
    m_filter.from = from;
    m_filter.to = to;
    m_filter.paymentTypeKey = paymentTypeKey;
    txtDal->setText(values::formatDate(from));
    txtAl->setText(values::formatDate(to));
    const int index = fnIndexOfItemData(cmbSelTipoPagamento, paymentTypeKey);
    cmbSelTipoPagamento->setCurrentIndex(index >= 0 ? index : 0);
    relist();
}

void frmMovimentiCassa::pickPeriodDay(QLineEdit *field)
{
    if (Operation() != 0)
        return;
    frmCalendar calendar(this);
    calendar.fnInit(QVariant::fromValue<QObject *>(field));
    calendar.exec();
    const QDate day = values::parseDate(field->text());
    if (!day.isValid())
        return;
    fnSetFilter(field == txtDal ? day : m_filter.from, field == txtAl ? day : m_filter.to, m_filter.paymentTypeKey);
}

void frmMovimentiCassa::typedPeriodDay(QLineEdit *field)
{
    const QDate shown = field == txtDal ? m_filter.from : m_filter.to;
    bool ok = false;
    const QDate day = values::parseDate(field->text(), &ok);
    if (Operation() != 0 || !ok) {
        // Not a date (or an edit runs): the period stays, and so does its text.
        field->setText(values::formatDate(shown));
        if (Operation() == 0 && !ok)
            fnMessage(QString::fromLatin1(msg::FormatoDati), field == txtDal ? frame().text(QStringLiteral("Dal"), QStringLiteral("dal"))
                                                                               : frame().text(QStringLiteral("Al"), QStringLiteral("al")),
                      this);
        return;
    }
    field->setText(values::formatDate(day));
    if (day != shown)
        fnSetFilter(field == txtDal ? day : m_filter.from, field == txtAl ? day : m_filter.to, m_filter.paymentTypeKey);
}

void frmMovimentiCassa::fnCalculate()
{
    ConnectionPtr connection = dcMain.connection();
    if (!connection)
        connection = archive::openArchive().connection;
    accounting::CashBookTotals totals;
    if (connection)
        totals = accounting::readCashBookTotals(*connection, m_filter);
    txtTotaleDare->setText(totals.hasDebit ? values::formatAmount(totals.debit) : QString());
    txtTotaleAvere->setText(totals.hasCredit ? values::formatAmount(totals.credit) : QString());
    txtSituazione->setText(values::formatAmount(totals.balance()));
}

void frmMovimentiCassa::onMovementWritten(const QDate &date)
{
    if (Operation() != 0) {
        m_listStale = true; // the edit goes on; the list follows when it ends
        return;
    }
    if (!date.isValid() || date < m_filter.from || date > m_filter.to)
        return; // the period shown does not hold it
    const QString keyField = dcMain.keyField().isEmpty() ? QStringLiteral("IDMovimentoCassa") : dcMain.keyField();
    const QVariant shown = dcMain.hasCurrent() ? dcMain.value(keyField) : QVariant();
    QSet<qint32> listed;
    for (int row = 0; row < dcMain.recordCount(); ++row)
        listed.insert(dcMain.rowValue(row, keyField).toInt());
    relist();
    // The new movement is the one of that day the list did not hold before.
    int added = -1;
    for (int row = 0; row < dcMain.recordCount(); ++row)
        if (dcMain.rowValue(row, QStringLiteral("dtData")).toDate() == date && !listed.contains(dcMain.rowValue(row, keyField).toInt()))
            added = row;
    if (added >= 0)
        fnCallFindRecord(dcMain.rowValue(added, keyField));
    else if (shown.isValid())
        fnCallFindRecord(shown);
}

void frmMovimentiCassa::fnPrint(bool designer)
{
    const QString keyField = dcMain.keyField();
    const QVariant shownKey = dcMain.value(keyField);
    ConnectionPtr connection = dcMain.connection();
    accounting::CashBookTotals totals;
    if (connection)
        totals = accounting::readCashBookTotals(*connection, m_filter);

    reports::HeaderValues header;
    header.numbers = {totals.debit, totals.credit, totals.balance(), 0, 0, 0};
    header.dates[0] = m_filter.from;
    header.dates[1] = m_filter.to;
    reports::PrintCommand command(formSpec().reportFile, QString::fromLatin1(reports::printtable::MovimentiCassa),
                                  QStringLiteral("CAS"), true);
    command.begin(header);
    // The names as the person combo shows them, looked up by key (a year's print against a large registry).
    QHash<int, QString> names;
    if (auto *people = qobject_cast<QComboBox *>(fieldControl(QStringLiteral("cmbNominativo"))))
        for (int i = 0; i < people->count(); ++i)
            names.insert(people->itemData(i).toInt(), people->itemText(i));
    QHash<int, QString> collaborators;
    if (auto *list = qobject_cast<QComboBox *>(fieldControl(QStringLiteral("cmbCollaboratore"))))
        for (int i = 1; i < list->count(); ++i)
            collaborators.insert(list->itemData(i).toInt(), list->itemText(i));
    for (const QVariantHash &row : accounting::cashBookPrintRows(dcMain, names, collaborators))
        command.addRow(row);
    fnCallFindRecord(shownKey);
    command.run(designer ? Qt::ShiftModifier : Qt::NoModifier, this);
}

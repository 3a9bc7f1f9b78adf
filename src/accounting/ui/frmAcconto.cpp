#include "accounting/ui/frmAcconto.h"

#include "accounting/DownPaymentCheck.h"
#include "accounting/PaymentTypes.h"
#include "archive/ArchiveHelpers.h"
#include "base/Values.h"
#include "base/AppSettings.h"
#include "core/Clock.h"
#include "ui/KeyValidator.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/MessageService.h"
#include "ui/forms/ImageButton.h"
#include "ui/pickers/ListHelpers.h"
#include "ui/pickers/frmCalendar.h"
#include "core/ValueHelpers.h"
#include "ui/FieldEditing.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>

namespace {

constexpr int NoteLength = 255;

} // namespace

frmAcconto::frmAcconto(QWidget *parent)
    : DialogForm(QStringLiteral("frmAcconto"), parent)
{
    setDefaultTitle(QStringLiteral("Inserimento/Modifica Acconti"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    lblData = newLabel("lblData");
    lblTipoPagamento = newLabel("lblTipoPagamento");
    lblImporto = newLabel("lblImporto");
    lblDescrizione = newLabel("lblDescrizione");
    lblNote = newLabel("lblNote");

    txtData = newField("txtData", "Date", 10);
    imgBtnData = new ImageButton(QStringLiteral("Data"), ImageButton::Size::Small, this);
    cmbTipoPagamento = new QComboBox(this);
    cmbTipoPagamento->setObjectName(QStringLiteral("cmbTipoPagamento"));
    cmbTipoPagamento->setMinimumContentsLength(24);
    txtIDTipoPagamento = newKeyField("txtIDTipoPagamento");
    txtImporto = newNumberField("txtImporto", "Currency", values::AmountLength);
    txtDescrizione = newField("txtDescrizione", "Standard", 50);
    QFont bold = txtDescrizione->font();
    bold.setBold(true);
    txtDescrizione->setFont(bold);
    txtNote = new QPlainTextEdit(this);
    txtNote->setObjectName(QStringLiteral("txtNote"));
    txtNote->setTabChangesFocus(true);
    txtNote->setFixedHeight(txtNote->fontMetrics().lineSpacing() * 4 + 14);
    fnLimitLength(txtNote, NoteLength);
    txtID = newKeyField("txtID");
    for (auto [l, f] : {std::pair<QLabel *, QWidget *>{lblData, txtData}, {lblTipoPagamento, cmbTipoPagamento},
                        {lblImporto, txtImporto}, {lblDescrizione, txtDescrizione}, {lblNote, txtNote}})
        l->setBuddy(f);

    auto *dateRow = new QHBoxLayout;
    dateRow->setSpacing(4);
    dateRow->addWidget(txtData);
    dateRow->addWidget(imgBtnData);
    dateRow->addStretch();
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->addWidget(lblData, 0, 0);
    grid->addLayout(dateRow, 0, 1);
    grid->addWidget(lblTipoPagamento, 1, 0);
    grid->addWidget(cmbTipoPagamento, 1, 1);
    grid->addWidget(lblImporto, 2, 0);
    grid->addWidget(txtImporto, 2, 1, Qt::AlignLeft);
    grid->addWidget(lblDescrizione, 3, 0);
    grid->addWidget(txtDescrizione, 3, 1);
    grid->addWidget(lblNote, 4, 0, Qt::AlignTop);
    grid->addWidget(txtNote, 4, 1);
    grid->setColumnStretch(1, 1);
    setBodyLayout(grid, QStringLiteral("gifAcconto.gif"));
    setFixedSize(440, 330);

    // The choice in the list is the payment-type key the down payment takes.
    connect(cmbTipoPagamento, &QComboBox::currentIndexChanged, this, [this] {
        const int key = fnSelectedItemData(cmbTipoPagamento);
        txtIDTipoPagamento->setText(key > 0 ? QString::number(key) : QString());
    });
    connect(imgBtnData, &QAbstractButton::clicked, this, &frmAcconto::openCalendar);
}

void frmAcconto::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    setIconFile(QStringLiteral("gifAcconto.gif"));
    setHelpPage(QStringLiteral("acconto.html"));
    if (const QScreen *screen = this->screen())
        centreIn(screen->availableGeometry());

    const bool isNew = m_row.rowKey.isEmpty();
    const int typeKey = isNew ? 0 : m_row.paymentTypeKey;
    if (fnSetRecordSource(dcTipiPagamento, accounting::paymentTypesSource()))
        fnFillComboFromRows(cmbTipoPagamento, dcTipiPagamento, QStringLiteral("IDTipoPagamento"), QStringLiteral("sDescrizione"),
                    typeKey);
    if (cmbTipoPagamento->currentIndex() < 0 && cmbTipoPagamento->count() > 0)
        cmbTipoPagamento->setCurrentIndex(0); // the empty entry
    txtIDTipoPagamento->setText(typeKey > 0 && fnIndexOfItemData(cmbTipoPagamento, typeKey) >= 0 ? QString::number(typeKey)
                                                                                                  : QString());
    if (isNew) {
        txtID->clear();
        txtData->setText(values::formatDate(core::Clock::today()));
        txtImporto->clear();
        txtDescrizione->setText(m_defaultDescription);
        txtNote->clear();
    } else {
        txtID->setText(m_row.key > 0 ? QString::number(m_row.key) : QString());
        txtData->setText(values::formatDate(m_row.date));
        txtImporto->setText(values::formatNumber(m_row.amount, 2));
        txtDescrizione->setText(m_row.description);
        txtNote->setPlainText(m_row.notes);
    }
}

void frmAcconto::fnApplyLanguage(const QString &languageFile)
{
    DialogForm::fnApplyLanguage(languageFile);
    const core::LanguageSection lang(objectName(), languageFile);
    lblData->setText(lang.text(QStringLiteral("Data"), QStringLiteral("Data")));
    lblTipoPagamento->setText(lang.text(QStringLiteral("Tipo Pagamento"), QStringLiteral("Tipo Pagamento")));
    lblImporto->setText(lang.text(QStringLiteral("Importo"), QStringLiteral("Importo")));
    lblDescrizione->setText(lang.text(QStringLiteral("Descrizione"), QStringLiteral("Descrizione")));
    lblNote->setText(lang.text(QStringLiteral("Note"), QStringLiteral("Note")));
    m_defaultDescription = lang.text(QStringLiteral("Default"), QStringLiteral("Acconto per prestazioni..."));
    imgBtnData->setToolTip(fnExecuteTip(lblData->text()));
}

QWidget *frmAcconto::fieldOf(const QString &fieldKey) const
{
    if (fieldKey == QLatin1String("Tipo Pagamento"))
        return cmbTipoPagamento;
    if (fieldKey == QLatin1String("Importo"))
        return txtImporto;
    if (fieldKey == QLatin1String("Descrizione"))
        return txtDescrizione;
    return txtData;
}

QLabel *frmAcconto::labelOf(const QString &fieldKey) const
{
    if (fieldKey == QLatin1String("Tipo Pagamento"))
        return lblTipoPagamento;
    if (fieldKey == QLatin1String("Importo"))
        return lblImporto;
    if (fieldKey == QLatin1String("Descrizione"))
        return lblDescrizione;
    return lblData;
}

void frmAcconto::onOk()
{
    accounting::DownPaymentInput in;
    in.id = txtID->text();
    in.date = txtData->text();
    in.paymentTypeKey = txtIDTipoPagamento->text().trimmed().toInt();
    in.amount = txtImporto->text();
    in.description = txtDescrizione->text();
    in.notes = txtNote->toPlainText();
    in.rowKey = m_row.rowKey;
    // The fields show what is checked: trimmed.
    for (QLineEdit *f : {txtData, txtImporto, txtDescrizione})
        f->setText(f->text().trimmed());
    if (txtNote->toPlainText() != in.notes.trimmed())
        txtNote->setPlainText(in.notes.trimmed());

    const accounting::DownPaymentCheck check = accounting::checkDownPayment(in);
    if (!check.ok()) {
        fnMessage(check.messageKey, labelOf(check.fieldKey)->text(), this);
        fieldOf(check.fieldKey)->setFocus();
        return;
    }
    if (auto *receiver = dynamic_cast<DownPaymentReceiver *>(prForm.data()))
        receiver->fnAddAcconto(check.values);
    m_row = check.values;
    accept();
}

void frmAcconto::openCalendar()
{
    frmCalendar calendar(this);
    calendar.fnInit(QVariant::fromValue<QObject *>(txtData));
    calendar.exec();
}

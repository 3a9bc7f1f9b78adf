#pragma once

#include "accounting/DownPaymentValues.h"
#include "archive/DataSource.h"
#include "ui/DialogForm.h"

#include <QPointer>

class ImageButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The down-payment dialog: one down payment typed or changed for its owner. The owner sets prForm to
// itself (a DownPaymentReceiver), passes the down payment with fnLetRiga (all empty for a new one),
// calls fnInit and shows the dialog modally. OK checks the fields (the first failure shows its message
// with the field's label and keeps the dialog open), hands the down payment to the owner's fnAddAcconto
// and closes; Annulla closes without handing anything. The dialog never writes the archive.
//
// Fields: txtData (date, with the calendar button imgBtnData), cmbTipoPagamento (the payment types by
// name, an empty first entry) with the hidden txtIDTipoPagamento, txtImporto, txtDescrizione (bold),
// txtNote (several lines), the hidden txtID.
class frmAcconto : public DialogForm
{
    Q_OBJECT
public:
    explicit frmAcconto(QWidget *parent = nullptr);

    QPointer<QWidget> prForm;

    // The down payment to show: a row key for one already listed, none for a new one.
    void fnLetRiga(const DownPaymentValues &vNew) { m_row = vNew; }
    // The down payment as OK checked it (after an accepted exec).
    const DownPaymentValues &riga() const { return m_row; }

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile) override;

    DataSource dcTipiPagamento;

protected:
    void onOk() override;

private:
    void openCalendar();
    QWidget *fieldOf(const QString &fieldKey) const;
    QLabel *labelOf(const QString &fieldKey) const;

    DownPaymentValues m_row;
    QString m_defaultDescription;

    QLabel *lblData;
    QLabel *lblTipoPagamento;
    QLabel *lblImporto;
    QLabel *lblDescrizione;
    QLabel *lblNote;
    QLineEdit *txtID;
    QLineEdit *txtData;
    ImageButton *imgBtnData;
    QComboBox *cmbTipoPagamento;
    QLineEdit *txtIDTipoPagamento;
    QLineEdit *txtImporto;
    QLineEdit *txtDescrizione;
    QPlainTextEdit *txtNote;
};

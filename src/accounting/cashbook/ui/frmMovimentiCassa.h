#pragma once

#include "accounting/CashMovements.h"
#include "ui/forms/RecordForm.h"

#include <QDate>

class QComboBox;
class QLineEdit;
class ImageButton;

// The cash book (tblMovimentiCassa): the movements of a period and a payment type, typed or written by
// the final save of a fiscal document, their totals and balance, and their print.
//
// The period (txtDal, txtAl; today when the window opens) is typed (a day taken when the field is left or
// Enter pressed; a text that is no date gives it back with "Formato Dati") or picked with its calendar
// buttons, the payment type through cmbSelTipoPagamento (empty: every type). Each change lists the movements
// again, by date and description, and recomputes the totals in the archive (fnCalculate). A movement
// written elsewhere (a final save) brings the list up to date and becomes current when the period
// holds its date.
class frmMovimentiCassa : public RecordForm
{
    Q_OBJECT
public:
    explicit frmMovimentiCassa(QWidget *parent = nullptr);
    static FormSpec spec();

    // Recomputes Totale Dare, Totale Avere and the balance of the movements listed.
    void fnCalculate();
    // The period and the payment type of the list (0: every type); lists again. Ignored while editing.
    void fnSetFilter(const QDate &from, const QDate &to, qint32 paymentTypeKey);
    const accounting::CashBookFilter &filter() const { return m_filter; }

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnLockFields() override;

protected:
    QString recordSource() const override;
    QWidget *firstField() const override;
    bool hasPrint() const override { return true; }
    void fnPrint(bool designer) override;
    void languageApplied(const core::LanguageSection &lang) override;
    void currentRowShown() override;

private:
    void buildSummary();
    void relist();
    void pickPeriodDay(QLineEdit *field);
    void typedPeriodDay(QLineEdit *field);
    void onMovementWritten(const QDate &date);

    accounting::CashBookFilter m_filter;
    bool m_listStale = false; // a movement was written while editing: list again after the edit

    QLineEdit *txtDal = nullptr;
    QLineEdit *txtAl = nullptr;
    ImageButton *imgBtnDal = nullptr;
    ImageButton *imgBtnAl = nullptr;
    QComboBox *cmbSelTipoPagamento = nullptr;
    QLineEdit *txtTotaleDare = nullptr;
    QLineEdit *txtTotaleAvere = nullptr;
    QLineEdit *txtSituazione = nullptr;
};

#pragma once

#include "accounting/DownPaymentValues.h"
#include "accounting/documents/DocumentRows.h"
#include "accounting/documents/DocumentSave.h"
#include "accounting/documents/DocumentTotals.h"
#include "ui/LineValues.h"
#include "ui/PersonReceiver.h"
#include "ui/forms/RecordForm.h"

#include <QHash>
#include <QList>

class ImageButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;

// The fiscal documents (tblDocumentiFiscali): type, number unique per type and year, date, holder with
// the address block, payment type, and two lists kept as working copies while editing — the lines
// (lvwMain: from the line dialog, the holder's treatments not yet invoiced, macros) and the down
// payments it settles (lvwAcconti) — with the totals computed in cents (accounting::DocumentTotals).
//
// Salva runs the checks, asks for confirmation (and, for a final document, the "Documento Definitivo"
// question), then hands the whole document to accounting::DocumentSave, which writes the document row,
// its lines and down payments, the treatments it bills and, when final, the stock and the cash book in
// one transaction; so this window's save does not go through the framework's row write. A final
// document is read-only afterwards.
class frmDocumentiFiscali : public RecordForm, public LineReceiver, public DownPaymentReceiver, public PersonReceiver
{
    Q_OBJECT
public:
    explicit frmDocumentiFiscali(QWidget *parent = nullptr);
    static FormSpec spec();

    enum Section { SectionLines = 0, SectionDownPayments = 1 };

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnSetButtons() override;
    void fnLockFields() override;
    // The checks of Salva, then the save itself (see the class comment); always false to the framework.
    bool fnValidate() override;

    // Both lists from the archive for a saved document.
    void fnListItems(qint32 document);
    // The holder's treatments not yet invoiced into the lines (none while "per Acconto" is ticked).
    void fnListPrestazioni(qint32 holder);
    // The holder's down payments not yet invoiced (for "per Acconto": not yet acknowledged).
    void fnListAcconti(qint32 holder);
    bool fnAddItem(const LineValues &line) override;
    bool fnAddAcconto(const DownPaymentValues &downPayment) override;
    void fnFindAnagrafica(const QString &field, const QVariant &value, bool exact = true) override;
    void fnCalculateTotals();

    // The list buttons.
    void fnInserisci();
    void fnProprieta();
    void fnRimuovi();
    void fnMacro();
    void fnInserisciAcconto();
    void fnProprietaAcconto();
    void fnRimuoviAcconto();
    // imgBtnNumero: the document search.
    void fnCercaDocumenti();

    const QList<accounting::DocumentLine> &lines() const { return m_lines; }
    const QList<DownPaymentValues> &downPayments() const { return m_downPayments; }
    QTreeWidget *lineList() const { return lvwMain; }
    QTreeWidget *downPaymentList() const { return lvwAcconti; }
    QPlainTextEdit *addressBlock() const { return txtIndirizzo; }
    // The document as Salva would hand it to the save.
    accounting::DocumentDraft draft() const;

protected:
    bool hasPrint() const override { return true; }
    void fnPrint(bool designer) override;
    void languageApplied(const ui::LanguageSection &lang) override;
    void currentRowShown() override;
    void fnFieldButton(const QString &name) override;
    QWidget *firstField() const override;
    bool deleteDetails(Connection &connection, qint32 key) override;

private:
    void buildLists();
    QTreeWidget *newList(QWidget *panel, const char *name, int columns);
    void fillLineView();
    void fillDownPaymentView();
    void onTypeChosen();
    void onHolderChosen();
    void onPerAccontoToggled();
    void fillHolders();
    void showAddress();
    void setFieldText(const char *control, const QString &text);
    QString fieldText(const char *control) const;
    QComboBox *combo(const char *name) const;
    QCheckBox *check(const char *name) const;
    qint32 chosenType() const;
    qint32 chosenHolder() const;
    bool perAcconto() const;
    bool isFinal() const;
    qint32 shownKey() const;
    bool refuse(const char *message, const QString &detail, QWidget *focus = nullptr);
    void showSaved(qint32 key);

    QTreeWidget *lvwMain = nullptr;
    QTreeWidget *lvwAcconti = nullptr;
    QPlainTextEdit *txtIndirizzo = nullptr;
    ImageButton *imgBtnInserisci = nullptr;
    ImageButton *imgBtnProprieta = nullptr;
    ImageButton *imgBtnRimuovi = nullptr;
    ImageButton *imgBtnMacroPRE = nullptr;
    ImageButton *imgBtnInserisciACC = nullptr;
    ImageButton *imgBtnProprietaACC = nullptr;
    ImageButton *imgBtnRimuoviACC = nullptr;
    QLabel *lblSubRighe = nullptr;
    QLabel *lblSubAcconti = nullptr;

    DataSource dcAnagrafiche;
    QList<accounting::DocumentLine> m_lines;
    QList<DownPaymentValues> m_downPayments;
    QHash<qint32, double> m_rates;
    QHash<qint32, QString> m_paymentTypes;
    accounting::DocumentSaveTexts m_saveTexts;
    QString m_stampDutyLabel = QStringLiteral("Bollo");
    bool m_definitivoAtStart = false; // "Definitivo" was ticked when the state began
    bool m_busy = false;              // the window itself changes the controls
    qint32 m_lastType = 0;            // type and payment type of the document shown last, for Nuovo
    qint32 m_lastPayment = 0;
};

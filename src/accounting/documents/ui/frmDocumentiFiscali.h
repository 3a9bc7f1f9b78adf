#pragma once

#include "accounting/DownPaymentValues.h"
#include "accounting/documents/DocumentRows.h"
#include "accounting/documents/DocumentSave.h"
#include "accounting/documents/DocumentTotals.h"
#include "core/LineValues.h"
#include "ui/PersonReceiver.h"
#include "ui/forms/ChildRowPanel.h"
#include "ui/forms/RecordForm.h"

#include <QHash>
#include <QList>

#include <memory>

namespace accounting {
class DownPaymentRows;
}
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
// Salva is the record form's: the checks (fnValidate), then the confirmation or, for a final document, only the
// "Documento Definitivo" question (confirmSave), then one transaction in which accounting::DocumentSave
// checks the number and the stored document and gives the row's totals (checkBeforeWrite), the
// framework writes the document row, and DocumentSave writes its lines and down payments, the
// treatments it bills and, when final, the stock and the cash book (writeDetails); the counters and the
// cash book's notice follow the commit (rowSaved). A final document is read-only afterwards.
class frmDocumentiFiscali : public RecordForm, public LineReceiver, public PersonReceiver
{
    Q_OBJECT
public:
    explicit frmDocumentiFiscali(QWidget *parent = nullptr);
    ~frmDocumentiFiscali() override;
    static FormSpec spec();

    enum Section { SectionLines = 0, SectionDownPayments = 1 };

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnSetButtons() override;
    void fnLockFields() override;
    // The checks of Salva, before the confirmation.
    bool fnValidate() override;

    // Both lists from the archive for a saved document.
    void fnListItems(qint32 document);
    // The holder's treatments not yet invoiced into the lines (none while "per Acconto" is ticked).
    void fnListPrestazioni(qint32 holder);
    // The holder's down payments not yet invoiced (for "per Acconto": not yet acknowledged).
    void fnListAcconti(qint32 holder);
    bool fnAddItem(const LineValues &line) override;
    bool fnAddAcconto(const DownPaymentValues &downPayment);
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
    // Storna: a new credit note for the final invoice or receipt shown, with its lines, holder, payment
    // type, discount, stamp duty and collaborator, linked to it; saved like any new document.
    void fnStorna();

    const QList<accounting::DocumentLine> &lines() const { return m_lines->rows().entries(); }
    const QList<DownPaymentValues> &downPayments() const;
    QTreeWidget *lineList() const { return lvwMain; }
    QTreeWidget *downPaymentList() const { return lvwAcconti; }
    QPlainTextEdit *addressBlock() const { return txtIndirizzo; }
    // The document as Salva would hand it to the save.
    accounting::DocumentDraft draft() const;

protected:
    bool hasPrint() const override { return true; }
    // Years of documents: a save keeps the list (a new document comes last until the window is opened
    // again) instead of reading every document again.
    bool relistAfterSave(bool) const override { return false; }
    void fnPrint(bool designer) override;
    void languageApplied(const core::LanguageSection &lang) override;
    void currentRowShown() override;
    void fnFieldButton(const QString &name) override;
    QWidget *firstField() const override;
    bool deleteDetails(Connection &connection, qint32 key) override;
    // A final save asks only the "Documento Definitivo" question, which stands for "Confermi".
    bool asksSaveQuestion() const override;
    bool prepareDelete() override;
    bool prepareNew() override;
    void onToolButton(const QString &name) override;
    bool confirmSave(forms::RecordSave &save) override;
    forms::SaveOutcome checkBeforeWrite(forms::RecordSave &save, Connection &connection, qint32 key) override;
    bool writeDetails(forms::RecordSave &save, Connection &connection, qint32 key) override;
    void rowSaved(forms::RecordSave &save, qint32 key) override;
    RefusalMessage messageForOutcome(const forms::RecordSave &save, forms::SaveOutcome outcome) const override;

private:
    void buildLists();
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
    void proposeStampDuty();
    // The shown final document can be corrected by a new credit note.
    bool canReverseShown() const;
    void proposeCollaborator();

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
    std::unique_ptr<forms::ChildRowList<accounting::DocumentLine>> m_lines; // over lvwMain
    std::unique_ptr<accounting::DownPaymentRows> m_downPayments; // over lvwAcconti
    QHash<qint32, double> m_rates;
    accounting::DocumentSaveTexts m_saveTexts;
    QString m_notReversibleText = QStringLiteral(
        "Il documento non è più una fattura o ricevuta definitiva, o un'altra nota di credito lo storna già");
    qint32 m_reversing = 0;           // a new credit note (Storna): the document it corrects
    QString m_invoicedText = QStringLiteral("Fatturato da un altro documento");
    QString m_stampDutyLabel = QStringLiteral("Bollo");
    // A new document's stamp duty follows its type and lines until the user types one.
    bool m_stampDutyTyped = false;
    accounting::Cents m_stampDutyAmount = 0; // the amount proposed when one is due
    bool m_definitivoAtStart = false; // "Definitivo" was ticked when the state began
    bool m_busy = false;              // the window itself changes the controls
    qint32 m_lastType = 0;            // type and payment type of the document shown last, for Nuovo
    qint32 m_lastPayment = 0;
};

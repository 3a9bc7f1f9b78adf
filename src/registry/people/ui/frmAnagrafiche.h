#pragma once

#include "accounting/AccountTotals.h"
#include "accounting/DownPaymentValues.h"
#include "registry/people/ui/PersonFieldActions.h"
#include "ui/forms/RecordForm.h"

#include <QHash>
#include <QList>

#include <memory>

namespace accounting {
class DownPaymentRows;
}
class ImageButton;
class QComboBox;
class QLabel;
class QTreeWidget;

// The people registry (tblAnagrafiche): patients, collaborators and every other contact. Above the
// sections the code, internal code, category, title, surname and name; the sections "Anagrafica" (address,
// contacts, birth and tax data), "Contabile" (the person's down payments and account position) and "Lista"
// (the listed people by category, with the list print).
//
// The down-payment list is a child-row copy (accounting::DownPaymentRows): filled from the archive in
// browse state (invoiced ones or the ones still to invoice, as cmbAcconti says), edited in the new and
// edit states through frmAcconto, and what changed written with the person's row in one transaction. Deleting a person takes
// the person's clinical rows, down payments and a collaborator's appointments with it, in the same way.
class frmAnagrafiche : public RecordForm
{
    Q_OBJECT
public:
    explicit frmAnagrafiche(QWidget *parent = nullptr);
    ~frmAnagrafiche() override;
    static FormSpec spec();

    enum Category { Patient = 1, Collaborator = 4, Technician = 5 };
    enum DownPaymentFilter { Invoiced = 0, ToInvoice = 1 }; // the entries of cmbAcconti

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnSetButtons() override;
    void fnLockFields() override;
    bool fnValidate() override;

    // Refills the down-payment list with the person's down payments as cmbAcconti chooses.
    void fnListItems(qint32 person);
    // Takes a down payment: a new line (empty row key) or the line with that row key; false when it
    // cannot be taken (the list as it was).
    bool fnAddAcconto(const DownPaymentValues &downPayment);
    // The down-payment buttons (Inserisci opens the dialog empty, Proprieta on the selected line).
    void fnInserisciAcconto();
    void fnProprietaAcconto();
    void fnRimuoviAcconto();
    // The list print (imgBtnStampaLista).
    void fnStampaLista(bool designer);

    // The working copy, in list order (row keys are the lines' keys).
    const QList<DownPaymentValues> &downPayments() const;
    QTreeWidget *downPaymentList() const { return lvwAcconti; }
    QComboBox *downPaymentFilter() const { return cmbAcconti; }
    QComboBox *categoryFilter() const { return cmbOrdCategoria; }
    const accounting::AccountTotals &totals() const { return m_totals; }
    QLabel *totalLabel(const QString &name) const; // "Prestazioni", "Acconti", "Situazione" and their txt...

protected:
    QString recordSource() const override;
    bool hasPrint() const override { return true; }
    void fnPrint(bool designer) override;
    void languageApplied(const core::LanguageSection &lang) override;
    void currentRowShown() override;
    void fnFieldButton(const QString &name) override;
    QWidget *firstField() const override;
    bool writeDetails(forms::RecordSave &save, Connection &connection, qint32 key) override;
    bool deleteDetails(Connection &connection, qint32 key) override;
    bool confirmDelete() override;
    // Shift+Enter in the birthplace, tax-code and birth-date fields (new and edit), and in the e-mail and
    // web-site fields (when they hold an address) acts as the button beside the field.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The small buttons whose state differs from the framework's: the searches and the list print act
    // in browse only, the e-mail and web-site buttons in browse only and with an address.
    void setOwnButtons();
    void buildAccountSection();
    void buildListSection();
    void showTotals(qint32 person);
    void fnSearch(const QString &field, int valueType);
    QString text(const QString &control) const;
    qint32 shownKey() const;
    qint32 chosenKey(const QString &combo) const;

    QComboBox *cmbOrdCategoria = nullptr;
    ImageButton *imgBtnStampaLista = nullptr;
    QComboBox *cmbAcconti = nullptr;
    QTreeWidget *lvwAcconti = nullptr;
    QTreeWidget *lvwRichiami = nullptr; // the patient's recalls, read only
    QLabel *lblPrestazioni = nullptr;
    QLabel *lblAcconti = nullptr;
    QLabel *lblSituazione = nullptr;
    QLabel *txtPrestazioni = nullptr;
    QLabel *txtAcconti = nullptr;
    QLabel *txtSituazione = nullptr;

    registry::PersonFieldActions m_actions{*this};
    std::unique_ptr<accounting::DownPaymentRows> m_downPayments; // over lvwAcconti
    accounting::AccountTotals m_totals;
    bool m_editingList = false;  // the list is the working copy of a pending new or edit
    qint32 m_categoryBefore = 0; // the category stored before the edit
    qint32 m_lastCategory = 0;   // category and title shown last in browse, for Nuovo
    qint32 m_lastTitle = 0;
};

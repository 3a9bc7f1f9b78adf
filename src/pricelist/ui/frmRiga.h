#pragma once

#include "archive/DataSource.h"
#include "archive/Connection.h"
#include "pricelist/ItemLookup.h"
#include "pricelist/LineEntry.h"
#include "ui/DialogForm.h"
#include "ui/pickers/ItemLookupPanel.h"
#include "base/Values.h"
#include "core/LineValues.h"

#include <QPointer>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

// The line dialog: one priced line made or changed for its owner (a document, a chart, a macro
// editor). The owner sets prForm to itself (a LineReceiver), passes the line with fnLetRiga (all empty
// for a new line; the row's values and key for a listed one), calls fnInit and shows the dialog modally.
// The line is linked to a price-list item found by key (txtCodice), by the beginning of its internal
// code, by its barcode or by a row of the item list (grdMain, filtered by class with cmbClasse), or it
// is a free line after Slega. OK checks the line (the first failure shows its message with the field's
// label and keeps the dialog open), hands the LineValues to the owner's fnAddItem and closes; Annulla
// closes without handing anything. The dialog never writes the archive.
//
// What the dialog decides lives in LineEntry: a code field looks up when it is left after its text
// changed, OK runs a look-up still pending (a barcode reader's code and Enter give the item with
// quantity 1), a line confirmed without any look-up becomes a free line, and a listed line confirmed
// unchanged keeps its item.
class frmRiga : public DialogForm
{
    Q_OBJECT
public:
    explicit frmRiga(QWidget *parent = nullptr);
    ~frmRiga() override;

    QPointer<QWidget> prForm;

    void fnLetRiga(const LineValues &vNew) { m_row = vNew; }
    // The line as OK last confirmed it (or as given, before OK).
    const LineValues &riga() const { return m_row; }

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile) override;

    DataSource dcVoci;
    DataSource dcClassi;
    DataSource dcAliquoteIVA;
    DataSource dcUnitaDiMisura;

    // The price field takes a few characters more than a price may have, so that a longer one is
    // refused with a message rather than cut short.
    static constexpr int PriceFieldLength = values::AmountLength;
    static constexpr int QuantityFieldLength = 10;

protected:
    void onOk() override;

private:
    void showEntry();
    void filterByClass();
    void chooseRow(const QModelIndex &index);
    QWidget *fieldOf(pricelist::LineEntry::Field field) const;
    QLabel *labelOf(pricelist::LineEntry::Field field) const;

    LineValues m_row;
    ConnectionPtr m_db;
    std::unique_ptr<pricelist::ItemLookup> m_lookup;
    std::unique_ptr<pricelist::LineEntry> m_entry;
    bool m_showing = false; // the fields are being filled from the entry

    QLabel *lblDescrizione, *lblPrezzo, *lblQuantita, *lblTotale, *lblUnitaDiMisura, *lblAliquotaIVA, *lblNote, *lblClasse,
        *lblSubLista;
    ItemLookupPanel *m_codes; // txtCodice, txtCodiceInterno, txtCodiceABarre
    QLineEdit *txtID, *txtCodice, *txtCodiceInterno, *txtCodiceABarre, *txtDescrizione, *txtPrezzo, *txtQuantita,
        *txtTotale, *txtIDUnitaDiMisura, *txtIDAliquotaIVA, *txtIDClasse;
    QComboBox *cmbUnitaDiMisura, *cmbAliquotaIVA, *cmbClasse;
    QPlainTextEdit *txtNote;
    QTableView *grdMain;
    DataSourceModel *m_itemsModel;
    QPushButton *cmdSlega;
};

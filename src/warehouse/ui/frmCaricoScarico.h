#pragma once

#include "archive/DataSource.h"
#include "pricelist/PriceItem.h"
#include "ui/DialogForm.h"
#include "ui/pickers/ItemLookupPanel.h"
#include "warehouse/StockMovements.h"

#include <QTimer>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

// The load/unload dialog: the user finds an item that keeps stock (by key, internal code, barcode or
// description), chooses load or unload, the warehouse and the quantity, and OK writes the movement
// through StockMovements (the stock and its log row in one transaction). The dialog stays open for the
// next movement and hands nothing to anybody; the price-list window, when open, is moved to the item.
//
// A code field looks up when it is left (or Enter is pressed) after its text changed; OK first runs a
// look-up still pending, so a barcode reader's code and Enter are enough to find the item.
class frmCaricoScarico : public DialogForm
{
    Q_OBJECT
public:
    explicit frmCaricoScarico(QWidget *parent = nullptr);

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile) override;

    DataSource dcVoci;
    DataSource dcAliquoteIVA;
    DataSource dcUnitaDiMisura;
    DataSource dcMovimenti;

    // The key of the item shown (0: none).
    qint32 itemKey() const { return m_item ? m_item->key : 0; }

protected:
    void onOk() override;

private:
    using Code = ItemLookupPanel::Code;
    void lookUp(Code code);
    void showItem(const std::optional<pricelist::PriceItem> &item);
    void showMovements();
    void updateTotal();
    void blink(bool unload);

    std::optional<pricelist::PriceItem> m_item;
    // The VAT rate and unit the lists showed for the item: only a change made there is written.
    qint32 m_shownVatKey = 0, m_shownUnitKey = 0;
    warehouse::MovementTexts m_texts;
    QTimer m_blink;
    int m_blinkCount = 0;

    QLabel *lblOperazione, *lblMagazzino, *lblPrezzo, *lblQuantita, *lblTotale, *lblUnitaDiMisura, *lblAliquotaIVA,
        *lblSubMovimenti, *lblUpdated;
    QComboBox *cmbOperazione, *cmbMagazzino, *cmbUnitaDiMisura, *cmbAliquotaIVA;
    ItemLookupPanel *m_codes; // txtID, txtCodiceInterno, txtCodiceABarre, cmbDescrizione
    QLineEdit *txtPrezzo, *txtQuantita, *txtTotale, *txtIDUnitaDiMisura, *txtIDAliquotaIVA;
    QTableView *grdMovimenti;
    DataSourceModel *m_movementsModel;
};

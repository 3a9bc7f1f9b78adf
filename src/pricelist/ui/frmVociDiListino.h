#pragma once

#include "archive/VatRates.h"
#include "pricelist/ItemPrint.h"
#include "ui/forms/RecordForm.h"
#include "warehouse/StockMovements.h"

class ImageButton;
class QComboBox;
class QLabel;
class QLineEdit;

// The price list (tblVociDiListino): treatments and materials with their codes, class, price, VAT rate,
// unit, notes, the stock of the three warehouses with its minimum and the picture of the item.
//
// Items of class 1 keep no stock: Salva stores their stock and minimum as 0. The internal code and the
// barcode, when given, belong to one item only. The stock is typed only into a new item; Salva then writes
// the item and one load movement per warehouse holding stock in one transaction. A stored item's stock
// changes only through the warehouse's movements (its stock fields are read-only in edit).
//
// The picture is a file chosen with Apri (it must be a picture Qt can read) or a page acquired from the
// scanner with the scanner button and kept as a JPEG file; the path is stored, the box shows the file.
// Prints: the item (Stampa), the inventory of the listed items that keep stock with its value, and the
// price list.
class frmVociDiListino : public RecordForm
{
    Q_OBJECT
public:
    explicit frmVociDiListino(QWidget *parent = nullptr);
    static FormSpec spec();

    void fnInit(const QVariant &argument = QVariant()) override;
    // In browse the list is read again first: the warehouse dialogs and the documents change the stock
    // of the item they move the window to.
    void fnCallFindRecord(const QVariant &key) override;
    void fnSetButtons() override;
    void fnLockFields() override;
    bool fnValidate() override;

    // The three prints (Stampa is fnStampa of the framework).
    void fnInventario(bool designer = false);
    void fnStampaLista(bool designer = false);
    // Apri and the scanner button (new and edit states).
    void fnApri();
    void fnAcquisisci();

    QComboBox *classFilter() const { return cmbOrdClasse; }
    QLabel *pictureBox() const { return imgImmagine; }
    // The stock position shown: the three stocks less the minimum.
    QLineEdit *stockPosition() const;
    bool stockPositionIsRed() const { return m_red; }

    // The filter of the file dialog of Apri.
    static QString pictureFilter();

protected:
    QString recordSource() const override;
    bool hasPrint() const override { return true; }
    void fnPrint(bool designer) override;
    void languageApplied(const core::LanguageSection &lang) override;
    void currentRowShown() override;
    void fnFieldButton(const QString &name) override;
    QWidget *firstField() const override;
    bool writeDetails(forms::RecordSave &save, Connection &connection, qint32 key) override;

private:
    void buildStockAndPicture();
    void showStockPosition();
    void showPicture();
    void fnSearch(const QString &field, int valueType);
    QLineEdit *line(const char *name) const;
    qint32 shownKey() const;
    // The print columns of listed row `row` (`withStock`: the stock columns, Situazione their sum).
    // The names the item's print rows take, from the combos and the VAT rates.
    pricelist::ItemPrintNames printNames() const;

    QComboBox *cmbOrdClasse = nullptr;
    QLabel *imgImmagine = nullptr;
    ImageButton *imgBtnApri = nullptr;
    ImageButton *imgBtnScan = nullptr;
    ImageButton *imgBtnInventario = nullptr;
    ImageButton *imgBtnStLista = nullptr;
    warehouse::MovementTexts m_texts;
    QList<vatrates::VatRate> m_vatRates;
    QString m_pictureLabel;
    bool m_red = false;
    qint32 m_lastLists[3] = {0, 0, 0}; // class, VAT rate and unit shown last in browse, for Nuovo
};

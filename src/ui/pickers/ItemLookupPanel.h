#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace core {
class LanguageSection;
}

// The look-up fields of the dialogs that find a price-list item or a macro by what the user types: the
// key (a code of up to six digits), the internal code, the barcode and, where the dialog lists them, the
// descriptions, each with its label, made on the dialog in this order (the tab order). What is found is
// the dialog's business (pricelist::ItemLookup, pricelist::MacroStore, a LineEntry): the panel tells when
// to look, and shows what was found.
//
// A code field typed in asks for its look-up when it is left (or with Enter); a description chosen puts
// its key into the key field and asks for the key's look-up; runPending() asks for a look-up still
// pending (OK, after a barcode reader's code and Enter).
class ItemLookupPanel : public QObject
{
    Q_OBJECT
public:
    enum class Code { Key, InternalCode, Barcode };

    struct Options
    {
        QString keyField = QStringLiteral("txtID"); // the key field's name; its label is "lbl" + the rest
        bool descriptions = true;                    // the list cmbDescrizione with lblDescrizione
    };

    ItemLookupPanel(QWidget *dialog, const Options &options);

    QLineEdit *keyField() const { return m_key; }
    QLineEdit *internalCodeField() const { return m_internalCode; }
    QLineEdit *barcodeField() const { return m_barcode; }
    QLineEdit *field(Code code) const;
    QComboBox *descriptionList() const { return m_descriptions; } // null without descriptions
    QLabel *keyLabel() const { return m_keyLabel; }
    QLabel *label(Code code) const;
    QLabel *descriptionLabel() const { return m_descriptionLabel; }

    // The three codes in `row` of `grid` (columns 0 to 5), the descriptions in `row` spanning `span`
    // columns after their label.
    void placeCodes(QGridLayout *grid, int row) const;
    void placeDescriptions(QGridLayout *grid, int row, int span) const;

    // The captions "Codice", "Codice Interno", "Codice a Barre", "Descrizione" of the dialog's section.
    void applyTexts(const core::LanguageSection &lang);

    // The trimmed text of a code field.
    QString text(Code code) const;
    // Shows what was found (the description of `key` chosen in the list), or nothing (the fields empty,
    // the list on its first entry).
    void showFound(qint32 key, const QString &internalCode, const QString &barcode);
    void showNone();

    // The code field typed in since its last look-up.
    std::optional<Code> pending() const { return m_pending; }
    // Asks for the pending look-up, if any; forgets it.
    void runPending();
    void forgetPending() { m_pending.reset(); }

signals:
    // The user changed a code field (each keystroke).
    void edited(ItemLookupPanel::Code code, const QString &text);
    // A code field was left (or Enter pressed), whether or not its text changed.
    void left(ItemLookupPanel::Code code);
    // Look up by `code`: its field was left after it changed, or a description was chosen (Key).
    void lookUpRequested(ItemLookupPanel::Code code);

private:
    void request(Code code);

    QLabel *m_keyLabel, *m_internalCodeLabel, *m_barcodeLabel, *m_descriptionLabel = nullptr;
    QLineEdit *m_key, *m_internalCode, *m_barcode;
    QComboBox *m_descriptions = nullptr;
    std::optional<Code> m_pending;
};

#pragma once

#include "archive/DataSource.h"
#include "ui/DialogForm.h"
#include "ui/pickers/ItemLookupPanel.h"
#include "core/LineValues.h"

#include <QPointer>
#include <QVector>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace pricelist {
struct Macro;
}

// The macro selection: the user finds a stored macro by its key (txtID), the beginning of its internal
// code or barcode, or its description (cmbDescrizione), types how many times it is wanted (txtQuantita,
// "1" at first), and OK hands the macro's lines to the owner, each line that many times in a row (lines
// A, B twice give A, A, B, B), each as a new line (empty row key). The owner sets prForm to itself (a
// QWidget that is a LineReceiver), calls fnInit and shows the dialog modally:
//
//     frmSelezioneMacro dialog(this);
//     dialog.prForm = this;
//     dialog.fnInit();
//     dialog.exec();
//
// OK refuses a missing macro or a quantity that is no number with the field's label and keeps the dialog
// open; a quantity of 0 (or empty) hands nothing and closes. Annulla, Esc and the close box hand nothing.
// The dialog never writes the archive.
class frmSelezioneMacro : public DialogForm
{
    Q_OBJECT
public:
    explicit frmSelezioneMacro(QWidget *parent = nullptr);
    ~frmSelezioneMacro() override;

    // The window that takes the lines; it must derive from LineReceiver.
    QPointer<QWidget> prForm;

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile) override;

    // The macro shown (0: none) and its lines in stored order.
    qint32 macroKey() const;
    const QVector<LineValues> &macroLines() const { return m_lines; }
    // The number of lines the owner took on the last OK.
    int linesHanded() const { return m_handed; }

    DataSource dcMacro;
    DataSource dcVociAssociate;

protected:
    void onOk() override;

private:
    using Code = ItemLookupPanel::Code;
    void lookUp(Code code);
    void showMacro(const std::optional<pricelist::Macro> &macro);
    void fillDescriptions();

    std::optional<qint32> m_key;
    QVector<LineValues> m_lines;
    int m_handed = 0;
    bool m_showing = false;

    ItemLookupPanel *m_codes; // txtID, txtCodiceInterno, txtCodiceABarre, cmbDescrizione
    QLabel *lblQuantita, *lblSubLista;
    QLineEdit *txtQuantita;
    QTableView *grdMain;
    DataSourceModel *m_linesModel;
};

#pragma once

#include "archive/DataSource.h"
#include "ui/DialogForm.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The document search: documents by type, number, year and holder (each condition only when given),
// listed with their type, number and date; Apri (or a double click) hands the chosen document's key to
// SourceForm's fnCallFindRecord and closes.
class frmCercaDocumenti : public DialogForm
{
    Q_OBJECT
public:
    explicit frmCercaDocumenti(QWidget *parent = nullptr);

    // The window that shows the document chosen (a FormProtocol: fnCallFindRecord).
    QPointer<QWidget> SourceForm;

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile) override;

    void fnCerca();
    void fnApri();
    QTreeWidget *resultList() const { return lvwMain; }

protected:
    // Enter searches; the dialog closes through Apri or Annulla.
    void onOk() override { fnCerca(); }

private:
    QComboBox *cmbTipoDocumento;
    QLineEdit *txtNumero;
    QLineEdit *txtAnno;
    QComboBox *cmbPaziente;
    QTreeWidget *lvwMain;
    QPushButton *cmdApri;
    QLabel *lblTipoDocumento;
    QLabel *lblNumero;
    QLabel *lblAnno;
    QLabel *lblPaziente;
    DataSource dcTipiDocumento;
    DataSource dcAnagrafiche;
};

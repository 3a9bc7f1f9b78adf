#pragma once

#include "accounting/sistemats/TransmissionSettings.h"
#include "ui/DialogForm.h"

class QLabel;
class QLineEdit;
class QTableWidget;
class ImageButton;

// The practice's settings of the health-expense transmission to the Sistema Tessera Sanitaria, kept in
// the archive for every workstation: the practitioner's tax code, the practice's VAT number (checked
// with its check digit), the device of the document numbers, the Sistema TS certificate, the expense
// type of each price-list class, the nature of each 0 % VAT rate, and which payment types are traced.
// OK checks the values, asks for confirmation and writes them all in one transaction.
class frmPrfSistemaTS : public DialogForm
{
    Q_OBJECT
public:
    explicit frmPrfSistemaTS(QWidget *parent = nullptr);

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile) override;

    // The settings as the window shows them.
    sistemats::TransmissionSettings shownSettings() const;

protected:
    void onOk() override;

private:
    void browseCertificate();
    void fill(const sistemats::TransmissionSettings &s);

    QLabel *lblCFProprietario, *lblPartitaIVA, *lblDispositivo, *lblCertificato;
    QLabel *lblClassi, *lblNature, *lblPagamenti;
    QLineEdit *txtCFProprietario, *txtPartitaIVA, *txtDispositivo, *txtCertificato;
    ImageButton *imgBtnCertificato;
    QTableWidget *grdClassi, *grdNature, *grdPagamenti;
    sistemats::TransmissionSettings m_loaded;
};

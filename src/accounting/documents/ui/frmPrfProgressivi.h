#pragma once

#include "ui/DialogForm.h"

#include <QList>

class QLabel;
class QLineEdit;

// The counters of the fiscal documents: for each type key 1 to 7 its row, with the type's name and the
// number of the last document of that type this workstation issued (section "FISCALI" of the settings
// file, key = the type's name). OK writes the seven counters after a confirmation.
class frmPrfProgressivi : public DialogForm
{
    Q_OBJECT
public:
    static constexpr int Rows = 7;

    explicit frmPrfProgressivi(QWidget *parent = nullptr);

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile) override;

    QLineEdit *documentField(int row) const { return m_documents.value(row); }
    QLineEdit *numberField(int row) const { return m_numbers.value(row); }

protected:
    void onOk() override;

private:
    QLabel *lblDocumento;
    QLabel *lblNumero;
    QList<QLineEdit *> m_documents;
    QList<QLineEdit *> m_numbers;
};

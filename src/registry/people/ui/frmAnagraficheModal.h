#pragma once

#include "archive/DataSource.h"
#include "ui/DialogForm.h"

#include <QComboBox>
#include <QPointer>

class RecordForm;

namespace registry {
class QuickPersonForm;
}

// The quick registry entry: a modal dialog in which a person is registered without leaving the window
// where a person is being chosen (a chart, a prescription, a fiscal document). The caller does
//
//     frmAnagraficheModal dialog(this);
//     dialog.prForm = this;        // a window that derives from PersonReceiver
//     dialog.prData = &dcPeople;   // optional: its record source over tblAnagrafiche
//     dialog.prCombo = cmbPaziente; // optional: its person list
//     dialog.fnInit();
//     dialog.exec();
//
// and the dialog opens on a blank person. Salva checks the fields as the registry window does (but takes
// an e-mail without "@"), stores the person in one transaction, and after the commit requeries prData,
// refills prCombo with the people of the category just saved, calls prForm's fnFindAnagrafica with
// "IDAnagrafica" and the new key, and closes. Annulla (also Esc and the close box) asks first and
// closes without storing anything.
class frmAnagraficheModal : public DialogForm
{
    Q_OBJECT
public:
    explicit frmAnagraficheModal(QWidget *parent = nullptr);
    ~frmAnagraficheModal() override;

    // The calling window; it should derive from PersonReceiver (otherwise nobody is told).
    QPointer<QWidget> prForm;
    // The caller's record source over the people and its person list, both refreshed after a save.
    QPointer<DataSource> prData;
    QPointer<QComboBox> prCombo;
    // 1: a new person is started as soon as the dialog opens (what every caller wants); other values
    // open the dialog in browse over the whole registry.
    int ExtOperation = 1;

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile) override;
    int Operation() const override;
    bool hasOperation() const override { return true; }
    void fnCallFindRecord(const QVariant &key) override;
    // Annulla: asks, then closes without storing.
    void fnCallUnload() override;

    // The record form inside the dialog (its fields, state and record source).
    RecordForm *form() const;
    // The key of the person stored by Salva (0 until then).
    qint32 savedKey() const { return m_savedKey; }

    void reject() override;

protected:
    void onOk() override;

private:
    // After the commit of Salva: the caller's list, its choice, and the dialog closed.
    void afterSave(qint32 key);

    registry::QuickPersonForm *m_form;
    qint32 m_savedKey = 0;
    bool m_closing = false;
};

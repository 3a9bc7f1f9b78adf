#pragma once

#include "clinical/imaging/DiaryValues.h"
#include "ui/DialogForm.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class ImageButton;

// The diary dialog: one dated note of a chart made or changed for its owner (a DiaryReceiver). The
// owner sets prForm to itself, passes the entry with fnLetRiga (all empty for a new entry; the row's
// values and key for a listed one), calls fnInit and shows the dialog modally:
//     frmDiario d(owner); d.prForm = owner; d.fnLetRiga(v); d.fnInit(); d.exec();
// OK trims the fields and checks description, notes and date in that order (the first failure shows
// its message titled with the field's label and keeps the dialog open), hands the entry to the owner's
// fnAddDiario and closes; Annulla and the close box close without handing anything. The dialog never
// writes the archive.
class frmDiario : public DialogForm
{
    Q_OBJECT
public:
    explicit frmDiario(QWidget *parent = nullptr);

    QPointer<QWidget> prForm;

    void fnLetRiga(const DiaryValues &vNew) { m_row = vNew; }
    // The entry as OK last handed it (or as given, before OK).
    const DiaryValues &riga() const { return m_row; }

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile) override;

    static constexpr int DescriptionLength = 50;

protected:
    void onOk() override;

private:
    void openCalendar();

    DiaryValues m_row;
    QLabel *lblDescrizione, *lblNote, *lblData;
    QLineEdit *txtID, *txtDescrizione, *txtData;
    QPlainTextEdit *txtNote;
    ImageButton *imgBtnData;
};

#pragma once

#include "clinical/imaging/XrayValues.h"
#include "ui/DialogForm.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class ImageButton;

namespace clinical {
class XrayPreview;
}

// The X-ray dialog: one X-ray of a chart made or changed for its owner (an XrayReceiver), used as
//     frmLastra d(owner); d.prForm = owner; d.fnLetRiga(v); d.fnInit(); d.exec();
// The image is a path only: imgBtnApri chooses an existing file (the picture formats and DICOM),
// starting at the setting "LastFilePath" of section "frmLastra" and writing the choice back there;
// imgBtnScan acquires a page from the scanner into a JPEG file and takes its path. Whenever the path
// text changes, the square preview imgLastra shows the picture stretched, or nothing when the file
// cannot be read. OK trims the fields and checks description and date (the first failure shows its
// message titled with the field's label and keeps the dialog open), hands the X-ray to the owner's
// fnAddLastra and closes; Annulla and the close box close without handing anything. The dialog never
// writes the archive and never copies, moves or deletes an image file.
class frmLastra : public DialogForm
{
    Q_OBJECT
public:
    explicit frmLastra(QWidget *parent = nullptr);

    QPointer<QWidget> prForm;

    void fnLetRiga(const XrayValues &vNew) { m_row = vNew; }
    const XrayValues &riga() const { return m_row; }

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile) override;

    // The filter of the file dialog (the common dialog's form), the picture formats then DICOM.
    static QString imageFilter();

    // Settings of the chosen file.
    static constexpr auto SettingsSection = "frmLastra";
    static constexpr auto LastFilePathKey = "LastFilePath";

    static constexpr int NumberLength = 10;
    static constexpr int DescriptionLength = 50;
    static constexpr int NoteLength = 255;
    static constexpr int ImageLength = 255;

    // The button actions, also for tests.
    void chooseImage();
    void acquireImage();

protected:
    void onOk() override;

private:
    void openCalendar();
    // Puts a chosen or scanned file's path into txtImmagine; false (with a message) when it is longer
    // than the field keeps.
    bool takePath(const QString &path);

    XrayValues m_row;
    QLabel *lblNumeroLastra, *lblDescrizione, *lblNote, *lblData, *lblImmagine, *lblSubAnteprima;
    QLineEdit *txtID, *txtNumeroLastra, *txtDescrizione, *txtImmagine, *txtData;
    QPlainTextEdit *txtNote;
    ImageButton *imgBtnData, *imgBtnApri, *imgBtnScan;
    clinical::XrayPreview *imgLastra;
};

#pragma once

#include "ui/DialogForm.h"

#include <QVector>

class QCheckBox;
class QLabel;
class QLineEdit;
class ImageButton;

// Path preferences: the archive file and, per fiscal document type 1 to 7, the report template its
// documents print with. Written to section "PERCORSI" of the settings file under each row's label; the
// archive row also writes "Database", the file the start-up opens (whatever its name). The archive row
// shows the file the start-up opened, and OK refuses, before writing anything, a file that does not exist
// or is not an archive of the practice. Changes take effect at the next start. Below the paths, the
// workstation's "Chiedi conferma prima di salvare" (RecordForm::askBeforeSave), in effect at once.
class frmPrfPercorsi : public DialogForm
{
    Q_OBJECT
public:
    static constexpr int RowCount = 8;

    explicit frmPrfPercorsi(QWidget *parent = nullptr);

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile) override;
    void fnLoadGraphics(const QString &themeFolder) override;

protected:
    void onOk() override;

private:
    void browse(int row);
    // A file for the archive row: an archive of the practice, or a message and false.
    bool archiveFileAccepted(const QString &archiveFile);

    QVector<QLabel *> lblFile;
    QVector<QLineEdit *> txtFile;
    QVector<ImageButton *> imgBtnFile;
    QCheckBox *chkChiediConferma = nullptr;
};

namespace app {
// The template a document type prints with when the preferences hold nothing for it.
QString defaultDocumentTemplate();
}

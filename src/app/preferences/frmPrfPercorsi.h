#pragma once

#include "ui/DialogForm.h"

#include <QVector>

class QLabel;
class QLineEdit;
class ImageButton;

// Path preferences: the archive file and, per fiscal document type 1 to 6, the report template its
// documents print with. Written to section "PERCORSI" of the settings file under each row's label; the
// archive row also writes "Database", the folder the start-up opens the archive from. Changes take effect
// at the next start.
class frmPrfPercorsi : public DialogForm
{
    Q_OBJECT
public:
    static constexpr int RowCount = 7;

    explicit frmPrfPercorsi(QWidget *parent = nullptr);

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile) override;
    void fnLoadGraphics(const QString &themeFolder) override;

protected:
    void onOk() override;

private:
    void browse(int row);

    QVector<QLabel *> lblFile;
    QVector<QLineEdit *> txtFile;
    QVector<ImageButton *> imgBtnFile;
};

namespace app {
// The template a document type prints with when the preferences hold nothing for it.
QString defaultDocumentTemplate();
}

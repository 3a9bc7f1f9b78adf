#pragma once

#include "ui/FormProtocol.h"

#include <QDialog>
#include <QPixmap>
#include <QVector>

class QLabel;
class QLineEdit;
class QPushButton;
class ImageButton;

// Path preferences: the archive file and, per fiscal document type 1 to 6, the report template its
// documents print with. Written to section "PERCORSI" of the settings file under each row's label; the
// archive row also writes "Database", the folder the start-up opens the archive from. Changes take effect
// at the next start.
class frmPrfPercorsi : public QDialog, public FormProtocol
{
    Q_OBJECT
public:
    static constexpr int RowCount = 7;

    explicit frmPrfPercorsi(QWidget *parent = nullptr);

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile);
    void fnLoadGraphics(const QString &themeFolder);
    void fnCallUnload() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void browse(int row);
    void onOK();

    QLabel *lblFrmTitle;
    QLabel *imgIcon;
    QVector<QLabel *> lblFile;
    QVector<QLineEdit *> txtFile;
    QVector<ImageButton *> imgBtnFile;
    QPushButton *cmdOK;
    QPushButton *cmdAnnulla;
    QPushButton *cmdAiuto;
    QPixmap m_background;
};

namespace app {
// The template a document type prints with when the preferences hold nothing for it.
QString defaultDocumentTemplate();
}

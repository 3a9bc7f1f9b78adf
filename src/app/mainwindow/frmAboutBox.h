#pragma once

#include "ui/FormProtocol.h"

#include <QDialog>
#include <QPixmap>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The about box: program title, platform, author, legal notice, version and the licence paragraphs.
class frmAboutBox : public QDialog, public FormProtocol
{
    Q_OBJECT
public:
    explicit frmAboutBox(QWidget *parent = nullptr);

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile);
    void fnLoadGraphics(const QString &themeFolder);
    void fnCallUnload() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *lblFrmTitle;
    QLabel *imgAbout;
    QLabel *lblTitolo;
    QLabel *lblPerWindows;
    QLabel *lblAutore;
    QLabel *lblNotaLegale;
    QLabel *lblVersione;
    QPlainTextEdit *txtCopyright;
    QPushButton *cmdOK;
    QPixmap m_background;
};

#pragma once

#include "ui/DialogForm.h"

class QLabel;
class QPlainTextEdit;

// The about box: program title, platform, author, legal notice, version and the licence paragraphs.
// Only OK is shown, and it closes the box.
class frmAboutBox : public DialogForm
{
    Q_OBJECT
public:
    explicit frmAboutBox(QWidget *parent = nullptr);

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile) override;
    void fnLoadGraphics(const QString &themeFolder) override;

protected:
    void onOk() override { fnCallUnload(); }

private:
    QLabel *imgAbout;
    QLabel *lblTitolo;
    QLabel *lblPerWindows;
    QLabel *lblAutore;
    QLabel *lblNotaLegale;
    QLabel *lblVersione;
    QPlainTextEdit *txtCopyright;
};

#pragma once

#include "ui/FormProtocol.h"

#include <QDialog>

class QLabel;
class QPushButton;

// What the three pickers share: a modal dialog that is not shown in the task bar, the toolbar
// background, the window's icon, the bold title label `lblFrmTitle`, the command buttons `cmdOK`,
// `cmdAnnulla` and the help button `cmdAiuto` ("?"), and the closing rules: Annulla, fnCallUnload and
// the close box all reject the dialog; OK does the dialog's work and then accepts it.
class PickerDialog : public QDialog, public FormProtocol
{
    Q_OBJECT
public:
    explicit PickerDialog(const QString &name, QWidget *parent = nullptr);

    // The dialog's texts: "Titolo Finestra" of its own section for caption and title label, OK and
    // Annulla from "PULSANTI".
    virtual void fnApplyLanguage(const QString &languageFile);
    // The background "jpgToolbar.jpg" of the theme folder (a missing picture leaves the plain colour).
    virtual void fnLoadGraphics(const QString &themeFolder);

    void fnCallUnload() override { reject(); }

    // The help page opened by the "?" button (empty: the button stays hidden).
    QString helpPage() const { return m_helpPage; }

    // True for a plain table or field name (letters, digits, "_"), the only names put into SQL.
    static bool isPlainName(const QString &name);

protected:
    void setHelpPage(const QString &page);
    // The window icon from the icons folder ("gifCerca.gif").
    void setIconFile(const QString &file);
    void setDefaultTitle(const QString &title) { m_defaultTitle = title; }
    virtual void onOk() = 0;

    QLabel *lblFrmTitle;
    QPushButton *cmdOK;
    QPushButton *cmdAnnulla;
    QPushButton *cmdAiuto;

private:
    QString m_defaultTitle;
    QString m_helpPage;
};

#pragma once

#include "ui/FormProtocol.h"

#include <QDialog>
#include <QPixmap>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;

namespace ui {
class FormFrame;
}

// The modal dialog of the program (pickers, login, preferences, about box): not shown in the task bar,
// the theme background "jpgToolbar.jpg", the bold title label `lblFrmTitle`, the command buttons `cmdOK`
// (default), `cmdAnnulla` and the help button `cmdAiuto` ("?", hidden while there is no help page), the
// key filter on its text fields, and the closing rules: Annulla, fnCallUnload and the close box all
// reject the dialog; OK does the dialog's work (onOk) and then accepts or rejects it.
//
// A derived dialog creates its own widgets, then arranges them either by hand (lblFrmTitle and the
// buttons included, createButtonRow helps) or with setBodyLayout, which puts them between the title band
// and the button row. The size is set with QWidget's own setFixedSize / resize and setMinimumSize.
class DialogForm : public QDialog, public FormProtocol
{
    Q_OBJECT
public:
    explicit DialogForm(const QString &name, QWidget *parent = nullptr);

    // The dialog's texts: "Titolo Finestra" of its own section for caption and title label, OK and
    // Annulla from "PULSANTI".
    virtual void fnApplyLanguage(const QString &languageFile);
    // The background "jpgToolbar.jpg" of the theme folder (a missing picture leaves the plain colour)
    // and the title band's icon.
    virtual void fnLoadGraphics(const QString &themeFolder);

    void fnCallUnload() override { reject(); }

    // The help page opened by the "?" button (empty: the button stays hidden).
    QString helpPage() const;

    // True for a plain table or field name (letters, digits, "_"), the only names put into SQL.
    static bool isPlainName(const QString &name);

protected:
    // How the background picture covers the dialog: repeated at its own size from the top left corner,
    // or stretched over the whole dialog.
    enum class BackgroundFill { Tiled, Stretched };
    void setBackgroundFill(BackgroundFill fill) { m_fill = fill; }

    // Shows the "?" button for a page of the language folder's "HELP/" (empty: hides it).
    void setHelpPage(const QString &page);
    // The window icon from the icons folder ("gifCerca.gif").
    void setIconFile(const QString &file);
    // The caption used when the language file has no "Titolo Finestra".
    void setDefaultTitle(const QString &title) { m_defaultTitle = title; }
    virtual void onOk() = 0;

    // The button row: "?" on the left, OK and Annulla on the right.
    QHBoxLayout *createButtonRow();
    // The arrangement of the application's dialogs: the title band (the icon `imgIcon` showing
    // `bandIconFile` of the icons folder, the title a fifth larger), `body`, free space, the button row,
    // with OK and Annulla at least 90 pixels wide and the hand pointer. Calls
    // placeButtonsLastInTabOrder.
    void setBodyLayout(QLayout *body, const QString &bandIconFile);
    // The buttons are made before the derived dialog's widgets, so they would come first in the tab
    // order, and OK would have the focus when the dialog opens. This puts them after the widgets made
    // so far: the first of those opens with the focus.
    void placeButtonsLastInTabOrder();
    // Moves the dialog to the centre of `area` (a screen, the main window's frame).
    void centreIn(const QRect &area);
    // Keeps the dialog within its screen's free area (smaller if it must be) and centres it there.
    void centreOnScreen();

    // Controls of the dialog named as the program names them: a label, a text field with its key-filter
    // tag and length, a combo box.
    QLabel *newLabel(const char *name);
    QLineEdit *newField(const char *name, const char *tag, int maxLength);
    QComboBox *newCombo(const char *name);
    // A hidden field holding a key (of the row shown, of the choice of a combo box).
    QLineEdit *newKeyField(const char *name);
    // A number, right-aligned.
    QLineEdit *newNumberField(const char *name, const char *tag, int maxLength);
    // A total the dialog computes: right-aligned, not editable, on grey.
    QLineEdit *newTotalField(const char *name, int maxLength);

    void paintEvent(QPaintEvent *event) override;
    // The frame: title, background, texts of the controls that declare a text key, help, link cursor.
    ui::FormFrame &frame() const { return *m_frame; }

    QLabel *lblFrmTitle;
    QLabel *imgIcon = nullptr; // the title band's icon, made by setBodyLayout
    QPushButton *cmdOK;
    QPushButton *cmdAnnulla;
    QPushButton *cmdAiuto;

private:
    ui::FormFrame *m_frame;
    QString m_defaultTitle;
    QString m_bandIconFile;
    BackgroundFill m_fill = BackgroundFill::Tiled;
};

// Opens a row dialog (a line, a down payment, a diary entry, an X-ray) modally for `owner` on `values`
// (empty for a new row); on OK the dialog hands the row back through the owner's fnAdd… and closes.
template<typename Dialog, typename Values>
void fnEditRow(QWidget *owner, const Values &values)
{
    Dialog dialog(owner);
    dialog.prForm = owner;
    dialog.fnLetRiga(values);
    dialog.fnInit();
    dialog.exec();
}

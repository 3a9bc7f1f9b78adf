#pragma once

#include "ui/forms/ImageButton.h"

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QCloseEvent;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPainter;
class QWidget;

namespace core {
class LanguageSection;
}

namespace ui {

// Declares the language text of a control: fnApplyLanguage of its window sets the control's caption
// (label, button, check box, group box) to `key` of the window's section, `defaultText` when the file
// has none. With `buttonText` the caption is the shared button text of "PULSANTI" instead.
void setTextKey(QWidget *control, const QString &key, const QString &defaultText = QString());
void setButtonTextKey(QWidget *control, const QString &key);
// The same for the tool tip.
void setToolTipKey(QWidget *control, const QString &key, const QString &defaultText = QString());

// The theme's link cursor ("icoLink.ico" of the icons folder), or the default pointer when it is missing.
QCursor linkCursor();

// The parts every window of the program shares, apart from the record machinery: the title band (icon
// `picIcon` and the bold title `lblFrmTitle`), the background picture, the window icon, the help page,
// the language texts of the window and of every control that declares its text key, the hover pictures of
// its image buttons, the link cursor, and a toolbar of image buttons whose set the window declares.
// Record forms, dialogs and panels hold one and call it from their fnApplyLanguage, fnLoadGraphics and
// paintEvent.
class FormFrame : public QObject
{
    Q_OBJECT
public:
    enum class Background {
        None,
        Child,            // "jpgChild.jpg", covering the window, cut rather than stretched
        Toolbar,          // "jpgToolbar.jpg", repeated from the top left corner
        ToolbarStretched, // "jpgToolbar.jpg", stretched over the window
    };

    // `name` is the window's name and language section; `defaultTitle` the built-in "Titolo Finestra".
    FormFrame(QWidget *window, const QString &name, const QString &defaultTitle);

    QWidget *window() const { return m_window; }
    const QString &name() const { return m_name; }

    // The title label (made by the frame, placed by the window or by titleBand()).
    QLabel *titleLabel() const { return m_title; }
    // A band with the icon and the title, scaled by `titleScale`, for the window to place.
    QFrame *titleBand(double titleScale = 1.35, int iconSize = 24);
    void setIconFile(const QString &file) { m_iconFile = file; }
    void setBackground(Background background) { m_background = background; }
    void setDefaultTitle(const QString &title) { m_defaultTitle = title; }

    // The page of the language folder's "HELP/" that openHelp() shows (empty: none).
    void setHelpPage(const QString &page) { m_helpPage = page; }
    const QString &helpPage() const { return m_helpPage; }
    void openHelp() const;

    // Caption and title label from "Titolo Finestra", then every declared control text. Keeps the texts
    // for text().
    void applyLanguage(const QString &languageFile);
    // A text of the window's section as applied last (the default before).
    QString text(const QString &key, const QString &defaultText) const;
    // The section read by the last applyLanguage (call that first).
    const core::LanguageSection &language() const { return *m_language; }
    // The background picture of the theme folder and the icon of the icons folder (missing: none).
    void loadGraphics(const QString &themeFolder);
    // The main window's icon when the window has none, and the link cursor on every control that
    // carries the "link" property.
    void applyLinkCursor();
    // Paints the background picture (nothing when there is none).
    void paintBackground(QPainter &painter) const;

    // The closing rules, for the window's closeEvent: the close box gives up a pending edit only when the
    // user agrees (WindowManager::fnConfirmLeave), and a window opened by name is unloaded.
    void closeRequested(QCloseEvent *event);

    // Hover: a tracked button shows its hover picture while the mouse is on it; moving to another
    // control or to the window's background restores the last hovered one.
    void trackHover(ImageButton *button);
    void resetHover(QWidget *control);

    // The toolbar: `names` left to right (the narrow ones of RecordForm's standard set are narrow, any
    // other wide), a gap before the first narrow button and before Aiuto; each button is tracked and its
    // click reported by buttonClicked. Returns the buttons by name.
    QHash<QString, ImageButton *> buildToolbar(QHBoxLayout *toolbar, const QStringList &names,
                                               const QStringList &narrowNames);

    // The toolbar of a window without records: a light rounded bar `fraToolbar` with Aiuto (the help
    // page) and Chiudi (unloads the window, also Ctrl+Shift+C). Returns the bar for the window to place;
    // the buttons by name in `buttons`.
    QFrame *helpAndCloseBar(QHash<QString, ImageButton *> *buttons = nullptr);
    // The white rounded panel `name` that holds a window's choices (its labels without background).
    QFrame *choicesPanel(const QString &name);

signals:
    void buttonClicked(ImageButton *button);

private:
    QWidget *m_window;
    QString m_name;
    QString m_defaultTitle;
    QString m_iconFile;
    QString m_helpPage;
    Background m_background = Background::None;
    QPixmap m_picture;
    QLabel *m_title;
    QLabel *m_icon = nullptr;
    std::shared_ptr<const core::LanguageSection> m_language; // the section of the last applyLanguage
    QPointer<QWidget> m_lastHovered;
};

} // namespace ui

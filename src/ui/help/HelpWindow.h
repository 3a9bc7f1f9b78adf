#pragma once

#include <QString>
#include <QTextBrowser>
#include <QWidget>

#include <functional>

class QToolButton;

namespace ui {

// Shows the page `page` of the language folder's "HELP/" in the program's help window (frmGuida), opened
// once and brought to the front on every call, so that Sommario and every Aiuto button work on a machine
// without a browser. A page that is not there shows "File non Trovato" with its path and opens nothing.
// Returns whether the page is shown. `page` may also be a full path of a page in that folder.
bool fnShowHelp(const QString &page);

// Tests see the page asked for instead of the window (an empty function restores the window).
using HelpHandler = std::function<bool(const QString &path)>;
void setHelpHandler(HelpHandler handler);

// The text of a help page with its links: a link to another page of the folder opens there (a missing
// one is told, as above, and the page stays); a web or mail link goes to the desktop's handler.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget *parent = nullptr);

protected:
    void doSetSource(const QUrl &name, QTextDocument::ResourceType type) override;
};

// The help window: Sommario (the folder's INDEX.HTML), Indietro and Avanti over the pages seen, and the
// page. One for the program, a window of its own beside the main window.
class frmGuida : public QWidget
{
    Q_OBJECT
public:
    explicit frmGuida(QWidget *parent = nullptr);

    // The window, made at the first call.
    static frmGuida *instance();
    // Shows the page at `path` (checked by the caller).
    void showPage(const QString &path);
    HelpBrowser *browser() const { return txtPagina; }
    static QString helpFolder();

private:
    HelpBrowser *txtPagina;
    QToolButton *cmdSommario;
    QToolButton *cmdIndietro;
    QToolButton *cmdAvanti;
};

} // namespace ui

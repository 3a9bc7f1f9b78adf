#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

#include <QMdiArea>
#include <QWidget>

// Opens windows by name. Each subsystem registers its windows (a factory per name); the main window
// gives the work area in which document windows are shown, one at a time and maximised, while dialogs
// are modal above it.
class WindowManager : public QObject
{
    Q_OBJECT
public:
    // Panel: a window that lives beside the documents (the today panel): loaded like a document but
    // never the current document and never maximised.
    enum class Kind { Document, Dialog, Panel };
    using Factory = std::function<QWidget *(QWidget *parent)>;

    static WindowManager &instance();

    void registerForm(const QString &name, Kind kind, Factory factory);
    bool isRegistered(const QString &name) const;
    // Who may open which window (the roles of the accounts): fnOpenForm opens nothing the guard refuses,
    // and the main window disables the commands of those windows. No guard: every window opens.
    void setOpenGuard(std::function<bool(const QString &name)> guard) { m_guard = std::move(guard); }
    bool mayOpen(const QString &name) const { return isRegistered(name) && (!m_guard || m_guard(name)); }
    Kind kind(const QString &name) const;

    // A dialog that windows of other subsystems open (a row editor, the quick registry entry): the
    // opener shows it modally above `owner` for `argument` (the row's values, the caller's list) and
    // answers what the dialog gives back (invalid for nothing). Each window library registers its
    // openers with its windows, so a window library never links another to open its dialogs.
    using Opener = std::function<QVariant(QWidget *owner, const QVariant &argument)>;
    void registerOpener(const QString &name, Opener opener);
    bool hasOpener(const QString &name) const;
    // Opens the dialog registered under `name`; invalid (and nothing shown) for a name without opener.
    QVariant fnOpenDialog(const QString &name, QWidget *owner, const QVariant &argument = QVariant());

    // The main window's work area for document windows (null: document windows are top-level).
    void setWorkArea(QMdiArea *area);
    QMdiArea *workArea() const { return m_workArea; }
    // The window that parents dialogs (the main window).
    void setMainWindow(QWidget *mainWindow) { m_mainWindow = mainWindow; }
    QWidget *mainWindow() const { return m_mainWindow; }

    // Opens the window registered under `name`: a loaded document window is brought to the front; opening
    // another document window first asks the current one to give up a pending edit (and opens nothing
    // when the user keeps it). A modal dialog returns only when it closes (and is then unloaded; the
    // return value is null). Returns the window, or null when nothing was opened.
    QWidget *fnOpenForm(const QString &name, bool modal = false, const QVariant &argument = QVariant());

    // True when `window` may be left: at once when it has no pending edit; otherwise "Annulla" is asked
    // with the window's caption as title, and on Yes the edit is dropped.
    bool fnConfirmLeave(QWidget *window);

    // Unloads (closes and deletes) the window.
    void fnUnloadForm(QWidget *window);
    // Every loaded window other than `except`: drop its pending edit and unload it (quit sequence).
    void fnUnloadAll(QWidget *except = nullptr);

    // A document window that carries this property (true) is framed in the work area without a close box
    // (the agenda, which is left through its own Chiudi).
    static constexpr auto NoCloseBoxProperty = "clinoraNoCloseBox";

    // The keyboard focus into the window's first field (FormProtocol::fnFocusFirstField, else the first
    // control of its tab order that takes the focus). fnOpenForm does it for every window it shows.
    static void focusFirstField(QWidget *window);

    bool fnIsLoaded(const QString &name) const;
    QWidget *loadedForm(const QString &name) const;
    QWidget *CurrentDocument() const { return m_currentDocument; }

signals:
    void formOpened(const QString &name, QWidget *window);
    void formClosed(const QString &name);

private:
    std::function<bool(const QString &)> m_guard;
    struct Entry
    {
        Kind kind = Kind::Document;
        Factory factory;
    };
    void showDocument(QWidget *window);
    QString nameOf(const QWidget *window) const;

    QHash<QString, Entry> m_forms;
    QHash<QString, Opener> m_openers;
    QHash<QString, QPointer<QWidget>> m_loaded;
    QPointer<QWidget> m_currentDocument;
    QPointer<QMdiArea> m_workArea;
    QPointer<QWidget> m_mainWindow;
};

#include "ui/WindowManager.h"

#include "ui/FormProtocol.h"
#include "core/Messages.h"
#include "ui/MessageService.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace {

// A maximised sub-window takes the work area's size, or its window's minimum where that is larger (the
// work area then scrolls). A window whose minimum changes while it is shown (its fields laid out in
// fewer columns, so taller) is sized again at once rather than at the work area's next resize.
class MaximisedFit : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *sub = qobject_cast<QMdiSubWindow *>(watched);
        if (event->type() == QEvent::LayoutRequest && sub && sub->isMaximized() && sub->parentWidget())
            QMetaObject::invokeMethod(this, [sub] {
                if (!sub->isMaximized() || !sub->parentWidget())
                    return;
                const QSize fit = sub->parentWidget()->size().expandedTo(sub->minimumSizeHint());
                if (fit != sub->size())
                    sub->resize(fit);
            }, Qt::QueuedConnection);
        return false;
    }
};

} // namespace

WindowManager &WindowManager::instance()
{
    static WindowManager manager;
    return manager;
}

void WindowManager::registerForm(const QString &name, Kind kind, Factory factory)
{
    m_forms.insert(name, Entry{kind, std::move(factory)});
}

bool WindowManager::isRegistered(const QString &name) const
{
    return m_forms.contains(name);
}

// An unregistered name gives the kind of a default-constructed Entry; isRegistered tells the two
// cases apart.
WindowManager::Kind WindowManager::kind(const QString &name) const
{
    return m_forms.value(name).kind;
}

void WindowManager::registerOpener(const QString &name, Opener opener)
{
    m_openers.insert(name, std::move(opener));
}

bool WindowManager::hasOpener(const QString &name) const
{
    return m_openers.contains(name);
}

QVariant WindowManager::fnOpenDialog(const QString &name, QWidget *owner, const QVariant &argument)
{
    const auto opener = m_openers.constFind(name);
    if (opener == m_openers.cend() || !*opener)
        return QVariant();
    return (*opener)(owner, argument);
}

void WindowManager::setWorkArea(QMdiArea *area)
{
    m_workArea = area;
}

QString WindowManager::nameOf(const QWidget *window) const
{
    for (auto it = m_loaded.cbegin(); it != m_loaded.cend(); ++it)
        if (it.value() == window)
            return it.key();
    return QString();
}

void WindowManager::focusFirstField(QWidget *window)
{
    if (!window)
        return;
    if (auto *form = dynamic_cast<FormProtocol *>(window); form && form->fnFocusFirstField())
        return;
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (window->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(window) && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void WindowManager::showDocument(QWidget *window)
{
    QWidget *frame = window;
    if (m_workArea) {
        auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
        if (!sub) {
            sub = m_workArea->addSubWindow(window);
            sub->setAttribute(Qt::WA_DeleteOnClose, false);
            sub->installEventFilter(new MaximisedFit(sub));
            if (window->property(NoCloseBoxProperty).toBool())
                sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                    | Qt::WindowMinMaxButtonsHint);
        }
        frame = sub;
        sub->showMaximized();
        m_workArea->setActiveSubWindow(sub);
    } else {
        window->showMaximized();
    }
    frame->raise();
    frame->activateWindow();
    focusFirstField(window);
    window->update();
}

QWidget *WindowManager::fnOpenForm(const QString &name, bool modal, const QVariant &argument)
{
    const auto entry = m_forms.constFind(name);
    if (entry == m_forms.cend() || !entry->factory || (m_guard && !m_guard(name)))
        return nullptr;
    const Kind formKind = entry->kind;

    if (QWidget *loaded = loadedForm(name)) {
        if (formKind == Kind::Document) {
            showDocument(loaded);
        } else {
            loaded->raise();
            loaded->activateWindow();
        }
        return loaded;
    }

    const bool document = formKind == Kind::Document && !modal;
    if (document && m_currentDocument) {
        if (!fnConfirmLeave(m_currentDocument))
            return nullptr;
        fnUnloadForm(m_currentDocument);
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Document windows go into the work area (or stand alone without one); dialogs and panels belong
    // to the main window.
    QWidget *parent = formKind == Kind::Document ? nullptr : m_mainWindow.data();
    QWidget *window = entry->factory(parent);
    if (!window) {
        QApplication::restoreOverrideCursor();
        return nullptr;
    }
    if (window->objectName().isEmpty())
        window->setObjectName(name);
    if (formKind == Kind::Dialog && !window->isWindow())
        window->setWindowFlag(Qt::Dialog);
    m_loaded.insert(name, window);
    connect(window, &QObject::destroyed, this, [this, name](QObject *) {
        if (m_loaded.contains(name) && !m_loaded.value(name)) {
            m_loaded.remove(name);
            emit formClosed(name);
        }
    });
    if (document)
        m_currentDocument = window;
    if (auto *form = dynamic_cast<FormProtocol *>(window))
        form->fnInit(argument);
    QApplication::restoreOverrideCursor();
    emit formOpened(name, window);

    if (modal) {
        focusFirstField(window); // taken when the dialog shows
        if (auto *dialog = qobject_cast<QDialog *>(window)) {
            dialog->exec();
        } else {
            // A modal window that is not a QDialog: its own event loop, which ends when the window is
            // closed (it is then deleted) or unloaded.
            QPointer<QWidget> guard(window);
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->setWindowModality(Qt::ApplicationModal);
            QEventLoop loop;
            connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
            window->setProperty("clinoraModalLoop", QVariant::fromValue<QObject *>(&loop));
            window->show();
            loop.exec(QEventLoop::DialogExec);
            if (guard)
                guard->setProperty("clinoraModalLoop", QVariant());
        }
        if (QWidget *still = loadedForm(name); still && still == window)
            fnUnloadForm(still);
        return nullptr;
    }

    if (document) {
        showDocument(window);
    } else {
        window->show();
        window->raise();
        window->activateWindow();
        if (formKind != Kind::Panel)
            focusFirstField(window);
    }
    return window;
}

// True means the window may go. Pending work (a non-zero Operation()) is cancelled only after the
// user answers Yes, which fnMessage reports as 6.
bool WindowManager::fnConfirmLeave(QWidget *window)
{
    auto *form = dynamic_cast<FormProtocol *>(window);
    if (!form || !form->hasOperation() || form->Operation() == 0)
        return true;
    if (fnMessage(QString::fromLatin1(msg::Annulla), window->windowTitle(), window) != 6)
        return false;
    form->fnCancelUpdate();
    return true;
}

void WindowManager::fnUnloadForm(QWidget *window)
{
    if (!window)
        return;
    // The name must be read before the entry goes, since nameOf searches m_loaded and formClosed
    // needs it at the end.
    const QString name = nameOf(window);
    if (!name.isEmpty())
        m_loaded.remove(name);
    if (m_currentDocument == window)
        m_currentDocument = nullptr;
    QWidget *frame = window;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        frame = sub;
    if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible())
        dialog->done(QDialog::Rejected); // ends a running exec()
    frame->hide();
    if (QObject *loop = window->property("clinoraModalLoop").value<QObject *>())
        QMetaObject::invokeMethod(loop, "quit", Qt::QueuedConnection);
    // Deferred, because the call may come from one of the window's own handlers. Deleting the
    // frame deletes the form inside it.
    frame->deleteLater();
    if (!name.isEmpty())
        emit formClosed(name);
}

// Asks no question: pending operations are cancelled at once.
void WindowManager::fnUnloadAll(QWidget *except)
{
    // A copy, since fnUnloadForm removes entries from m_loaded during the loop. Its QPointers turn
    // null for windows deleted meanwhile.
    const auto loaded = m_loaded.values();
    for (const QPointer<QWidget> &window : loaded) {
        if (!window || window == except)
            continue;
        if (auto *form = dynamic_cast<FormProtocol *>(window.data()); form && form->hasOperation() && form->Operation() != 0)
            form->fnCancelUpdate();
        fnUnloadForm(window);
    }
}

bool WindowManager::fnIsLoaded(const QString &name) const
{
    return loadedForm(name) != nullptr;
}

// Null both for a name never loaded and for a window already destroyed.
QWidget *WindowManager::loadedForm(const QString &name) const
{
    return m_loaded.value(name).data();
}

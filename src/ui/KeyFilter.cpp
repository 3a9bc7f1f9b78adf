#include "ui/KeyFilter.h"

#include "ui/KeyValidator.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

namespace ui {

namespace {

bool isLocked(const QWidget *control)
{
    return cKeyValidator::tagOf(control) == QLatin1String("Locked");
}

// Keys that delete text without being a character: allowed except in a Locked field.
bool isDeletion(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Delete || e->matches(QKeySequence::Delete)
        || e->matches(QKeySequence::DeleteStartOfWord) || e->matches(QKeySequence::DeleteEndOfWord)
        || e->matches(QKeySequence::DeleteEndOfLine) || e->matches(QKeySequence::DeleteCompleteLine);
}

bool isPrintableText(const QString &text)
{
    if (text.isEmpty())
        return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isPrint() || c.isSurrogate(); });
}

} // namespace

KeyFilter *KeyFilter::install(QWidget *window)
{
    if (!window)
        return nullptr;
    if (auto *existing = window->findChild<KeyFilter *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new KeyFilter(window);
}

KeyFilter::KeyFilter(QWidget *window) : QObject(window)
{
    watch(window);
}

void KeyFilter::watch(QObject *object)
{
    if (!object->isWidgetType())
        return;
    object->installEventFilter(this);
    for (QObject *child : object->children())
        watch(child);
}

bool KeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        watch(static_cast<QChildEvent *>(event)->child());
        return false;
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
        break;
    default:
        return false;
    }

    // Only the text control itself: an event that a child ignored and passed up is not filtered again.
    auto *widget = qobject_cast<QWidget *>(watched);
    QWidget *control = cKeyValidator::textControl(widget);
    if (!control || control != widget)
        return false;
    if (!cKeyValidator::isFilteredTag(cKeyValidator::tagOf(control)) || cKeyValidator::isReadOnly(control))
        return false;

    if (event->type() == QEvent::KeyPress)
        return filterKey(control, static_cast<QKeyEvent *>(event));
    if (event->type() == QEvent::ContextMenu)
        return filterContextMenu(control, event);

    auto *im = static_cast<QInputMethodEvent *>(event);
    if (im->commitString().isEmpty() || !im->preeditString().isEmpty() || im->replacementLength() != 0)
        return false;
    return filterText(control, im->commitString());
}

bool KeyFilter::filterKey(QWidget *control, QKeyEvent *e)
{
    const cKeyValidator &validator = cKeyValidator::instance();
    if (e->matches(QKeySequence::Paste))
        return filterPaste(control);
    if (e->matches(QKeySequence::Copy))
        return validator.fnValKey(control, cKeyValidator::KeyCopy) == 0;
    if (e->matches(QKeySequence::Cut))
        return validator.fnValKey(control, cKeyValidator::KeyCut) == 0;
    if (e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo) || e->matches(QKeySequence::SelectAll))
        return true;
    if (e->key() == Qt::Key_Backspace)
        return validator.fnValKey(control, cKeyValidator::KeyBackspace) == 0;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return validator.fnValKey(control, cKeyValidator::KeyEnter) == 0;
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab || e->key() == Qt::Key_Escape)
        return false;
    if (isDeletion(e))
        return isLocked(control);
    // Ctrl/Meta combinations are the window's shortcuts, not characters (AltGr, which some platforms
    // report as Ctrl+Alt, still types).
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool command = (mods & (Qt::ControlModifier | Qt::MetaModifier)) && !(mods & Qt::AltModifier);
    if (command || !isPrintableText(e->text()))
        return false;
    return filterText(control, e->text());
}

bool KeyFilter::filterText(QWidget *control, const QString &typed)
{
    const cKeyValidator &validator = cKeyValidator::instance();
    QString delivered;
    for (const char32_t c : typed.toUcs4()) {
        const int key = validator.fnValKey(control, int(c));
        if (key == 0)
            return true;
        const char32_t out = char32_t(key);
        delivered += QString::fromUcs4(&out, 1);
    }
    if (delivered == typed)
        return false;
    cKeyValidator::insertText(control, delivered);
    return true;
}

bool KeyFilter::filterPaste(QWidget *control)
{
    if (cKeyValidator::instance().fnValKey(control, cKeyValidator::KeyPaste) == 0)
        return true;
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QString text = clipboard ? clipboard->text() : QString();
    const QString converted = cKeyValidator::convertCase(cKeyValidator::tagOf(control), text);
    if (converted == text)
        return false;
    cKeyValidator::insertText(control, converted);
    return true;
}

bool KeyFilter::filterContextMenu(QWidget *control, QEvent *event)
{
    QMenu *menu = nullptr;
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        menu = edit->createStandardContextMenu();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(control))
        menu = plain->createStandardContextMenu();
    else if (auto *rich = qobject_cast<QTextEdit *>(control))
        menu = rich->createStandardContextMenu();
    if (!menu)
        return false; // an editable combo's own menu

    const bool locked = isLocked(control);
    for (QAction *action : menu->actions()) {
        const QString name = action->objectName();
        if (name == QLatin1String("edit-paste")) {
            action->disconnect();
            QPointer<QWidget> target(control);
            connect(action, &QAction::triggered, this, [this, target] {
                if (target && !filterPaste(target)) {
                    if (auto *edit = qobject_cast<QLineEdit *>(target.data()))
                        edit->paste();
                    else if (auto *plain = qobject_cast<QPlainTextEdit *>(target.data()))
                        plain->paste();
                    else if (auto *rich = qobject_cast<QTextEdit *>(target.data()))
                        rich->paste();
                }
            });
        }
        if (locked && (name == QLatin1String("edit-paste") || name == QLatin1String("edit-cut")
                       || name == QLatin1String("edit-delete") || name == QLatin1String("edit-undo")
                       || name == QLatin1String("edit-redo")))
            action->setEnabled(false);
        else if (name == QLatin1String("edit-undo") || name == QLatin1String("edit-redo"))
            action->setEnabled(false);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
    return true;
}

} // namespace ui

#include "ui/KeyFilter.h"

#include "ui/KeyValidator.h"
#include "core/ValueHelpers.h"
#include "base/Values.h"

#include <QAbstractScrollArea>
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

// Deletion keys have no code in cKeyValidator, and the menu sets its commands before any key
// exists, so both test the tag here.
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
    // all_of is true for an empty string, so keys without text are turned away first. A character
    // beyond U+FFFF arrives as two surrogate halves, neither printable alone, hence isSurrogate
    // below.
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

// The recursion covers the widgets that exist now; each then reports later children through
// ChildAdded, which leads back here. Installing the filter again on an object only moves it to the
// front, so nothing is filtered twice.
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
    case QEvent::Polish:
        // A scroll area puts its own filter on its viewport after we saw the viewport arrive; the
        // latest filter runs first, so ours goes in front again.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(watched))
            area->viewport()->installEventFilter(this);
        return false;
    case QEvent::FocusOut:
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            writeTypedValue(edit);
        return false;
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
        break;
    default:
        return false;
    }

    // Only the text control itself: an event that a child ignored and passed up is not filtered again.
    // The context menu of an editable combo is asked for by its line edit, that of a multi-line field by
    // its viewport.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (event->type() == QEvent::ContextMenu && widget) {
        auto *area = qobject_cast<QAbstractScrollArea *>(widget->parentWidget());
        if (area && area->viewport() == widget)
            widget = area;
    }
    QWidget *control = cKeyValidator::textControl(widget);
    if (!control || (control != widget && event->type() != QEvent::ContextMenu))
        return false;
    if (!cKeyValidator::isFilteredTag(cKeyValidator::tagOf(control)) || cKeyValidator::isReadOnly(control))
        return false;

    if (event->type() == QEvent::KeyPress)
        return filterKey(control, static_cast<QKeyEvent *>(event));
    if (event->type() == QEvent::ContextMenu)
        return filterContextMenu(control, widget, event);

    auto *im = static_cast<QInputMethodEvent *>(event);
    if (im->commitString().isEmpty() || !im->preeditString().isEmpty() || im->replacementLength() != 0)
        return false;
    return filterText(control, im->commitString());
}

void KeyFilter::writeTypedValue(QLineEdit *edit)
{
    if (edit->isReadOnly() || cKeyValidator::textControl(edit) != edit)
        return;
    const QString tag = cKeyValidator::tagOf(edit);
    QString written;
    if (tag == QLatin1String("Time")) {
        written = fnNormalTime(edit->text());
    } else if (tag == QLatin1String("Date")) {
        bool ok = false;
        const QDate date = values::parseDate(edit->text(), &ok);
        if (ok)
            written = values::formatDate(date);
    }
    if (!written.isEmpty() && written != edit->text())
        edit->setText(written);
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
    // Select all, undo and redo act on the field's own text: they pass (a Locked field keeps its text).
    if (e->matches(QKeySequence::SelectAll))
        return false;
    if (e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo))
        return isLocked(control);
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
    // Goes by code points, so a surrogate pair is checked as one character. One refusal drops the
    // whole text: "12a" committed into an Integer field inserts nothing.
    for (const char32_t c : typed.toUcs4()) {
        const int key = validator.fnValKey(control, int(c));
        if (key == 0)
            return true;
        const char32_t out = char32_t(key);
        delivered += QString::fromUcs4(&out, 1);
    }
    // Unchanged text is left to the field's own handling. In a Currency field holding "12", a
    // typed "." comes back as ",", differs, and is inserted here.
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
    // The check above ignores letter case, so "rssmra" is accepted for CodFisc and becomes
    // "RSSMRA" here. False tells the caller that the clipboard can go in as it is.
    const QString converted = cKeyValidator::convertCase(cKeyValidator::tagOf(control), text);
    if (converted == text)
        return false;
    cKeyValidator::insertText(control, converted);
    return true;
}

namespace {

// The editing operations of the three kinds of text widget behind a context menu.
struct EditOps
{
    // At most one of the three is set. The operations fall through to `rich` without testing it,
    // so valid() must be true before they are called.
    QLineEdit *line = nullptr;
    QPlainTextEdit *plain = nullptr;
    QTextEdit *rich = nullptr;

    bool valid() const { return line || plain || rich; }
    bool hasSelection() const
    {
        if (line) return line->hasSelectedText();
        if (plain) return plain->textCursor().hasSelection();
        return rich->textCursor().hasSelection();
    }
    void cut() const { line ? line->cut() : plain ? plain->cut() : rich->cut(); }
    void copy() const { line ? line->copy() : plain ? plain->copy() : rich->copy(); }
    void paste() const { line ? line->paste() : plain ? plain->paste() : rich->paste(); }
    void removeSelection() const
    {
        if (line) line->del();
        else if (plain) plain->textCursor().removeSelectedText();
        else rich->textCursor().removeSelectedText();
    }
    void selectAll() const { line ? line->selectAll() : plain ? plain->selectAll() : rich->selectAll(); }
    bool canUndo() const
    {
        if (line) return line->isUndoAvailable();
        return (plain ? plain->document() : rich->document())->isUndoAvailable();
    }
    bool canRedo() const
    {
        if (line) return line->isRedoAvailable();
        return (plain ? plain->document() : rich->document())->isRedoAvailable();
    }
    void undo() const { line ? line->undo() : plain ? plain->undo() : rich->undo(); }
    void redo() const { line ? line->redo() : plain ? plain->redo() : rich->redo(); }
};

} // namespace

bool KeyFilter::filterContextMenu(QWidget *control, QWidget *target, QEvent *event)
{
    EditOps ops;
    ops.line = qobject_cast<QLineEdit *>(target);
    ops.plain = qobject_cast<QPlainTextEdit *>(target);
    ops.rich = qobject_cast<QTextEdit *>(target);
    if (!ops.valid())
        return false;

    // The field's own menu would paste around the filter: a menu of the same commands that goes through
    // it.
    const bool locked = isLocked(control);
    const bool selection = ops.hasSelection();
    const bool clipboardText = QGuiApplication::clipboard() && !QGuiApplication::clipboard()->text().isEmpty();
    QPointer<QWidget> guard(control);
    auto *menu = new QMenu(target);
    menu->setAttribute(Qt::WA_DeleteOnClose);

    QAction *undo = menu->addAction(QStringLiteral("Annulla"), this, [guard, ops] {
        if (guard) ops.undo();
    });
    undo->setObjectName(QStringLiteral("edit-undo"));
    undo->setEnabled(ops.canUndo() && !locked);
    QAction *redo = menu->addAction(QStringLiteral("Ripeti"), this, [guard, ops] {
        if (guard) ops.redo();
    });
    redo->setObjectName(QStringLiteral("edit-redo"));
    redo->setEnabled(ops.canRedo() && !locked);
    menu->addSeparator();

    QAction *cut = menu->addAction(QStringLiteral("Taglia"), this, [guard, ops] {
        if (guard) ops.cut();
    });
    cut->setObjectName(QStringLiteral("edit-cut"));
    cut->setEnabled(selection && !locked);
    QAction *copy = menu->addAction(QStringLiteral("Copia"), this, [guard, ops] {
        if (guard) ops.copy();
    });
    copy->setObjectName(QStringLiteral("edit-copy"));
    copy->setEnabled(selection);
    QAction *paste = menu->addAction(QStringLiteral("Incolla"), this, [this, guard, ops] {
        if (guard && !filterPaste(guard))
            ops.paste();
    });
    paste->setObjectName(QStringLiteral("edit-paste"));
    paste->setEnabled(clipboardText && !locked);
    QAction *remove = menu->addAction(QStringLiteral("Elimina"), this, [guard, ops] {
        if (guard) ops.removeSelection();
    });
    remove->setObjectName(QStringLiteral("edit-delete"));
    remove->setEnabled(selection && !locked);
    menu->addSeparator();
    QAction *all = menu->addAction(QStringLiteral("Seleziona tutto"), this, [guard, ops] {
        if (guard) ops.selectAll();
    });
    all->setObjectName(QStringLiteral("select-all"));

    menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
    return true;
}

} // namespace ui

#include "ui/FieldEditing.h"

#include "core/ValueHelpers.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

namespace {

void spin(QLineEdit *field, int step)
{
    if (!field)
        return;
    const auto spun = fnSpinTime(field->text(), field->cursorPosition(), step);
    if (!spun)
        return;
    field->setText(spun->text);
    if (spun->selectionStart >= 0)
        field->setSelection(spun->selectionStart, 2);
}

} // namespace

void fnTimeUp(QLineEdit *field)
{
    spin(field, 1);
}

void fnTimeDown(QLineEdit *field)
{
    spin(field, -1);
}

void fnLimitLength(QPlainTextEdit *edit, int maxLength)
{
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, maxLength] {
        const QString text = edit->toPlainText();
        if (text.size() <= maxLength)
            return;
        const QSignalBlocker block(edit);
        edit->setPlainText(text.left(maxLength));
        edit->moveCursor(QTextCursor::End);
    });
}

#include "ui/KeyValidator.h"

#include <algorithm>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>

namespace {

enum class CaseRule { None, Upper, Lower };

// `allowed` is matched without regard to case, so the capitals of UCase also admit small letters
// in a pasted text. A locked rule is decided before its set is looked at.
struct TagRule
{
    const char *tag;
    CaseRule caseRule;
    const char *allowed; // UTF-8
    bool locked;
};

const TagRule kRules[] = {
    {"CodFisc", CaseRule::Upper, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", false},
    {"Currency", CaseRule::None, "0123456789,.", false},
    {"Date", CaseRule::None, "0123456789/", false},
    {"Dir", CaseRule::None,
     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyzàèéìòù0123456789@_-+%/=^#\\ .:,;!?'", false},
    {"Http", CaseRule::None,
     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyzàèéìòù0123456789@_-+%/=^#.:,;!?'", false},
    {"Integer", CaseRule::None, "0123456789", false},
    {"LCase", CaseRule::Lower, "abcdefghijklmnopqrstuvwxyzàèéìòù", false},
    {"Locked", CaseRule::None, "", true},
    {"Phone", CaseRule::None, "0123456789()/-", false},
    {"Serial", CaseRule::Upper, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-", false},
    {"Standard", CaseRule::None,
     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyzàèéìòù0123456789@_-+%/=^# .:,;!?'!£$%&/()=?'^[]@#§"
     ".,;:+-*/_<>",
     false},
    {"Time", CaseRule::Upper, "0123456789:.", false},
    {"UCase", CaseRule::Upper, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", false},
};

// Tags are compared exactly as written.
const TagRule *ruleFor(const QString &tag)
{
    for (const TagRule &r : kRules)
        if (tag == QLatin1String(r.tag))
            return &r;
    return nullptr;
}

char32_t convert(const TagRule &rule, char32_t c)
{
    switch (rule.caseRule) {
    case CaseRule::Upper: return QChar::toUpper(c);
    case CaseRule::Lower: return QChar::toLower(c);
    case CaseRule::None: break;
    }
    return c;
}

// Membership without regard to letter case.
bool allows(const TagRule &rule, char32_t c)
{
    const QString set = QString::fromUtf8(rule.allowed).toCaseFolded();
    return set.toUcs4().contains(QChar::toCaseFolded(c));
}

bool allowsAll(const TagRule &rule, const QString &text)
{
    const auto chars = text.toUcs4();
    return std::all_of(chars.cbegin(), chars.cend(), [&](char32_t c) { return allows(rule, c); });
}

} // namespace

const cKeyValidator &cKeyValidator::instance()
{
    static const cKeyValidator shared;
    return shared;
}

int cKeyValidator::fnValKey(QWidget *window, int keyCode) const
{
    if (!window)
        return keyCode;
    // The key filter passes the text control itself. For any other widget the focused one of its
    // top-level window is tried; if that is no text control either, the key is returned unchanged.
    QWidget *control = textControl(window);
    if (!control)
        control = textControl(window->window()->focusWidget());
    if (!control)
        return keyCode;
    const QString tag = tagOf(control);
    if (!ruleFor(tag))
        return keyCode;
    QString clipboard;
    if (keyCode == KeyPaste)
        if (const QClipboard *cb = QGuiApplication::clipboard())
            clipboard = cb->text();
    return validate(tag, controlText(control), keyCode, clipboard);
}

int cKeyValidator::validate(const QString &tag, const QString &text, int keyCode, const QString &clipboard)
{
    const TagRule *rule = ruleFor(tag);
    if (!rule)
        return keyCode;
    if (rule->locked)
        return 0;
    if (keyCode <= 0 || keyCode > 0x10FFFF)
        return keyCode;

    int key = int(convert(*rule, char32_t(keyCode)));
    if (tag == QLatin1String("Currency")) {
        // A "," or "." needs a digit before it; the decimals come once, after every thousands point
        // ("1.250,00"), and a point followed by two digits is read as the decimal point ("1250.00").
        if ((key == ',' || key == '.') && (text.isEmpty() || text.contains(QLatin1Char(','))))
            return 0;
    } else if (tag == QLatin1String("Time")) {
        if (key == ':')
            key = '.';
    }

    switch (key) {
    case KeyCopy:
    case KeyBackspace:
    case KeyEnter:
    case KeyCut:
        return key;
    case KeyPaste:
        return clipboard.isEmpty() || allowsAll(*rule, clipboard) ? key : 0;
    default:
        return allows(*rule, char32_t(key)) ? key : 0;
    }
}

bool cKeyValidator::isFilteredTag(const QString &tag)
{
    return ruleFor(tag) != nullptr;
}

QString cKeyValidator::convertCase(const QString &tag, const QString &text)
{
    const TagRule *rule = ruleFor(tag);
    if (!rule)
        return text;
    // Changes letter case only; the "." and ":" replacements belong to single keys in validate.
    switch (rule->caseRule) {
    case CaseRule::Upper: return text.toUpper();
    case CaseRule::Lower: return text.toLower();
    case CaseRule::None: break;
    }
    return text;
}

QString cKeyValidator::tagOf(const QWidget *control)
{
    // A missing property reads as an empty string, which matches no rule, so an untagged field
    // stays unfiltered.
    return control ? control->property(TagProperty).toString() : QString();
}

void cKeyValidator::setTag(QWidget *control, const QString &tag)
{
    if (control)
        control->setProperty(TagProperty, tag);
}

QWidget *cKeyValidator::textControl(QWidget *widget)
{
    if (!widget)
        return nullptr;
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->isEditable() ? combo : nullptr;
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        // The tag is read from the widget returned here, so for an editable combo it belongs on
        // the combo, not on its line edit.
        if (auto *combo = qobject_cast<QComboBox *>(edit->parentWidget()); combo && combo->lineEdit() == edit)
            return combo;
        return edit;
    }
    if (qobject_cast<QPlainTextEdit *>(widget) || qobject_cast<QTextEdit *>(widget))
        return widget;
    return nullptr;
}

QString cKeyValidator::controlText(const QWidget *control)
{
    if (auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->currentText();
    if (auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(control))
        return plain->toPlainText();
    if (auto *rich = qobject_cast<const QTextEdit *>(control))
        return rich->toPlainText();
    return {};
}

bool cKeyValidator::isReadOnly(const QWidget *control)
{
    // A combo without a line edit and, at the end, an unknown or null control count as read-only,
    // which makes the key filter leave them alone.
    if (auto *combo = qobject_cast<const QComboBox *>(control))
        return !combo->lineEdit() || combo->lineEdit()->isReadOnly() || !combo->isEnabled();
    if (auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(control))
        return plain->isReadOnly();
    if (auto *rich = qobject_cast<const QTextEdit *>(control))
        return rich->isReadOnly();
    return true;
}

// The text goes in without a key event, so it does not pass the filter again: callers must have it
// checked and converted beforehand.
void cKeyValidator::insertText(QWidget *control, const QString &text)
{
    if (auto *combo = qobject_cast<QComboBox *>(control)) {
        if (combo->lineEdit())
            combo->lineEdit()->insert(text);
    } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->insert(text);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(control)) {
        plain->insertPlainText(text);
    } else if (auto *rich = qobject_cast<QTextEdit *>(control)) {
        rich->insertPlainText(text);
    }
}

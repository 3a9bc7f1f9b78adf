#pragma once

#include <QString>

class QWidget;

namespace ui {

enum class MessageIcon { None, Information, Warning, Critical, Question };

// The button sets of the platform's message box.
enum class MessageButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };

// The answer codes of the platform's message box.
enum MessageAnswer : int {
    AnswerNone = 0,
    AnswerOk = 1,
    AnswerCancel = 2,
    AnswerAbort = 3,
    AnswerRetry = 4,
    AnswerIgnore = 5,
    AnswerYes = 6,
    AnswerNo = 7,
};

struct MessageRequest
{
    QString title;
    QString text;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    QWidget *parent = nullptr; // nullptr: above the active window
};

// The one way the program shows a message box: fnMessage and every error box go through
// MessageService::instance().show(). The default service shows a modal QMessageBox with Italian button
// captions; a test installs a scripted service (ui/testing/ScriptedMessageService.h) instead.
class MessageService
{
public:
    virtual ~MessageService();

    // Shows the box modally and returns the answer code of the button chosen (closing the box answers
    // as its Cancel or No button).
    virtual int show(const MessageRequest &request) = 0;

    static MessageService &instance();
    // Makes `service` the program's service; nullptr restores the message-box service. The caller keeps
    // ownership.
    static void setInstance(MessageService *service);
};

// Shorthand for a box that is not one of the global messages (an error box with the platform's
// description, a notice of a subsystem).
int showMessageBox(const QString &title, const QString &text, MessageIcon icon,
                   MessageButtons buttons = MessageButtons::Ok, QWidget *parent = nullptr);

// The answer a box gives when it is closed without choosing a button: Cancel, else No, else Abort
// (AbortRetryIgnore) or OK (Ok alone).
int escapeAnswer(MessageButtons buttons);

} // namespace ui

// The global messages of the language file's table (core/Messages.h), shown through the service.
// Shows the global message `message` with `detail` (see the header comment for naming) and returns
// 6 (Yes) or 7 (No) for a question, 1 after an information message, 0 after an error or warning and
// for a name that is not in the table (nothing is shown then). The title is the detail ("Clinora 5"
// when it is empty), in "[ ... ]" for the field and file errors; "Nominativo" shows its text, a blank
// line and the detail, titled "Clinora 5".
int fnMessage(const QString &message, const QString &detail = QString(), QWidget *parent = nullptr);
// The same with `reason` (why an operation failed: the disk full, the archive read-only) after the
// message's text and a blank line.
int fnMessageWithReason(const QString &message, const QString &detail, const QString &reason, QWidget *parent = nullptr);
// A question of the table (`message`, "Confermi" and the like) with `detail`: true when the user answers
// Yes, false for No, Escape or a message that is not a question.
bool fnConfirm(const QString &message, const QString &detail = QString(), QWidget *parent = nullptr);

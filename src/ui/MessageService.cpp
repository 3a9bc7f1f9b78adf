#include "ui/MessageService.h"

#include "ui/Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace ui {

namespace {

// The default service: a QMessageBox with the captions of the language table.
class MessageBoxService final : public MessageService
{
public:
    int show(const MessageRequest &request) override
    {
        QWidget *parent = request.parent ? request.parent : QApplication::activeWindow();
        QMessageBox box(parent);
        box.setWindowTitle(request.title);
        box.setText(request.text);
        box.setIcon(boxIcon(request.icon));

        struct Choice { QMessageBox::StandardButton button; int answer; QString caption; };
        QList<Choice> choices;
        const QString ok = fnButtonText(QStringLiteral("OK"));
        const QString cancel = fnButtonText(QStringLiteral("Annulla"));
        switch (request.buttons) {
        case MessageButtons::Ok:
            choices = {{QMessageBox::Ok, AnswerOk, ok}};
            break;
        case MessageButtons::OkCancel:
            choices = {{QMessageBox::Ok, AnswerOk, ok}, {QMessageBox::Cancel, AnswerCancel, cancel}};
            break;
        case MessageButtons::AbortRetryIgnore:
            choices = {{QMessageBox::Abort, AnswerAbort, QStringLiteral("Interrompi")},
                       {QMessageBox::Retry, AnswerRetry, QStringLiteral("Riprova")},
                       {QMessageBox::Ignore, AnswerIgnore, QStringLiteral("Ignora")}};
            break;
        case MessageButtons::YesNoCancel:
            choices = {{QMessageBox::Yes, AnswerYes, QStringLiteral("Sì")},
                       {QMessageBox::No, AnswerNo, QStringLiteral("No")},
                       {QMessageBox::Cancel, AnswerCancel, cancel}};
            break;
        case MessageButtons::YesNo:
            choices = {{QMessageBox::Yes, AnswerYes, QStringLiteral("Sì")},
                       {QMessageBox::No, AnswerNo, QStringLiteral("No")}};
            break;
        case MessageButtons::RetryCancel:
            choices = {{QMessageBox::Retry, AnswerRetry, QStringLiteral("Riprova")},
                       {QMessageBox::Cancel, AnswerCancel, cancel}};
            break;
        }
        QMessageBox::StandardButtons buttons;
        for (const Choice &c : choices)
            buttons |= c.button;
        box.setStandardButtons(buttons);
        for (const Choice &c : choices)
            box.button(c.button)->setText(c.caption);
        box.setDefaultButton(choices.first().button);
        const int escape = escapeAnswer(request.buttons);
        for (const Choice &c : choices)
            if (c.answer == escape)
                box.setEscapeButton(c.button);

        box.exec();
        QAbstractButton *clicked = box.clickedButton();
        for (const Choice &c : choices)
            if (clicked == box.button(c.button))
                return c.answer;
        return escape;
    }

private:
    static QMessageBox::Icon boxIcon(MessageIcon icon)
    {
        switch (icon) {
        case MessageIcon::Information: return QMessageBox::Information;
        case MessageIcon::Warning: return QMessageBox::Warning;
        case MessageIcon::Critical: return QMessageBox::Critical;
        case MessageIcon::Question: return QMessageBox::Question;
        case MessageIcon::None: break;
        }
        return QMessageBox::NoIcon;
    }
};

MessageBoxService defaultService;
MessageService *current = &defaultService;

} // namespace

MessageService::~MessageService() = default;

MessageService &MessageService::instance()
{
    return *current;
}

void MessageService::setInstance(MessageService *service)
{
    current = service ? service : &defaultService;
}

int showMessageBox(const QString &title, const QString &text, MessageIcon icon, MessageButtons buttons,
                   QWidget *parent)
{
    return MessageService::instance().show({title, text, icon, buttons, parent});
}

int escapeAnswer(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok: return AnswerOk;
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel:
    case MessageButtons::RetryCancel: return AnswerCancel;
    case MessageButtons::YesNo: return AnswerNo;
    case MessageButtons::AbortRetryIgnore: return AnswerAbort;
    }
    return AnswerCancel;
}

} // namespace ui

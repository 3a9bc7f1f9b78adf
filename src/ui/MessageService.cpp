#include "ui/MessageService.h"

#include "core/Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QFont>
#include <QFontMetrics>
#include <QSpacerItem>
#include <QScreen>
#include <QGridLayout>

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

        // One row ties a button to its answer and its caption. The order counts, since the first
        // row becomes the default button. Every button set has to fill the list, because
        // choices.first() below needs at least one row.
        struct Choice { QMessageBox::StandardButton button; int answer; QString caption; };
        QList<Choice> choices;
        // Only the OK and cancel captions pass through the language table; the others are fixed
        // text.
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
        // This creates the button objects. Before it, box.button() would return null in the loops
        // below.
        box.setStandardButtons(buttons);
        for (const Choice &c : choices)
            box.button(c.button)->setText(c.caption);
        box.setDefaultButton(choices.first().button);
        // With an explicit escape button, Esc and the title bar's close count as a click on it, so
        // a YesNo box closed that way answers AnswerNo (7).
        const int escape = escapeAnswer(request.buttons);
        for (const Choice &c : choices)
            if (c.answer == escape)
                box.setEscapeButton(c.button);

        fitTitle(box, request.title);
        box.exec();
        QAbstractButton *clicked = box.clickedButton();
        for (const Choice &c : choices)
            if (clicked == box.button(c.button))
                return c.answer;
        // Reached when the clicked button matches no row, for instance when it is null because
        // code ended the box without a click.
        return escape;
    }

private:
    // The detail of a message is in its title: the box is made wide enough for the title to be read
    // whole (up to most of the screen), instead of the window manager cutting it.
    static void fitTitle(QMessageBox &box, const QString &title)
    {
        auto *grid = qobject_cast<QGridLayout *>(box.layout());
        if (!grid || title.isEmpty())
            return;
        constexpr int FrameAllowance = 140; // the window's icon and its title-bar buttons
        QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
        titleFont.setBold(true); // as most window managers draw it
        // A title 500 pixels wide asks for 640. On a screen with 1920 available pixels the cap is
        // 1920 * 4 / 5 = 1536.
        int width = QFontMetrics(titleFont).horizontalAdvance(title) + FrameAllowance;
        if (const QScreen *screen = box.screen())
            width = qMin(width, screen->availableGeometry().width() * 4 / 5);
        // A row of no height across all columns imposes the minimum width without adding visible
        // space below the buttons. The grid takes ownership of the spacer.
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }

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
// Never null: it starts at the default service and setInstance replaces nullptr by that one, so
// instance() dereferences it without a check. An installed service must stay alive for as long as
// it is current.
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
    // The initialisers are positional and must follow the field order of MessageRequest.
    return MessageService::instance().show({title, text, icon, buttons, parent});
}

// Each set maps to an answer that one of its own buttons gives; otherwise show() would find no
// button to make the escape button.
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

int fnMessage(const QString &message, const QString &detail, QWidget *parent)
{
    return fnMessageWithReason(message, detail, QString(), parent);
}

bool fnConfirm(const QString &message, const QString &detail, QWidget *parent)
{
    return fnMessage(message, detail, parent) == ui::AnswerYes;
}

int fnMessageWithReason(const QString &message, const QString &detail, const QString &reason, QWidget *parent)
{
    const auto box = lang::messageBox(message, detail, reason);
    if (!box)
        return 0;
    using Box = lang::MessageBoxText;
    ui::MessageRequest request;
    request.title = box->title;
    request.text = box->text;
    request.parent = parent;
    switch (box->icon) {
    case Box::Icon::Critical: request.icon = ui::MessageIcon::Critical; break;
    case Box::Icon::Warning: request.icon = ui::MessageIcon::Warning; break;
    case Box::Icon::Information: request.icon = ui::MessageIcon::Information; break;
    }
    request.buttons = box->buttons == Box::Buttons::YesNo ? ui::MessageButtons::YesNo : ui::MessageButtons::Ok;

    const int answer = ui::MessageService::instance().show(request);
    if (box->buttons == Box::Buttons::YesNo)
        return answer == ui::AnswerYes ? ui::AnswerYes : ui::AnswerNo;
    if (box->icon == Box::Icon::Information)
        return ui::AnswerOk;
    return 0;
}

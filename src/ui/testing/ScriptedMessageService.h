#pragma once

#include "ui/MessageService.h"

#include <QList>
#include <functional>
#include <initializer_list>

namespace ui::testing {

// Stands in for the message boxes in tests: records every request (title, text, icon, buttons) and
// answers from a script. It installs itself while it lives and restores the previous service when
// destroyed:
//
//     ui::testing::ScriptedMessageService boxes;
//     boxes.enqueue(ui::AnswerNo);
//     QCOMPARE(fnMessage("Confermi", "Salva"), 7);
//     QCOMPARE(boxes.last().title, QString("Salva"));
//
// Without a scripted answer (queue empty, no responder) a box answers as if it were closed: Cancel, No,
// Abort or OK (ui::escapeAnswer).
class ScriptedMessageService : public MessageService
{
public:
    ScriptedMessageService();
    ~ScriptedMessageService() override;
    ScriptedMessageService(const ScriptedMessageService &) = delete;
    ScriptedMessageService &operator=(const ScriptedMessageService &) = delete;

    int show(const MessageRequest &request) override;

    void enqueue(int answer) { m_answers.append(answer); }
    void enqueue(std::initializer_list<int> answers) { m_answers.append(QList<int>(answers)); }
    // Answers every box for which no scripted answer is queued.
    void setResponder(std::function<int(const MessageRequest &)> responder) { m_responder = std::move(responder); }

    const QList<MessageRequest> &requests() const { return m_requests; }
    qsizetype count() const { return m_requests.size(); }
    MessageRequest last() const { return m_requests.isEmpty() ? MessageRequest() : m_requests.last(); }
    int pendingAnswers() const { return int(m_answers.size()); }
    void clear();

private:
    QList<MessageRequest> m_requests;
    QList<int> m_answers;
    std::function<int(const MessageRequest &)> m_responder;
    MessageService *m_previous;
};

} // namespace ui::testing

namespace ui {
using testing::ScriptedMessageService;
}

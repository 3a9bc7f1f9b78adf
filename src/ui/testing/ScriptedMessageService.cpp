/*
 * Takes the place of the current message service while it lives, logs each request and answers
 * from the queue, then the responder, then escapeAnswer().
 */
#include "ui/testing/ScriptedMessageService.h"

namespace ui::testing {

ScriptedMessageService::ScriptedMessageService() : m_previous(&MessageService::instance())
{
    MessageService::setInstance(this);
}

ScriptedMessageService::~ScriptedMessageService()
{
    MessageService::setInstance(m_previous);
}

int ScriptedMessageService::show(const MessageRequest &request)
{
    m_requests.append(request);
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    if (m_responder)
        return m_responder(request);
    return escapeAnswer(request.buttons);
}

void ScriptedMessageService::clear()
{
    // A responder set earlier stays in force.
    m_requests.clear();
    m_answers.clear();
}

} // namespace ui::testing

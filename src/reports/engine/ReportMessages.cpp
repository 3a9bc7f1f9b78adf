/*
 * Hands a message to the installed handler when there is one, and otherwise shows a Qt message box
 * and turns the button pressed into the matching kAnswer number.
 */
#include "reports/engine/ReportMessages.h"

#include <QMessageBox>

namespace reports {

namespace {
ReportMessageHandler &handlerRef()
{
    static ReportMessageHandler handler;
    return handler;
}
}  // namespace

void setReportMessageHandler(ReportMessageHandler handler) { handlerRef() = std::move(handler); }

int reportMessage(QWidget *owner, const QString &title, const QString &text, ReportMessageKind kind)
{
    if (const auto &handler = handlerRef())
        return handler(owner, title, text, kind);
    if (kind == ReportMessageKind::Warning) {
        QMessageBox::warning(owner, title, text);
        return kAnswerOk;
    }
    switch (QMessageBox::question(owner, title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes: return kAnswerYes;
    case QMessageBox::No: return kAnswerNo;
    // Escape and the window's close button end up here too, because Qt reports them as Cancel.
    default: return kAnswerCancel;
    }
}

}  // namespace reports

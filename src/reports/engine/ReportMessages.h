#pragma once
// The message boxes of the report engine's windows (designer, preview). The engine knows no message
// service of its own: the program installs one (the print driver routes them to the program's message
// service, where tests answer them); without one they are plain message boxes.

#include <QString>

#include <functional>

class QWidget;

namespace reports {

enum class ReportMessageKind { Warning, Question };

// Answers, with the program's message-service numbers.
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerCancel = 2;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

// Warning: one OK button. Question: Sì, No, Annulla. Returns one of the answers above.
using ReportMessageHandler =
    std::function<int(QWidget *owner, const QString &title, const QString &text, ReportMessageKind kind)>;
void setReportMessageHandler(ReportMessageHandler handler);
int reportMessage(QWidget *owner, const QString &title, const QString &text, ReportMessageKind kind);

}  // namespace reports

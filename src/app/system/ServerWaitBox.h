#pragma once

#include "archive/ServerWait.h"

#include <QPointer>

class QProgressDialog;

// The program's way of waiting for the archive's server (archive::ServerWait): the windows keep being
// painted while a statement waits; after a second a modal box says that the server is slow to answer,
// shows the time left before the workstation gives up, and offers to give up at once ("Rinuncia").
// Texts from the language file's section "ATTESA SERVER".
class ServerWaitBox final : public archive::ServerWait
{
public:
    static constexpr int ShowAfterMs = 1000;

    explicit ServerWaitBox(const QString &languageFile);
    // Uninstalls itself when it is the workstation's way of waiting.
    ~ServerWaitBox() override;

    bool waiting(qint64 waitedMs, qint64 limitMs) override;
    void finished() override;

private:
    QString m_text;
    QString m_giveUp;
    QPointer<QProgressDialog> m_box;
    int m_depth = 0; // a wait inside another's (a second connection waiting while the box is up)
};

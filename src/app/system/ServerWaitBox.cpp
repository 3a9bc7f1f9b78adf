#include "app/system/ServerWaitBox.h"

#include "core/LanguageSection.h"

#include <QApplication>
#include <QProgressDialog>

ServerWaitBox::ServerWaitBox(const QString &languageFile)
{
    const core::LanguageSection lang(QStringLiteral("ATTESA SERVER"), languageFile);
    m_text = lang.text("Testo", "Il server dell'archivio non risponde ancora: si attende al massimo altri %1 secondi.");
    m_giveUp = lang.text("Rinuncia", "Rinuncia");
}

ServerWaitBox::~ServerWaitBox()
{
    if (archive::serverWait() == this)
        archive::setServerWait(nullptr);
    delete m_box;
}

bool ServerWaitBox::waiting(qint64 waitedMs, qint64 limitMs)
{
    // Input goes to the box alone once it is up; before, none is taken, so that nothing the user does
    // starts while the statement waits.
    if (m_depth > 0 || waitedMs < ShowAfterMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    }
    ++m_depth;
    if (!m_box) {
        m_box = new QProgressDialog(QApplication::activeWindow());
        m_box->setWindowTitle(QStringLiteral("Clinora 5"));
        m_box->setCancelButtonText(m_giveUp);
        m_box->setWindowModality(Qt::ApplicationModal);
        m_box->setAutoReset(false);
        m_box->setAutoClose(false);
        m_box->setMinimumDuration(0);
        m_box->setRange(0, limitMs > 0 ? int(limitMs / 100) : 0);
        m_box->show();
    }
    const qint64 left = limitMs > 0 ? qMax<qint64>(0, limitMs - waitedMs) : 0;
    m_box->setLabelText(m_text.arg((left + 999) / 1000));
    if (limitMs > 0)
        m_box->setValue(int(waitedMs / 100));
    QCoreApplication::processEvents();
    --m_depth;
    return !m_box->wasCanceled();
}

void ServerWaitBox::finished()
{
    if (m_depth > 0)
        return;
    delete m_box;
}

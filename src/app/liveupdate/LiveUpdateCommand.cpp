/*
 * Binds the update launcher on first use, then hands it texts in the local encoding; success means
 * that the call was made, whatever the launcher returned.
 */
#include "app/liveupdate/LiveUpdateCommand.h"

#include <QCoreApplication>
#include <QDir>

LiveUpdateCommand::LiveUpdateCommand(const QString &programFolder) : m_folder(programFolder) {}

QString LiveUpdateCommand::programFolder() const
{
    return m_folder.isEmpty() ? QCoreApplication::applicationDirPath() : m_folder;
}

bool LiveUpdateCommand::bind()
{
    if (m_entry)
        return true;
    m_library.setFileName(QDir(programFolder()).filePath(QStringLiteral("VarnexLU")));
    if (!m_library.load())
        return false;
    m_entry = reinterpret_cast<Entry>(m_library.resolve("VarnexLiveUpdate"));
    // Unloading after a missing export lets the next use load the library afresh.
    if (!m_entry)
        m_library.unload();
    return m_entry != nullptr;
}

bool LiveUpdateCommand::run()
{
    if (!bind())
        return false;
    // The launcher may write a replacement code into this text, within its length.
    char productCode[sizeof ProductCode];
    // The copy includes the terminating zero, since both arrays have the same size.
    std::copy(std::begin(ProductCode), std::end(ProductCode), productCode);
    const QByteArray folder = QDir::toNativeSeparators(programFolder()).toLocal8Bit();
    m_entry(productCode, ProgramTitle, folder.constData());
    return true;
}

bool fnLiveUpdate()
{
    // Static, so one binding serves later calls too.
    static LiveUpdateCommand command;
    return command.run();
}

#include "app/startup/ArchiveInUse.h"

#include "archive/Archive.h"
#include "archive/ArchiveUse.h"
#include "base/AppSettings.h"
#include "base/Log.h"
#include "ui/MessageService.h"

namespace app {

bool markArchiveInUse(archive::ArchiveUse &use)
{
    if (!archive::practiceSettings().isFileEngine())
        return true;
    const QString file = AppSettings.DatabaseFile;
    if (use.acquire(file, archive::ArchiveUse::Mode::Shared, 30000))
        return true;
    if (!use.heldElsewhere()) {
        qCWarning(lcApp) << "the archive's in-use mark cannot be made beside" << file;
        return true;
    }
    ui::showMessageBox(QStringLiteral("Clinora 5"),
                       QStringLiteral("L'archivio %1 è in fase di ripristino da un'altra postazione: riavviare Clinora 5 "
                                      "quando il ripristino è terminato.")
                           .arg(file),
                       ui::MessageIcon::Warning);
    return false;
}

} // namespace app

#include "registry/ui/RegistryWindows.h"

#include "registry/people/ui/frmAnagrafiche.h"
#include "registry/people/ui/frmAnagraficheModal.h"
#include "registry/people/ui/frmRubrica.h"
#include "registry/reference/ui/frmAliquoteIVA.h"
#include "registry/reference/ui/frmClassiVoci.h"
#include "registry/reference/ui/frmComuni.h"
#include "registry/reference/ui/frmTitoliAnagrafici.h"
#include "registry/reference/ui/frmUnitaDiMisura.h"
#include "ui/WindowManager.h"

namespace registry {

namespace {
template<typename Window>
void add(WindowManager &windows, const char *name)
{
    windows.registerForm(QString::fromLatin1(name), WindowManager::Kind::Document,
                         [](QWidget *parent) -> QWidget * { return new Window(parent); });
}
} // namespace

void registerWindows(WindowManager &windows)
{
    add<frmAliquoteIVA>(windows, "frmAliquoteIVA");
    add<frmClassiVoci>(windows, "frmClassiVoci");
    add<frmUnitaDiMisura>(windows, "frmUnitaDiMisura");
    add<frmTitoliAnagrafici>(windows, "frmTitoliAnagrafici");
    add<frmComuni>(windows, "frmComuni");
    add<frmAnagrafiche>(windows, "frmAnagrafiche");
    add<frmRubrica>(windows, "frmRubrica");
    windows.registerForm(QStringLiteral("frmAnagraficheModal"), WindowManager::Kind::Dialog,
                         [](QWidget *parent) -> QWidget * { return new frmAnagraficheModal(parent); });
}

} // namespace registry

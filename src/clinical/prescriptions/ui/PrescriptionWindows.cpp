#include "clinical/prescriptions/ui/PrescriptionWindows.h"

#include "clinical/prescriptions/ui/frmPrescrizioneMedica.h"
#include "ui/WindowManager.h"

namespace clinical {

void registerPrescriptionWindows(WindowManager &windows)
{
    windows.registerForm(QStringLiteral("frmPrescrizioneMedica"), WindowManager::Kind::Document,
                         [](QWidget *parent) -> QWidget * { return new frmPrescrizioneMedica(parent); });
}

} // namespace clinical

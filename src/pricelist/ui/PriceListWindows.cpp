/*
 * Binds three form names to their window kind and to a factory that builds the form with the
 * parent it is given.
 */
#include "pricelist/ui/PriceListWindows.h"

#include "pricelist/ui/frmMacro.h"
#include "pricelist/ui/frmSelezioneMacro.h"
#include "pricelist/ui/frmVociDiListino.h"
#include "ui/WindowManager.h"

namespace pricelist {

void registerWindows(WindowManager &windows)
{
    // The factories capture nothing and run only when called, so registering builds no form.
    windows.registerForm(QStringLiteral("frmVociDiListino"), WindowManager::Kind::Document,
                         [](QWidget *parent) -> QWidget * { return new frmVociDiListino(parent); });
    windows.registerForm(QStringLiteral("frmMacro"), WindowManager::Kind::Document,
                         [](QWidget *parent) -> QWidget * { return new frmMacro(parent); });
    windows.registerForm(QStringLiteral("frmSelezioneMacro"), WindowManager::Kind::Dialog,
                         [](QWidget *parent) -> QWidget * { return new frmSelezioneMacro(parent); });
}

} // namespace pricelist

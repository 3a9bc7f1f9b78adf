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
#include "ui/forms/RecordForm.h"
#include "ui/pickers/ListHelpers.h"

#include <QComboBox>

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

    windows.registerOpener(QStringLiteral("frmAnagraficheModal"), [](QWidget *owner, const QVariant &argument) {
        const QVariantMap options = argument.toMap();
        frmAnagraficheModal dialog(owner);
        dialog.prForm = owner;
        dialog.prData = qobject_cast<DataSource *>(options.value(QStringLiteral("data")).value<QObject *>());
        dialog.prCombo = qobject_cast<QComboBox *>(options.value(QStringLiteral("list")).value<QObject *>());
        dialog.ExtOperation = 1;
        dialog.fnInit();
        // A caller that lists one category (the chart: patients) starts the new person in it.
        if (const QVariant category = options.value(QStringLiteral("category")); category.isValid())
            if (RecordForm *person = dialog.form())
                if (auto *categories = qobject_cast<QComboBox *>(person->fieldControl(QStringLiteral("cmbCategoria"))))
                    if (categories->currentData().toInt() == 0 && fnIndexOfItemData(categories, category.toInt()) >= 0)
                        categories->setCurrentIndex(fnIndexOfItemData(categories, category.toInt()));
        dialog.exec();
        return dialog.savedKey() > 0 ? QVariant(dialog.savedKey()) : QVariant();
    });
}

} // namespace registry

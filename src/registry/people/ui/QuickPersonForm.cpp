#include "registry/people/ui/QuickPersonForm.h"

#include "registry/people/ui/frmAnagrafiche.h"
#include "ui/forms/ImageButton.h"
#include "ui/frame/FieldGridLayout.h"
#include "ui/frame/FormFrame.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace registry {

namespace {

// The registry window's rows of the area above its sections; the section's fields go below them.
constexpr int HeaderRows = 3;

} // namespace

FormSpec QuickPersonForm::spec()
{
    const FormSpec registry = frmAnagrafiche::spec();
    FormSpec f;
    f.name = QStringLiteral("frmAnagraficheModal");
    f.table = registry.table;
    f.title = registry.title;
    f.iconFile = registry.iconFile;
    f.findByCode = true;
    f.hasGrid = false;
    for (FieldSpec field : registry.fields) {
        // The registry's searches by internal code, surname and name are not offered here.
        if (field.button == FieldSpec::Button::Action
            && (field.buttonName == QLatin1String("CodiceInterno") || field.buttonName == QLatin1String("Cognome")
                || field.buttonName == QLatin1String("Nome"))) {
            field.button = FieldSpec::Button::None;
            field.buttonName.clear();
        }
        // Any character may be typed in a number (the length limit holds).
        if (field.tag == QLatin1String("Phone"))
            field.tag.clear();
        if (field.section >= 0) {
            field.section = -1;
            field.row += HeaderRows;
        }
        if (field.control == QLatin1String("txtLuogoDiNascita"))
            field.labelDefault = QStringLiteral("Comune o Stato estero");
        f.fields << field;
    }
    return f;
}

QuickPersonForm::QuickPersonForm(QWidget *parent)
    : RecordForm(spec(), parent)
{
    // The dialog around the form shows the title and the command buttons.
    frame().titleLabel()->parentWidget()->hide();
    if (auto *toolbar = findChild<QFrame *>(QStringLiteral("fraToolbar")))
        toolbar->hide();
    setMinimumSize(0, 0);
    ui::FieldGridLayout::wrap(fieldLayout()); // fewer columns on a small screen
    for (const QString &name : PersonFieldActions::shiftEnterFields())
        if (QWidget *w = fieldControl(name))
            w->installEventFilter(this);
    // After the framework's own handler of the same signal.
    for (const char *name : {"txtEMail", "txtSitoWeb"})
        if (auto *edit = qobject_cast<QLineEdit *>(fieldControl(QString::fromLatin1(name))))
            connect(edit, &QLineEdit::textChanged, this, [this] { setOwnButtons(); });
}

QWidget *QuickPersonForm::firstField() const
{
    return fieldControl(QStringLiteral("txtCodiceInterno"));
}

qint32 QuickPersonForm::chosenCategory() const
{
    auto *combo = qobject_cast<QComboBox *>(fieldControl(QStringLiteral("cmbCategoria")));
    return combo ? combo->currentData().toInt() : 0;
}

void QuickPersonForm::fnSetButtons()
{
    RecordForm::fnSetButtons();
    setOwnButtons();
}

void QuickPersonForm::setOwnButtons()
{
    // The e-mail and web-site buttons in browse only, with an address.
    const bool browse = Operation() == 0;
    for (const char *name : {"EMail", "SitoWeb"})
        if (auto *b = findChild<ImageButton *>(QStringLiteral("imgBtn") + QString::fromLatin1(name)))
            b->setEnabled(browse && !m_actions.text(QStringLiteral("txt") + QString::fromLatin1(name)).trimmed().isEmpty());
}

bool QuickPersonForm::fnValidate()
{
    // Trims every field and asks for the surname; then the registry's checks, the e-mail's excepted.
    if (!RecordForm::fnValidate() || !m_actions.checkFields(false))
        return false;
    m_actions.warnNamesake();
    return true;
}

void QuickPersonForm::fnFieldButton(const QString &name)
{
    if (Operation() == 0)
        return;
    if (name == QLatin1String("Citta"))
        m_actions.lookUpTown();
    else if (name == QLatin1String("LuogoDiNascita"))
        m_actions.lookUpBirthplace();
    else if (name == QLatin1String("CodiceFiscale"))
        m_actions.computeTaxCode();
}

bool QuickPersonForm::eventFilter(QObject *watched, QEvent *event)
{
    return m_actions.shiftEnter(watched, event) || RecordForm::eventFilter(watched, event);
}

void QuickPersonForm::rowSaved(forms::RecordSave &save, qint32 key)
{
    Q_UNUSED(save);
    if (onSaved)
        onSaved(key);
}

} // namespace registry

#include "registry/people/ui/PersonFieldActions.h"

#include "archive/DataSource.h"
#include "base/Values.h"
#include "registry/people/PersonLookups.h"
#include "registry/taxcode/CodiceFiscale.h"
#include "core/Messages.h"
#include "ui/MessageService.h"
#include "ui/forms/ImageButton.h"
#include "ui/forms/RecordForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace registry {

namespace {

bool allDigits(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

} // namespace

std::optional<RefusedField> checkPersonFields(const std::function<QString(const QString &)> &text, bool mailNeedsAt)
{
    const QString country = text(QStringLiteral("txtNazione"));
    if (!country.isEmpty() && !allDigits(country))
        return RefusedField{QStringLiteral("txtNazione"), QStringLiteral("Nazione")};
    const QString cap = text(QStringLiteral("txtCap"));
    if (!cap.isEmpty() && (cap.size() != 5 || !allDigits(cap)))
        return RefusedField{QStringLiteral("txtCap"), QStringLiteral("Cap")};
    const QString birth = text(QStringLiteral("txtDataDiNascita"));
    if (!birth.isEmpty() && !values::parseDate(birth).isValid())
        return RefusedField{QStringLiteral("txtDataDiNascita"), QStringLiteral("Data di nascita")};
    const QString mail = text(QStringLiteral("txtEMail"));
    if (mailNeedsAt && !mail.isEmpty() && !mail.contains(QLatin1Char('@')))
        return RefusedField{QStringLiteral("txtEMail"), QStringLiteral("E-Mail")};
    return std::nullopt;
}

QString PersonFieldActions::text(const QString &control) const
{
    QWidget *w = m_form.fieldControl(control);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        return memo->toPlainText();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    return QString();
}

void PersonFieldActions::setText(const QString &control, const QString &value)
{
    if (auto *edit = qobject_cast<QLineEdit *>(m_form.fieldControl(control)))
        edit->setText(value);
}

bool PersonFieldActions::checkFields(bool mailNeedsAt)
{
    const auto refused = checkPersonFields([this](const QString &control) { return text(control); }, mailNeedsAt);
    if (!refused)
        return true;
    fnMessage(QString::fromLatin1(msg::FormatoDati), m_form.labelText(refused->labelKey), &m_form);
    if (QWidget *w = m_form.fieldControl(refused->control))
        w->setFocus();
    return false;
}

void PersonFieldActions::warnNamesake()
{
    // A namesake is only a warning: the person is saved all the same.
    if (m_form.Operation() != 1 || !m_form.dcMain.connection())
        return;
    if (const auto namesake = findNamesake(*m_form.dcMain.connection(), text(QStringLiteral("txtCognomeRS")),
                                           text(QStringLiteral("txtNome"))))
        fnMessage(QString::fromLatin1(msg::Nominativo), namesake->detail(), &m_form);
}

void PersonFieldActions::lookUpTown()
{
    if (!m_form.dcMain.connection())
        return;
    const auto town = findMunicipality(*m_form.dcMain.connection(), text(QStringLiteral("txtCitta")).trimmed());
    if (!town) {
        for (const char *name : {"txtCap", "txtProvincia", "txtRegione", "txtNazione"})
            setText(QString::fromLatin1(name), QString());
        return;
    }
    // A value the municipality lacks leaves its field as it was.
    const QList<std::pair<const char *, QVariant>> fill{{"txtCitta", town->name},
                                                        {"txtCap", town->postalCode},
                                                        {"txtProvincia", town->province},
                                                        {"txtRegione", town->region},
                                                        {"txtNazione", town->country}};
    for (const auto &[name, value] : fill)
        if (!value.isNull())
            setText(QString::fromLatin1(name), value.toString());
    if (QWidget *w = m_form.fieldControl(QStringLiteral("txtTelefono")))
        w->setFocus();
}

void PersonFieldActions::lookUpBirthplace()
{
    if (!m_form.dcMain.connection())
        return;
    auto *abroad = qobject_cast<QCheckBox *>(m_form.fieldControl(QStringLiteral("chkNascitaEstero")));
    const auto place =
        findMunicipality(*m_form.dcMain.connection(), text(QStringLiteral("txtLuogoDiNascita")).trimmed());
    if (!place) {
        setText(QStringLiteral("txtLuogoDiNascita"), QString());
        if (abroad)
            abroad->setChecked(false);
        return;
    }
    if (!place->name.isNull())
        setText(QStringLiteral("txtLuogoDiNascita"), place->name.toString());
    if (abroad)
        abroad->setChecked(place->isForeign());
    if (QWidget *w = m_form.fieldControl(QStringLiteral("txtCodiceFiscale")))
        w->setFocus();
}

void PersonFieldActions::computeTaxCode()
{
    const QDate birth = values::parseDate(text(QStringLiteral("txtDataDiNascita")).trimmed());
    if (!birth.isValid() || !m_form.dcMain.connection())
        return;
    const auto place =
        findMunicipality(*m_form.dcMain.connection(), text(QStringLiteral("txtLuogoDiNascita")).trimmed());
    if (!place) {
        setText(QStringLiteral("txtCodiceFiscale"), QString());
        return;
    }
    setText(QStringLiteral("txtCodiceFiscale"),
            fnCodiceFiscale(text(QStringLiteral("txtCognomeRS")).trimmed(), text(QStringLiteral("txtNome")).trimmed(),
                            birth, text(QStringLiteral("cmbSesso")), place->cadastralCode.toString()));
    if (QWidget *w = m_form.fieldControl(QStringLiteral("txtPartitaIVA")))
        w->setFocus();
}

const QStringList &PersonFieldActions::shiftEnterFields()
{
    static const QStringList fields{QStringLiteral("txtLuogoDiNascita"), QStringLiteral("txtCodiceFiscale"),
                                    QStringLiteral("txtDataDiNascita"), QStringLiteral("txtEMail"),
                                    QStringLiteral("txtSitoWeb")};
    return fields;
}

bool PersonFieldActions::shiftEnter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || !(key->modifiers() & Qt::ShiftModifier))
        return false;
    const QString name = watched->objectName();
    if (!shiftEnterFields().contains(name))
        return false;
    // The button beside the field, when it can act now.
    auto *b = m_form.findChild<ImageButton *>(QStringLiteral("imgBtn") + name.mid(3));
    if (!b || !b->isEnabled())
        return false;
    const bool address = name == QLatin1String("txtEMail") || name == QLatin1String("txtSitoWeb");
    if (address && text(name).trimmed().isEmpty())
        return true;
    if (!address && m_form.Operation() == 0)
        return true;
    b->click();
    return true;
}

} // namespace registry

#include "app/login/ui/frmAzienda.h"

#include "archive/Archive.h"
#include "archive/PasswordHash.h"
#include "registry/people/PersonLookups.h"
#include "ui/KeyValidator.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/MessageService.h"
#include "ui/ShellService.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
constexpr int PasswordLength = 10;

bool isDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}
} // namespace

FormSpec frmAzienda::spec()
{
    FormSpec s;
    s.name = QStringLiteral("frmAzienda");
    s.table = QStringLiteral("tblAzienda");
    s.title = QStringLiteral("Studio");
    s.iconFile = QStringLiteral("gifAzienda.gif");
    s.helpPage = QStringLiteral("preferenze.html");
    s.hasGrid = false;
    // Stampa is never offered; the row is never added, deleted or left.
    s.buttons = QStringList{"Nuovo", "Modifica", "Annulla", "Salva", "Elimina"} + narrowButtons();
    s.disabledButtons = {"Nuovo", "Elimina", "Primo", "Precedente", "Successivo", "Ultimo"};
    using F = FieldSpec;
    s.fields = {
        F::key(QStringLiteral("IDAzienda")).hidden(),
        // At 800 x 600 the window is under 600 pixels wide: the long fields take the whole row.
        F::line("txtCognomeRS", "sCognomeRS", "Standard", 60, "CognomeRS", "Cognome o Ragione Sociale").at(0, 0, 1, 2).bold(),
        F::line("txtNome", "sNome", "Standard", 60, "Nome").at(1, 0, 1, 2),
        F::line("txtIndirizzo", "sIndirizzo", "Standard", 50, "Indirizzo").at(2, 0, 1, 2),
        F::line("txtCitta", "sCitta", "Standard", 50, "Citta", "Città").at(3, 0, 1, 2).actionButton("Citta"),
        F::line("txtCap", "sCap", "Integer", 5, "Cap", "C.a.p.").at(4, 0),
        F::line("txtProvincia", "sProvincia", "UCase", 2, "Provincia").at(4, 1),
        F::line("txtRegione", "sRegione", "UCase", 3, "Regione").at(5, 0),
        F::line("txtNazione", "sNazione", "Integer", 3, "Nazione").at(5, 1),
        F::line("txtTelefono", "sTelefono", "Phone", 30, "Telefono").at(6, 0),
        F::line("txtTelefax", "sTelefax", "Phone", 30, "Telefax").at(6, 1),
        F::line("txtCellulare", "sCellulare", "Phone", 30, "Cellulare").at(7, 0),
        F::line("txtCCIAA", "sCCIAA", "Integer", 10, "CCIAA", "C.C.I.A.A.").at(7, 1),
        F::line("txtEMail", "sEMail", "Http", 70, "E-Mail").at(8, 0, 1, 2).openButton("EMail", "mailto:"),
        F::line("txtSitoWeb", "sSitoWeb", "Http", 100, "Sito Web").at(9, 0, 1, 2).openButton("SitoWeb", "http://"),
        F::line("txtCodiceFiscale", "sCodiceFiscale", "CodFisc", 16, "Codice Fiscale").at(10, 0),
        F::line("txtPartitaIVA", "sPartitaIVA", "CodFisc", 24, "Partita IVA", "Partita I.V.A.").at(10, 1),
        F::line("txtRegistroIVA", "sRegistroIVA", "Integer", 10, "Registro IVA", "Registro I.V.A.").at(11, 0),
        F::line("txtUsername", "sUsername", "CodFisc", 10, "Username").at(11, 1),
        F::check("chkAutoLogin", "bAutoLogin", QString(), "Accedi al programma automaticamente").at(13, 0, 1, 2),
    };
    return s;
}

frmAzienda::frmAzienda(QWidget *parent)
    : RecordForm(spec(), parent)
{
    QGridLayout *grid = fieldLayout();
    // The password and its confirmation are not bound: the archive holds their hash.
    lblPassword = addLabel(QStringLiteral("lblPassword"), QStringLiteral("Password"));
    lblConferma = addLabel(QStringLiteral("lblConferma"), QStringLiteral("Conferma"), QStringLiteral("Conferma Password"));
    txtPassword = new QLineEdit(lblPassword->parentWidget());
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtConferma = new QLineEdit(lblPassword->parentWidget());
    txtConferma->setObjectName(QStringLiteral("txtConferma"));
    for (QLineEdit *edit : {txtPassword, txtConferma}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(PasswordLength);
        cKeyValidator::setTag(edit, QStringLiteral("CodFisc"));
    }
    lblPassword->setBuddy(txtPassword);
    lblConferma->setBuddy(txtConferma);
    grid->addWidget(lblPassword, 12, 0);
    grid->addWidget(txtPassword, 12, 1);
    grid->addWidget(lblConferma, 12, 2);
    grid->addWidget(txtConferma, 12, 3);
    // The two long labels take two lines (languageApplied), so that the fields beside them get the room;
    // rows a little closer, so that everything fits in 600 pixels.
    for (QLabel *label : {fieldLabel(QStringLiteral("txtCognomeRS")), lblConferma})
        label->setWordWrap(true);
    grid->setVerticalSpacing(4);
    QWidget::setTabOrder(fieldControl(QStringLiteral("txtUsername")), txtPassword);
    QWidget::setTabOrder(txtPassword, txtConferma);

    // On an 800-pixel screen the work area beside the today panel is under 600 pixels wide: the window
    // lays its two columns out in less than the record forms' usual minimum.
    setMinimumSize(540, 420);
}

QLineEdit *frmAzienda::line(const QString &control) const
{
    return qobject_cast<QLineEdit *>(fieldControl(control));
}

void frmAzienda::languageApplied(const core::LanguageSection &)
{
    for (QLabel *label : {fieldLabel(QStringLiteral("txtCognomeRS")), lblConferma})
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(label->text()) / 2 + 16);
}

void frmAzienda::currentRowShown()
{
    const QString hint = QStringLiteral("(invariata)");
    for (QLineEdit *edit : {txtPassword, txtConferma}) {
        edit->clear();
        edit->setPlaceholderText(dcMain.hasCurrent() ? hint : QString());
    }
}

void frmAzienda::fnLockFields()
{
    RecordForm::fnLockFields();
    const bool locked = Operation() == 0;
    for (QLineEdit *edit : {txtPassword, txtConferma})
        edit->setReadOnly(locked);
}

bool frmAzienda::fnValidate()
{
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        if (edit->text() != edit->text().trimmed())
            edit->setText(edit->text().trimmed());
    }
    auto fail = [this](const char *message, const QString &detail, QWidget *focus) {
        fnMessage(QString::fromLatin1(message), detail, this);
        if (focus)
            focus->setFocus();
        return false;
    };
    QLineEdit *cognome = line(QStringLiteral("txtCognomeRS"));
    QLineEdit *nazione = line(QStringLiteral("txtNazione"));
    QLineEdit *cap = line(QStringLiteral("txtCap"));
    QLineEdit *username = line(QStringLiteral("txtUsername"));
    if (cognome->text().isEmpty())
        return fail(msg::CampoOmesso, labelText(QStringLiteral("CognomeRS")), cognome);
    if (!nazione->text().isEmpty() && !isDigits(nazione->text()))
        return fail(msg::FormatoDati, labelText(QStringLiteral("Nazione")), nazione);
    if (!cap->text().isEmpty() && (!isDigits(cap->text()) || cap->text().size() != 5))
        return fail(msg::FormatoDati, labelText(QStringLiteral("Cap")), cap);
    if (username->text().isEmpty())
        return fail(msg::CampoOmesso, labelText(QStringLiteral("Username")), username);

    // Both password fields left as shown keep the stored password.
    // (The stored row is read, not the edit buffer, which an earlier unconfirmed save may have changed.)
    const QString stored = dcMain.hasCurrent() ? dcMain.rowValue(dcMain.position(), QStringLiteral("sPassword")).toString()
                                               : QString();
    const bool keep = txtPassword->text().isEmpty() && txtConferma->text().isEmpty() && !stored.isEmpty();
    if (keep) {
        dcMain.setValue(QStringLiteral("sPassword"), stored);
        dcMain.setValue(QStringLiteral("sConferma"),
                        dcMain.rowValue(dcMain.position(), QStringLiteral("sConferma")));
    } else {
        if (txtPassword->text().isEmpty())
            return fail(msg::CampoOmesso, lblPassword->text(), txtPassword);
        if (txtConferma->text().isEmpty())
            return fail(msg::CampoOmesso, lblConferma->text(), txtConferma);
        if (txtPassword->text() != txtConferma->text())
            return fail(msg::Confronto, lblPassword->text() + QLatin1String(" - ") + lblConferma->text(), txtConferma);
        // The record is valid: the edit buffer takes the new password's hash (bound fields follow on save).
        const QString hashed = password::hash(txtPassword->text());
        dcMain.setValue(QStringLiteral("sPassword"), hashed);
        dcMain.setValue(QStringLiteral("sConferma"), hashed);
    }
    return true;
}

void frmAzienda::fnFieldButton(const QString &name)
{
    if (name == QLatin1String("Citta"))
        fnLookupTown();
}

void frmAzienda::fnLookupTown()
{
    QLineEdit *town = line(QStringLiteral("txtCitta"));
    const QStringList targets = {QStringLiteral("txtCap"), QStringLiteral("txtProvincia"), QStringLiteral("txtRegione"),
                                 QStringLiteral("txtNazione")};
    const archive::OpenResult db = archive::openArchive(OpenMode::ReadOnly);
    const std::optional<registry::Municipality> found =
        db.connection ? registry::findMunicipality(*db.connection, town->text().trimmed()) : std::nullopt;
    if (!found) {
        for (const QString &name : targets)
            line(name)->clear();
        return;
    }
    auto copy = [this](const QVariant &stored, const QString &control) {
        const QString value = stored.toString();
        if (!value.isEmpty())
            line(control)->setText(value);
    };
    copy(found->name, QStringLiteral("txtCitta"));
    copy(found->postalCode, targets.at(0));
    copy(found->province, targets.at(1));
    copy(found->region, targets.at(2));
    copy(found->country, targets.at(3));
    line(QStringLiteral("txtTelefono"))->setFocus();
}

#include "mail/ui/frmEMailer.h"

#include "archive/ArchiveHelpers.h"
#include "base/AppSettings.h"
#include "mail/MailSettings.h"
#include "mail/UUEncode.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/MessageService.h"
#include "base/Values.h"
#include "core/Clock.h"
#include "ui/forms/ImageButton.h"
#include "ui/frame/FormFrame.h"
#include "ui/system/SystemUtilities.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

QString str(const char *text) { return QString::fromUtf8(text); }

} // namespace

FormSpec frmEMailer::spec()
{
    FormSpec f;
    f.name = QStringLiteral("frmEMailer");
    f.table = QStringLiteral("tblEMail");
    f.title = QStringLiteral("EMail Voci");
    f.iconFile = QStringLiteral("gifEMailer.gif");
    f.helpPage = QStringLiteral("emailer.html");
    // Invia takes the place of Stampa.
    f.buttons = QStringList{str("Nuovo"), str("Modifica"), str("Annulla"), str("Salva"), str("Elimina"), str("Invia")}
                + RecordForm::narrowButtons();
    // The order has to match the Section enum: picMain is 0 (SectionEMail) and picLista is 1
    // (SectionLista), the value given to gridSection below.
    f.sections = {{QStringLiteral("picMain"), QStringLiteral("E-Mail"), QStringLiteral("E-Mail")},
                  {QStringLiteral("picLista"), QStringLiteral("Lista"), QStringLiteral("Lista")}};
    f.gridSection = SectionLista;
    // In the message section the attachment sits in row 1 and the text in row 2. Row 0 stays free
    // for the recipients, which are no record field and are put there by buildMessagePanel().
    f.fields = {
        FieldSpec::key(QStringLiteral("IDEMail")).hidden(),
        FieldSpec::line(str("txtOggetto"), str("sOggetto"), str("Standard"), 255, str("Oggetto"), str("Oggetto"))
            .bold().at(0, 0),
        FieldSpec::line(str("txtData"), str("dtData"), str("Date"), 10, str("Data"), str("Data"))
            .date().centred().chars(10).dateButton(str("Data")).at(0, 1),
        FieldSpec::line(str("txtAllegato"), str("sAllegato"), str("Dir"), 255, str("Allegato"), str("Allegato"))
            .actionButton(str("Allegato")).inSection(SectionEMail).at(1, 0),
        FieldSpec::memo(str("txtCorpo"), str("sCorpo"), QString(), 0, str("Corpo"), str("Corpo del messaggio"))
            .inSection(SectionEMail).at(2, 0),
    };
    f.gridColumns = {{str("dtData"), str("Data"), str("Data"), 12}, {str("sOggetto"), str("Oggetto"), str("Oggetto"), 60}};
    return f;
}

frmEMailer::frmEMailer(QWidget *parent)
    : RecordForm(spec(), parent)
{
    buildMessagePanel();
    connect(&m_session, &mail::SmtpSession::logged, this, [this](const QString &line) {
        lstLog->addItem(line);
        while (lstLog->count() > mail::SmtpSession::MaxLogLines)
            delete lstLog->takeItem(0);
        lstLog->scrollToBottom();
    });
    connect(&m_session, &mail::SmtpSession::finished, this, &frmEMailer::onSessionFinished);
}

frmEMailer::~frmEMailer() = default;

void frmEMailer::buildMessagePanel()
{
    // The log of the last sending, above the sections: light text on dark grey, small type.
    lstLog = new QListWidget(this);
    lstLog->setObjectName(QStringLiteral("lstLog"));
    lstLog->setStyleSheet(QStringLiteral("QListWidget { background: #3c3c3c; color: #e8e8e8; }"));
    QFont small = lstLog->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    lstLog->setFont(small);
    // Room for six lines of the reduced font plus 8 pixels, so the font has to be set before the
    // height is worked out.
    lstLog->setFixedHeight(lstLog->fontMetrics().lineSpacing() * 6 + 8);
    lstLog->setUniformItemSizes(true);
    extraBand()->addWidget(lstLog, 1);

    // The section selector white on grey.
    if (auto *sezione = findChild<QComboBox *>(QStringLiteral("cmbSezione")))
    {
        // The face only: the list it opens keeps the usual colours.
        QPalette face = sezione->palette();
        face.setColor(QPalette::Button, QColor(0x80, 0x80, 0x80));
        face.setColor(QPalette::ButtonText, Qt::white);
        sezione->setPalette(face);
        sezione->view()->setPalette(QApplication::palette(sezione->view()));
    }

    // The recipients: the read-only box, its button and the hidden list of entries.
    QGridLayout *grid = sectionLayout(SectionEMail);
    lblDestinatari = new QLabel(this);
    lblDestinatari->setObjectName(QStringLiteral("lblDestinatari"));
    ui::setTextKey(lblDestinatari, QStringLiteral("Destinatari"), QStringLiteral("Destinatari"));
    txtDestinatari = new QLineEdit(this);
    txtDestinatari->setObjectName(QStringLiteral("txtDestinatari"));
    txtDestinatari->setReadOnly(true);
    txtDestinatari->setProperty("locked", true); // shaded as the locked fields: only the button changes it
    imgBtnDestinatari = new ImageButton(QStringLiteral("Destinatari"), ImageButton::Size::Small, this);
    connect(imgBtnDestinatari, &ImageButton::hoverChanged, this, [](ImageButton *b, bool entered) { b->setHovered(entered); });
    connect(imgBtnDestinatari, &ImageButton::clicked, this, &frmEMailer::fnDestinatari);
    // Never seen by the user: it carries the recipients' texts with their person keys as item
    // data, and it is the list the picker works on.
    cmbTo = new QComboBox(this);
    cmbTo->setObjectName(QStringLiteral("cmbTo"));
    cmbTo->setVisible(false);
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(txtDestinatari, 1);
    row->addWidget(imgBtnDestinatari);
    lblDestinatari->setBuddy(txtDestinatari);
    grid->addWidget(lblDestinatari, 0, 0);
    grid->addLayout(row, 0, 1);

    // The text fills the panel's height.
    if (auto *body = qobject_cast<QPlainTextEdit *>(fieldControl(QStringLiteral("txtCorpo")))) {
        body->setMinimumHeight(body->fontMetrics().lineSpacing() * 4 + 14);
        body->setMaximumHeight(QWIDGETSIZE_MAX);
        body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        grid->setRowStretch(2, 1);
        // The first item of the panel's column takes all the spare height and the others none;
        // otherwise the text box could not grow although its own row stretches.
        if (auto *column = qobject_cast<QVBoxLayout *>(sectionPanel(SectionEMail)->layout())) {
            column->setStretch(0, 1);
            for (int i = 1; i < column->count(); ++i)
                column->setStretch(i, 0);
        }
    }
}

void frmEMailer::languageApplied(const core::LanguageSection &lang)
{
    const QString select = QStringLiteral(" [") + fnButtonText(QStringLiteral("Seleziona")) + QLatin1Char(']');
    imgBtnDestinatari->setToolTip(lang.text(QStringLiteral("Destinatari"), QStringLiteral("Destinatari")) + select);
    if (auto *attach = findChild<ImageButton *>(QStringLiteral("imgBtnAllegato")))
        attach->setToolTip(labelText(QStringLiteral("Allegato")) + select);
}

QWidget *frmEMailer::firstField() const
{
    return fieldControl(QStringLiteral("txtOggetto"));
}

// Gives the text of a one-line or a memo field by control name. Another kind of widget, or no
// widget, yields an empty string, which fnValidate() treats as a field left out.
QString frmEMailer::fieldText(const char *control) const
{
    QWidget *w = fieldControl(QString::fromLatin1(control));
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return line->text();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        return memo->toPlainText();
    return {};
}

// The base class sets the buttons first and the form's own rules come after it, so that they have
// the last word.
void frmEMailer::fnSetButtons()
{
    RecordForm::fnSetButtons();
    // One sending at a time; the rest of the window stays usable while it runs.
    setButtonState(QStringLiteral("Invia"), Operation() == 0 && hasCurrentRecord() && !m_session.isRunning());
    imgBtnDestinatari->setEnabled(Operation() != 0);
}

// Sets the recipients button as fnSetButtons() does, so that it follows the operation whichever of
// the two runs.
void frmEMailer::fnLockFields()
{
    RecordForm::fnLockFields();
    imgBtnDestinatari->setEnabled(Operation() != 0);
}

// Brings the recipients in line with the row on display. A new record empties the list and a
// record merely viewed loads it from the archive. In the remaining states the list is left alone,
// because reloading it would throw away recipients picked but not yet saved.
void frmEMailer::currentRowShown()
{
    if (Operation() == 1 && dcMain.editMode() == DataSource::EditMode::Adding) {
        // A new message starts without recipients.
        m_recipients.clear();
        showRecipients();
        return;
    }
    if (Operation() == 0)
        loadRecipients();
}

// Clears the list before the query, so that a message without a valid key or an archive without a
// connection shows no recipients instead of those of the previous row.
void frmEMailer::loadRecipients()
{
    m_recipients.clear();
    const qint32 key = hasCurrentRecord() ? dcMain.value(QStringLiteral("IDEMail")).toInt() : 0;
    if (key > 0 && dcMain.connection())
        m_recipients = mail::fnLoadRecipients(*dcMain.connection(), key);
    showRecipients();
}

// Rebuilds both views from m_recipients and has to follow each change of it. Two recipients A and
// B give two combo entries and the text "A; B".
void frmEMailer::showRecipients()
{
    // Clearing and refilling the combo box would otherwise emit a signal for each change of its
    // current entry.
    const QSignalBlocker block(cmbTo);
    cmbTo->clear();
    QStringList texts;
    for (const mail::Recipient &r : std::as_const(m_recipients)) {
        cmbTo->addItem(r.text(), r.person);
        texts << r.text();
    }
    txtDestinatari->setText(texts.join(QStringLiteral("; ")));
    // Setting the text leaves the cursor at the end; moving it back shows the first names of a
    // list wider than the box.
    txtDestinatari->setCursorPosition(0);
}

// Called once for each person chosen. The first call finds cmbTo empty and drops the old list;
// showRecipients() then fills cmbTo again, so the second call finds one entry and appends. Without
// that refill each person would replace the one before. An unknown person adds nothing and returns
// false.
bool frmEMailer::fnAddRecipient(qint32 key)
{
    // The picker empties cmbTo before handing over the people chosen: the working list follows it.
    if (cmbTo->count() == 0)
        m_recipients.clear();
    mail::Recipient r;
    if (!dcMain.connection() || !mail::fnFindRecipient(*dcMain.connection(), key, &r))
        return false;
    m_recipients << r;
    showRecipients();
    return true;
}

// Runs the picker as a modal dialog. The form passes itself as the receiver, so the people chosen
// arrive through fnAddItem() while exec() is still running.
void frmEMailer::fnDestinatari()
{
    if (Operation() == 0)
        return;
    frmInserisci picker(this);
    picker.prForm = this;
    picker.prCmbLst = cmbTo;
    picker.prTblAName = QStringLiteral("tblAnagrafiche");
    picker.prTblAIndex = QStringLiteral("IDAnagrafica");
    picker.prTblAFieldA = QStringLiteral("sCognomeRS");
    picker.prTblAFieldB = QStringLiteral("sNome");
    picker.prTblBName = QStringLiteral("tblCategorie");
    picker.prTblBIndex = QStringLiteral("IDCategoria");
    picker.prTblBFieldA = QStringLiteral("sDescrizione");
    picker.fnInit();
    picker.exec();
    // The picker works on cmbTo directly, so it is rebuilt from m_recipients here to make both
    // agree however the dialog was closed.
    showRecipients();
}

void frmEMailer::fnFieldButton(const QString &name)
{
    if (name != QLatin1String("Allegato") || Operation() == 0)
        return;
    const QString chosen = fnOpenFile(this, labelText(QStringLiteral("Allegato")) + QStringLiteral(" |*.*"));
    // An empty answer means that no file was chosen, and the path already in the field stays.
    if (!chosen.isEmpty())
        if (auto *field = qobject_cast<QLineEdit *>(fieldControl(QStringLiteral("txtAllegato"))))
            field->setText(chosen);
}

bool frmEMailer::fnValidate()
{
    // Trims every field and refuses a date that is not one ("Formato Dati", "Data").
    if (!RecordForm::fnValidate())
        return false;
    auto *date = qobject_cast<QLineEdit *>(fieldControl(QStringLiteral("txtData")));
    if (date && date->text().isEmpty())
        date->setText(values::formatDate(core::Clock::today()));
    auto refuse = [this](const QString &labelKey, QWidget *focus) {
        fnMessage(QLatin1String(msg::CampoOmesso), labelText(labelKey), this);
        if (focus)
            focus->setFocus();
        return false;
    };
    if (fieldText("txtOggetto").isEmpty())
        return refuse(QStringLiteral("Oggetto"), fieldControl(QStringLiteral("txtOggetto")));
    if (m_recipients.isEmpty())
        return refuse(QStringLiteral("Destinatari"), imgBtnDestinatari);
    if (fieldText("txtCorpo").isEmpty())
        return refuse(QStringLiteral("Corpo"), fieldControl(QStringLiteral("txtCorpo")));
    return true;
}

bool frmEMailer::writeDetails(forms::RecordSave &, Connection &connection, qint32 key)
{
    QList<qint32> people;
    for (const mail::Recipient &r : std::as_const(m_recipients))
        people << r.person;
    return mail::fnWriteRecipients(connection, key, people);
}

bool frmEMailer::deleteDetails(Connection &connection, qint32 key)
{
    return mail::fnDeleteRecipients(connection, key);
}

void frmEMailer::onToolButton(const QString &name)
{
    if (name == QLatin1String("Invia"))
        fnInvia();
}

void frmEMailer::showOptionsMessage()
{
    fnMessage(QLatin1String(msg::OpzioniEmail), fnMessageText(QLatin1String(msg::NonRiuscita)), this);
}

mail::SmtpTexts frmEMailer::logTexts() const
{
    mail::SmtpTexts t;
    t.success = fnMessageText(QLatin1String(msg::Riuscita));
    t.failure = fnMessageText(QLatin1String(msg::NonRiuscita));
    const core::LanguageSection &lang = frame().language();
    const auto text = [&lang](const char *key, QString &value) { value = lang.text(QString::fromLatin1(key), value); };
    text("Mittente non valido", t.invalidSender);
    text("Nessun destinatario", t.noRecipients);
    text("Destinatario non valido", t.invalidRecipient);
    text("Connessione chiusa", t.closed);
    text("Invio interrotto", t.aborted);
    text("Risposta non valida", t.badReply);
    text("Risposta troppo lunga", t.longReply);
    text("Connessione non cifrata", t.insecure);
    text("Autenticazione non offerta", t.noLogin);
    text("Connessione cifrata", t.encrypted);
    text("Nessuna risposta", t.noAnswer);
    return t;
}

void frmEMailer::fnInvia()
{
    if (Operation() != 0 || !hasCurrentRecord() || m_session.isRunning())
        return;
    const mail::MailSettings settings = mail::MailSettings::atStart();
    if (settings.header.isEmpty() || settings.address.isEmpty() || settings.server.isEmpty()
        || !mail::fnIsMailAddress(settings.address)) {
        showOptionsMessage();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lstLog->clear();

    // What is sent is fixed now: the shown message as stored, its recipients, the attachment read once.
    mail::SmtpJob job;
    job.host = settings.server;
    job.port = quint16(settings.port);
    job.startTls = settings.startTls;
    job.sender = {settings.header, settings.address};
    for (const mail::Recipient &r : std::as_const(m_recipients))
        job.recipients << r.address();
    job.subject = fieldText("txtOggetto");
    job.body = fieldText("txtCorpo");
    job.attachment = mail::fnUUEncodeFile(QDir::fromNativeSeparators(fieldText("txtAllegato")));
    job.user = settings.user;
    if (!job.user.isEmpty() && dcMain.connection())
        job.password = mail::fnReadMailPassword(*dcMain.connection());
    job.timeoutMs = m_timeoutMs;
    job.trustedCertificates = m_trusted;

    setState(State::Busy); // sending: only Chiudi while the connection is being opened
    for (const QString &b : RecordForm::wideButtons() + RecordForm::narrowButtons() + QStringList{QStringLiteral("Invia")})
        setButtonState(b, b == QLatin1String("Chiudi"));
    m_session.setTexts(logTexts());
    m_session.start(job);
    setState(State::Browse);
    fnSetButtons();
    QApplication::restoreOverrideCursor();
}

// A refused sender or an unknown host comes from the preferences, so these two outcomes also bring
// up the options message; the rest are left to the log.
void frmEMailer::onSessionFinished(mail::SmtpOutcome outcome)
{
    if (outcome == mail::SmtpOutcome::InvalidSender || outcome == mail::SmtpOutcome::HostNotFound)
        showOptionsMessage();
    // The user may have begun editing during the sending. The buttons then belong to that
    // operation and are not touched.
    if (Operation() == 0)
        fnSetButtons();
}

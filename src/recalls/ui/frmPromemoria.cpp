#include "recalls/ui/frmPromemoria.h"

#include "archive/Archive.h"
#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "base/Values.h"
#include "core/Clock.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "recalls/RecallDates.h"
#include "recalls/ReminderRun.h"
#include "recalls/Reminders.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

using recalls::ReminderAppointment;
using recalls::Reminders::Skip;

namespace {

enum Column { ColTime, ColPatient, ColCollaborator, ColMail, ColState, ColumnCount };

constexpr auto Section = "PROMEMORIA";

// The messages of the day still to send.
QList<recalls::Reminders::Outgoing> outgoing(Connection &c, const QList<ReminderAppointment> &day, bool sendAgain,
                                             const QString &organizer)
{
    const recalls::PracticeDetails practice = recalls::ReminderStore::practice(c);
    const recalls::MessageTemplate texts = recalls::ReminderStore::messageTemplate(c, recalls::ReminderStore::ReminderTemplate);
    const QDateTime stamp(core::Clock::today(), core::Clock::now());
    QList<recalls::Reminders::Outgoing> out;
    for (const ReminderAppointment &a : day)
        if (recalls::Reminders::skipReason(a, sendAgain) == Skip::None)
            out << recalls::Reminders::compose(a, practice, texts, organizer, stamp);
    return out;
}

} // namespace

frmPromemoria::frmPromemoria(QWidget *parent)
    : DialogForm(QStringLiteral("frmPromemoria"), parent)
{
    setDefaultTitle(QStringLiteral("Promemoria Appuntamenti"));
    cmdOK->setObjectName(QStringLiteral("cmdInvia"));
    cmdAnnulla->setObjectName(QStringLiteral("cmdChiudi"));
    txtGiorno = new QDateEdit(this);
    txtGiorno->setObjectName(QStringLiteral("txtGiorno"));
    txtGiorno->setCalendarPopup(true);
    txtGiorno->setDisplayFormat(QStringLiteral("dddd dd/MM/yyyy"));
    chkReinvia = new QCheckBox(this);
    chkReinvia->setObjectName(QStringLiteral("chkReinvia"));
    lvwMain = new QTreeWidget(this);
    lvwMain->setObjectName(QStringLiteral("lvwMain"));
    lvwMain->setColumnCount(ColumnCount);
    lvwMain->setRootIsDecorated(false);
    lvwMain->setUniformRowHeights(true);
    lvwMain->setAlternatingRowColors(true);
    lvwMain->setSelectionMode(QAbstractItemView::NoSelection);
    lvwMain->header()->setStretchLastSection(true);
    lvwMain->setMinimumHeight(160);
    prgInvio = new QProgressBar(this);
    prgInvio->setObjectName(QStringLiteral("prgInvio"));
    prgInvio->setValue(0);
    lblEsito = new QLabel(this);
    lblEsito->setObjectName(QStringLiteral("lblEsito"));
    chkAutomatico = new QCheckBox(this);
    chkAutomatico->setObjectName(QStringLiteral("chkAutomatico"));
    txtOraAutomatico = new QLineEdit(this);
    txtOraAutomatico->setObjectName(QStringLiteral("txtOraAutomatico"));
    txtOraAutomatico->setMaxLength(5);
    txtOraAutomatico->setFixedWidth(txtOraAutomatico->fontMetrics().horizontalAdvance(QStringLiteral("00.000")) + 12);

    auto *day = new QHBoxLayout;
    auto *lblGiorno = new QLabel(this);
    lblGiorno->setObjectName(QStringLiteral("lblGiorno"));
    day->addWidget(lblGiorno);
    day->addWidget(txtGiorno);
    day->addSpacing(12);
    day->addWidget(chkReinvia);
    day->addStretch(1);
    auto *automatic = new QHBoxLayout;
    automatic->addWidget(chkAutomatico);
    automatic->addWidget(txtOraAutomatico);
    automatic->addStretch(1);
    auto *body = new QVBoxLayout;
    body->addLayout(day);
    body->addWidget(lvwMain, 1);
    body->addWidget(prgInvio);
    body->addWidget(lblEsito);
    body->addLayout(automatic);
    setBodyLayout(body, QStringLiteral("gifEMailer.gif"));
    setMinimumSize(700, 440);
    resize(860, 520);

    connect(txtGiorno, &QDateEdit::dateChanged, this, [this] { fnLoadDay(); });
    connect(chkReinvia, &QCheckBox::toggled, this, [this] { fnLoadDay(); });
}

frmPromemoria::~frmPromemoria() = default;

void frmPromemoria::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    setIconFile(QStringLiteral("gifEMailer.gif"));
    setHelpPage(QStringLiteral("promemoria.html"));
    centreOnScreen();
    const recalls::AutomaticReminders automatic = recalls::AutomaticReminders::read(AppSettings.IniFile);
    chkAutomatico->setChecked(automatic.on);
    txtOraAutomatico->setText(automatic.after.toString(QStringLiteral("HH.mm")));
    connect(chkAutomatico, &QCheckBox::toggled, this, [this] { saveAutomatic(); });
    connect(txtOraAutomatico, &QLineEdit::editingFinished, this, [this] { saveAutomatic(); });
    {
        const QSignalBlocker block(txtGiorno);
        txtGiorno->setDate(recalls::RecallDates::nextWorkingDay(core::Clock::today()));
    }
    fnLoadDay();
}

void frmPromemoria::fnApplyLanguage(const QString &languageFile)
{
    DialogForm::fnApplyLanguage(languageFile);
    const core::LanguageSection lang(objectName(), languageFile);
    if (auto *l = findChild<QLabel *>(QStringLiteral("lblGiorno")))
        l->setText(lang.text("Giorno", "Appuntamenti del"));
    chkReinvia->setText(lang.text("Reinvia", "Invia di nuovo anche a chi l'ha già ricevuto"));
    chkAutomatico->setText(lang.text("Automatico", "Invio automatico alla prima apertura dopo le ore"));
    cmdOK->setText(lang.text("Invia", "Invia"));
    cmdAnnulla->setText(fnButtonText(QStringLiteral("Chiudi")));
    lvwMain->setHeaderLabels({lang.text("Ora", "Ora"), lang.text("Paziente", "Paziente"), lang.text("Utente", "Collaboratore"),
                              lang.text("EMail", "E-Mail"), lang.text("Esito", "Esito")});
}

void frmPromemoria::fnLoadDay()
{
    if (isSending())
        return;
    const core::LanguageSection lang(objectName(), AppSettings.LanguageFile);
    m_day.clear();
    const archive::OpenResult archive = archive::openArchive(OpenMode::ReadOnly);
    if (archive.connection)
        recalls::ReminderStore::appointmentsOf(*archive.connection, txtGiorno->date(), m_day);
    lvwMain->clear();
    int toSend = 0;
    for (const ReminderAppointment &a : std::as_const(m_day)) {
        auto *item = new QTreeWidgetItem(lvwMain);
        item->setText(ColTime, a.time);
        item->setText(ColPatient, (a.surname + QLatin1Char(' ') + a.name).trimmed());
        item->setText(ColCollaborator, a.collaboratorName);
        item->setText(ColMail, a.email);
        QString state;
        switch (recalls::Reminders::skipReason(a, chkReinvia->isChecked())) {
        case Skip::NoConsent: state = lang.text("Senza Consenso", "nessun consenso: non inviato"); break;
        case Skip::NoAddress: state = lang.text("Senza EMail", "nessun indirizzo e-mail"); break;
        case Skip::AlreadySent:
            state = lang.text("Gia Inviato", "già inviato il %1").arg(values::formatDateTime(a.tried));
            break;
        case Skip::None:
            ++toSend;
            state = a.result.isEmpty() ? lang.text("Da Inviare", "da inviare")
                                       : lang.text("Da Inviare", "da inviare") + QStringLiteral(" (") + a.result + QLatin1Char(')');
            break;
        }
        item->setText(ColState, state);
    }
    for (int c = 0; c < ColumnCount - 1; ++c)
        lvwMain->resizeColumnToContents(c);
    prgInvio->setRange(0, qMax(1, toSend));
    prgInvio->setValue(0);
    lblEsito->setText(lang.text("Da Inviare Numero", "Promemoria da inviare: %1").arg(toSend));
    cmdOK->setEnabled(toSend > 0);
}

bool frmPromemoria::isSending() const
{
    return m_run && m_run->isRunning();
}

void frmPromemoria::onOk()
{
    fnSend();
}

void frmPromemoria::fnSend()
{
    if (isSending())
        return;
    const archive::OpenResult archive = archive::openArchive();
    if (!archive.connection)
        return;
    const mail::SmtpJob server = recalls::ReminderRun::practiceServer(*archive.connection);
    const QList<recalls::Reminders::Outgoing> messages = outgoing(*archive.connection, m_day, chkReinvia->isChecked(), server.sender.address);
    if (messages.isEmpty())
        return;
    const core::LanguageSection lang(objectName(), AppSettings.LanguageFile);
    m_run = std::make_unique<recalls::ReminderRun>(archive.connection, server);
    prgInvio->setRange(0, int(messages.size()));
    prgInvio->setValue(0);
    cmdOK->setEnabled(false);
    txtGiorno->setEnabled(false);
    chkReinvia->setEnabled(false);
    connect(m_run.get(), &recalls::ReminderRun::messageDone, this, [this](int index, qint32 appointment, bool, const QString &result) {
        prgInvio->setValue(index + 1);
        for (int i = 0; i < m_day.size() && i < lvwMain->topLevelItemCount(); ++i)
            if (m_day.at(i).key == appointment)
                lvwMain->topLevelItem(i)->setText(ColState, result);
    });
    connect(m_run.get(), &recalls::ReminderRun::finished, this, [this] {
        const core::LanguageSection lang(objectName(), AppSettings.LanguageFile);
        const QString summary = lang.text("Riepilogo", "Inviati: %1, non riusciti: %2").arg(m_run->sentCount()).arg(m_run->failedCount());
        txtGiorno->setEnabled(true);
        chkReinvia->setEnabled(true);
        // The list as the archive now holds it, with the outcome of the run below.
        QList<QString> shown;
        for (int i = 0; i < lvwMain->topLevelItemCount(); ++i)
            shown << lvwMain->topLevelItem(i)->text(ColState);
        const QList<ReminderAppointment> before = m_day;
        fnLoadDay();
        for (int i = 0; i < shown.size() && i < lvwMain->topLevelItemCount(); ++i)
            lvwMain->topLevelItem(i)->setText(ColState, shown.at(i));
        lblEsito->setText(summary);
    });
    m_run->start(messages);
}

void frmPromemoria::reject()
{
    // Closing while sending stops after the message under way (its outcome is recorded).
    if (isSending())
        m_run->abort();
    DialogForm::reject();
}

void frmPromemoria::saveAutomatic()
{
    recalls::AutomaticReminders automatic = recalls::AutomaticReminders::read(AppSettings.IniFile);
    automatic.on = chkAutomatico->isChecked();
    QString text = txtOraAutomatico->text().trimmed();
    text.replace(QLatin1Char(':'), QLatin1Char('.'));
    const QTime after = QTime::fromString(text, QStringLiteral("HH.mm"));
    if (after.isValid())
        automatic.after = after;
    txtOraAutomatico->setText(automatic.after.toString(QStringLiteral("HH.mm")));
    automatic.write(AppSettings.IniFile);
}

namespace recalls {

AutomaticReminders AutomaticReminders::read(const QString &iniFile)
{
    AutomaticReminders a;
    const QString section = QString::fromLatin1(Section);
    a.on = fnReadIni(section, QStringLiteral("Automatico"), QStringLiteral("0"), iniFile).trimmed() == QLatin1String("1");
    QString hour = fnReadIni(section, QStringLiteral("Ora"), QStringLiteral("18.00"), iniFile).trimmed();
    hour.replace(QLatin1Char(':'), QLatin1Char('.'));
    const QTime after = QTime::fromString(hour, QStringLiteral("HH.mm"));
    if (after.isValid())
        a.after = after;
    a.lastRun = QDate::fromString(fnReadIni(section, QStringLiteral("Ultimo Invio"), QString(), iniFile).trimmed(), Qt::ISODate);
    return a;
}

void AutomaticReminders::write(const QString &iniFile) const
{
    const QString section = QString::fromLatin1(Section);
    fnWriteIni(section, QStringLiteral("Automatico"), on ? QStringLiteral("1") : QStringLiteral("0"), iniFile);
    fnWriteIni(section, QStringLiteral("Ora"), after.toString(QStringLiteral("HH.mm")), iniFile);
    fnWriteIni(section, QStringLiteral("Ultimo Invio"), lastRun.toString(Qt::ISODate), iniFile);
}

ReminderRun *startAutomaticReminders(QObject *parent)
{
    AutomaticReminders automatic = AutomaticReminders::read(AppSettings.IniFile);
    const QDateTime now(core::Clock::today(), core::Clock::now());
    if (!automatic.isDue(now))
        return nullptr;
    const archive::OpenResult archive = archive::openArchive();
    if (!archive.connection)
        return nullptr;
    QList<ReminderAppointment> day;
    if (!ReminderStore::appointmentsOf(*archive.connection, RecallDates::nextWorkingDay(now.date()), day))
        return nullptr;
    const mail::SmtpJob server = ReminderRun::practiceServer(*archive.connection);
    const QList<Reminders::Outgoing> messages = outgoing(*archive.connection, day, false, server.sender.address);
    automatic.lastRun = now.date(); // once a day, whatever comes of it: each outcome is on its appointment
    automatic.write(AppSettings.IniFile);
    if (messages.isEmpty())
        return nullptr;
    auto *run = new ReminderRun(archive.connection, server, parent);
    QObject::connect(run, &ReminderRun::finished, run, &QObject::deleteLater);
    run->start(messages);
    return run;
}

} // namespace recalls

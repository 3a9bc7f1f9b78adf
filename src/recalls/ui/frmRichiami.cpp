#include "recalls/ui/frmRichiami.h"

#include "archive/Archive.h"
#include "archive/ArchiveHelpers.h"
#include "archive/DataSource.h"
#include "base/AppSettings.h"
#include "base/Values.h"
#include "core/Clock.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/MessageService.h"
#include "recalls/ReminderRun.h"
#include "recalls/ReminderStore.h"
#include "recalls/Reminders.h"
#include "registry/people/PersonLookups.h"
#include "reports/driver/PrintCommand.h"
#include "reports/driver/PrintStaging.h"
#include "ui/pickers/ListHelpers.h"
#include <QMdiArea> // before WindowManager.h, which holds a QPointer<QMdiArea>
#include "ui/WindowManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

using recalls::DueRecall;

namespace {

enum Column { ColPatient, ColKind, ColNext, ColLastVisit, ColNextAppointment, ColPhone, ColMail, ColContact, ColResult, ColumnCount };

QString phones(const DueRecall &d)
{
    QStringList list;
    for (const QString &p : {d.phone.trimmed(), d.mobile.trimmed()})
        if (!p.isEmpty())
            list << p;
    return list.join(QStringLiteral(" / "));
}

} // namespace

frmRichiami::frmRichiami(QWidget *parent)
    : DialogForm(QStringLiteral("frmRichiami"), parent)
{
    setDefaultTitle(QStringLiteral("Richiami"));
    cmdOK->setObjectName(QStringLiteral("cmdPrenota"));
    cmdAnnulla->setObjectName(QStringLiteral("cmdChiudi"));

    auto dateEdit = [this](const char *name) {
        auto *d = new QDateEdit(this);
        d->setObjectName(QString::fromLatin1(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        return d;
    };
    txtDal = dateEdit("txtDal");
    txtAl = dateEdit("txtAl");
    chkScaduti = new QCheckBox(this);
    chkScaduti->setObjectName(QStringLiteral("chkScaduti"));
    chkScaduti->setChecked(true);
    cmbTipoRichiamo = new QComboBox(this);
    cmbTipoRichiamo->setObjectName(QStringLiteral("cmbTipoRichiamo"));
    cmbUtente = new QComboBox(this);
    cmbUtente->setObjectName(QStringLiteral("cmbUtente"));
    cmdAggiorna = new QPushButton(this);
    cmdAggiorna->setObjectName(QStringLiteral("cmdAggiorna"));
    cmdAggiorna->setAutoDefault(false);

    lvwMain = new QTreeWidget(this);
    lvwMain->setObjectName(QStringLiteral("lvwMain"));
    lvwMain->setColumnCount(ColumnCount);
    lvwMain->setRootIsDecorated(false);
    lvwMain->setUniformRowHeights(true);
    lvwMain->setAlternatingRowColors(true);
    lvwMain->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwMain->header()->setStretchLastSection(true);
    lvwMain->setMinimumHeight(160);

    txtNota = new QLineEdit(this);
    txtNota->setObjectName(QStringLiteral("txtNota"));
    txtNota->setMaxLength(255);
    auto button = [this](const char *name) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    cmdContattato = button("cmdContattato");
    cmdStampa = button("cmdStampa");
    cmdEtichette = button("cmdEtichette");
    cmdInviaEMail = button("cmdInviaEMail");

    auto *filters = new QGridLayout;
    const auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    filters->addWidget(label("lblDal"), 0, 0);
    filters->addWidget(txtDal, 0, 1);
    filters->addWidget(label("lblAl"), 0, 2);
    filters->addWidget(txtAl, 0, 3);
    filters->addWidget(chkScaduti, 0, 4, 1, 2);
    filters->addWidget(label("lblTipoRichiamo"), 1, 0);
    filters->addWidget(cmbTipoRichiamo, 1, 1);
    filters->addWidget(label("lblUtente"), 1, 2);
    filters->addWidget(cmbUtente, 1, 3);
    filters->addWidget(cmdAggiorna, 1, 5);
    filters->setColumnStretch(1, 1);
    filters->setColumnStretch(3, 1);

    auto *actions = new QHBoxLayout;
    actions->addWidget(label("lblNota"));
    actions->addWidget(txtNota, 1);
    actions->addWidget(cmdContattato);
    auto *more = new QHBoxLayout;
    more->addStretch(1);
    more->addWidget(cmdInviaEMail);
    more->addWidget(cmdStampa);
    more->addWidget(cmdEtichette);

    auto *body = new QVBoxLayout;
    body->addLayout(filters);
    body->addWidget(lvwMain, 1);
    body->addLayout(actions);
    body->addLayout(more);
    setBodyLayout(body, QStringLiteral("gifAgenda.gif"));
    setMinimumSize(760, 460);
    resize(980, 560);

    connect(cmdAggiorna, &QAbstractButton::clicked, this, &frmRichiami::fnRefresh);
    connect(cmdContattato, &QAbstractButton::clicked, this, &frmRichiami::fnMarkContacted);
    connect(cmdStampa, &QAbstractButton::clicked, this, [this] { fnPrint(false, QGuiApplication::keyboardModifiers()); });
    connect(cmdEtichette, &QAbstractButton::clicked, this, [this] { fnPrint(true, QGuiApplication::keyboardModifiers()); });
    connect(cmdInviaEMail, &QAbstractButton::clicked, this, &frmRichiami::fnSendEMail);
    connect(lvwMain, &QTreeWidget::itemDoubleClicked, cmdOK, &QAbstractButton::click);
    connect(lvwMain, &QTreeWidget::currentItemChanged, this, [this] { setButtons(); });
    connect(lvwMain, &QTreeWidget::itemChanged, this, [this] { setButtons(); });
}

frmRichiami::~frmRichiami() = default;

void frmRichiami::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    setIconFile(QStringLiteral("gifAgenda.gif"));
    setHelpPage(QStringLiteral("richiami.html"));
    centreOnScreen();
    // From today to the end of next month, those overdue too.
    const QDate today = core::Clock::today();
    txtDal->setDate(today);
    txtAl->setDate(QDate(today.year(), today.month(), 1).addMonths(2).addDays(-1));

    DataSource kinds;
    fnSetRecordSource(kinds, recalls::RecallStore::kindsSource());
    fnFillComboFromRows(cmbTipoRichiamo, kinds, QStringLiteral("IDTipoRichiamo"), QStringLiteral("sDescrizione"));
    DataSource collaborators;
    fnSetRecordSource(collaborators, registry::personNamesSource(registry::Collaborators));
    fnFillComboFromRows(cmbUtente, collaborators, QStringLiteral("IDAnagrafica"), QStringLiteral("sCognomeRS&sNome"));
    fnRefresh();
}

void frmRichiami::fnApplyLanguage(const QString &languageFile)
{
    DialogForm::fnApplyLanguage(languageFile);
    const core::LanguageSection lang(objectName(), languageFile);
    for (const auto &[name, key, text] : {std::tuple{"lblDal", "Dal", "Dal"}, {"lblAl", "Al", "Al"},
                                          {"lblTipoRichiamo", "Tipo Richiamo", "Richiamo"}, {"lblUtente", "Utente", "Collaboratore"},
                                          {"lblNota", "Nota", "Nota del contatto"}})
        if (auto *l = findChild<QLabel *>(QString::fromLatin1(name)))
            l->setText(lang.text(key, text));
    chkScaduti->setText(lang.text("Scaduti", "Anche i richiami scaduti"));
    cmdAggiorna->setText(lang.text("Aggiorna", "Aggiorna"));
    cmdContattato->setText(lang.text("Contattato", "Segna contattato"));
    cmdInviaEMail->setText(lang.text("Invia EMail", "Invia e-mail"));
    cmdEtichette->setText(lang.text("Etichette", "Etichette"));
    cmdStampa->setText(fnButtonText(QStringLiteral("Stampa")));
    cmdOK->setText(lang.text("Prenota", "Prenota"));
    cmdAnnulla->setText(fnButtonText(QStringLiteral("Chiudi")));
    lvwMain->setHeaderLabels({lang.text("Paziente", "Paziente"), lang.text("Tipo Richiamo", "Richiamo"), lang.text("Prossimo", "Previsto il"),
                              lang.text("Ultima Visita", "Ultima visita"), lang.text("Prossimo Appuntamento", "Prossimo appuntamento"),
                              lang.text("Telefono", "Telefono"), lang.text("EMail", "E-Mail"), lang.text("Contatto", "Contattato"),
                              lang.text("Esito", "Esito")});
}

void frmRichiami::fnRefresh()
{
    recalls::DueFilter filter;
    filter.today = core::Clock::today();
    filter.from = txtDal->date();
    filter.to = txtAl->date();
    filter.overdue = chkScaduti->isChecked();
    filter.kind = cmbTipoRichiamo->currentData().toInt();
    filter.collaborator = cmbUtente->currentData().toInt();
    m_rows.clear();
    const archive::OpenResult archive = archive::openArchive(OpenMode::ReadOnly);
    if (archive.connection)
        recalls::RecallStore::dueList(*archive.connection, filter, m_rows);
    fillList();
}

void frmRichiami::fillList()
{
    const QSignalBlocker block(lvwMain);
    lvwMain->clear();
    for (const DueRecall &d : std::as_const(m_rows)) {
        auto *item = new QTreeWidgetItem(lvwMain);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ColPatient, Qt::Unchecked);
        item->setText(ColPatient, d.patientName);
        item->setText(ColKind, d.kindName);
        item->setText(ColNext, values::formatDate(d.next));
        if (d.next < core::Clock::today())
            item->setForeground(ColNext, QColor(0xb0, 0x20, 0x20));
        item->setText(ColLastVisit, values::formatDate(d.lastVisit));
        item->setText(ColNextAppointment, values::formatDate(d.nextAppointment));
        item->setText(ColPhone, phones(d));
        item->setText(ColMail, d.email);
        QString contact = values::formatDate(d.contacted);
        if (!d.contactNote.trimmed().isEmpty())
            contact += (contact.isEmpty() ? QString() : QStringLiteral(" - ")) + d.contactNote.trimmed();
        item->setText(ColContact, contact);
        item->setText(ColResult, m_results.value(d.plan));
    }
    for (int c = 0; c < ColumnCount - 1; ++c)
        lvwMain->resizeColumnToContents(c);
    if (lvwMain->topLevelItemCount() > 0)
        lvwMain->setCurrentItem(lvwMain->topLevelItem(0));
    setButtons();
}

int frmRichiami::currentRow() const
{
    const QTreeWidgetItem *item = lvwMain->currentItem();
    return item ? lvwMain->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)) : -1;
}

QList<int> frmRichiami::tickedRows() const
{
    QList<int> rows;
    for (int i = 0; i < lvwMain->topLevelItemCount(); ++i)
        if (lvwMain->topLevelItem(i)->checkState(ColPatient) == Qt::Checked)
            rows << i;
    return rows;
}

void frmRichiami::setButtons()
{
    const bool running = m_run && m_run->isRunning();
    const bool any = currentRow() >= 0;
    cmdOK->setEnabled(any && !running);
    cmdContattato->setEnabled(any && !running);
    cmdStampa->setEnabled(!m_rows.isEmpty() && !running);
    cmdEtichette->setEnabled(!m_rows.isEmpty() && !running);
    cmdInviaEMail->setEnabled(!tickedRows().isEmpty() && !running);
    cmdAggiorna->setEnabled(!running);
}

void frmRichiami::onOk()
{
    const int row = currentRow();
    if (row < 0 || row >= m_rows.size())
        return;
    const DueRecall d = m_rows.at(row);
    hide();
    WindowManager &windows = WindowManager::instance();
    const QVariantMap booking{{QStringLiteral("IDPaziente"), d.patient},
                              {QStringLiteral("IDTipoRichiamo"), d.kind},
                              {QStringLiteral("IDUtente"), d.collaborator}};
    if (windows.isRegistered(QStringLiteral("frmAgendaAppuntamenti"))) {
        if (QWidget *open = windows.loadedForm(QStringLiteral("frmAgendaAppuntamenti"))) {
            windows.fnOpenForm(QStringLiteral("frmAgendaAppuntamenti"));
            QMetaObject::invokeMethod(open, "fnBook", Q_ARG(qint32, d.patient), Q_ARG(qint32, d.kind), Q_ARG(qint32, d.collaborator));
        } else {
            windows.fnOpenForm(QStringLiteral("frmAgendaAppuntamenti"), false, booking);
        }
    }
    accept();
}

void frmRichiami::fnMarkContacted()
{
    const int row = currentRow();
    if (row < 0 || row >= m_rows.size())
        return;
    const archive::OpenResult archive = archive::openArchive();
    if (!archive.connection
        || !recalls::RecallStore::markContacted(*archive.connection, m_rows.at(row).plan, core::Clock::today(), txtNota->text().trimmed())) {
        fnMessage(QString::fromLatin1(msg::NonRiuscita), cmdContattato->text(), this);
        return;
    }
    txtNota->clear();
    fnRefresh();
    if (row < lvwMain->topLevelItemCount())
        lvwMain->setCurrentItem(lvwMain->topLevelItem(row));
}

void frmRichiami::fnPrint(bool labels, Qt::KeyboardModifiers modifiers)
{
    reports::PrintCommand command(QString::fromLatin1(labels ? LabelReport : ListReport),
                                  QString::fromLatin1(reports::printtable::Richiami), QStringLiteral("RIC"));
    reports::HeaderValues header;
    header.dates[0] = txtDal->date();
    header.dates[1] = txtAl->date();
    if (!command.begin(header))
        return;
    for (const DueRecall &d : std::as_const(m_rows))
        command.addRow(QVariantHash{{QStringLiteral("ID"), d.plan},
                                    {QStringLiteral("Paziente"), d.patientName},
                                    {QStringLiteral("Tipo"), d.kindName},
                                    {QStringLiteral("Collaboratore"), d.collaboratorName},
                                    {QStringLiteral("Telefono"), d.phone},
                                    {QStringLiteral("Cellulare"), d.mobile},
                                    {QStringLiteral("EMail"), d.email},
                                    {QStringLiteral("Indirizzo"), d.address},
                                    {QStringLiteral("Citta"), d.town},
                                    {QStringLiteral("Cap"), d.postCode},
                                    {QStringLiteral("Provincia"), d.province},
                                    {QStringLiteral("Ultimo"), d.last},
                                    {QStringLiteral("Prossimo"), d.next},
                                    {QStringLiteral("UltimaVisita"), d.lastVisit},
                                    {QStringLiteral("ProssimoAppuntamento"), d.nextAppointment},
                                    {QStringLiteral("Contatto"), d.contacted},
                                    {QStringLiteral("NoteContatto"), d.contactNote}});
    command.run(modifiers, this);
}

void frmRichiami::fnSendEMail()
{
    const QList<int> ticked = tickedRows();
    if (ticked.isEmpty() || (m_run && m_run->isRunning()))
        return;
    const archive::OpenResult archive = archive::openArchive();
    if (!archive.connection)
        return;
    Connection &c = *archive.connection;
    const recalls::PracticeDetails practice = recalls::ReminderStore::practice(c);
    const recalls::MessageTemplate texts = recalls::ReminderStore::messageTemplate(c, recalls::ReminderStore::RecallTemplate);
    const mail::SmtpJob server = recalls::ReminderRun::practiceServer(c);
    const core::LanguageSection lang(objectName(), AppSettings.LanguageFile);
    QList<recalls::Reminders::Outgoing> messages;
    for (int row : ticked) {
        const DueRecall &d = m_rows.at(row);
        if (!mail::fnIsMailAddress(d.email)) {
            m_results.insert(d.plan, lang.text("Senza EMail", "nessun indirizzo e-mail"));
            continue;
        }
        recalls::ReminderAppointment who;
        who.surname = d.patientName;
        who.date = d.next;
        who.collaboratorName = d.collaboratorName;
        who.kindName = d.kindName;
        QMap<QString, QString> fields = recalls::Reminders::fieldsOf(who, practice);
        fields.insert(QStringLiteral("Nome"), d.patientName);
        recalls::Reminders::Outgoing m;
        m.appointment = d.plan; // the record goes to the plan
        m.to = {d.patientName, d.email};
        m.subject = recalls::Reminders::fill(texts.subject, fields);
        m.body = recalls::Reminders::fill(texts.body, fields);
        messages << m;
        m_results.insert(d.plan, lang.text("In Attesa", "in attesa..."));
    }
    fillList();
    if (messages.isEmpty())
        return;
    m_run = std::make_unique<recalls::ReminderRun>(archive.connection, server);
    m_run->setRecorder([](Connection &connection, const recalls::Reminders::Outgoing &m, bool sent, const QDateTime &when,
                          const QString &result) {
        return recalls::RecallStore::markContacted(connection, m.appointment, when.date(),
                                                   QStringLiteral("E-mail: ") + (sent ? recalls::ReminderRun::sentText() : result));
    });
    connect(m_run.get(), &recalls::ReminderRun::messageDone, this,
            [this](int, qint32 plan, bool, const QString &result) {
                m_results.insert(plan, result);
                for (int i = 0; i < m_rows.size() && i < lvwMain->topLevelItemCount(); ++i)
                    if (m_rows.at(i).plan == plan)
                        lvwMain->topLevelItem(i)->setText(ColResult, result);
            });
    connect(m_run.get(), &recalls::ReminderRun::finished, this, [this] {
        fnRefresh();
        setButtons();
    });
    m_run->start(messages);
    setButtons();
}

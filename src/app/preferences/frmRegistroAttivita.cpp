#include "app/preferences/frmRegistroAttivita.h"

#include "archive/Archive.h"
#include "base/AppSettings.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "reports/driver/PrintCommand.h"
#include "reports/driver/PrintStaging.h"
#include "ui/MessageService.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString valueText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("Sì") : QStringLiteral("No");
    return v.toString();
}

// The fields of an event as one text for the print: "field: before → after; ...".
QString changesText(const audit::RegisterEvent &e)
{
    QStringList lines;
    for (const audit::FieldChange &c : e.changes) {
        if (e.action == audit::actionName(audit::Action::Change))
            lines << QStringLiteral("%1: %2 → %3").arg(c.field, valueText(c.before), valueText(c.after));
        else
            lines << QStringLiteral("%1: %2").arg(c.field, valueText(c.after.isNull() ? c.before : c.after));
    }
    return lines.join(QLatin1String("; "));
}

QTableWidget *grid(QWidget *parent, const char *name)
{
    auto *g = new QTableWidget(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

} // namespace

frmRegistroAttivita::frmRegistroAttivita(QWidget *parent)
    : DialogForm(QStringLiteral("frmRegistroAttivita"), parent)
{
    setDefaultTitle(QStringLiteral("Registro Attività"));
    cmdOK->setObjectName(QStringLiteral("cmdCerca"));
    cmdAnnulla->setObjectName(QStringLiteral("cmdChiudi"));

    txtDal = new QDateEdit(this);
    txtDal->setObjectName(QStringLiteral("txtDal"));
    txtAl = new QDateEdit(this);
    txtAl->setObjectName(QStringLiteral("txtAl"));
    for (QDateEdit *d : {txtDal, txtAl}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    const auto combo = [this](const char *name) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setMinimumContentsLength(12);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        return c;
    };
    cmbUtente = combo("cmbUtente");
    cmbPersona = combo("cmbPersona");
    cmbTabella = combo("cmbTabella");
    cmbAzione = combo("cmbAzione");
    const auto label = [this](QWidget *buddy) {
        auto *l = new QLabel(this);
        l->setBuddy(buddy);
        return l;
    };
    lblDal = label(txtDal);
    lblAl = label(txtAl);
    lblUtente = label(cmbUtente);
    lblPersona = label(cmbPersona);
    lblTabella = label(cmbTabella);
    lblAzione = label(cmbAzione);
    lblConteggio = new QLabel(this);
    lblConteggio->setObjectName(QStringLiteral("lblConteggio"));

    grdEventi = grid(this, "grdEventi");
    grdEventi->setColumnCount(9);
    grdEventi->setMinimumHeight(180);
    grdCampi = grid(this, "grdCampi");
    grdCampi->setColumnCount(3);
    grdCampi->setMinimumHeight(100);
    connect(grdEventi, &QTableWidget::currentCellChanged, this, [this] { showChanges(); });

    cmdStampa = new QPushButton(this);
    cmdStampa->setObjectName(QStringLiteral("cmdStampa"));
    cmdStampa->setAutoDefault(false);
    connect(cmdStampa, &QAbstractButton::clicked, this, &frmRegistroAttivita::print);

    auto *filters = new QGridLayout;
    filters->addWidget(lblDal, 0, 0);
    filters->addWidget(txtDal, 0, 1);
    filters->addWidget(lblAl, 0, 2);
    filters->addWidget(txtAl, 0, 3);
    filters->addWidget(lblUtente, 0, 4);
    filters->addWidget(cmbUtente, 0, 5);
    filters->addWidget(lblPersona, 1, 0);
    filters->addWidget(cmbPersona, 1, 1, 1, 3);
    filters->addWidget(lblTabella, 1, 4);
    filters->addWidget(cmbTabella, 1, 5);
    filters->addWidget(lblAzione, 2, 4);
    filters->addWidget(cmbAzione, 2, 5);
    filters->addWidget(lblConteggio, 2, 0, 1, 4);
    filters->setColumnStretch(1, 1);
    filters->setColumnStretch(5, 1);
    auto *body = new QVBoxLayout;
    body->addLayout(filters);
    body->addWidget(grdEventi, 3);
    body->addWidget(grdCampi, 2);
    auto *printRow = new QHBoxLayout;
    printRow->addStretch();
    printRow->addWidget(cmdStampa);
    body->addLayout(printRow);
    setBodyLayout(body, QStringLiteral("gifAzienda.gif"));
    resize(900, 640);
}

void frmRegistroAttivita::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    setIconFile(QStringLiteral("gifAzienda.gif"));
    setHelpPage(QStringLiteral("preferenze.html"));
    if (const QScreen *screen = this->screen()) {
        resize(size().boundedTo(screen->availableGeometry().size() * 0.95));
        centreIn(screen->availableGeometry());
    }
    const QDate today = QDate::currentDate();
    txtDal->setDate(today.addMonths(-1));
    txtAl->setDate(today);
    fillLists();
    fnSearch();
}

void frmRegistroAttivita::fnApplyLanguage(const QString &languageFile)
{
    DialogForm::fnApplyLanguage(languageFile);
    const core::LanguageSection lang(objectName(), languageFile);
    lblDal->setText(lang.text("Dal", "Dal"));
    lblAl->setText(lang.text("Al", "Al"));
    lblUtente->setText(lang.text("Utente", "Utente"));
    lblPersona->setText(lang.text("Persona", "Persona"));
    lblTabella->setText(lang.text("Tabella", "Tabella"));
    lblAzione->setText(lang.text("Azione", "Azione"));
    grdEventi->setHorizontalHeaderLabels({lang.text("Data", "Data"), lang.text("Ora", "Ora"), lang.text("Utente", "Utente"),
                                          lang.text("Postazione", "Postazione"), lang.text("Finestra", "Finestra"),
                                          lang.text("Tabella", "Tabella"), lang.text("Chiave", "Chiave"),
                                          lang.text("Persona", "Persona"), lang.text("Azione", "Azione")});
    grdCampi->setHorizontalHeaderLabels({lang.text("Campo", "Campo"), lang.text("Prima", "Prima"), lang.text("Dopo", "Dopo")});
    cmdOK->setText(fnButtonText(QStringLiteral("Cerca")));
    cmdAnnulla->setText(fnButtonText(QStringLiteral("Chiudi")));
    cmdStampa->setText(fnButtonText(QStringLiteral("Stampa")));
}

void frmRegistroAttivita::fillLists()
{
    const archive::OpenResult db = archive::openArchive(OpenMode::ReadOnly);
    const core::LanguageSection lang(objectName(), AppSettings.LanguageFile);
    const QString all = lang.text("Tutti", "(tutti)");
    for (QComboBox *c : {cmbUtente, cmbPersona, cmbTabella, cmbAzione}) {
        c->clear();
        c->addItem(all, QVariant());
    }
    for (audit::Action a : {audit::Action::New, audit::Action::Change, audit::Action::Delete, audit::Action::Read})
        cmbAzione->addItem(audit::actionName(a), audit::actionName(a));
    if (!db.connection)
        return;
    for (const QString &u : audit::registerUsers(*db.connection))
        cmbUtente->addItem(u, u);
    for (const QString &t : audit::registerTables(*db.connection))
        cmbTabella->addItem(t, t);
    for (const auto &[key, name] : audit::registerPersons(*db.connection))
        cmbPersona->addItem(name, key);
}

bool frmRegistroAttivita::fnSearch()
{
    audit::RegisterFilter filter;
    filter.from = txtDal->date();
    filter.to = txtAl->date();
    filter.user = cmbUtente->currentData().toString();
    filter.person = cmbPersona->currentData().toInt();
    filter.table = cmbTabella->currentData().toString();
    filter.action = cmbAzione->currentData().toString();
    const archive::OpenResult db = archive::openArchive(OpenMode::ReadOnly);
    const bool ok = db.connection && audit::readRegister(*db.connection, filter, m_events);
    if (!ok) {
        m_events.clear();
        fnMessage(QString::fromLatin1(msg::NonRiuscita), db.connection ? db.connection->lastErrorText() : db.errorText);
    }
    grdEventi->setRowCount(0);
    grdEventi->setRowCount(int(m_events.size()));
    for (int r = 0; r < m_events.size(); ++r) {
        const audit::RegisterEvent &e = m_events.at(r);
        const QStringList cells = {QLocale().toString(e.date, QStringLiteral("dd/MM/yyyy")), e.time.toString(QStringLiteral("HH:mm:ss")),
                                   e.user, e.workstation, e.window, e.table, QString::number(e.key),
                                   e.person > 0 ? e.personName : QString(), e.action};
        for (int c = 0; c < cells.size(); ++c)
            grdEventi->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    grdEventi->resizeColumnsToContents();
    const core::LanguageSection lang(objectName(), AppSettings.LanguageFile);
    lblConteggio->setText(lang.text("Conteggio", "Eventi: %1").arg(m_events.size()));
    if (!m_events.isEmpty())
        grdEventi->setCurrentCell(0, 0);
    showChanges();
    cmdStampa->setEnabled(!m_events.isEmpty());
    return ok;
}

void frmRegistroAttivita::showChanges()
{
    grdCampi->setRowCount(0);
    const int row = grdEventi->currentRow();
    if (row < 0 || row >= m_events.size())
        return;
    const audit::RegisterEvent &e = m_events.at(row);
    grdCampi->setRowCount(int(e.changes.size()));
    for (int r = 0; r < e.changes.size(); ++r) {
        const audit::FieldChange &c = e.changes.at(r);
        grdCampi->setItem(r, 0, new QTableWidgetItem(c.field));
        grdCampi->setItem(r, 1, new QTableWidgetItem(valueText(c.before)));
        grdCampi->setItem(r, 2, new QTableWidgetItem(valueText(c.after)));
    }
    grdCampi->resizeColumnsToContents();
}

void frmRegistroAttivita::print()
{
    reports::PrintCommand command(QString::fromLatin1(ReportFile), QString::fromLatin1(reports::printtable::RegistroAttivita),
                                  QStringLiteral("REG"));
    command.begin();
    for (const audit::RegisterEvent &e : std::as_const(m_events)) {
        command.addRow({{QStringLiteral("ID"), e.id},
                        {QStringLiteral("Data"), e.date},
                        {QStringLiteral("Ora"), e.time.toString(QStringLiteral("HH:mm:ss"))},
                        {QStringLiteral("Utente"), e.user},
                        {QStringLiteral("Postazione"), e.workstation},
                        {QStringLiteral("Finestra"), e.window},
                        {QStringLiteral("Tabella"), e.table},
                        {QStringLiteral("Chiave"), e.key},
                        {QStringLiteral("Persona"), e.personName},
                        {QStringLiteral("Azione"), e.action},
                        {QStringLiteral("Campi"), changesText(e)}});
    }
    command.run(QGuiApplication::keyboardModifiers(), this);
}

#include "backup/ui/frmCopieDiSicurezza.h"

#include "archive/Archive.h"
#include "backup/ArchiveRestore.h"
#include "backup/BackupRun.h"
#include "backup/ServerDump.h"
#include "backup/ui/AutomaticBackup.h"
#include "backup/ui/BackupTask.h"
#include "base/AppSettings.h"
#include "core/Clock.h"
#include "core/LanguageSection.h"
#include "ui/MessageService.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace backup {

namespace {
QString &pendingFile()
{
    static QString file;
    return file;
}
} // namespace

QString pendingRestore()
{
    return pendingFile();
}

void setPendingRestore(const QString &backupFile)
{
    pendingFile() = backupFile;
}

void runPendingRestore()
{
    const QString file = pendingRestore();
    if (file.isEmpty())
        return;
    setPendingRestore(QString());
    RestoreRequest request;
    request.backupFile = file;
    request.archiveFile = AppSettings.DatabaseFile;
    request.printFile = AppSettings.PrintDatabaseFile;
    request.archiveKey = AppSettings.archivePassword();
    request.settings = BackupSettings::read(AppSettings.IniFile, AppSettings.DataFolder);
    request.defaultFolder = defaultFolder(AppSettings.DataFolder);
    request.now = QDateTime(core::Clock::today(), core::Clock::now());
    if (backupHasOwnPassword(file)) {
        bool ok = false;
        request.backupPassword = QInputDialog::getText(nullptr, QStringLiteral("Copie di Sicurezza"),
                                                       QStringLiteral("Password della copia di sicurezza:"),
                                                       QLineEdit::Password, QString(), &ok);
        if (!ok)
            return;
    }
    const RestoreOutcome outcome = restoreArchive(request);
    ui::showMessageBox(QStringLiteral("Copie di Sicurezza"), outcome.message,
                       outcome.status == RestoreStatus::Done ? ui::MessageIcon::Information : ui::MessageIcon::Critical);
}

} // namespace backup

using namespace backup;

frmCopieDiSicurezza::frmCopieDiSicurezza(QWidget *parent)
    : DialogForm(QStringLiteral("frmCopieDiSicurezza"), parent)
{
    setDefaultTitle(QStringLiteral("Copie di Sicurezza"));
    lblServer = newLabel("lblServer");
    lblServer->setWordWrap(true);
    lblCartella = newLabel("lblCartella");
    txtCartella = newField("txtCartella", "Dir", 254);
    lblCartella2 = newLabel("lblCartella2");
    txtCartella2 = newField("txtCartella2", "Dir", 254);
    lblPassword = newLabel("lblPassword");
    txtPassword = newField("txtPassword", "Standard", 128);
    txtPassword->setEchoMode(QLineEdit::Password);
    lblRipetiPassword = newLabel("lblRipetiPassword");
    txtRipetiPassword = newField("txtRipetiPassword", "Standard", 128);
    txtRipetiPassword->setEchoMode(QLineEdit::Password);
    lblGiornaliere = newLabel("lblGiornaliere");
    txtGiornaliere = newNumberField("txtGiornaliere", "Integer", 3);
    lblSettimanali = newLabel("lblSettimanali");
    txtSettimanali = newNumberField("txtSettimanali", "Integer", 3);
    lblMensili = newLabel("lblMensili");
    txtMensili = newNumberField("txtMensili", "Integer", 3);
    lblGiorniAvviso = newLabel("lblGiorniAvviso");
    txtGiorniAvviso = newNumberField("txtGiorniAvviso", "Integer", 3);
    chkAllaChiusura = new QCheckBox(this);
    chkAllaChiusura->setObjectName(QStringLiteral("chkAllaChiusura"));
    lvwCopie = new QTreeWidget(this);
    lvwCopie->setObjectName(QStringLiteral("lvwCopie"));
    lvwCopie->setRootIsDecorated(false);
    lvwCopie->setColumnCount(4);
    lvwCopie->header()->setStretchLastSection(true);
    prgCopia = new QProgressBar(this);
    prgCopia->setObjectName(QStringLiteral("prgCopia"));
    prgCopia->setRange(0, 100);
    prgCopia->hide();
    lblStato = newLabel("lblStato");
    lblStato->setWordWrap(true);
    cmdEseguiOra = new QPushButton(this);
    cmdEseguiOra->setObjectName(QStringLiteral("cmdEseguiOra"));
    cmdVerifica = new QPushButton(this);
    cmdVerifica->setObjectName(QStringLiteral("cmdVerifica"));
    cmdRipristina = new QPushButton(this);
    cmdRipristina->setObjectName(QStringLiteral("cmdRipristina"));

    auto *grid = new QGridLayout;
    int row = 0;
    grid->addWidget(lblServer, row++, 0, 1, 4);
    grid->addWidget(lblCartella, row, 0);
    grid->addWidget(txtCartella, row++, 1, 1, 3);
    grid->addWidget(lblCartella2, row, 0);
    grid->addWidget(txtCartella2, row++, 1, 1, 3);
    grid->addWidget(lblPassword, row, 0);
    grid->addWidget(txtPassword, row, 1);
    grid->addWidget(lblRipetiPassword, row, 2);
    grid->addWidget(txtRipetiPassword, row++, 3);
    grid->addWidget(lblGiornaliere, row, 0);
    grid->addWidget(txtGiornaliere, row, 1);
    grid->addWidget(lblSettimanali, row, 2);
    grid->addWidget(txtSettimanali, row++, 3);
    grid->addWidget(lblMensili, row, 0);
    grid->addWidget(txtMensili, row, 1);
    grid->addWidget(lblGiorniAvviso, row, 2);
    grid->addWidget(txtGiorniAvviso, row++, 3);
    grid->addWidget(chkAllaChiusura, row++, 0, 1, 4);
    grid->addWidget(lvwCopie, row++, 0, 1, 4);
    grid->setRowStretch(row - 1, 1);
    auto *actions = new QHBoxLayout;
    actions->addWidget(cmdEseguiOra);
    actions->addWidget(cmdVerifica);
    actions->addWidget(cmdRipristina);
    actions->addWidget(prgCopia, 1);
    grid->addLayout(actions, row++, 0, 1, 4);
    grid->addWidget(lblStato, row++, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    setBodyLayout(grid, QStringLiteral("gifPercorsi.gif"));
    setMinimumSize(560, 480);
    resize(720, 560);

    connect(cmdEseguiOra, &QPushButton::clicked, this, &frmCopieDiSicurezza::runNow);
    connect(cmdVerifica, &QPushButton::clicked, this, &frmCopieDiSicurezza::verifySelected);
    connect(cmdRipristina, &QPushButton::clicked, this, &frmCopieDiSicurezza::restoreSelected);
    BackupTask &task = BackupTask::instance();
    connect(&task, &BackupTask::progress, this, &frmCopieDiSicurezza::showProgress);
    connect(&task, &BackupTask::finished, this, [this](const TaskResult &r) {
        prgCopia->hide();
        cmdEseguiOra->setEnabled(m_server ? serverDumpAvailable() : true);
        lblStato->setText(r.ok ? (r.secondMessage.isEmpty() ? QStringLiteral("Copia eseguita e verificata: %1").arg(r.file)
                                                            : QStringLiteral("Copia eseguita e verificata: %1. %2").arg(r.file, r.secondMessage))
                               : r.message);
        fnRefresh();
    });
}

void frmCopieDiSicurezza::fnApplyLanguage(const QString &languageFile)
{
    DialogForm::fnApplyLanguage(languageFile);
    const core::LanguageSection lang(objectName(), languageFile);
    lblCartella->setText(lang.text(QStringLiteral("Cartella"), QStringLiteral("Cartella delle copie")));
    lblCartella2->setText(lang.text(QStringLiteral("Cartella2"), QStringLiteral("Seconda cartella (altro disco)")));
    lblPassword->setText(lang.text(QStringLiteral("Password"), QStringLiteral("Password delle copie")));
    lblRipetiPassword->setText(lang.text(QStringLiteral("Ripeti Password"), QStringLiteral("Ripetere")));
    lblGiornaliere->setText(lang.text(QStringLiteral("Giornaliere"), QStringLiteral("Copie giornaliere")));
    lblSettimanali->setText(lang.text(QStringLiteral("Settimanali"), QStringLiteral("Settimanali")));
    lblMensili->setText(lang.text(QStringLiteral("Mensili"), QStringLiteral("Mensili")));
    lblGiorniAvviso->setText(lang.text(QStringLiteral("Giorni Avviso"), QStringLiteral("Avviso dopo giorni")));
    chkAllaChiusura->setText(lang.text(QStringLiteral("Alla Chiusura"), QStringLiteral("Copia anche alla chiusura dell'ultima postazione")));
    cmdEseguiOra->setText(lang.text(QStringLiteral("Esegui Ora"), QStringLiteral("Esegui ora")));
    cmdVerifica->setText(lang.text(QStringLiteral("Verifica"), QStringLiteral("Verifica")));
    cmdRipristina->setText(lang.text(QStringLiteral("Ripristina"), QStringLiteral("Ripristina...")));
    lvwCopie->setHeaderLabels({lang.text(QStringLiteral("Data"), QStringLiteral("Data")),
                               lang.text(QStringLiteral("Dimensione"), QStringLiteral("Dimensione")),
                               lang.text(QStringLiteral("Controllo"), QStringLiteral("Controllo")),
                               lang.text(QStringLiteral("Dove"), QStringLiteral("Dove"))});
    txtPassword->setToolTip(lang.text(QStringLiteral("Suggerimento Password"),
                                      QStringLiteral("Vuota: le copie hanno la password dell'archivio. Una password propria "
                                                     "serve per le copie che escono dallo studio (chiavetta, NAS, cloud).")));
}

void frmCopieDiSicurezza::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    setIconFile(QStringLiteral("gifPercorsi.gif"));
    setHelpPage(QStringLiteral("copie_di_sicurezza.html"));
    if (const QScreen *screen = this->screen())
        centreIn(screen->availableGeometry());
    const BackupSettings s = BackupSettings::read(AppSettings.IniFile, AppSettings.DataFolder);
    txtCartella->setText(s.folder);
    txtCartella2->setText(s.secondFolder);
    txtPassword->setText(s.password);
    txtRipetiPassword->setText(s.password);
    txtGiornaliere->setText(QString::number(s.rotation.daily));
    txtSettimanali->setText(QString::number(s.rotation.weekly));
    txtMensili->setText(QString::number(s.rotation.monthly));
    txtGiorniAvviso->setText(QString::number(s.warnAfterDays));
    chkAllaChiusura->setChecked(s.atClose);

    const archive::ConnectionSettings practice = archive::practiceSettings();
    m_server = !practice.isFileEngine();
    lblServer->setVisible(m_server);
    if (m_server) {
        lblServer->setText(serverDumpAvailable()
                               ? QStringLiteral("L'archivio è sul server %1: le sue copie di sicurezza sono quelle del server "
                                                "(pg_dump, vedere il README). \"Esegui ora\" ne fa una con pg_dump in questa cartella.")
                                     .arg(practice.location())
                               : QStringLiteral("L'archivio è sul server %1: le sue copie di sicurezza sono quelle del server "
                                                "(pg_dump, vedere il README). pg_dump non è installato su questa postazione.")
                                     .arg(practice.location()));
        for (QWidget *w : {static_cast<QWidget *>(txtPassword), static_cast<QWidget *>(txtRipetiPassword),
                           static_cast<QWidget *>(chkAllaChiusura), static_cast<QWidget *>(cmdVerifica),
                           static_cast<QWidget *>(cmdRipristina), static_cast<QWidget *>(txtCartella2)})
            w->setEnabled(false);
        cmdEseguiOra->setEnabled(serverDumpAvailable());
    }
    if (BackupTask::instance().isRunning())
        showProgress(BackupTask::instance().percent());
    fnRefresh();
    txtCartella->setFocus();
}

BackupSettings frmCopieDiSicurezza::settingsFromFields() const
{
    BackupSettings s = BackupSettings::read(AppSettings.IniFile, AppSettings.DataFolder);
    s.folder = txtCartella->text().trimmed();
    if (s.folder.isEmpty())
        s.folder = defaultFolder(AppSettings.DataFolder);
    s.secondFolder = txtCartella2->text().trimmed();
    s.password = txtPassword->text();
    s.rotation.daily = qBound(0, txtGiornaliere->text().toInt(), 1000);
    s.rotation.weekly = qBound(0, txtSettimanali->text().toInt(), 1000);
    s.rotation.monthly = qBound(0, txtMensili->text().toInt(), 1000);
    s.warnAfterDays = qBound(1, txtGiorniAvviso->text().toInt(), 1000);
    s.atClose = chkAllaChiusura->isChecked();
    return s;
}

void frmCopieDiSicurezza::fnRefresh()
{
    lvwCopie->clear();
    m_entries.clear();
    const BackupSettings s = settingsFromFields();
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    if (m_server) {
        for (const QFileInfo &f : QDir(s.folder).entryInfoList({QStringLiteral("*.dump")}, QDir::Files, QDir::Name | QDir::Reversed)) {
            auto *item = new QTreeWidgetItem(lvwCopie);
            item->setText(0, f.lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
            item->setText(1, italian.formattedDataSize(f.size()));
            item->setText(2, QStringLiteral("pg_restore --list: ok"));
            item->setText(3, f.absoluteFilePath());
        }
        return;
    }
    const QString base = archiveBaseName(AppSettings.DatabaseFile);
    for (const QString &folder : {s.folder, s.secondFolder}) {
        if (folder.isEmpty())
            continue;
        m_entries += listBackups(folder, base);
    }
    for (const BackupEntry &e : std::as_const(m_entries)) {
        auto *item = new QTreeWidgetItem(lvwCopie);
        item->setText(0, e.taken.toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                             + (e.kind == BackupKind::BeforeRestore ? QStringLiteral(" (prima del ripristino)") : QString()));
        item->setText(1, italian.formattedDataSize(e.bytes));
        item->setText(2, e.verified() ? QStringLiteral("verificata") + (e.ownPassword ? QStringLiteral(", password propria") : QString())
                                      : e.check);
        item->setText(3, e.file);
    }
    for (int c = 0; c < 3; ++c)
        lvwCopie->resizeColumnToContents(c);
    if (!QFileInfo(s.folder).isDir())
        lblStato->setText(QStringLiteral("La cartella %1 non esiste o non è raggiungibile.").arg(s.folder));
    cmdVerifica->setEnabled(!m_entries.isEmpty());
    cmdRipristina->setEnabled(!m_entries.isEmpty());
}

void frmCopieDiSicurezza::showProgress(int percent)
{
    prgCopia->show();
    prgCopia->setValue(percent);
    cmdEseguiOra->setEnabled(false);
    lblStato->setText(QStringLiteral("Copia di sicurezza in corso..."));
}

const BackupEntry *frmCopieDiSicurezza::selected() const
{
    const int index = lvwCopie->indexOfTopLevelItem(lvwCopie->currentItem());
    return index >= 0 && index < m_entries.size() ? &m_entries[index] : nullptr;
}

void frmCopieDiSicurezza::runNow()
{
    const BackupSettings s = settingsFromFields();
    if (m_server) {
        BackupTask::instance().startServerDump(archive::practiceSettings(), s.folder,
                                               QDateTime(core::Clock::today(), core::Clock::now()), s.rotation);
    } else {
        if (txtPassword->text() != txtRipetiPassword->text()) {
            ui::showMessageBox(windowTitle(), QStringLiteral("Le due password delle copie non coincidono."), ui::MessageIcon::Warning,
                               ui::MessageButtons::Ok, this);
            return;
        }
        BackupJob job = configuredJob();
        job.settings = s;
        BackupTask::instance().start(job);
    }
    showProgress(0);
}

void frmCopieDiSicurezza::verifySelected()
{
    const BackupEntry *e = selected();
    if (!e) {
        lblStato->setText(QStringLiteral("Scegliere una copia dall'elenco."));
        return;
    }
    QString key = AppSettings.archivePassword();
    if (e->ownPassword) {
        key = txtPassword->text();
        if (key.isEmpty()) {
            bool ok = false;
            key = QInputDialog::getText(this, windowTitle(), QStringLiteral("Password della copia di sicurezza:"),
                                        QLineEdit::Password, QString(), &ok);
            if (!ok)
                return;
        }
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString found = verifyBackup(*e, key);
    QApplication::restoreOverrideCursor();
    lblStato->setText(found.isEmpty() ? QStringLiteral("La copia %1 è integra.").arg(e->file) : found);
}

void frmCopieDiSicurezza::restoreSelected()
{
    const BackupEntry *e = selected();
    if (!e) {
        lblStato->setText(QStringLiteral("Scegliere una copia dall'elenco."));
        return;
    }
    const int answer = ui::showMessageBox(
        windowTitle(),
        QStringLiteral("Ripristinare l'archivio dalla copia del %1? Clinora 5 si chiude; l'archivio attuale viene conservato "
                       "come copia \"prima del ripristino\". Chiudere Clinora 5 anche sulle altre postazioni.")
            .arg(e->taken.toString(QStringLiteral("dd/MM/yyyy HH:mm"))),
        ui::MessageIcon::Question, ui::MessageButtons::YesNo, this);
    if (answer != ui::AnswerYes)
        return;
    setPendingRestore(e->file);
    accept();
    // The program closes as its Esci does; when the user keeps it open after all, nothing is restored.
    if (QWidget *main = parentWidget() ? parentWidget()->window() : nullptr)
        QTimer::singleShot(0, main, [main] {
            if (!main->close())
                setPendingRestore(QString());
        });
    else
        setPendingRestore(QString());
}

void frmCopieDiSicurezza::onOk()
{
    if (txtPassword->text() != txtRipetiPassword->text()) {
        ui::showMessageBox(windowTitle(), QStringLiteral("Le due password delle copie non coincidono."), ui::MessageIcon::Warning,
                           ui::MessageButtons::Ok, this);
        return;
    }
    settingsFromFields().write(AppSettings.IniFile);
    accept();
}

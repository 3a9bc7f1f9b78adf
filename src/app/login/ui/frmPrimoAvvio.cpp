#include "app/login/ui/frmPrimoAvvio.h"

#include "app/startup/FirstStart.h"
#include "base/AppSettings.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
enum Choice { NewArchive, ExistingArchive, Server };
}

frmPrimoAvvio::frmPrimoAvvio(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrimoAvvio"));
    setWindowTitle(QStringLiteral("%1 - Primo avvio").arg(QLatin1String(settings::AppTitle)));

    auto *intro = new QLabel(QStringLiteral("Benvenuto in %1. I file dello studio (archivio, impostazioni, modelli di "
                                            "stampa, copie di sicurezza) stanno nella cartella\n%2")
                                 .arg(QLatin1String(settings::AppTitle), AppSettings.PracticeFolder),
                             this);
    intro->setWordWrap(true);
    intro->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_choice = new QButtonGroup(this);
    auto *optNew = new QRadioButton(QStringLiteral("&Nuovo archivio, con il primo utente dello studio"), this);
    auto *optExisting = new QRadioButton(QStringLiteral("&Apri un archivio esistente"), this);
    auto *optServer = new QRadioButton(QStringLiteral("&Collegati all'archivio su un server"), this);
    m_choice->addButton(optNew, NewArchive);
    m_choice->addButton(optExisting, ExistingArchive);
    m_choice->addButton(optServer, Server);
    optNew->setChecked(true);

    m_pages = new QStackedWidget(this);

    auto *pageNew = new QWidget(m_pages);
    auto *formNew = new QFormLayout(pageNew);
    txtUtente = new QLineEdit(pageNew);
    txtUtente->setObjectName(QStringLiteral("txtUtente"));
    txtUtente->setMaxLength(10);
    txtPassword = new QLineEdit(pageNew);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setMaxLength(10);
    txtConferma = new QLineEdit(pageNew);
    txtConferma->setObjectName(QStringLiteral("txtConferma"));
    txtConferma->setEchoMode(QLineEdit::Password);
    txtConferma->setMaxLength(10);
    formNew->addRow(QStringLiteral("Nome utente"), txtUtente);
    formNew->addRow(QStringLiteral("Password"), txtPassword);
    formNew->addRow(QStringLiteral("Conferma password"), txtConferma);
    auto *hint = new QLabel(QStringLiteral("Al massimo 10 lettere senza accento e cifre, scritte in maiuscolo come "
                                           "nella finestra di accesso."),
                            pageNew);
    hint->setWordWrap(true);
    formNew->addRow(hint);
    m_pages->addWidget(pageNew);

    auto *pageExisting = new QWidget(m_pages);
    auto *formExisting = new QFormLayout(pageExisting);
    auto *fileRow = new QHBoxLayout;
    txtArchivio = new QLineEdit(pageExisting);
    txtArchivio->setObjectName(QStringLiteral("txtArchivio"));
    auto *browse = new QPushButton(QStringLiteral("&Sfoglia..."), pageExisting);
    fileRow->addWidget(txtArchivio, 1);
    fileRow->addWidget(browse);
    formExisting->addRow(QStringLiteral("Archivio"), fileRow);
    connect(browse, &QPushButton::clicked, this, &frmPrimoAvvio::chooseFile);
    m_pages->addWidget(pageExisting);

    auto *pageServer = new QWidget(m_pages);
    auto *formServer = new QFormLayout(pageServer);
    txtServer = new QLineEdit(pageServer);
    txtServer->setObjectName(QStringLiteral("txtServer"));
    spnPorta = new QSpinBox(pageServer);
    spnPorta->setRange(0, 65535);
    spnPorta->setSpecialValueText(QStringLiteral("predefinita"));
    txtDatabase = new QLineEdit(pageServer);
    txtDatabase->setObjectName(QStringLiteral("txtDatabase"));
    txtUtenteServer = new QLineEdit(pageServer);
    formServer->addRow(QStringLiteral("Server"), txtServer);
    formServer->addRow(QStringLiteral("Porta"), spnPorta);
    formServer->addRow(QStringLiteral("Database"), txtDatabase);
    formServer->addRow(QStringLiteral("Utente"), txtUtenteServer);
    auto *serverHint = new QLabel(QStringLiteral("La password del server è letta dal file delle password di PostgreSQL "
                                                 "(~/.pgpass) o dal file dei servizi, mai da queste impostazioni."),
                                  pageServer);
    serverHint->setWordWrap(true);
    formServer->addRow(serverHint);
    m_pages->addWidget(pageServer);

    connect(m_choice, &QButtonGroup::idClicked, m_pages, &QStackedWidget::setCurrentIndex);

    lblErrore = new QLabel(this);
    lblErrore->setObjectName(QStringLiteral("lblErrore"));
    lblErrore->setWordWrap(true);
    lblErrore->setStyleSheet(QStringLiteral("color: #a00000"));
    lblErrore->hide();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Ok"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    connect(buttons, &QDialogButtonBox::accepted, this, &frmPrimoAvvio::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &frmPrimoAvvio::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(optNew);
    layout->addWidget(optExisting);
    layout->addWidget(optServer);
    layout->addWidget(m_pages);
    layout->addWidget(lblErrore);
    layout->addStretch(1);
    layout->addWidget(buttons);
    // Wide enough for the folder's path on one line, narrow enough for a screen of 800 x 600.
    setMinimumWidth(qMin(560, fontMetrics().horizontalAdvance(QLatin1Char('x')) * 90));
    txtUtente->setFocus();
}

void frmPrimoAvvio::chooseFile()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Archivio dello studio"), QString(),
                                                      QStringLiteral("Archivi di Clinora 5 (*.mdb);;Tutti i file (*)"));
    if (!file.isEmpty())
        txtArchivio->setText(file);
}

void frmPrimoAvvio::accept()
{
    QString error;
    bool done = false;
    setCursor(Qt::WaitCursor);
    switch (m_choice->checkedId()) {
    case NewArchive:
        if (txtPassword->text() != txtConferma->text())
            error = QStringLiteral("La password e la conferma non coincidono.");
        else
            done = app::firststart::createArchive(txtUtente->text(), txtPassword->text(), &error);
        break;
    case ExistingArchive:
        if (txtArchivio->text().trimmed().isEmpty())
            error = QStringLiteral("Indicare il file dell'archivio.");
        else
            done = app::firststart::useExistingArchive(txtArchivio->text().trimmed(), &error);
        break;
    case Server:
        done = app::firststart::useServer(txtServer->text(), spnPorta->value(), txtDatabase->text(),
                                          txtUtenteServer->text(), &error);
        break;
    }
    unsetCursor();
    if (done) {
        QDialog::accept();
        return;
    }
    lblErrore->setText(error);
    lblErrore->show();
}

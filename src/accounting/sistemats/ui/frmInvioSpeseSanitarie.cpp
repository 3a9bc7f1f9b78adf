#include "accounting/sistemats/ui/frmInvioSpeseSanitarie.h"

#include "accounting/sistemats/ExpenseFile.h"
#include "archive/Archive.h"
#include "archive/Connection.h"
#include "base/AppSettings.h"
#include "base/Values.h"
#include "reports/driver/PrintCommand.h"
#include "core/Clock.h"
#include "ui/MessageService.h"
#include "core/Messages.h"
#include "ui/WindowManager.h"
#include "ui/frame/FormFrame.h"
#include "ui/system/SystemServices.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace sistemats;

namespace {

const QString kName = QStringLiteral("frmInvioSpeseSanitarie");
const QString ReportFile = QStringLiteral("invio_spese_sanitarie.lst");
constexpr auto PrintTable = reports::printtable::SpeseSanitarie;
constexpr int EntryRole = Qt::UserRole;

enum Column { ColData, ColNumero, ColIntestatario, ColImporto, ColStato, ColOperazione, ColInviato, ColMotivo, ColumnCount };

QString money(Cents cents)
{
    return values::formatAmount(accounting::fromCents(cents));
}

// A refusal the person's record mends (open the registry) rather than the document.
bool isPersonRefusal(const ExpenseEntry &e)
{
    for (const RefusalReason &r : e.document.refusals)
        if (r.reason == Refusal::Company || r.reason == Refusal::NoTaxCode || r.reason == Refusal::InvalidTaxCode)
            return true;
    return false;
}

} // namespace

frmInvioSpeseSanitarie::frmInvioSpeseSanitarie(QWidget *parent)
    : QWidget(parent)
    , m_frame(new ui::FormFrame(this, kName, QStringLiteral("Invio Spese Sanitarie")))
{
    setObjectName(kName);
    setWindowTitle(QStringLiteral("Invio Spese Sanitarie"));
    m_frame->setIconFile(QStringLiteral("gifDocumentiFiscali.gif"));
    m_frame->setHelpPage(QStringLiteral("invio_spese_sanitarie.html"));
    m_frame->setBackground(ui::FormFrame::Background::Child);
    // No minimum of its own: the layout's holds, and a narrow work area scrolls the window.

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(12, 10, 16, 16);
    main->setSpacing(8);
    main->addWidget(m_frame->titleBand());

    main->addWidget(m_frame->helpAndCloseBar(&m_buttons));

    QFrame *choices = m_frame->choicesPanel(QStringLiteral("fraScelte"));
    auto *rows = new QVBoxLayout(choices);
    rows->setContentsMargins(12, 8, 12, 8);
    auto *first = new QHBoxLayout;
    auto *second = new QHBoxLayout;
    rows->addLayout(first);
    rows->addLayout(second);
    auto named = [choices](auto *widget, const char *name) {
        widget->setParent(choices);
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    lblAnno = named(new QLabel, "lblAnno");
    spnAnno = named(new QSpinBox, "spnAnno");
    spnAnno->setRange(2015, 2100);
    lblAnno->setBuddy(spnAnno);
    cmdVerifica = named(new QPushButton, "cmdVerifica");
    cmdGenera = named(new QPushButton, "cmdGenera");
    cmdStampa = named(new QPushButton, "cmdStampa");
    cmdScartato = named(new QPushButton, "cmdScartato");
    first->addWidget(lblAnno);
    first->addWidget(spnAnno);
    first->addSpacing(12);
    first->addWidget(cmdVerifica);
    first->addWidget(cmdGenera);
    first->addWidget(cmdStampa);
    first->addWidget(cmdScartato);
    first->addStretch(1);
    lblProtocollo = named(new QLabel, "lblProtocollo");
    txtProtocollo = named(new QLineEdit, "txtProtocollo");
    txtProtocollo->setMaxLength(50);
    lblProtocollo->setBuddy(txtProtocollo);
    lblDataInvio = named(new QLabel, "lblDataInvio");
    txtDataInvio = named(new QLineEdit, "txtDataInvio");
    txtDataInvio->setMaxLength(10);
    txtDataInvio->setMaximumWidth(txtDataInvio->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
    lblDataInvio->setBuddy(txtDataInvio);
    cmdRegistraInvio = named(new QPushButton, "cmdRegistraInvio");
    second->addWidget(lblProtocollo);
    second->addWidget(txtProtocollo, 1);
    second->addWidget(lblDataInvio);
    second->addWidget(txtDataInvio);
    second->addWidget(cmdRegistraInvio);
    main->addWidget(choices);

    prbAvanzamento = new QProgressBar(this);
    prbAvanzamento->setObjectName(QStringLiteral("prbAvanzamento"));
    prbAvanzamento->setRange(0, 1);
    prbAvanzamento->setValue(0);
    main->addWidget(prbAvanzamento);
    lblRiepilogo = new QLabel(this);
    lblRiepilogo->setObjectName(QStringLiteral("lblRiepilogo"));
    lblRiepilogo->setWordWrap(true);
    main->addWidget(lblRiepilogo);
    lblFile = new QLabel(this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    main->addWidget(lblFile);

    lvwDocumenti = new QTreeWidget(this);
    lvwDocumenti->setObjectName(QStringLiteral("lvwDocumenti"));
    lvwDocumenti->setRootIsDecorated(false);
    lvwDocumenti->setUniformRowHeights(true);
    lvwDocumenti->setAlternatingRowColors(true);
    lvwDocumenti->setColumnCount(ColumnCount);
    lvwDocumenti->header()->setStretchLastSection(true);
    main->addWidget(lvwDocumenti, 1);

    connect(cmdVerifica, &QPushButton::clicked, this, [this] { fnVerifica(); });
    connect(cmdGenera, &QPushButton::clicked, this, [this] { fnGenera(); });
    connect(cmdRegistraInvio, &QPushButton::clicked, this, [this] { fnRegistraInvio(); });
    connect(cmdStampa, &QPushButton::clicked, this, [this] { fnStampa(); });
    connect(cmdScartato, &QPushButton::clicked, this, [this] { fnScartato(); });
    connect(lvwDocumenti, &QTreeWidget::currentItemChanged, this, [this] { updateButtons(); });
    connect(lvwDocumenti, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { openRow(item); });
}

frmInvioSpeseSanitarie::~frmInvioSpeseSanitarie() = default;

QString frmInvioSpeseSanitarie::text(const QString &key, const QString &defaultText) const
{
    return m_frame->text(key, defaultText);
}

void frmInvioSpeseSanitarie::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    m_frame->applyLinkCursor();
    spnAnno->setValue(core::Clock::today().year() - 1);
    txtDataInvio->setText(values::formatDate(core::Clock::today()));
    if (const ConnectionPtr c = archive::openArchive().connection)
        m_transmission = std::make_unique<ExpenseTransmission>(*c);
    lvwDocumenti->clear();
    updateButtons();
}

void frmInvioSpeseSanitarie::fnApplyLanguage(const QString &languageFile)
{
    m_frame->applyLanguage(languageFile);
    lblAnno->setText(text("Anno", "Anno"));
    cmdVerifica->setText(text("Verifica", "Verifica"));
    cmdGenera->setText(text("Genera", "Genera"));
    cmdStampa->setText(text("Stampa", "Stampa"));
    cmdScartato->setText(text("Scartato", "Scartato dal portale"));
    lblProtocollo->setText(text("Protocollo", "Protocollo"));
    lblDataInvio->setText(text("DataInvio", "Data invio"));
    cmdRegistraInvio->setText(text("RegistraInvio", "Registra invio"));
    lvwDocumenti->setHeaderLabels({text("Data", "Data"), text("Numero", "Numero"), text("Intestatario", "Intestatario"),
                                   text("Importo", "Importo"), text("Stato", "Stato"), text("Operazione", "Operazione"),
                                   text("Inviato", "Inviato"), text("Motivo", "Motivo")});
}

void frmInvioSpeseSanitarie::fnLoadGraphics(const QString &themeFolder)
{
    m_frame->loadGraphics(themeFolder);
}

void frmInvioSpeseSanitarie::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    m_frame->paintBackground(painter);
    QWidget::paintEvent(event);
}

void frmInvioSpeseSanitarie::closeEvent(QCloseEvent *event)
{
    m_frame->closeRequested(event);
}

void frmInvioSpeseSanitarie::progress(int done, int total)
{
    prbAvanzamento->setRange(0, std::max(1, total));
    prbAvanzamento->setValue(done);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmInvioSpeseSanitarie::updateButtons()
{
    const bool verified = m_transmission && m_transmission->year() != 0;
    cmdGenera->setEnabled(verified);
    const bool generated = verified && !m_transmission->batch().isEmpty();
    cmdRegistraInvio->setEnabled(generated);
    cmdStampa->setEnabled(generated);
    const QTreeWidgetItem *item = lvwDocumenti->currentItem();
    const int index = item ? item->data(0, EntryRole).toInt() : -1;
    cmdScartato->setEnabled(verified && index >= 0 && index < m_transmission->entries().size()
                            && m_transmission->entries().at(index).sent.recordKey != 0);
}

bool frmInvioSpeseSanitarie::fnScartato()
{
    const QTreeWidgetItem *item = lvwDocumenti->currentItem();
    const int index = item ? item->data(0, EntryRole).toInt() : -1;
    if (!m_transmission || index < 0 || index >= m_transmission->entries().size())
        return false;
    const ExpenseEntry entry = m_transmission->entries().at(index);
    if (entry.sent.recordKey == 0)
        return false;
    if (fnMessage(QLatin1String(msg::Confermi), cmdScartato->text(), this) != 6)
        return false;
    const auto result = m_transmission->markRejected(entry);
    if (result != ExpenseTransmission::Result::Done && result != ExpenseTransmission::Result::Changed) {
        fnMessage(QLatin1String(msg::NonRiuscita), m_transmission->errorText(), this);
        return false;
    }
    lblFile->clear();
    fnVerifica();
    return result == ExpenseTransmission::Result::Done;
}

bool frmInvioSpeseSanitarie::fnVerifica()
{
    if (!m_transmission)
        return false;
    lblFile->clear();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = m_transmission->verify(spnAnno->value(), [this](int done, int total) { progress(done, total); });
    QGuiApplication::restoreOverrideCursor();
    if (!ok) {
        fnMessage(QLatin1String(msg::NonRiuscita), QString(), this);
        updateButtons();
        return false;
    }
    fillList();
    updateButtons();
    return true;
}

void frmInvioSpeseSanitarie::fillList()
{
    lvwDocumenti->clear();
    QHash<ExpenseStatus, int> counts;
    QList<QTreeWidgetItem *> items;
    const QList<ExpenseEntry> &entries = m_transmission->entries();
    for (int i = 0; i < entries.size(); ++i) {
        const ExpenseEntry &e = entries.at(i);
        ++counts[e.status];
        auto *item = new QTreeWidgetItem;
        item->setData(0, EntryRole, i);
        item->setText(ColData, values::formatDate(e.document.id.issued));
        item->setText(ColNumero, e.document.id.number);
        item->setText(ColIntestatario, e.document.holderName);
        item->setText(ColImporto, money(e.document.total()));
        item->setTextAlignment(ColImporto, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(ColStato, text(QStringLiteral("Stato%1").arg(int(e.status)), statusText(e.status)));
        item->setText(ColOperazione, e.operation.isNull() ? QString() : QString(e.operation));
        item->setTextAlignment(ColOperazione, Qt::AlignCenter);
        if (e.sent.batchKey != 0)
            item->setText(ColInviato, values::formatDate(e.sent.sentOn) + QStringLiteral(" · ") + e.sent.protocol);
        QStringList reasons;
        for (const RefusalReason &r : e.document.refusals)
            reasons << refusalText(r);
        item->setText(ColMotivo, reasons.join(QStringLiteral("; ")));
        if (e.status == ExpenseStatus::Refused)
            for (int c = 0; c < ColumnCount; ++c)
                item->setForeground(c, QColor(0xb0, 0x20, 0x20));
        items << item;
    }
    lvwDocumenti->addTopLevelItems(items);
    for (int c = 0; c < ColMotivo; ++c)
        lvwDocumenti->resizeColumnToContents(c);
    QStringList summary{text("Documenti", "Documenti") + QStringLiteral(": ") + QString::number(entries.size())};
    for (ExpenseStatus s : {ExpenseStatus::ToSend, ExpenseStatus::Changed, ExpenseStatus::Deleted, ExpenseStatus::Sent,
                            ExpenseStatus::Refused})
        summary << text(QStringLiteral("Stato%1").arg(int(s)), statusText(s)) + QStringLiteral(": ") + QString::number(counts.value(s));
    QString line = summary.join(QStringLiteral(" · "));
    QStringList problems;
    for (SettingsProblem p : m_transmission->settingsProblems())
        problems << settingsProblemText(p);
    if (!problems.isEmpty())
        line += QStringLiteral("\n") + text("Impostazioni", "Impostazioni da completare (Preferenze › Sistema TS)")
                + QStringLiteral(": ") + problems.join(QStringLiteral("; "));
    lblRiepilogo->setText(line);
}

void frmInvioSpeseSanitarie::openRow(QTreeWidgetItem *item)
{
    if (!item || !m_transmission)
        return;
    const int index = item->data(0, EntryRole).toInt();
    if (index < 0 || index >= m_transmission->entries().size())
        return;
    const ExpenseEntry &e = m_transmission->entries().at(index);
    if (e.status == ExpenseStatus::Deleted)
        return;
    const bool person = isPersonRefusal(e) && e.document.holderKey != 0;
    const QString window = person ? QStringLiteral("frmAnagrafiche") : QStringLiteral("frmDocumentiFiscali");
    WindowManager &windows = WindowManager::instance();
    if (!windows.isRegistered(window))
        return;
    QWidget *form = windows.loadedForm(window);
    if (!form)
        form = windows.fnOpenForm(window);
    if (auto *protocol = dynamic_cast<FormProtocol *>(form))
        protocol->fnCallFindRecord(person ? e.document.holderKey : e.document.key);
}

bool frmInvioSpeseSanitarie::fnGenera(const QString &zipFile)
{
    if (!m_transmission || m_transmission->year() != spnAnno->value()) {
        if (!fnVerifica())
            return false;
    }
    if (!m_transmission->settingsProblems().isEmpty()) {
        QStringList problems;
        for (SettingsProblem p : m_transmission->settingsProblems())
            problems << settingsProblemText(p);
        ui::showMessageBox(text("Titolo Finestra", "Invio Spese Sanitarie"),
                           text("Impostazioni", "Impostazioni da completare (Preferenze › Sistema TS)") + QStringLiteral(":\n")
                               + problems.join(QLatin1Char('\n')),
                           ui::MessageIcon::Warning, ui::MessageButtons::Ok, this);
        return false;
    }
    QString file = zipFile;
    if (file.isEmpty()) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        file = ui::system::FileDialogService::instance().getSaveFileName(
            this, cmdGenera->text(), QDir(folder).filePath(m_transmission->fileName(QDateTime(core::Clock::today(), QTime::currentTime()))),
            QStringLiteral("File zip (*.zip)"));
        if (file.isEmpty())
            return false;
        if (!file.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
            file += QStringLiteral(".zip");
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto result = m_transmission->generate(file, [this](int done, int total) { progress(done, total); });
    QGuiApplication::restoreOverrideCursor();
    updateButtons();
    switch (result) {
    case ExpenseTransmission::Result::Done: {
        QHash<QChar, int> ops;
        for (const ExpenseEntry &e : m_transmission->batch())
            ++ops[e.operation];
        const QString counts = QStringLiteral("I %1 · V %2 · C %3").arg(ops.value(QLatin1Char('I')) + ops.value(QLatin1Char('R')))
                                   .arg(ops.value(QLatin1Char('V')))
                                   .arg(ops.value(QLatin1Char('C')));
        lblFile->setText(text("File", "File generato") + QStringLiteral(": ") + m_transmission->generatedFile() + QStringLiteral(" (")
                         + counts + QLatin1Char(')'));
        ui::showMessageBox(text("Titolo Finestra", "Invio Spese Sanitarie"),
                           text("Generato", "File generato: caricarlo nel portale del Sistema TS, poi scrivere qui il protocollo "
                                            "della ricevuta e premere Registra invio.")
                               + QStringLiteral("\n\n") + m_transmission->generatedFile() + QStringLiteral("\n") + counts,
                           ui::MessageIcon::Information, ui::MessageButtons::Ok, this);
        return true;
    }
    case ExpenseTransmission::Result::Nothing:
        ui::showMessageBox(text("Titolo Finestra", "Invio Spese Sanitarie"),
                           text("Niente", "Nessun documento da inviare per l'anno scelto."), ui::MessageIcon::Information,
                           ui::MessageButtons::Ok, this);
        return false;
    default:
        fnMessage(QLatin1String(msg::NonRiuscita), m_transmission->errorText(), this);
        return false;
    }
}

bool frmInvioSpeseSanitarie::fnRegistraInvio()
{
    if (!m_transmission || m_transmission->batch().isEmpty())
        return false;
    const QString protocol = txtProtocollo->text().trimmed();
    if (protocol.isEmpty()) {
        fnMessage(QLatin1String(msg::CampoOmesso), lblProtocollo->text(), this);
        txtProtocollo->setFocus();
        return false;
    }
    const QDate sentOn = values::parseDate(txtDataInvio->text());
    if (!sentOn.isValid()) {
        fnMessage(QLatin1String(msg::FormatoDati), lblDataInvio->text(), this);
        txtDataInvio->setFocus();
        return false;
    }
    if (fnMessage(QLatin1String(msg::Confermi), cmdRegistraInvio->text(), this) != 6)
        return false;
    switch (m_transmission->registerSent(protocol, sentOn)) {
    case ExpenseTransmission::Result::Done:
        txtProtocollo->clear();
        fnVerifica();
        return true;
    case ExpenseTransmission::Result::Changed:
        ui::showMessageBox(text("Titolo Finestra", "Invio Spese Sanitarie"),
                           text("Cambiato", "Un'altra postazione ha registrato un invio dello stesso anno: premere Verifica e "
                                            "generare di nuovo il file."),
                           ui::MessageIcon::Warning, ui::MessageButtons::Ok, this);
        return false;
    default:
        fnMessage(QLatin1String(msg::NonRiuscita), m_transmission->errorText(), this);
        return false;
    }
}

void frmInvioSpeseSanitarie::fnStampa()
{
    if (!m_transmission || m_transmission->batch().isEmpty())
        return;
    reports::HeaderValues header;
    const QMap<QString, Cents> totals = m_transmission->batchTotals();
    QStringList perType;
    Cents sent = 0;
    for (auto it = totals.constBegin(); it != totals.constEnd(); ++it) {
        if (it.key() == QLatin1String("C"))
            continue;
        perType << it.key() + QLatin1Char(' ') + money(it.value()) + QStringLiteral(" €");
        sent += it.value();
    }
    if (totals.contains(QStringLiteral("C")))
        perType << text("Ritirati", "ritirati (C)") + QLatin1Char(' ') + money(totals.value(QStringLiteral("C"))) + QStringLiteral(" €");
    header.texts[0] = QString::number(m_transmission->year());
    header.texts[1] = perType.join(QStringLiteral(" · "));
    header.texts[2] = QFileInfo(m_transmission->generatedFile()).fileName();
    header.numbers[0] = double(m_transmission->batch().size());
    header.numbers[1] = accounting::fromCents(sent);
    reports::PrintCommand command(ReportFile, QString::fromLatin1(PrintTable), QStringLiteral("TS"));
    command.begin(header);
    const auto statusName = [this](ExpenseStatus status) {
        return text(QStringLiteral("Stato%1").arg(int(status)), statusText(status));
    };
    for (const QVariantHash &row : sistemats::batchPrintRows(m_transmission->batch(), statusName))
        command.addRow(row);
    command.run(QGuiApplication::keyboardModifiers(), this);
}

#include "agenda/ui/frmAgendaAppuntamenti.h"

#include "agenda/AppointmentStore.h"
#include "agenda/AppointmentTime.h"
#include "archive/ArchiveHelpers.h"
#include "archive/ChangeWatcher.h"
#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "base/Values.h"
#include "recalls/RecallStore.h"
#include "registry/people/PersonLookups.h"
#include "reports/driver/PrintCommand.h"
#include "core/Clock.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/frame/FieldGridLayout.h"
#include "ui/MessageService.h"
#include "core/NotificationHub.h"
#include "core/ValueHelpers.h"
#include "ui/FieldEditing.h"
#include "ui/frame/FormFrame.h"
#include "ui/pickers/ListHelpers.h"
#include <QMdiArea> // before WindowManager.h, which holds a QPointer<QMdiArea>
#include "ui/WindowManager.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString Table = QString::fromLatin1(agenda::AppointmentStore::Table);
const QString KeyField = QStringLiteral("IDAppuntamento");

// Columns of the day list.
enum Column { ColKey, ColTime, ColPatient, ColPatientKey, ColNotes, ColumnCount };

QString collaboratorsSource()
{
    return registry::personNamesSource(registry::Collaborators);
}

QString patientsSource()
{
    return registry::personNamesSource(registry::Patients);
}

// The folder and the file name are joined as they are, so ThemeFolder has to end with a separator
// for the theme's picture to be found. Otherwise the style of `w` supplies the icon.
QIcon themeIcon(const QString &file, QStyle::StandardPixmap fallback, const QWidget *w)
{
    const QString path = AppSettings.ThemeFolder + file;
    if (QFile::exists(path))
        return QIcon(path);
    return w->style()->standardIcon(fallback);
}

} // namespace

FormSpec frmAgendaAppuntamenti::spec()
{
    FormSpec s;
    s.name = QStringLiteral("frmAgendaAppuntamenti");
    s.table = Table;
    s.title = QStringLiteral("Agenda Appuntamenti");
    s.iconFile = QStringLiteral("gifAgenda.gif");
    s.helpPage = QStringLiteral("agenda.html");
    s.reportFile = QStringLiteral("agenda.lst");
    s.hasGrid = false;
    s.fields = {
        FieldSpec::key(KeyField).hidden(),
        FieldSpec::line(QStringLiteral("txtIDPaziente"), QStringLiteral("IDPaziente"), QStringLiteral("Locked"), 0,
                        QStringLiteral("IDPaziente"))
            .hidden(),
        FieldSpec::line(QStringLiteral("txtData"), QStringLiteral("dtData"), QStringLiteral("Date"), 10,
                        QStringLiteral("Data "), QStringLiteral("Data"))
            .hidden(),
        FieldSpec::combo(QStringLiteral("cmbPaziente"), QStringLiteral("IDPaziente"), QStringLiteral("Paziente"))
            .listFrom(patientsSource(), QStringLiteral("IDAnagrafica"), QStringLiteral("sCognomeRS&sNome"))
            .required()
            .at(1, 0),
        FieldSpec::line(QStringLiteral("txtOra"), QStringLiteral("sOra"), QStringLiteral("Time"), 5, QStringLiteral("Ora"),
                        QStringLiteral("Ore"))
            .required()
            .centred()
            .at(3, 0),
        FieldSpec::memo(QStringLiteral("txtNote"), QStringLiteral("sNote"), QStringLiteral("Standard"), 255,
                        QStringLiteral("Note"))
            .at(4, 0),
        // The recall kind the visit is for: saving it moves the patient's next date of the kind.
        FieldSpec::combo(QStringLiteral("cmbTipoRichiamo"), QStringLiteral("IDTipoRichiamo"), QStringLiteral("Tipo Richiamo"),
                         QStringLiteral("Richiamo"))
            .listFrom(recalls::RecallStore::kindsSource(), QStringLiteral("IDTipoRichiamo"), QStringLiteral("sDescrizione"))
            .at(5, 0),
    };
    return s;
}

frmAgendaAppuntamenti::frmAgendaAppuntamenti(QWidget *parent)
    : RecordForm(spec(), parent)
    , m_date(core::Clock::today())
{
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setProperty(WindowManager::NoCloseBoxProperty, true); // its frame in the work area has none either
    buildAgenda();
}

frmAgendaAppuntamenti::~frmAgendaAppuntamenti() = default;

void frmAgendaAppuntamenti::buildAgenda()
{
    QGridLayout *grid = fieldLayout();
    cmbPaziente = static_cast<QComboBox *>(fieldControl(QStringLiteral("cmbPaziente")));
    txtOra = static_cast<QLineEdit *>(fieldControl(QStringLiteral("txtOra")));
    txtData = static_cast<QLineEdit *>(fieldControl(QStringLiteral("txtData")));
    QWidget *area = txtOra->parentWidget();

    // The collaborator: white on grey, bold.
    lblUtente = addLabel(QStringLiteral("lblUtente"), QStringLiteral("Utente"), QStringLiteral("Collaboratore"));
    lblUtente->setStyleSheet(QStringLiteral("QLabel { background: #808080; color: white; font-weight: bold; "
                                            "padding: 2px 6px; border-radius: 3px; }"));
    cmbUtente = new QComboBox(area);
    cmbUtente->setObjectName(QStringLiteral("cmbUtente"));
    cmbUtente->setMinimumWidth(cmbPaziente->minimumWidth());
    QFont bold = cmbUtente->font();
    bold.setBold(true);
    cmbUtente->setFont(bold);
    lblUtente->setBuddy(cmbUtente);
    grid->addWidget(lblUtente, 0, 0);
    grid->addWidget(cmbUtente, 0, 1);
    txtIDUtente = new QLineEdit(area);
    txtIDUtente->setObjectName(QStringLiteral("txtIDUtente"));
    txtIDUtente->hide();

    // The day in large letters.
    auto *day = new QWidget(area);
    auto *dayRow = new QHBoxLayout(day);
    dayRow->setContentsMargins(0, 4, 0, 4);
    dayRow->setSpacing(12);
    lblDay = new QLabel(day);
    lblDay->setObjectName(QStringLiteral("lblDay"));
    QFont big = lblDay->font();
    big.setPointSizeF(big.pointSizeF() * 3.2);
    big.setBold(true);
    lblDay->setFont(big);
    lblDay->setStyleSheet(QStringLiteral("color: #1f3a56;"));
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    lblMonth = new QLabel(day);
    lblMonth->setObjectName(QStringLiteral("lblMonth"));
    lblWeekDay = new QLabel(day);
    lblWeekDay->setObjectName(QStringLiteral("lblWeekDay"));
    QFont mid = lblMonth->font();
    mid.setPointSizeF(mid.pointSizeF() * 1.5);
    mid.setBold(true);
    lblMonth->setFont(mid);
    lblWeekDay->setFont(mid);
    lblMonth->setStyleSheet(QStringLiteral("color: #1f3a56;"));
    lblWeekDay->setStyleSheet(QStringLiteral("color: #56606b;"));
    names->addStretch(1);
    names->addWidget(lblMonth);
    names->addWidget(lblWeekDay);
    names->addStretch(1);
    dayRow->addWidget(lblDay);
    dayRow->addLayout(names);
    dayRow->addStretch(1);
    grid->addWidget(day, 2, 0, 1, 2);

    // The time with its spinner buttons.
    grid->removeWidget(txtOra);
    auto *time = new QWidget(area);
    auto *timeRow = new QHBoxLayout(time);
    timeRow->setContentsMargins(0, 0, 0, 0);
    timeRow->setSpacing(2);
    txtOra->setParent(time);
    timeRow->addWidget(txtOra);
    auto spinner = [&](const QString &name, const QString &icon, QStyle::StandardPixmap fallback) {
        auto *b = new QToolButton(time);
        b->setObjectName(name);
        b->setIcon(themeIcon(icon, fallback, b));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setProperty("link", true);
        timeRow->addWidget(b);
        return b;
    };
    imgADDOra = spinner(QStringLiteral("imgADDOra"), QStringLiteral("gifSpinUp.gif"), QStyle::SP_ArrowUp);
    imgSUBOra = spinner(QStringLiteral("imgSUBOra"), QStringLiteral("gifSpinDown.gif"), QStyle::SP_ArrowDown);
    timeRow->addStretch(1);
    grid->addWidget(time, 3, 1);
    connect(imgADDOra, &QToolButton::clicked, this, [this] { timeStep(true); });
    connect(imgSUBOra, &QToolButton::clicked, this, [this] { timeStep(false); });

    // The month calendar, always usable.
    calAgenda = new QCalendarWidget(area);
    calAgenda->setObjectName(QStringLiteral("calAgenda"));
    calAgenda->setGridVisible(true);
    calAgenda->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calAgenda->setSelectedDate(m_date);
    grid->addWidget(calAgenda, 0, 3, 5, 1, Qt::AlignTop);
    grid->setColumnMinimumWidth(2, 16);
    ui::FieldGridLayout::wrap(grid); // on a narrow screen the calendar goes below the fields
    connect(calAgenda, &QCalendarWidget::selectionChanged, this, [this] { onDayChanged(); });
    connect(calAgenda, &QCalendarWidget::currentPageChanged, this, [this] { markBookedDays(); });

    // The day list below, taking the window's height.
    lvwMain = new QTreeWidget(this);
    lvwMain->setObjectName(QStringLiteral("lvwMain"));
    lvwMain->setColumnCount(ColumnCount);
    lvwMain->setRootIsDecorated(false);
    lvwMain->setUniformRowHeights(true);
    lvwMain->setAlternatingRowColors(true);
    lvwMain->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwMain->setStyleSheet(QStringLiteral("QTreeWidget { background: white; alternate-background-color: #f3f6fa; }"));
    QHeaderView *header = lvwMain->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    lvwMain->setColumnHidden(ColKey, true);
    lvwMain->setColumnHidden(ColPatientKey, true);
    lvwMain->setColumnHidden(ColNotes, true);
    lvwMain->setColumnWidth(ColTime, lvwMain->fontMetrics().horizontalAdvance(QStringLiteral("00.00")) + 48);
    header->setSectionResizeMode(ColPatient, QHeaderView::Stretch);
    extraBand()->addWidget(lvwMain, 1);
    if (auto *main = qobject_cast<QVBoxLayout *>(layout())) {
        for (int i = 0; i < main->count(); ++i)
            main->setStretch(i, 0);
        main->setStretchFactor(extraBand(), 1);
    }
    connect(lvwMain, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { onListItemChosen(current); });
    connect(lvwMain, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { onListItemChosen(item); });

    connect(cmbUtente, &QComboBox::activated, this, [this] { onCollaboratorChosen(); });
    connect(cmbPaziente, &QComboBox::currentIndexChanged, this, [this] {
        if (auto *key = findChild<QLineEdit *>(QStringLiteral("txtIDPaziente")); key && Operation() != 0)
            key->setText(QString::number(cmbPaziente->currentData().toInt()));
    });
    // The list mirrors the rows of the day, however they were read again (a delete, a save, a refusal).
    connect(&dcMain, &DataSource::rowsReset, this, [this] { fillDayList(); });
}

// ---- opening -------------------------------------------------------------------------------------

void frmAgendaAppuntamenti::fnInit(const QVariant &argument)
{
    m_date = core::Clock::today();
    RecordForm::fnInit(argument); // texts, pictures, the (empty) day, the patient list, state 0
    rememberPatientNames();
    fillCollaborators();
    bool ok = false;
    const int last = fnReadIni(QStringLiteral("AGENDA"), QStringLiteral("Ultima"), QStringLiteral("0"), AppSettings.IniFile)
                         .trimmed()
                         .toInt(&ok);
    selectCollaborator(ok ? last : 0);
    {
        const QSignalBlocker block(calAgenda);
        calAgenda->setSelectedDate(m_date);
    }
    m_initialised = true;
    onDayChanged();
    fnLockFields();
    if (const QVariantMap booking = argument.toMap(); booking.value(QStringLiteral("IDPaziente")).toInt() > 0)
        fnBook(booking.value(QStringLiteral("IDPaziente")).toInt(), booking.value(QStringLiteral("IDTipoRichiamo")).toInt(),
               booking.value(QStringLiteral("IDUtente")).toInt());

    if (!m_watcher) {
        m_watcher = archive::ChangeWatcher::create(dcMain.connection(), 600, this);
        if (m_watcher) {
            connect(m_watcher, &archive::ChangeWatcher::changed, this, &frmAgendaAppuntamenti::onArchiveChanged);
            m_watcher->start();
        }
    }
}

void frmAgendaAppuntamenti::fillCollaborators()
{
    DataSource rows;
    fnSetRecordSource(rows, collaboratorsSource());
    fnFillComboFromRows(cmbUtente, rows, QStringLiteral("IDAnagrafica"), QStringLiteral("sCognomeRS&sNome"));
}

// Keeps the combo's texts by patient key, because the appointment rows carry only IDPaziente;
// fillDayList and fnPrint take the names from here. Entries with key 0 stand for no patient and
// are left out.
void frmAgendaAppuntamenti::rememberPatientNames()
{
    m_patientNames.clear();
    for (int i = 0; i < cmbPaziente->count(); ++i) {
        const int key = cmbPaziente->itemData(i).toInt();
        if (key != 0)
            m_patientNames.insert(key, cmbPaziente->itemText(i));
    }
}

void frmAgendaAppuntamenti::languageApplied(const core::LanguageSection &lang)
{
    if (lvwMain)
        lvwMain->setHeaderLabels({QString(), labelText(QStringLiteral("Ora")),
                                  lang.text(QStringLiteral("Paziente"), QStringLiteral("Paziente")), QString(), QString()});
    const QString time = labelText(QStringLiteral("Ora"));
    if (imgADDOra) {
        imgADDOra->setToolTip(time + QLatin1String(" [") + QStringLiteral("Incrementa") + QLatin1Char(']'));
        imgSUBOra->setToolTip(time + QLatin1String(" [") + QStringLiteral("Decrementa") + QLatin1Char(']'));
    }
}

// Built from the members as they are at the call, so both must be set before the rows are read
// again.
QString frmAgendaAppuntamenti::recordSource() const
{
    return agenda::AppointmentStore::daySource(m_collaborator, m_date);
}

QWidget *frmAgendaAppuntamenti::firstField() const
{
    return cmbPaziente;
}

// ---- the day ---------------------------------------------------------------------------------------

void frmAgendaAppuntamenti::showDayLabels()
{
    const QLocale locale;
    lblDay->setText(QString::number(m_date.day()));
    lblMonth->setText(locale.monthName(m_date.month(), QLocale::LongFormat).toUpper());
    lblWeekDay->setText(locale.dayName(m_date.dayOfWeek(), QLocale::LongFormat).toUpper());
}

// While browsing, another date means other rows. During an edit the loaded rows stay, because
// reading again would take away the record being edited, and only the hidden date field follows.
// Until fnInit sets m_initialised, just the labels are updated.
void frmAgendaAppuntamenti::onDayChanged()
{
    m_date = calAgenda->selectedDate();
    showDayLabels();
    if (!m_initialised)
        return;
    if (Operation() == 0)
        fnLoadDay();
    else
        txtData->setText(values::formatDate(m_date)); // the save moves the appointment to this day
}

void frmAgendaAppuntamenti::onCollaboratorChosen()
{
    if (Operation() != 0)
        return;
    m_collaborator = cmbUtente->currentData().toInt();
    txtIDUtente->setText(QString::number(m_collaborator));
    // The workstation opens on the collaborator chosen last.
    fnWriteIni(QStringLiteral("AGENDA"), QStringLiteral("Ultima"), QString::number(m_collaborator), AppSettings.IniFile);
    fnLoadDay();
}

void frmAgendaAppuntamenti::markBookedDays()
{
    if (!calAgenda)
        return;
    // The month shown, with the days around it the calendar shows too.
    const QDate first(calAgenda->yearShown(), calAgenda->monthShown(), 1);
    const QDate from = first.addDays(-7), to = first.addMonths(1).addDays(13);
    for (QDate d = from; d <= to; d = d.addDays(1))
        calAgenda->setDateTextFormat(d, QTextCharFormat());
    if (!dcMain.connection() || m_collaborator <= 0)
        return;
    QTextCharFormat booked;
    booked.setFontWeight(QFont::Bold);
    booked.setBackground(QColor(0xd6, 0xe6, 0xf5));
    booked.setForeground(QColor(0x10, 0x3a, 0x6b));
    for (const QDate &day : agenda::AppointmentStore::bookedDays(*dcMain.connection(), m_collaborator, from, to))
        calAgenda->setDateTextFormat(day, booked);
}

// Sets the choice without reading the day, which is left to the caller. m_collaborator comes from
// the item really selected and not from `key`: an unlisted key gives the first item's key, and an
// empty box gives 0.
void frmAgendaAppuntamenti::selectCollaborator(qint32 key)
{
    const int index = fnIndexOfItemData(cmbUtente, key);
    cmbUtente->setCurrentIndex(index >= 0 ? index : 0);
    m_collaborator = cmbUtente->currentData().toInt();
    txtIDUtente->setText(QString::number(m_collaborator));
}

// Leaves Operation() and the field locks alone, so callers that end an edit, such as
// fnCancelUpdate and rowSaved, call fnLockFields afterwards.
void frmAgendaAppuntamenti::fnLoadDay()
{
    // The list follows rowsReset. The rows come through the connection the window already holds.
    if (dcMain.connection()) {
        dcMain.setRecordSource(recordSource());
        dcMain.refresh();
    } else {
        fnSetRecordSource(dcMain, recordSource());
    }
    showCurrentRow();
    fnSetButtons();
}

void frmAgendaAppuntamenti::fillDayList()
{
    markBookedDays(); // every read of the day: a save or a delete may have booked or freed it
    if (!lvwMain)
        return;
    const QSignalBlocker block(lvwMain);
    lvwMain->clear();
    const int keyCol = dcMain.fieldIndex(KeyField);
    const int timeCol = dcMain.fieldIndex(QStringLiteral("sOra"));
    const int patientCol = dcMain.fieldIndex(QStringLiteral("IDPaziente"));
    const int notesCol = dcMain.fieldIndex(QStringLiteral("sNote"));
    if (keyCol < 0)
        return;
    bool unknownPatient = false;
    for (int row = 0; row < dcMain.recordCount(); ++row) {
        const int patient = dcMain.cell(row, patientCol).toInt();
        if (patient != 0 && !m_patientNames.contains(patient))
            unknownPatient = true;
    }
    if (unknownPatient && cmbPaziente) {
        // A patient added since the list was filled (on this or another workstation).
        DataSource rows;
        fnSetRecordSource(rows, patientsSource());
        const QSignalBlocker blockCombo(cmbPaziente);
        const int shown = cmbPaziente->currentData().toInt();
        fnFillComboFromRows(cmbPaziente, rows, QStringLiteral("IDAnagrafica"), QStringLiteral("sCognomeRS&sNome"), shown);
        rememberPatientNames();
    }
    QList<QTreeWidgetItem *> items;
    items.reserve(dcMain.recordCount());
    for (int row = 0; row < dcMain.recordCount(); ++row) {
        const qint64 key = dcMain.cell(row, keyCol).toLongLong();
        const int patient = dcMain.cell(row, patientCol).toInt();
        auto *item = new QTreeWidgetItem;
        item->setText(ColKey, QString::number(key));
        item->setText(ColTime, dcMain.cell(row, timeCol).toString());
        item->setTextAlignment(ColTime, Qt::AlignCenter);
        item->setText(ColPatient, m_patientNames.value(patient));
        item->setText(ColPatientKey, QString::number(patient));
        item->setText(ColNotes, dcMain.cell(row, notesCol).toString());
        items << item;
    }
    lvwMain->addTopLevelItems(items);
    for (int i = 0; i < items.size(); ++i) {
        const qint64 key = items[i]->text(ColKey).toLongLong();
        fnSetItemKey(items[i], fnListKey(lvwMain, QStringLiteral("ITM"), QStringLiteral("01"), key, key));
    }
    currentRowShown();
}

// Carries dcMain's current row over to the list, the opposite way to onListItemChosen. Signals are
// blocked so the two do not call each other in turn, and m_syncingList stops it when the list
// itself started the move.
void frmAgendaAppuntamenti::currentRowShown()
{
    if (!lvwMain || m_syncingList)
        return;
    const QSignalBlocker block(lvwMain);
    // A record being added is not in the list yet, so key 0 is used; the loop is then skipped and
    // nothing stays selected.
    const qint32 key = dcMain.hasCurrent() && dcMain.editMode() != DataSource::EditMode::Adding ? shownKey() : 0;
    QTreeWidgetItem *found = nullptr;
    for (int i = 0; key && i < lvwMain->topLevelItemCount() && !found; ++i)
        if (lvwMain->topLevelItem(i)->text(ColKey).toInt() == key)
            found = lvwMain->topLevelItem(i);
    lvwMain->setCurrentItem(found);
    if (!found)
        lvwMain->clearSelection();
    else
        lvwMain->scrollToItem(found);
}

// The current item can be null, for instance when the list is emptied. m_syncingList is raised
// around the search so that currentRowShown, if it runs meanwhile, returns at once and leaves the
// clicked item alone.
void frmAgendaAppuntamenti::onListItemChosen(QTreeWidgetItem *item)
{
    if (!item || Operation() != 0)
        return;
    m_syncingList = true;
    fnCallFindRecord(item->text(ColKey).toInt());
    m_syncingList = false;
}

qint32 frmAgendaAppuntamenti::shownKey() const
{
    return dcMain.hasCurrent() ? dcMain.value(KeyField).toInt() : 0;
}

// ---- finding ---------------------------------------------------------------------------------------

void frmAgendaAppuntamenti::fnCallFindRecord(const QVariant &keyValue)
{
    qint32 key = keyValue.toInt();
    if (Operation() != 0) {
        if (key == 0)
            return;
        if (!fnConfirm(QString::fromLatin1(msg::Confermi), fnButtonText(QStringLiteral("Annulla")), this))
            return;
        dcMain.cancelUpdate();
        setState(State::Browse);
        showCurrentRow();
        fnSetButtons();
        fnLockFields();
    }
    if (key == 0)
        key = shownKey();
    if (key == 0)
        return;
    if (const ConnectionPtr c = dcMain.connection()) {
        const QVariant collaborator = agenda::AppointmentStore::collaboratorOf(*c, key);
        if (!collaborator.isNull() && collaborator.toInt() != m_collaborator) {
            selectCollaborator(collaborator.toInt());
            fnLoadDay();
        }
    }
    const int before = dcMain.position();
    if (fnFindRecord(dcMain, QStringLiteral("[IDAppuntamento] = ") + QString::number(key)).isEmpty() && before >= 0
        && before < dcMain.recordCount())
        dcMain.moveTo(before);
    fnSetButtons();
}

void frmAgendaAppuntamenti::fnCancelUpdate()
{
    if (dcMain.editMode() != DataSource::EditMode::None)
        dcMain.cancelUpdate();
    setState(State::Browse);
    fnLoadDay();
    fnLockFields();
}

// ---- states --------------------------------------------------------------------------------------

void frmAgendaAppuntamenti::fnSetButtons()
{
    RecordForm::fnSetButtons();
    const bool editing = Operation() != 0;
    if (imgADDOra) {
        imgADDOra->setEnabled(editing);
        imgSUBOra->setEnabled(editing);
    }
}

// The collaborator box and the list work only while browsing; the calendar is left enabled because
// it sets the date during an edit. This is also where a reload held back by onArchiveChanged is
// taken up.
void frmAgendaAppuntamenti::fnLockFields()
{
    RecordForm::fnLockFields();
    const bool browse = Operation() == 0;
    if (cmbUtente)
        cmbUtente->setEnabled(browse);
    if (lvwMain)
        lvwMain->setEnabled(browse);
    if (browse && m_pendingReload) {
        m_pendingReload = false;
        // Queued and not called directly, so the method that is ending the edit finishes first;
        // rowSaved, for example, still has work to do after fnLockFields. The flag is cleared
        // beforehand because the queued call may set it again.
        QTimer::singleShot(0, this, &frmAgendaAppuntamenti::onArchiveChanged);
    }
}

void frmAgendaAppuntamenti::onArchiveChanged()
{
    if (Operation() != 0) {
        m_pendingReload = true; // after the edit
        return;
    }
    // Not under a question or a preview: the row they are about (Elimina's) must stay the current one.
    if (QApplication::activeModalWidget()) {
        // Each retry starts from the top, so an edit begun in the meantime turns it into a pending
        // reload.
        QTimer::singleShot(250, this, &frmAgendaAppuntamenti::onArchiveChanged);
        return;
    }
    reloadAfterChange();
}

// Another workstation booked, moved or deleted: the day read again, on the appointment shown before.
void frmAgendaAppuntamenti::reloadAfterChange()
{
    if (Operation() != 0) {
        m_pendingReload = true;
        return;
    }
    // The key is remembered and not the position, since rows can shift: if 09.00 is booked ahead
    // of a 10.30 that was row 0, the 10.30 becomes row 1 but keeps its key.
    const qint32 shown = shownKey();
    fnLoadDay();
    if (shown != 0)
        fnFindRecord(dcMain, QStringLiteral("[IDAppuntamento] = ") + QString::number(shown));
    fnSetButtons();
}

void frmAgendaAppuntamenti::timeStep(bool up)
{
    if (Operation() == 0)
        return;
    if (!txtOra->hasFocus())
        txtOra->setFocus(Qt::OtherFocusReason);
    if (up)
        fnTimeUp(txtOra);
    else
        fnTimeDown(txtOra);
}

// ---- Nuovo and Salva ---------------------------------------------------------------------------------

void frmAgendaAppuntamenti::fnNuovoAppuntamento()
{
    fnNuovo();
}

void frmAgendaAppuntamenti::fnSalvaAppuntamento()
{
    fnSalva();
}

void frmAgendaAppuntamenti::fnBook(qint32 patient, qint32 kind, qint32 collaborator)
{
    if (Operation() != 0)
        return;
    if (collaborator > 0 && cmbUtente->findData(collaborator) >= 0) {
        selectCollaborator(collaborator);
        onCollaboratorChosen();
    }
    fnNuovoAppuntamento();
    if (Operation() != 1)
        return;
    cmbPaziente->setCurrentIndex(qMax(0, cmbPaziente->findData(patient)));
    if (auto *kinds = qobject_cast<QComboBox *>(fieldControl(QStringLiteral("cmbTipoRichiamo"))))
        kinds->setCurrentIndex(qMax(0, kinds->findData(kind)));
    txtOra->setFocus();
}

// Refuses a new record during an edit, and also when no collaborator is chosen, because the row
// would be stored with IDUtente 0. The message names the missing field by its label.
bool frmAgendaAppuntamenti::prepareNew()
{
    if (Operation() != 0)
        return false;
    if (m_collaborator == 0) {
        fnMessage(QString::fromLatin1(msg::CampoOmesso), lblUtente->text(), this);
        return false;
    }
    return true;
}

// The new appointment starts on the day selected in the calendar, and no list row stays marked
// because none of them is the record being entered.
void frmAgendaAppuntamenti::newStarted()
{
    txtData->setText(values::formatDate(m_date));
    if (lvwMain)
        lvwMain->clearSelection();
}

QString frmAgendaAppuntamenti::duplicateTitle(const QString &time, qint32 holder) const
{
    // The patient who holds the time, so that the user knows whom to move.
    QString patient;
    if (dcMain.connection())
        patient = agenda::AppointmentStore::patientOf(*dcMain.connection(), holder);
    return QLatin1Char('[') + cmbUtente->currentText().trimmed() + QLatin1String(" - ") + labelText(QStringLiteral("Ora"))
           + QLatin1String(" : ") + time + (patient.isEmpty() ? QString() : QLatin1String(" - ") + patient) + QLatin1Char(']');
}

// True only when an existing appointment (Operation 2) keeps its collaborator, day and time.
// `time` must already be normalized, as only the row's side is converted: a row with "10:30"
// matches "10.30". Such a save skips the collision check, so the notes of an appointment that
// already shares its time with another can still be changed.
bool frmAgendaAppuntamenti::keepsItsTime(const QString &time) const
{
    if (Operation() != 2 || !dcMain.hasCurrent())
        return false;
    const int row = dcMain.position();
    return dcMain.rowValue(row, QStringLiteral("IDUtente")).toInt() == m_collaborator
           && dcMain.rowValue(row, QStringLiteral("dtData")).toDate() == m_date
           && agenda::AppointmentTime::comparable(dcMain.rowValue(row, QStringLiteral("sOra")).toString()) == time;
}

bool frmAgendaAppuntamenti::fnValidate()
{
    if (!RecordForm::fnValidate()) // trims; the patient, then the time, must be there
        return false;
    txtData->setText(values::formatDate(m_date));
    const QString time = agenda::AppointmentTime::normalized(txtOra->text());
    if (time.isEmpty()) {
        fnMessage(QString::fromLatin1(msg::FormatoDati), labelText(QStringLiteral("Ora")), this);
        txtOra->setFocus();
        return false;
    }
    // Told now, before the question; the save's transaction looks again.
    if (!keepsItsTime(time) && dcMain.connection()) {
        const qint32 own = Operation() == 2 ? shownKey() : 0;
        if (const qint32 holder = agenda::AppointmentStore::collision(*dcMain.connection(), m_collaborator, m_date, time, own);
            holder > 0) {
            fnMessage(QString::fromLatin1(msg::RecordDuplicato), duplicateTitle(time, holder), this);
            txtOra->setFocus();
            return false;
        }
    }
    return true;
}

// Once confirmed, the time takes its stored form in the field too, so a save that does not go through
// leaves the window showing what it tried to write.
namespace {

// What one save of an appointment learns on its way.
struct AppointmentSave
{
    bool keepsTime = false; // the confirmed edit keeps its collaborator, day and time
    qint32 takenBy = 0;     // the appointment that held the time the save was refused for
    qint32 previousPatient = 0; // the appointment's patient as stored before the save (its recalls follow)
};

} // namespace

bool frmAgendaAppuntamenti::confirmSave(forms::RecordSave &save)
{
    const QString time = agenda::AppointmentTime::normalized(txtOra->text());
    save.windowState<AppointmentSave>().keepsTime = keepsItsTime(time);
    txtOra->setText(time);
    txtData->setText(values::formatDate(m_date));
    return true;
}

forms::SaveOutcome frmAgendaAppuntamenti::checkBeforeWrite(forms::RecordSave &save, Connection &connection, qint32 key)
{
    using forms::SaveOutcome;
    AppointmentSave &state = save.windowState<AppointmentSave>();
    dcMain.setValue(QStringLiteral("dtData"), m_date);
    dcMain.setValue(QStringLiteral("IDUtente"), m_collaborator);
    state.previousPatient = recalls::RecallStore::patientOfAppointment(connection, key);
    if (state.previousPatient < 0)
        return SaveOutcome::Failed;
    if (state.keepsTime)
        return SaveOutcome::Saved;
    if (!agenda::AppointmentStore::lockBookings(connection))
        return SaveOutcome::Failed;
    const qint32 taken = agenda::AppointmentStore::collision(connection, m_collaborator, m_date,
                                                             dcMain.value(QStringLiteral("sOra")).toString(), key);
    state.takenBy = taken;
    if (taken > 0)
        return SaveOutcome::Duplicate;
    return taken == 0 ? SaveOutcome::Saved : SaveOutcome::Failed;
}

bool frmAgendaAppuntamenti::writeDetails(forms::RecordSave &save, Connection &connection, qint32 key)
{
    const AppointmentSave *state = save.findWindowState<AppointmentSave>();
    return recalls::RecallStore::appointmentSaved(connection, key, state ? state->previousPatient : 0);
}

bool frmAgendaAppuntamenti::deleteDetails(Connection &connection, qint32 key)
{
    return recalls::RecallStore::appointmentRemoved(connection, key);
}

RecordForm::RefusalMessage frmAgendaAppuntamenti::messageForOutcome(const forms::RecordSave &save,
                                                                     forms::SaveOutcome outcome) const
{
    if (save.saving() && outcome == forms::SaveOutcome::Duplicate) {
        const AppointmentSave *state = save.findWindowState<AppointmentSave>();
        return {QString::fromLatin1(msg::RecordDuplicato), duplicateTitle(txtOra->text(), state ? state->takenBy : 0)};
    }
    return {};
}

void frmAgendaAppuntamenti::refusalShown(forms::RecordSave &save, forms::SaveOutcome outcome)
{
    using forms::SaveOutcome;
    if (!save.saving())
        return;
    if (outcome == SaveOutcome::Duplicate) {
        txtOra->setFocus();
    } else if (outcome == SaveOutcome::Changed || outcome == SaveOutcome::Deleted) {
        // Another workstation changed or removed the appointment meanwhile: the day as it is now.
        fnLoadDay();
        fnLockFields();
    }
}

bool frmAgendaAppuntamenti::relistAfterSave(bool added) const
{
    Q_UNUSED(added);
    return false; // rowSaved reads the day
}

void frmAgendaAppuntamenti::rowSaved(forms::RecordSave &save, qint32 key)
{
    Q_UNUSED(save);
    fnLoadDay();
    fnFindRecord(dcMain, QStringLiteral("IDAppuntamento = ") + QString::number(key));
    showCurrentRow();
    fnSetButtons();
    fnLockFields();
    NotificationHub::instance().requestTodayPanelRefresh();
}

// ---- print -----------------------------------------------------------------------------------------

void frmAgendaAppuntamenti::fnPrint(bool designer)
{
    const qint32 shown = shownKey();
    reports::PrintCommand command(formSpec().reportFile, QString::fromLatin1(reports::printtable::Appuntamenti),
                                  QStringLiteral("AGE"));
    reports::HeaderValues header;
    header.texts[0] = cmbUtente->currentText().trimmed();
    header.dates[0] = m_date;
    if (!command.begin(header))
        return;
    for (const QVariantHash &row : agenda::AppointmentStore::dayPrintRows(dcMain, m_patientNames))
        command.addRow(row);
    fnCallFindRecord(shown);
    command.run(designer ? Qt::ShiftModifier : Qt::NoModifier, this);
}

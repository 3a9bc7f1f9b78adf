#include "app/today/ui/frmLeft.h"

#include "app/login/CurrentUser.h"
#include "base/AppSettings.h"
#include "base/Values.h"
#include "app/system/Pictures.h"
#include "archive/Archive.h"
#include "archive/ArchiveHelpers.h"
#include "archive/ChangeWatcher.h"
#include "app/today/TodayAppointments.h"
#include "core/Clock.h"
#include "core/LanguageSection.h"
#include "core/NotificationHub.h"
#include "ui/frame/FormFrame.h"
#include "ui/pickers/ListHelpers.h"
#include <QMdiArea> // before WindowManager.h, which holds a QPointer<QMdiArea>
#include "ui/WindowManager.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {
const QString AgendaWindow = QStringLiteral("frmAgendaAppuntamenti");

// The date as every field shows it (15/03/2024).
QString shortDate(const QDate &date)
{
    return values::formatDate(date);
}
}

frmLeft::frmLeft(QWidget *parent)
    : QWidget(parent)
    , m_frame(new ui::FormFrame(this, QStringLiteral("frmLeft"), QStringLiteral("Appuntamenti")))
{
    setObjectName(QStringLiteral("frmLeft"));
    m_frame->setBackground(ui::FormFrame::Background::ToolbarStretched);
    lblFrmTitle = m_frame->titleLabel();
    lblFrmTitle->setContentsMargins(4, 4, 4, 4);
    lblFrmTitle->setMinimumWidth(0);
    lblFrmTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    tvwMain = new QTreeWidget(this);
    tvwMain->setObjectName(QStringLiteral("tvwMain"));
    tvwMain->setHeaderHidden(true);
    tvwMain->setColumnCount(1);
    tvwMain->setRootIsDecorated(true);
    tvwMain->setUniformRowHeights(true);
    tvwMain->setIconSize(QSize(16, 16));
    tvwMain->setExpandsOnDoubleClick(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(lblFrmTitle);
    layout->addWidget(tvwMain, 1);

    connect(tvwMain, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { onDoubleClick(item); });
    connect(&NotificationHub::instance(), &NotificationHub::todayPanelRefreshRequested, this, &frmLeft::fnRefresh);
    connect(&NotificationHub::instance(), &NotificationHub::tableChanged, this, [this](const QString &table) {
        if (table.compare(QLatin1String("tblAppuntamenti"), Qt::CaseInsensitive) == 0)
            fnRefresh();
    });
}

// Appointments booked, moved or deleted on another workstation show without any action of the user.
void frmLeft::watch(const ConnectionPtr &connection)
{
    if (m_watched == connection.get() && m_watcher)
        return;
    delete m_watcher;
    m_watcher = archive::ChangeWatcher::create(connection, 600, this);
    m_watched = connection.get();
    if (m_watcher) {
        connect(m_watcher, &archive::ChangeWatcher::changed, this, &frmLeft::fnRefresh);
        m_watcher->start();
    }
}

void frmLeft::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    setWindowIcon(app::programIcon());
    m_frame->applyLinkCursor();
    fnRefresh();
}

void frmLeft::fnApplyLanguage(const QString &languageFile)
{
    m_frame->applyLanguage(languageFile);
    m_title = windowTitle();
    lblFrmTitle->setText(m_title + QLatin1String(" : ") + shortDate(core::Clock::today()));
}

void frmLeft::fnLoadGraphics(const QString &themeFolder)
{
    m_frame->loadGraphics(themeFolder);
}

QIcon frmLeft::picture(Picture index) const
{
    const int i = int(index) - 1;
    if (i >= 0 && i < m_images.size())
        return m_images.at(i);
    return app::loadIcon(AppSettings.IconsPath + (index == Cartella ? QLatin1String("gifCartella.gif")
                                                                     : QLatin1String("gifAppuntamento.gif")));
}

void frmLeft::fnRefresh()
{
    // The node chosen before stays chosen when it is still there.
    QString chosenKind;
    qint64 chosenId = 0;
    if (const QTreeWidgetItem *current = tvwMain->currentItem()) {
        chosenKind = fnItemKey(current).left(5);
        chosenId = fnKeyId(fnItemKey(current));
    }
    tvwMain->clear();
    m_date = core::Clock::today();
    lblFrmTitle->setText(m_title + QLatin1String(" : ") + shortDate(m_date));

    const archive::OpenResult db = archive::openArchive(OpenMode::ReadOnly);
    if (!db.connection)
        return;
    watch(db.connection);
    QVector<app::TodayPractitioner> practitioners;
    if (!app::readTodayAppointments(*db.connection, m_date, practitioners))
        return;
    // The nodes made apart and handed to the tree at once, expanded: one insertion for the view to lay
    // out. Collaborators' and appointments' keys are unique, so each node's is the first of its number.
    const QIcon folder = picture(Cartella);
    const QIcon appointment = picture(Appuntamento);
    QList<QTreeWidgetItem *> nodes;
    nodes.reserve(practitioners.size());
    for (const app::TodayPractitioner &p : std::as_const(practitioners)) {
        auto *node = new QTreeWidgetItem;
        node->setText(0, p.name);
        node->setIcon(0, folder);
        fnSetItemKey(node, fnTreeKey(tvwMain, QStringLiteral("ANA"), QStringLiteral("00"), p.key));
        QList<QTreeWidgetItem *> children;
        children.reserve(p.appointments.size());
        for (const app::TodayAppointment &a : p.appointments) {
            auto *child = new QTreeWidgetItem;
            child->setText(0, QLatin1Char('[') + a.time + QLatin1String("] - ") + a.patient);
            child->setIcon(0, appointment);
            fnSetItemKey(child, fnTreeKey(tvwMain, QStringLiteral("AGE"), QStringLiteral("01"), a.key));
            children << child;
        }
        node->addChildren(children);
        nodes << node;
    }
    tvwMain->addTopLevelItems(nodes);
    tvwMain->expandAll();
    if (!chosenKind.isEmpty()) {
        for (QTreeWidgetItemIterator it(tvwMain); *it; ++it) {
            const QString key = fnItemKey(*it);
            if (key.startsWith(chosenKind) && fnKeyId(key) == chosenId) {
                tvwMain->setCurrentItem(*it);
                break;
            }
        }
    }
}

void frmLeft::onDoubleClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const QString key = fnItemKey(item);
    if (key.isEmpty() || fnIsTopNode(item))
        return;
    WindowManager &windows = WindowManager::instance();
    if (!windows.isRegistered(AgendaWindow))
        return;
    QWidget *agenda = windows.loadedForm(AgendaWindow);
    if (!agenda)
        agenda = windows.fnOpenForm(AgendaWindow);
    if (auto *form = dynamic_cast<FormProtocol *>(agenda))
        form->fnCallFindRecord(fnKeyId(key));
}

void frmLeft::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    m_frame->paintBackground(painter);
    painter.end();
    QWidget::paintEvent(event);
}

#include "app/today/frmLeft.h"

#include "app/login/CurrentUser.h"
#include "base/AppSettings.h"
#include "base/Values.h"
#include "app/system/Pictures.h"
#include "archive/Archive.h"
#include "archive/ArchiveHelpers.h"
#include "ui/Clock.h"
#include "ui/LanguageSection.h"
#include "ui/NotificationHub.h"
#include "ui/frame/FormFrame.h"
#include "ui/pickers/ListHelpers.h"
#include <QMdiArea> // before WindowManager.h, which holds a QPointer<QMdiArea>
#include "ui/WindowManager.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTreeWidget>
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
}

void frmLeft::fnInit(const QVariant &)
{
    // Must come before fnRefresh, which puts m_title in front of the date.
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
    lblFrmTitle->setText(m_title + QLatin1String(" : ") + shortDate(ui::Clock::today()));
}

void frmLeft::fnLoadGraphics(const QString &themeFolder)
{
    m_frame->loadGraphics(themeFolder);
}

QIcon frmLeft::picture(Picture index) const
{
    // Picture numbers start at 1, so Cartella (1) reads index 0; with no image list set, the icon
    // is loaded from the icons folder.
    const int i = int(index) - 1;
    if (i >= 0 && i < m_images.size())
        return m_images.at(i);
    return app::loadIcon(AppSettings.IconsPath + (index == Cartella ? QLatin1String("gifCartella.gif")
                                                                     : QLatin1String("gifAppuntamento.gif")));
}

void frmLeft::fnRefresh()
{
    tvwMain->clear();
    m_date = ui::Clock::today();
    lblFrmTitle->setText(m_title + QLatin1String(" : ") + shortDate(m_date));

    const archive::OpenResult db = archive::openArchive(OpenMode::ReadOnly);
    if (!db.connection)
        return;
    Connection &c = *db.connection;

    ResultSet practitioners;
    if (!c.query(QStringLiteral("SELECT * FROM [tblAnagrafiche] WHERE [IDCategoria] = 4"), practitioners))
        return;
    for (int p = 0; p < practitioners.rows.size(); ++p) {
        const qint32 id = practitioners.value(p, QStringLiteral("IDAnagrafica")).toInt();
        auto *node = new QTreeWidgetItem(tvwMain);
        node->setText(0, app::displayName(practitioners.value(p, QStringLiteral("sCognomeRS")).toString(),
                                          practitioners.value(p, QStringLiteral("sNome")).toString()));
        node->setIcon(0, picture(Cartella));
        fnSetItemKey(node, fnTreeKey(tvwMain, QStringLiteral("ANA"), QStringLiteral("00"), id));

        ResultSet appointments;
        if (!c.query(QStringLiteral("SELECT * FROM [tblAppuntamenti] WHERE [IDUtente] = ") + QString::number(id)
                         + QLatin1String(" AND [dtData] = ") + fnSqlDate(m_date) + QLatin1String(" ORDER BY [sOra]"),
                     appointments))
            continue;
        for (int a = 0; a < appointments.rows.size(); ++a) {
            QString patient;
            ResultSet person;
            if (c.query(QStringLiteral("SELECT [sCognomeRS], [sNome] FROM [tblAnagrafiche] WHERE [IDAnagrafica] = ?"),
                        person, {appointments.value(a, QStringLiteral("IDPaziente")).toInt()})
                && !person.rows.isEmpty())
                patient = app::displayName(person.value(0, QStringLiteral("sCognomeRS")).toString(),
                                           person.value(0, QStringLiteral("sNome")).toString());
            auto *child = new QTreeWidgetItem(node);
            child->setText(0, QLatin1Char('[') + appointments.value(a, QStringLiteral("sOra")).toString()
                                  + QLatin1String("] - ") + patient);
            child->setIcon(0, picture(Appuntamento));
            fnSetItemKey(child, fnTreeKey(tvwMain, QStringLiteral("AGE"), QStringLiteral("01"),
                                          appointments.value(a, QStringLiteral("IDAppuntamento")).toInt()));
        }
    }
    tvwMain->expandAll();
}

void frmLeft::onDoubleClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const QString key = fnItemKey(item);
    // Practitioners are the top nodes; a double-click on one opens nothing.
    if (key.isEmpty() || fnIsTopNode(item))
        return;
    WindowManager &windows = WindowManager::instance();
    if (!windows.isRegistered(AgendaWindow))
        return;
    QWidget *agenda = windows.loadedForm(AgendaWindow);
    if (!agenda)
        agenda = windows.fnOpenForm(AgendaWindow);
    // The cast gives null both for a window that failed to open and for one without FormProtocol,
    // and then no record is looked for.
    if (auto *form = dynamic_cast<FormProtocol *>(agenda))
        form->fnCallFindRecord(fnKeyId(key));
}

void frmLeft::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    m_frame->paintBackground(painter);
    // Ended before the base handler runs, as a widget takes one painter at a time.
    painter.end();
    QWidget::paintEvent(event);
}

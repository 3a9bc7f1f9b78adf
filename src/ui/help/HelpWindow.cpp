#include "ui/help/HelpWindow.h"

#include "base/AppSettings.h"
#include "core/Messages.h"
#include "ui/MessageService.h"
#include "ui/ShellService.h"
#include <QMdiArea> // before WindowManager.h, which holds a QPointer<QMdiArea>
#include "ui/WindowManager.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace ui {

namespace {

HelpHandler &handler()
{
    static HelpHandler h;
    return h;
}

bool pageMissing(const QString &path)
{
    if (QFileInfo(path).isFile())
        return false;
    fnMessage(QString::fromLatin1(msg::FileNonTrovato), QDir::toNativeSeparators(path));
    return true;
}

} // namespace

void setHelpHandler(HelpHandler h)
{
    handler() = std::move(h);
}

bool fnShowHelp(const QString &page)
{
    if (page.trimmed().isEmpty())
        return false;
    const QString path = QFileInfo(page).isAbsolute() ? page : frmGuida::helpFolder() + page;
    if (handler())
        return handler()(path);
    if (pageMissing(path))
        return false;
    frmGuida *window = frmGuida::instance();
    window->showPage(path);
    return true;
}

// ---- HelpBrowser ---------------------------------------------------------------------------------

HelpBrowser::HelpBrowser(QWidget *parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("txtPagina"));
    setOpenLinks(true);
    setOpenExternalLinks(false);
}

void HelpBrowser::doSetSource(const QUrl &name, QTextDocument::ResourceType type)
{
    const QUrl target = source().isValid() ? source().resolved(name) : name;
    if (!target.scheme().isEmpty() && !target.isLocalFile()) {
        fnShellOpen(target.toString()); // the web and mail links of a page
        return;
    }
    if (target.isLocalFile() && pageMissing(target.toLocalFile()))
        return;
    QTextBrowser::doSetSource(target, type);
}

// ---- frmGuida ------------------------------------------------------------------------------------

QString frmGuida::helpFolder()
{
    return AppSettings.LanguageFolder + QLatin1String("HELP/");
}

frmGuida *frmGuida::instance()
{
    static QPointer<frmGuida> window;
    if (!window) {
        // Beside the main window, and gone with it; it never keeps the program running by itself.
        window = new frmGuida(WindowManager::instance().mainWindow());
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setAttribute(Qt::WA_QuitOnClose, false);
    }
    return window;
}

frmGuida::frmGuida(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmGuida"));
    setWindowTitle(QStringLiteral("Guida in Linea"));
    auto *bar = new QHBoxLayout;
    bar->setSpacing(4);
    auto tool = [this, bar](const char *name, const QString &text, QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(text);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->addWidget(b);
        return b;
    };
    cmdSommario = tool("cmdSommario", QStringLiteral("Sommario"), QStyle::SP_DirHomeIcon);
    cmdIndietro = tool("cmdIndietro", QStringLiteral("Indietro"), QStyle::SP_ArrowBack);
    cmdAvanti = tool("cmdAvanti", QStringLiteral("Avanti"), QStyle::SP_ArrowForward);
    bar->addStretch(1);
    txtPagina = new HelpBrowser(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(bar);
    layout->addWidget(txtPagina, 1);

    cmdIndietro->setEnabled(false);
    cmdAvanti->setEnabled(false);
    connect(txtPagina, &QTextBrowser::backwardAvailable, cmdIndietro, &QWidget::setEnabled);
    connect(txtPagina, &QTextBrowser::forwardAvailable, cmdAvanti, &QWidget::setEnabled);
    connect(cmdIndietro, &QToolButton::clicked, txtPagina, &QTextBrowser::backward);
    connect(cmdAvanti, &QToolButton::clicked, txtPagina, &QTextBrowser::forward);
    connect(cmdSommario, &QToolButton::clicked, this, [] { fnShowHelp(QStringLiteral("INDEX.HTML")); });
    connect(txtPagina, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = txtPagina->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Guida in Linea") : QStringLiteral("Guida in Linea - ") + title);
    });
    resize(720, 560);
}

void frmGuida::showPage(const QString &path)
{
    txtPagina->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    show();
    raise();
    activateWindow();
}

} // namespace ui

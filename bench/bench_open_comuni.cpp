// Opening the municipalities' window over a fresh archive with every Italian municipality: the time from
// the command (fnOpenForm) to the grid filled and painted, offscreen.

#include "base/AppSettings.h"
#include "archive/Archive.h"
#include "archive/ArchiveCreator.h"
#include "registry/ui/RegistryWindows.h"
#include "ui/WindowManager.h"
#include "ui/forms/RecordForm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));

    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Data"));
    fnLoadPreferences(dir.path());
    archive::configureFiles(AppSettings.DatabaseFile, AppSettings.PrintDatabaseFile, AppSettings.archivePassword());
    archive::NewArchive spec;
    spec.file = AppSettings.DatabaseFile;
    spec.archivePassword = AppSettings.archivePassword();
    spec.userName = QStringLiteral("demo");
    spec.userPassword = QStringLiteral("SEGRETA");
    spec.municipalitiesFile = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/Data/comuni.json");
    QString error;
    if (!archive::createArchive(spec, &error)) {
        std::fprintf(stderr, "archive: %s\n", qPrintable(error));
        return 1;
    }

    // The program opens the archive at the login; the key derivation of that first open is not the
    // window's, so it is timed apart.
    QElapsedTimer openTimer;
    openTimer.start();
    if (!archive::openArchive().connection)
        return 1;
    const double openMs = openTimer.nsecsElapsed() / 1e6;

    WindowManager &windows = WindowManager::instance();
    registry::registerWindows(windows);
    QMdiArea area;
    area.resize(1920, 1080);
    area.show();
    windows.setWorkArea(&area);

    QList<double> times;
    int rows = 0;
    for (int run = 0; run < 10; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto *form = qobject_cast<RecordForm *>(windows.fnOpenForm(QStringLiteral("frmComuni")));
        if (!form)
            return 1;
        form->grid()->viewport()->repaint(); // the grid painted with its first rows
        QCoreApplication::processEvents();
        times << timer.nsecsElapsed() / 1e6;
        rows = form->grid()->model()->rowCount();
        windows.fnUnloadForm(form);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const double first = times.first();
    std::sort(times.begin(), times.end());
    // --shots <folder>: pictures of two editors at the smallest and a large screen, with the shipped theme.
    if (argc > 2 && qstrcmp(argv[1], "--shots") == 0) {
        const QString images = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/Images/");
        AppSettings.ThemeFolder = images + QLatin1String("Themes/Default/");
        AppSettings.IconsPath = images + QLatin1String("Icons/");
        for (const char *name : {"frmAliquoteIVA", "frmComuni"})
            for (const QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
                area.resize(size);
                QWidget *form = windows.fnOpenForm(QString::fromLatin1(name));
                QCoreApplication::processEvents();
                area.grab().save(QStringLiteral("%1/%2_%3x%4.png").arg(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(name))
                                     .arg(size.width()).arg(size.height()));
                windows.fnUnloadForm(form);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
    }

    std::printf("bench_open_comuni: %d municipalities; window opened and grid filled: first %.1f ms, median %.1f ms, "
                "best %.1f ms (goal < 100 ms); archive open at login %.1f ms\n",
                rows, first, times[times.size() / 2], times.first(), openMs);
    windows.setWorkArea(nullptr);
    archive::closeAll();
    return rows > 7000 ? 0 : 1;
}

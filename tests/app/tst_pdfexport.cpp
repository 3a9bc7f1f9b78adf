#include "reports/engine/ReportDocument.h"
#include "reports/engine/ReportPreview.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// The preview's PDF export proposes a file in the user's documents folder, and that folder is there for
// the dialog to open in, also for a user who never had one.
class TestPdfExport : public QObject
{
    Q_OBJECT
private slots:
    void startsInTheDocumentsFolder()
    {
        QTemporaryDir home;
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME"); // no user-dirs file: the documents folder is ~/Documents

        auto document = std::make_shared<reports::ReportDocument>();
        document->title = QStringLiteral("Aliquote I.V.A.");
        document->pages.resize(1);
        reports::ReportPreview preview(document);
        QString suggested;
        reports::ReportPreview::setSaveFileHook([&suggested](QWidget *, const QString &, const QString &proposal) {
            suggested = proposal;
            return QString(); // cancelled
        });
        QVERIFY(preview.exportPdf().isEmpty());
        reports::ReportPreview::setSaveFileHook({});
        qputenv("HOME", savedHome);

        QCOMPARE(QFileInfo(suggested).absolutePath(), home.path() + QStringLiteral("/Documents"));
        QVERIFY(QFileInfo(suggested).fileName().endsWith(QStringLiteral(".pdf")));
        QVERIFY(QFileInfo(QFileInfo(suggested).absolutePath()).isDir());
    }
};

QTEST_MAIN(TestPdfExport)
#include "tst_pdfexport.moc"

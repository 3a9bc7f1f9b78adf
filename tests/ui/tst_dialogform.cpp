#include "base/AppSettings.h"
#include "ui/DialogForm.h"
#include "core/Messages.h"
#include "ui/frame/FormFrame.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A dialog with `fields` text fields laid out by setBodyLayout; OK accepts.
class FieldsDialog : public DialogForm
{
public:
    explicit FieldsDialog(int fields) : DialogForm(QStringLiteral("frmProva"))
    {
        auto *body = new QVBoxLayout;
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblEtichetta"));
        ui::setTextKey(label, QStringLiteral("Etichetta"), QStringLiteral("Predefinita"));
        body->addWidget(label);
        for (int i = 0; i < fields; ++i) {
            auto *field = new QLineEdit(this);
            field->setObjectName(QStringLiteral("txt%1").arg(i));
            body->addWidget(field);
        }
        setBodyLayout(body, QStringLiteral("gifProva.gif"));
    }
    void fnInit(const QVariant & = QVariant()) override {}

protected:
    void onOk() override { accept(); }
};

} // namespace

// The buttons are made before the fields of the dialog that derives from DialogForm: the tab order
// still starts at the first field and ends with OK, Annulla and "?".
class TestDialogForm : public QObject
{
    Q_OBJECT
private slots:
    void tabOrder_data()
    {
        QTest::addColumn<int>("fields");
        QTest::newRow("one field") << 1;
        QTest::newRow("two fields") << 2;
        QTest::newRow("three fields") << 3;
    }

    void tabOrder()
    {
        QFETCH(int, fields);
        FieldsDialog dlg(fields);
        QStringList expected;
        for (int i = 0; i < fields; ++i)
            expected << QStringLiteral("txt%1").arg(i);
        expected << "cmdOK" << "cmdAnnulla" << "cmdAiuto";

        QStringList order;
        for (QWidget *w = dlg.nextInFocusChain(); w != &dlg; w = w->nextInFocusChain()) {
            if (w->focusPolicy() != Qt::NoFocus)
                order << w->objectName();
        }
        QCOMPARE(order, expected);

        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QCOMPARE(QApplication::focusWidget(), dlg.findChild<QWidget *>("txt0"));
        QVERIFY(dlg.findChild<QPushButton *>("cmdAiuto")->isHidden()); // no help page
    }

    // The frame gives a dialog its texts (title, its own controls, the shared button texts) from the
    // language file, and the theme's link cursor to OK and Annulla.
    void frameTextsAndLinkCursor()
    {
        QTemporaryDir dir;
        const QString language = dir.filePath(QStringLiteral("Strings.lng"));
        QFile file(language);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[PULSANTI]\nOK=Conferma\n[frmProva]\nTitolo Finestra=Prova\nEtichetta=Nome\n");
        file.close();
        AppSettings.IconsPath = dir.path() + QLatin1Char('/');
        QImage picture(32, 32, QImage::Format_ARGB32);
        picture.fill(Qt::darkBlue);
        QVERIFY(picture.save(AppSettings.IconsPath + QStringLiteral("icoLink.ico"), "ICO"));
        fnLoadMessages(language);

        FieldsDialog dlg(1);
        dlg.fnApplyLanguage(language);
        dlg.fnLoadGraphics(QString());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Prova"));
        QCOMPARE(dlg.findChild<QLabel *>("lblFrmTitle")->text(), QStringLiteral("Prova"));
        QCOMPARE(dlg.findChild<QLabel *>("lblEtichetta")->text(), QStringLiteral("Nome"));
        QCOMPARE(dlg.findChild<QPushButton *>("cmdOK")->text(), QStringLiteral("Conferma"));
        QCOMPARE(dlg.findChild<QPushButton *>("cmdAnnulla")->text(), QStringLiteral("Annulla"));
        QCOMPARE(dlg.findChild<QPushButton *>("cmdOK")->cursor().shape(), Qt::BitmapCursor);
        fnLoadMessages(QString());
        AppSettings.IconsPath.clear();
    }
};

QTEST_MAIN(TestDialogForm)
#include "tst_dialogform.moc"

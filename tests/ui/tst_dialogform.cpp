#include "ui/DialogForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A dialog with `fields` text fields laid out by setBodyLayout; OK accepts.
class FieldsDialog : public DialogForm
{
public:
    explicit FieldsDialog(int fields) : DialogForm(QStringLiteral("frmProva"))
    {
        auto *body = new QVBoxLayout;
        body->addWidget(new QLabel(this));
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
};

QTEST_MAIN(TestDialogForm)
#include "tst_dialogform.moc"

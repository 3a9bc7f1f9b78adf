#include "ui/pickers/frmCerca.h"

#include "base/AppSettings.h"
#include "archive/ArchiveHelpers.h"
#include "archive/TableSources.h"
#include "ui/KeyValidator.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/MessageService.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// The whole number a text starts with ("12abc" and "12,5" are 12); 0 when the text does not start with
// one.
qint64 leadingNumber(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?\\d+"));
    const QRegularExpressionMatch m = re.match(text);
    bool ok = false;
    const qlonglong value = m.hasMatch() ? m.captured(0).toLongLong(&ok) : 0;
    return ok ? value : 0;
}

} // namespace

frmCerca::frmCerca(QWidget *parent)
    : DialogForm(QStringLiteral("frmCerca"), parent)
{
    setDefaultTitle(QStringLiteral("Cerca"));
    lblCerca = new QLabel(this);
    lblCerca->setObjectName(QStringLiteral("lblCerca"));
    txtCerca = new QLineEdit(this);
    txtCerca->setObjectName(QStringLiteral("txtCerca"));
    txtCerca->setProperty(cKeyValidator::TagProperty, QStringLiteral("Standard"));
    lblCerca->setBuddy(txtCerca);

    auto *grid = new QGridLayout(this);
    grid->addWidget(lblFrmTitle, 0, 0, 1, 2);
    grid->addWidget(lblCerca, 1, 0);
    grid->addWidget(txtCerca, 1, 1);
    grid->addLayout(createButtonRow(), 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    setMinimumWidth(320);
}

void frmCerca::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    setIconFile(QStringLiteral("gifCerca.gif"));
    setHelpPage(QString()); // the search has a page ("cerca.html") but shows no help button
    txtCerca->setFocus();
}

void frmCerca::fnApplyLanguage(const QString &languageFile)
{
    DialogForm::fnApplyLanguage(languageFile);
    const core::LanguageSection lang(objectName(), languageFile);
    lblCerca->setText(lang.text(QStringLiteral("Cerca"), QStringLiteral("Cerca")));
}

QString frmCerca::searchStatement(const QString &typed) const
{
    if (!isPlainName(SearchTable) || !isPlainName(SearchField))
        return QString();
    const QString text = typed.trimmed();
    if (ValType == Numeric) {
        const qint64 number = leadingNumber(text);
        return number == 0 ? QString() : tablesources::rowsWhereEquals(SearchTable, SearchField, number);
    }
    return text.isEmpty() ? QString() : tablesources::rowsWhereBeginsWith(SearchTable, SearchField, text);
}

void frmCerca::onOk()
{
    txtCerca->setText(txtCerca->text().trimmed());
    // Tested before the statement is built, since searchStatement returns an empty text for bad
    // names too and the user would be told that the field was left blank.
    if (!isPlainName(SearchTable) || !isPlainName(SearchField)) {
        fnMessage(QString::fromLatin1(msg::NonTrovato), QString(), this);
        return;
    }
    const QString sql = searchStatement(txtCerca->text());
    if (sql.isEmpty()) {
        fnMessage(QString::fromLatin1(msg::CampoOmesso), lblCerca->text(), this);
        txtCerca->setFocus();
        return;
    }
    if (!fnSetRecordSource(dcMain, sql) || !dcMain.hasCurrent()) {
        fnMessage(QString::fromLatin1(msg::NonTrovato), QString(), this);
        txtCerca->setFocus();
        return;
    }
    const QVariant key = dcMain.value(MainField);
    // A SourceForm that is gone or does not implement FormProtocol gives null; the dialog then
    // closes without passing on the key.
    if (auto *form = dynamic_cast<FormProtocol *>(SourceForm.data()))
        form->fnCallFindRecord(key);
    accept();
}

#include "accounting/documents/ui/frmPrfProgressivi.h"

#include "accounting/documents/DocumentNumbering.h"
#include "accounting/documents/DocumentTypeNames.h"
#include "archive/Archive.h"
#include "archive/Connection.h"
#include "base/AppSettings.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/MessageService.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

frmPrfProgressivi::frmPrfProgressivi(QWidget *parent)
    : DialogForm(QStringLiteral("frmPrfProgressivi"), parent)
{
    setDefaultTitle(QStringLiteral("Preferenze Progressivi"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    lblDocumento = newLabel("lblDocumento");
    lblNumero = newLabel("lblNumero");
    auto *grid = new QGridLayout;
    grid->addWidget(lblDocumento, 0, 0);
    grid->addWidget(lblNumero, 0, 1);
    for (int i = 0; i < Rows; ++i) {
        QLineEdit *document = newField(qPrintable(QStringLiteral("txtDocumento_%1").arg(i)), "Locked", 30);
        document->setReadOnly(true);
        document->setStyleSheet(QStringLiteral("QLineEdit { background: lightgrey; }"));
        QLineEdit *number = newField(qPrintable(QStringLiteral("txtNumero_%1").arg(i)), "Integer", 5);
        number->setAlignment(Qt::AlignCenter);
        number->setMaximumWidth(number->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
        // Leaving a counter writes it as the plain number it reads ("007" -> "7", empty -> "0").
        connect(number, &QLineEdit::editingFinished, number, [number] {
            number->setText(QString::number(number->text().trimmed().toInt()));
        });
        grid->addWidget(document, i + 1, 0);
        grid->addWidget(number, i + 1, 1);
        m_documents << document;
        m_numbers << number;
    }
    grid->setColumnStretch(0, 1);
    setBodyLayout(grid, QStringLiteral("gifProgressivi.gif"));
    setFixedSize(380, 330);
}

void frmPrfProgressivi::fnApplyLanguage(const QString &languageFile)
{
    DialogForm::fnApplyLanguage(languageFile);
    const core::LanguageSection lang(objectName(), languageFile);
    lblDocumento->setText(lang.text(QStringLiteral("Documento"), QStringLiteral("Documento")));
    lblNumero->setText(lang.text(QStringLiteral("Numero"), QStringLiteral("Numero")));
}

void frmPrfProgressivi::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    setIconFile(QStringLiteral("gifProgressivi.gif"));
    if (const QScreen *screen = this->screen())
        centreIn(screen->availableGeometry());
    // Each type in the row of its key; a type outside 1 to 7 has no row.
    for (QLineEdit *d : std::as_const(m_documents))
        d->clear();
    if (const ConnectionPtr c = archive::openArchive().connection) {
        const QHash<qint32, QString> types = accounting::documentTypeNames(*c);
        for (auto t = types.cbegin(); t != types.cend(); ++t) {
            const int index = t.key() - 1;
            if (index >= 0 && index < Rows)
                m_documents[index]->setText(t.value());
        }
    }
    for (int i = 0; i < Rows; ++i)
        m_numbers[i]->setText(m_documents[i]->text().isEmpty()
                                  ? QStringLiteral("0")
                                  : QString::number(accounting::numbering::counter(m_documents[i]->text(), AppSettings.IniFile)));
    m_numbers.first()->setFocus();
}

void frmPrfProgressivi::onOk()
{
    for (QLineEdit *n : std::as_const(m_numbers))
        n->setText(QString::number(n->text().trimmed().toInt()));
    if (fnMessage(QString::fromLatin1(msg::Confermi), fnButtonText(QStringLiteral("Salva")), this) != 6)
        return;
    for (int i = 0; i < Rows; ++i)
        if (!m_documents[i]->text().isEmpty())
            accounting::numbering::setCounter(m_documents[i]->text(), m_numbers[i]->text().toInt(), AppSettings.IniFile);
    accept();
}

#include "clinical/imaging/ui/frmDiario.h"

#include "base/AppSettings.h"
#include "base/Values.h"
#include "core/Clock.h"
#include "core/Messages.h"
#include "ui/MessageService.h"
#include "ui/forms/ImageButton.h"
#include "ui/frame/FormFrame.h"
#include "ui/pickers/frmCalendar.h"

#include "ui/KeyValidator.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

frmDiario::frmDiario(QWidget *parent)
    : DialogForm(QStringLiteral("frmDiario"), parent)
{
    setDefaultTitle(QStringLiteral("Inserimento/Modifica Diario"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    lblData = newLabel("lblData");
    lblDescrizione = newLabel("lblDescrizione");
    lblNote = newLabel("lblNote");
    ui::setTextKey(lblData, QStringLiteral("Data"), QStringLiteral("Data"));
    ui::setTextKey(lblDescrizione, QStringLiteral("Descrizione"), QStringLiteral("Descrizione"));
    ui::setTextKey(lblNote, QStringLiteral("Note"), QStringLiteral("Note"));

    txtID = newKeyField("txtID");
    txtData = newField("txtData", "Date", 10);
    txtData->setAlignment(Qt::AlignCenter);
    txtData->setFixedWidth(txtData->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
    imgBtnData = new ImageButton(QStringLiteral("Data"), ImageButton::Size::Small, this);
    frame().trackHover(imgBtnData);
    txtDescrizione = newField("txtDescrizione", "Standard", DescriptionLength);
    QFont bold = txtDescrizione->font();
    bold.setBold(true);
    txtDescrizione->setFont(bold);
    txtNote = new QPlainTextEdit(this);
    cKeyValidator::setTag(txtNote, QStringLiteral("Standard")); // free text, as every other notes field
    txtNote->setObjectName(QStringLiteral("txtNote"));
    txtNote->setTabChangesFocus(true);
    txtNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtNote->setMinimumHeight(txtNote->fontMetrics().lineSpacing() * 8 + 12);
    lblData->setBuddy(txtData);
    lblDescrizione->setBuddy(txtDescrizione);
    lblNote->setBuddy(txtNote);

    auto *date = new QHBoxLayout;
    date->setSpacing(4);
    date->addWidget(txtData);
    date->addWidget(imgBtnData);
    date->addStretch(1);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->addWidget(lblData, 0, 0);
    grid->addLayout(date, 0, 1);
    grid->addWidget(lblDescrizione, 1, 0);
    grid->addWidget(txtDescrizione, 1, 1);
    grid->addWidget(lblNote, 2, 0, Qt::AlignTop);
    grid->addWidget(txtNote, 2, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    setBodyLayout(grid, QStringLiteral("gifCartellaClinica.gif"));
    setFixedSize(520, 350);

    connect(imgBtnData, &QAbstractButton::clicked, this, &frmDiario::openCalendar);
}

void frmDiario::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    setIconFile(QStringLiteral("gifCartellaClinica.gif"));
    // The help page exists, but its button stays hidden in this dialog.
    setHelpPage(QStringLiteral("diario.html"));
    cmdAiuto->hide();
    centreOnScreen();

    txtID->setText(m_row.key ? QString::number(m_row.key) : QString());
    txtDescrizione->setText(m_row.description);
    txtNote->setPlainText(m_row.notes);
    // A new entry starts on today's date.
    txtData->setText(m_row.date.trimmed().isEmpty() && !m_row.key ? values::formatDate(core::Clock::today()) : m_row.date);
    txtData->setFocus();
}

void frmDiario::fnApplyLanguage(const QString &languageFile)
{
    DialogForm::fnApplyLanguage(languageFile);
    imgBtnData->setToolTip(lblData->text());
}

void frmDiario::openCalendar()
{
    frmCalendar calendar(this);
    calendar.fnInit(QVariant::fromValue<QObject *>(txtData));
    calendar.exec();
}

void frmDiario::onOk()
{
    txtDescrizione->setText(txtDescrizione->text().trimmed());
    txtData->setText(txtData->text().trimmed());
    const QString notes = txtNote->toPlainText().trimmed();
    if (notes != txtNote->toPlainText())
        txtNote->setPlainText(notes);

    auto refuse = [this](const char *message, QLabel *label, QWidget *field) {
        fnMessage(QString::fromLatin1(message), label->text(), this);
        field->setFocus();
    };
    if (txtDescrizione->text().isEmpty())
        return refuse(msg::CampoOmesso, lblDescrizione, txtDescrizione);
    if (notes.isEmpty())
        return refuse(msg::CampoOmesso, lblNote, txtNote);
    if (txtData->text().isEmpty())
        return refuse(msg::CampoOmesso, lblData, txtData);
    bool validDate = false;
    const QDate date = values::parseDate(txtData->text(), &validDate);
    if (!validDate || !date.isValid())
        return refuse(msg::FormatoDati, lblData, txtData);

    DiaryValues entry;
    entry.key = qint32(values::parseNumber(txtID->text()));
    entry.description = txtDescrizione->text();
    entry.notes = notes;
    entry.date = values::formatDate(date);
    entry.rowKey = m_row.rowKey;
    auto *receiver = dynamic_cast<DiaryReceiver *>(prForm.data());
    if (receiver && !receiver->fnAddDiario(entry))
        return; // the owner could not take it: the entry stays in the dialog
    m_row = entry;
    accept();
}

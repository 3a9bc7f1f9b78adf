#include "registry/people/ui/frmAnagraficheModal.h"

#include "archive/ArchiveHelpers.h"
#include "archive/DataSource.h"
#include "base/AppSettings.h"
#include "registry/people/PersonLookups.h"
#include "registry/people/ui/QuickPersonForm.h"
#include "core/Messages.h"
#include "ui/MessageService.h"
#include "ui/PersonReceiver.h"
#include "ui/pickers/ListHelpers.h"

#include <QComboBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The form as large as it would be, within the screen: on a small screen its fields go in fewer columns
// and it scrolls up and down rather than the dialog being larger than the screen.
class FittingScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override
    {
        QSize size = widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
        size += QSize(verticalScrollBar()->sizeHint().width(), 0);
        // The screen of the window the dialog belongs to (the dialog has none of its own before it shows).
        const QWidget *owner = window()->parentWidget() ? window()->parentWidget() : this;
        if (const QScreen *shown = owner->screen())
            size = size.boundedTo(shown->availableGeometry().size() - QSize(40, 180)); // the dialog's frame, title band and buttons
        return size;
    }
};

} // namespace

frmAnagraficheModal::frmAnagraficheModal(QWidget *parent)
    : DialogForm(QStringLiteral("frmAnagraficheModal"), parent)
    , m_form(new registry::QuickPersonForm(this))
{
    setDefaultTitle(QStringLiteral("Anagrafiche"));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new FittingScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrForm"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_form);
    scroll->setMinimumWidth(m_form->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
    body->addWidget(scroll, 1);
    setBodyLayout(body, QStringLiteral("gifAnagrafiche.gif"));
    m_form->onSaved = [this](qint32 key) { afterSave(key); };
    connect(&m_form->dcMain, &DataSource::editModeChanged, this,
            [this] { cmdOK->setEnabled(m_form->Operation() != 0); });
}

frmAnagraficheModal::~frmAnagraficheModal() = default;

RecordForm *frmAnagraficheModal::form() const
{
    return m_form;
}

int frmAnagraficheModal::Operation() const
{
    return m_form->Operation();
}

void frmAnagraficheModal::fnApplyLanguage(const QString &languageFile)
{
    DialogForm::fnApplyLanguage(languageFile);
    cmdOK->setText(fnButtonText(QStringLiteral("Salva")));
    cmdAnnulla->setText(fnButtonText(QStringLiteral("Annulla")));
}

void frmAnagraficheModal::fnInit(const QVariant &)
{
    m_savedKey = 0;
    m_closing = false;
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    setIconFile(QStringLiteral("gifAnagrafiche.gif"));
    setHelpPage(QStringLiteral("anagrafiche.html"));
    m_form->fnInit();
    if (ExtOperation == 1)
        m_form->fnNuovo();
    cmdOK->setEnabled(m_form->Operation() != 0);
}

void frmAnagraficheModal::fnCallFindRecord(const QVariant &key)
{
    m_form->fnCallFindRecord(key);
}

void frmAnagraficheModal::onOk()
{
    if (m_form->Operation() != 0)
        m_form->fnSalva();
}

void frmAnagraficheModal::afterSave(qint32 key)
{
    m_savedKey = key;
    // The caller's people read again, its list refilled with the saved person's category (read by
    // itself when the caller gave no record source).
    const int category = m_form->dcMain.value(QStringLiteral("IDCategoria")).toInt();
    if (prData)
        fnSetRecordSource(*prData, registry::peopleSource());
    if (prCombo) {
        // The rows just read (the caller's, or the category's names alone), read once.
        DataSource own;
        if (!prData)
            fnSetRecordSource(own, fnListColumnsSource(registry::peopleSource(category), QStringLiteral("IDAnagrafica"),
                                                       QStringLiteral("sCognomeRS&sNome"), QStringLiteral("IDCategoria")));
        fnFillComboFromRows(prCombo, prData ? *prData : own, QStringLiteral("IDAnagrafica"), QStringLiteral("sCognomeRS&sNome"),
                            0, QString(), QStringLiteral("IDCategoria"), category);
    }
    if (auto *receiver = dynamic_cast<PersonReceiver *>(prForm.data()))
        receiver->fnFindAnagrafica(QStringLiteral("IDAnagrafica"), key);
    m_closing = true;
    accept();
}

void frmAnagraficheModal::fnCallUnload()
{
    if (!fnConfirm(QString::fromLatin1(msg::Confermi), fnButtonText(QStringLiteral("Annulla")), this))
        return;
    if (m_form->dcMain.editMode() != DataSource::EditMode::None)
        m_form->dcMain.cancelUpdate();
    m_form->setState(RecordForm::State::Browse);
    m_closing = true;
    QDialog::reject();
}

void frmAnagraficheModal::reject()
{
    // Esc and the close box ask as Annulla does.
    if (m_closing)
        QDialog::reject();
    else
        fnCallUnload();
}

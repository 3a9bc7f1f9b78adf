// RecordForm, states: browse, new and edit (Operation), the button actions that move between them with
// their confirmations, and the save and delete steps through the save pipeline.

#include "ui/forms/RecordForm.h"
#include "ui/forms/RecordFormParts.h"

#include "archive/ArchiveHelpers.h"
#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "base/Log.h"
#include "core/Messages.h"
#include "core/NotificationHub.h"
#include "core/ValueHelpers.h"
#include "ui/FieldEditing.h"
#include "ui/forms/ImageButton.h"
#include "ui/MessageService.h"
#include "ui/pickers/frmCerca.h"
#include "ui/WindowManager.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

using namespace forms::recordform;

// ---- public operations ---------------------------------------------------------------------------

void RecordForm::fnInit(const QVariant &argument)
{
    Q_UNUSED(argument);
    m_state = State::Browse;
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    fnApplyLinkCursor();
    fnSetRecordSource(dcMain, recordSource());
    fillLists();
    showCurrentRow();
    fnSetButtons();
    fnLockFields();
}

void RecordForm::fnCancelUpdate()
{
    if (dcMain.editMode() != DataSource::EditMode::None)
        dcMain.cancelUpdate();
    requery();
    m_state = State::Browse;
    fnSetButtons();
    fnLockFields();
}

bool RecordForm::confirmDropEdit()
{
    if (!fnConfirm(QString::fromLatin1(msg::Confermi), fnButtonText(QStringLiteral("Annulla")), this))
        return false;
    dcMain.cancelUpdate();
    m_state = State::Browse;
    showCurrentRow();
    fnSetButtons();
    fnLockFields();
    return true;
}

void RecordForm::fnCallFindRecord(const QVariant &key)
{
    if (m_state != State::Browse && !confirmDropEdit())
        return;
    bool ok = false;
    const qlonglong id = key.toLongLong(&ok);
    if (!ok)
        return;
    // A key that is not in the list (deleted meanwhile) leaves the row shown before.
    const int before = dcMain.position();
    if (fnFindRecord(dcMain, QLatin1Char('[') + dcMain.keyField() + QLatin1String("] = ") + QString::number(id)).isEmpty()
        && before >= 0 && before < dcMain.recordCount())
        dcMain.moveTo(before);
    fnSetButtons();
}

// ---- state procedures ----------------------------------------------------------------------------

bool RecordForm::hasCurrentRecord() const
{
    return dcMain.hasCurrent();
}

void RecordForm::fnSetButtons()
{
    const bool browse = m_state == State::Browse;
    const bool current = hasCurrentRecord();
    setButtonState(QStringLiteral("Nuovo"), browse);
    setButtonState(QStringLiteral("Modifica"), browse && current);
    setButtonState(QStringLiteral("Annulla"), !browse);
    setButtonState(QStringLiteral("Salva"), !browse);
    setButtonState(QStringLiteral("Elimina"), browse && current);
    setButtonState(QStringLiteral("Stampa"), browse && current && hasPrint());
    for (const char *name : {"Primo", "Precedente", "Successivo", "Ultimo"})
        setButtonState(QString::fromLatin1(name), browse && current);
    setButtonState(QStringLiteral("Chiudi"), browse);
    setButtonState(QStringLiteral("Aiuto"), true);
    setButtonState(QStringLiteral("ID"), browse && current);
    for (const QString &name : std::as_const(m_spec.disabledButtons))
        setButtonState(name, false);
    setFieldButtons();
}

void RecordForm::setFieldButtons()
{
    const bool editing = m_state != State::Browse;
    for (const Bound &b : std::as_const(m_bound)) {
        if (!b.button)
            continue;
        const bool filled = !controlText(b.control).trimmed().isEmpty();
        b.button->setEnabled(editing || (b.spec.button == FieldSpec::Button::Open && filled));
    }
}

void RecordForm::fnLockFields()
{
    const bool locked = m_state == State::Browse;
    for (const Bound &b : std::as_const(m_bound)) {
        if (b.spec.isKey || b.spec.isHidden || b.spec.isDisplayOnly)
            continue;
        if (auto *edit = qobject_cast<QLineEdit *>(b.control))
            edit->setReadOnly(locked);
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(b.control))
            memo->setReadOnly(locked);
        else
            b.control->setEnabled(!locked);
        b.control->setProperty("locked", locked);
        repolish(b.control);
    }
    if (grdMain)
        grdMain->setEnabled(locked);
    for (forms::DetailList *list : std::as_const(m_details))
        list->setEditable(!locked);
}

// ---- button actions ------------------------------------------------------------------------------

void RecordForm::fnNuovo()
{
    if (!prepareNew())
        return;
    m_state = State::New;
    fnSetButtons();
    fnLockFields();
    dcMain.addNew();
    showCurrentRow();
    focusFirstField();
    newStarted();
}

void RecordForm::fnModifica()
{
    if (!hasCurrentRecord())
        return;
    m_state = State::Edit;
    fnSetButtons();
    fnLockFields();
    dcMain.edit();
    focusFirstField();
}

void RecordForm::fnAnnulla()
{
    confirmDropEdit();
}

void RecordForm::bindSaveHooks(forms::RecordSave &save)
{
    const QString table = m_spec.table;
    m_pipeline.hooks.checkBeforeWrite = [this, &save](Connection &c, qint32 key) { return checkBeforeWrite(save, c, key); };
    m_pipeline.hooks.writeDetails = [this, &save](Connection &c, qint32 key) { return writeDetails(save, c, key); };
    m_pipeline.hooks.deleteDetails = {};
    m_pipeline.hooks.refresh = [this, &save](qint32 key) { showSavedRow(save, key); };
    m_pipeline.hooks.notify = [this, &save, table](qint32 key) {
        NotificationHub::instance().notifyTableChanged(table);
        rowSaved(save, key);
    };
}

void RecordForm::fnSalva()
{
    if (m_state == State::Browse || !fnValidate())
        return;
    if (asksSaveQuestion() && !fnConfirm(QString::fromLatin1(msg::Confermi), fnButtonText(QStringLiteral("Salva")), this))
        return;
    forms::RecordSave save(forms::RecordSave::Step::Save, m_state == State::New);
    if (!confirmSave(save))
        return;
    writeFields();
    bindSaveHooks(save);
    m_running = &save;
    forms::SaveOutcome outcome = m_pipeline.save();
    if ((outcome == forms::SaveOutcome::Failed || outcome == forms::SaveOutcome::NoKey)
        && m_pipeline.failureCause() == ArchiveError::Busy) {
        // Another workstation held the archive for longer than the engine waits: once more before the
        // user is told (the failed attempt left the data source editing again, the fields are written anew).
        qCInfo(lcArchive) << "save of" << m_spec.table << "found the archive busy; trying once more";
        writeFields();
        outcome = m_pipeline.save();
    }
    m_running = nullptr;
    m_pipeline.hooks = {}; // they hold this save
    if (outcome != forms::SaveOutcome::Saved)
        showRefusal(save, outcome);
}

bool RecordForm::asksSaveQuestion() const
{
    return !m_spec.saveQuestionOptional || askBeforeSave();
}

bool RecordForm::askBeforeSave()
{
    return fnReadIni(QString::fromLatin1(PreferencesSection), QString::fromLatin1(AskBeforeSaveKey), QStringLiteral("1"),
                     AppSettings.IniFile)
               .trimmed()
           != QLatin1String("0");
}

bool RecordForm::setAskBeforeSave(bool ask)
{
    return fnWriteIni(QString::fromLatin1(PreferencesSection), QString::fromLatin1(AskBeforeSaveKey),
                      ask ? QStringLiteral("1") : QStringLiteral("0"), AppSettings.IniFile);
}

void RecordForm::showSavedRow(const forms::RecordSave &save, qint32 key)
{
    // The saved row is already current as the archive holds it (the data source read it back inside the
    // save, and appended a new one); a window may keep its list then instead of listing it again.
    const bool added = save.adding();
    m_state = State::Browse;
    if (!relistAfterSave(added) && dcMain.value(dcMain.keyField()).toLongLong() == key) {
        showCurrentRow();
        fnSetButtons();
        fnLockFields();
        return;
    }
    dcMain.refresh();
    // A saved row that the list does not hold (outside its selection) leaves the first row current.
    if (fnFindRecord(dcMain, QLatin1Char('[') + dcMain.keyField() + QLatin1String("] = ") + QString::number(key)).isEmpty()
        && dcMain.recordCount() > 0)
        dcMain.moveFirst();
    showCurrentRow();
    fnSetButtons();
    fnLockFields();
}

void RecordForm::showRefusal(forms::RecordSave &save, forms::SaveOutcome outcome)
{
    using forms::SaveOutcome;
    const RefusalMessage own = messageForOutcome(save, outcome);
    if (outcome == SaveOutcome::Changed || outcome == SaveOutcome::Deleted) {
        // Another workstation got there first: the window shows what the archive holds now.
        if (!own.message.isEmpty())
            fnMessage(own.message, own.detail, this);
        else
            fnMessage(QString::fromLatin1(msg::NonRiuscita),
                      windowTitle() + QLatin1String(" - ") + (outcome == SaveOutcome::Changed ? m_changedText : m_removedText),
                      this);
        dcMain.cancelUpdate();
        if (outcome == SaveOutcome::Deleted || !dcMain.reloadCurrent())
            dcMain.refresh();
        m_state = State::Browse;
        showCurrentRow();
        fnSetButtons();
        fnLockFields();
        refusalShown(save, outcome);
        return;
    }
    if (!own.message.isEmpty())
        fnMessage(own.message, own.detail, this);
    else
        fnMessageWithReason(QString::fromLatin1(outcome == SaveOutcome::Duplicate ? msg::RecordDuplicato : msg::NonRiuscita),
                            windowTitle(), forms::failureCauseText(m_pipeline.failureCause(), dcMain.connection() ? dcMain.connection()->fileName() : QString()), this);
    if (save.saving()) {
        // The window stays in its state with the typed values; the record set shows the archive's rows.
        fnSetButtons();
        fnLockFields();
    } else {
        showCurrentRow();
        fnSetButtons();
    }
    refusalShown(save, outcome);
}

void RecordForm::bindDeleteHooks()
{
    const QString table = m_spec.table;
    m_pipeline.hooks.checkBeforeWrite = {};
    m_pipeline.hooks.writeDetails = {};
    m_pipeline.hooks.deleteDetails = [this](Connection &c, qint32 key) { return deleteDetails(c, key); };
    m_pipeline.hooks.refresh = [this](qint32) {
        requery();
        fnSetButtons();
    };
    m_pipeline.hooks.notify = [table](qint32) { NotificationHub::instance().notifyTableChanged(table); };
}

void RecordForm::fnElimina()
{
    if (!hasCurrentRecord() || !prepareDelete())
        return;
    if (!fnConfirm(QString::fromLatin1(msg::Confermi), fnButtonText(QStringLiteral("Elimina")), this))
        return;
    if (!confirmDelete())
        return;
    forms::RecordSave save(forms::RecordSave::Step::Delete, false);
    bindDeleteHooks();
    m_running = &save;
    forms::SaveOutcome outcome = m_pipeline.remove();
    if (outcome == forms::SaveOutcome::Failed && m_pipeline.failureCause() == ArchiveError::Busy) {
        qCInfo(lcArchive) << "delete from" << m_spec.table << "found the archive busy; trying once more";
        outcome = m_pipeline.remove();
    }
    m_running = nullptr;
    m_pipeline.hooks = {};
    if (outcome != forms::SaveOutcome::Saved)
        showRefusal(save, outcome);
}

void RecordForm::fnStampa(bool designer)
{
    if (!hasPrint() || m_state != State::Browse || !hasCurrentRecord())
        return;
    fnPrint(designer);
}

void RecordForm::fnMove(int direction)
{
    fnMoveRecord(dcMain, direction);
    fnSetButtons();
}

void RecordForm::fnChiudi()
{
    if (m_state != State::Browse)
        return;
    WindowManager::instance().fnUnloadForm(this);
}

void RecordForm::fnFindByCode()
{
    frmCerca search(this);
    search.SourceForm = this;
    search.SearchTable = m_spec.table;
    search.SearchField = search.MainField = dcMain.keyField();
    search.ValType = frmCerca::Numeric;
    search.fnInit();
    search.exec();
}

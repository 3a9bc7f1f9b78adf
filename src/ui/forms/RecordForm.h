#pragma once

#include "archive/DataSource.h"
#include "ui/FormProtocol.h"
#include "ui/forms/DetailList.h"
#include "ui/forms/RecordSave.h"
#include "core/SavePipeline.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>

class ImageButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTableView;
class QVBoxLayout;

namespace ui {
class FormFrame;
}
namespace core {
class LanguageSection;
}

// One bound field of a record form, declared by the window:
//
//     FieldSpec::line("txtDescrizione", "sDescrizione", "Standard", 30, "Descrizione").required().bold()
//
// The framework makes the control (named `control`), its label ("lbl" + the control's name without its
// kind prefix), fills it from dcMain's current row, writes it into the edit buffer on save, and checks it
// in fnValidate. Placement: row and column of a grid of label/control pairs (a column is one pair).
struct FieldSpec
{
    enum class Kind { Line, Memo, Check, Combo };

    Kind kind = Kind::Line;
    QString control;      // objectName of the control ("txtDescrizione")
    QString field;        // the archive field ("sDescrizione")
    QString tag;          // keystroke filter kind ("Standard", "Integer", ...)
    int maxLength = 0;    // 0: no limit
    QString labelKey;     // key of the window's language section ("Descrizione")
    QString labelDefault; // the built-in caption (the key when empty)
    bool isRequired = false;
    bool isNumeric = false;
    bool isAmount = false; // money: the grid shows it with two decimals and thousands separators
    bool isDate = false;
    bool isKey = false;    // the table's key: read-only, shaded, filled by the program
    bool isHidden = false; // bound but never shown (tblClassi.bLocked)
    bool isBold = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int decimals = -1; // numbers: fixed decimals; -1 as many as needed
    int row = -1;      // -1: the row after the previous field
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    int width = 0;     // preferred width in characters (0: from maxLength)
    // A small button beside the field ("imgBtn" + buttonName, the pictures of "Combo", the tool tip
    // "Esegui [label]"): the window's own look-up (fnFieldButton), the date picker on the field, or the
    // field's text opened with the platform's handler after `openPrefix` ("mailto:"). The look-up and
    // the date picker act in the new and edit states; the open button also in browse when the field
    // holds something.
    enum class Button { None, Action, Date, Open };
    // Combo lists: the rows of `listSource` (a table or a SELECT), shown by `listDisplay` (field names
    // joined by "&", as fnFillCombo) with `listKey` as item data, whole numbers or texts; or fixed
    // entries. Either way an empty entry comes first.
    QString listSource;
    QString listKey;
    QString listDisplay;
    QList<std::pair<QVariant, QString>> listEntries;
    // Shown, never written nor unlocked; a computed field shows compute() of the current row instead of
    // a stored field.
    bool isDisplayOnly = false;
    std::function<QString(const DataSource &)> compute;
    int section = -1; // the section of FormSpec::sections holding the field; -1 the area above them
    Button button = Button::None;
    QString buttonName;
    QString openPrefix;

    static FieldSpec key(const QString &field, const QString &labelKey = QStringLiteral("Codice"));
    static FieldSpec line(const QString &control, const QString &field, const QString &tag, int maxLength,
                          const QString &labelKey, const QString &labelDefault = QString());
    static FieldSpec memo(const QString &control, const QString &field, const QString &tag, int maxLength,
                          const QString &labelKey, const QString &labelDefault = QString());
    static FieldSpec check(const QString &control, const QString &field, const QString &labelKey = QString(),
                           const QString &labelDefault = QString());
    static FieldSpec combo(const QString &control, const QString &field, const QString &labelKey,
                           const QString &labelDefault = QString());

    FieldSpec &required() { isRequired = true; return *this; }
    FieldSpec &numeric() { isNumeric = true; return *this; }
    FieldSpec &amount() { isNumeric = true; isAmount = true; return *this; }
    FieldSpec &date() { isDate = true; return *this; }
    FieldSpec &hidden() { isHidden = true; return *this; }
    FieldSpec &bold() { isBold = true; return *this; }
    FieldSpec &centred() { alignment = Qt::AlignCenter; return *this; }
    FieldSpec &fixedDecimals(int n) { decimals = n; return *this; }
    FieldSpec &at(int r, int c, int rs = 1, int cs = 1) { row = r; column = c; rowSpan = rs; columnSpan = cs; return *this; }
    FieldSpec &chars(int n) { width = n; return *this; }
    FieldSpec &listFrom(const QString &source, const QString &key, const QString &display)
    {
        listSource = source;
        listKey = key;
        listDisplay = display;
        return *this;
    }
    FieldSpec &entries(const QList<std::pair<QVariant, QString>> &list) { listEntries = list; return *this; }
    FieldSpec &displayOnly() { isDisplayOnly = true; return *this; }
    FieldSpec &computed(std::function<QString(const DataSource &)> f)
    {
        isDisplayOnly = true;
        compute = std::move(f);
        return *this;
    }
    FieldSpec &inSection(int n) { section = n; return *this; }
    FieldSpec &actionButton(const QString &name) { button = Button::Action; buttonName = name; return *this; }
    FieldSpec &dateButton(const QString &name) { button = Button::Date; buttonName = name; return *this; }
    FieldSpec &openButton(const QString &name, const QString &prefix)
    {
        button = Button::Open;
        buttonName = name;
        openPrefix = prefix;
        return *this;
    }
};

// A column of grdMain: the field and the label key whose text heads it.
struct GridColumn
{
    QString field;
    QString labelKey;
    QString labelDefault;
    int chars = 0; // preferred width in characters (0: from the field)
};

// A section of a record form: a panel chosen in the list cmbSezione (label "Sezione"), or with
// Ctrl+Shift+1 to 6.
struct SectionSpec
{
    QString panel;    // the panel's objectName ("picAnagrafica")
    QString labelKey; // its entry in cmbSezione, from the window's language section
    QString labelDefault;
};

// What a record form is: its name, table, texts, fields, grid and extras.
struct FormSpec
{
    QString name;          // the window's name and objectName ("frmAliquoteIVA"), its language section
    QString table;         // the main table
    QString title;         // built-in "Titolo Finestra"
    QString iconFile;      // the window's icon in AppSettings.IconsPath ("gifAliquoteIVA.gif")
    QString helpPage;      // page in the language folder's HELP folder
    QString reportFile;    // print template in the REPORT folder
    QList<FieldSpec> fields;
    QList<GridColumn> gridColumns;
    bool findByCode = false; // the small button imgBtnID beside the key
    bool hasGrid = true;
    // The toolbar's buttons left to right (empty: the standard twelve); a name outside the standard set
    // (the mailer's "Invia") is a wide button that the window handles (onToolButton).
    QStringList buttons;
    // Buttons shown but never enabled (the practice window's Nuovo, Elimina and navigation).
    QStringList disabledButtons;
    // The fields fnValidate checks first, in this order (their controls); the others follow in field order.
    QStringList checkOrder;
    // A small record whose save loses nothing: Salva asks "Confermi" only while the workstation's setting
    // "Chiedi conferma prima di salvare" is on (RecordForm::askBeforeSave).
    bool saveQuestionOptional = false;
    // The sections below the fields that are in none (empty: no sections), and the one that holds the
    // grid (-1: the grid below everything).
    QList<SectionSpec> sections;
    int gridSection = -1;
};

// The record form every editing window derives from: title band, the toolbar of image buttons, the
// field area, grdMain over dcMain, the states (State) with their button actions,
// confirmations and Ctrl+Shift shortcuts, the hover effect, the key filter, help and print.
//
// A window of the family is a declaration:
//
//     class frmTitoliAnagrafici : public RecordForm {
//     public:
//         explicit frmTitoliAnagrafici(QWidget *parent = nullptr) : RecordForm(spec(), parent) {}
//         static FormSpec spec();
//     };
//
// and overrides the virtual hooks where it differs (fnSetButtons, fnLockFields, fnValidate, fnPrint,
// recordSource, fnFindByCode, languageApplied, currentRowShown).
class RecordForm : public QWidget, public FormProtocol
{
    Q_OBJECT
public:
    // The standard toolbar buttons, left to right.
    static const QStringList &wideButtons();   // Nuovo Modifica Annulla Salva Elimina Stampa
    static const QStringList &narrowButtons(); // Primo Precedente Successivo Ultimo Aiuto Chiudi

    // The window's state: browsing the records, typing a new one, changing the one shown; Busy while
    // a step of the window's own runs (a mail being sent: only Chiudi).
    enum class State { Busy = -1, Browse = 0, New = 1, Edit = 2 };

    explicit RecordForm(const FormSpec &spec, QWidget *parent = nullptr);
    ~RecordForm() override;

    const FormSpec &formSpec() const { return m_spec; }

    // FormProtocol.
    void fnInit(const QVariant &argument = QVariant()) override;
    // The state as the window protocol numbers it (0 browse, 1 new, 2 edit).
    int Operation() const override { return int(m_state); }
    bool hasOperation() const override { return true; }
    void fnCancelUpdate() override;
    void fnCallFindRecord(const QVariant &key) override;
    // The first field (in browse, where it is locked, the first that takes the focus, else the grid).
    bool fnFocusFirstField() override;

    State state() const { return m_state; }
    bool browsing() const { return m_state == State::Browse; }
    // Setting the state does nothing else; the caller then calls fnSetButtons and fnLockFields.
    void setState(State state) { m_state = state; }

    virtual void fnApplyLanguage(const QString &languageFile);
    virtual void fnLoadGraphics(const QString &themeFolder);
    void fnApplyLinkCursor();
    // Restores the previously hovered control and shows `control`'s hover picture (null: only restore).
    void fnResetHover(QWidget *control);

    // The state procedures.
    virtual void fnSetButtons();
    virtual void fnLockFields();
    virtual bool fnValidate();

    // The button actions (also reached by the shortcuts). `designer` asks the print for the report
    // designer instead of printing.
    void fnNuovo();
    void fnModifica();
    void fnAnnulla();
    void fnSalva();
    void fnElimina();
    void fnStampa(bool designer = false);
    void fnMove(int direction);
    void fnChiudi();
    void fnAiuto();

    // The workstation's setting "Chiedi conferma prima di salvare" (section "PREFERENZE" of the settings
    // file, on when absent): whether Salva of a small reference record asks "Confermi" first.
    static bool askBeforeSave();
    static bool setAskBeforeSave(bool ask);
    static constexpr auto PreferencesSection = "PREFERENZE";
    static constexpr auto AskBeforeSaveKey = "Chiedi conferma prima di salvare";

    // True when the record set has a current row (the key field shows it).
    bool hasCurrentRecord() const;
    // The translated label text of a label key ("Descrizione"), as applied by fnApplyLanguage.
    QString labelText(const QString &labelKey) const;

    DataSource dcMain;

    ImageButton *button(const QString &name) const;
    QWidget *fieldControl(const QString &control) const;
    QLabel *fieldLabel(const QString &control) const;
    QTableView *grid() const { return grdMain; }
    QLineEdit *keyField() const { return txtID; }
    // The detail lists the window declared (addDetailList), in order.
    const QList<forms::DetailList *> &detailLists() const { return m_details; }
    forms::DetailList *detailList(const QString &name) const;
    // Sections: shows panel `index` (and selects it in cmbSezione); the panel shown; a section's panel
    // and its field grid (for what a window adds).
    void fnShowSection(int index);
    int currentSection() const;
    QWidget *sectionPanel(int index) const;
    QGridLayout *sectionLayout(int index) const;

protected:
    // The record source of dcMain (default: the table).
    virtual QString recordSource() const;
    // imgBtnID: the search dialog frmCerca on the table's key field (numeric); it answers through
    // fnCallFindRecord.
    virtual void fnFindByCode();
    // Whether the window prints (Stampa stays disabled otherwise), and the print itself.
    virtual bool hasPrint() const { return false; }
    virtual void fnPrint(bool designer) { Q_UNUSED(designer); }
    // After the window's texts are applied, with its language section (extra lists, captions).
    virtual void languageApplied(const core::LanguageSection &lang) { Q_UNUSED(lang); }
    // After the fields were filled from the current row (or emptied).
    virtual void currentRowShown() {}
    // The look-up button beside a field was pressed (FieldSpec::actionButton).
    virtual void fnFieldButton(const QString &name) { Q_UNUSED(name); }
    // A toolbar button outside the standard set was pressed.
    virtual void onToolButton(const QString &name) { Q_UNUSED(name); }
    ui::FormFrame &frame() const { return *m_frame; }
    // The first field of the window, focused by Nuovo and Modifica.
    virtual QWidget *firstField() const;

    // Each Salva and Elimina is one forms::RecordSave, made once the user confirmed and handed to every
    // hook below: what a window finds out in one hook and needs in a later one it keeps there
    // (RecordSave::windowState), never in members of its own.
    //
    // The save's and the delete's hooks, inside their transaction on dcMain's connection: after the main
    // row with key `key` was written, the window's child rows (default: every detail list's copy); before
    // the main row is deleted, the rows that go with it (default: every detail list's stored rows).
    // Answer false to undo the whole step. These are the only places a window writes.
    virtual bool writeDetails(forms::RecordSave &save, Connection &connection, qint32 key);
    virtual bool deleteDetails(Connection &connection, qint32 key);
    // Nuovo, before a new record starts: the window's own conditions and their message (false: nothing
    // happens, the window stays as it is; default: none).
    virtual bool prepareNew() { return true; }
    // Nuovo, once the new record started and its (empty) fields are shown: the values the window presets.
    virtual void newStarted() {}
    // Elimina, before the user is asked: the window's own conditions and their message (false: nothing
    // happens; default: none).
    virtual bool prepareDelete() { return true; }
    // Elimina, after the user confirmed and before the delete starts: a further question of the window
    // (false stops the delete; default: none).
    virtual bool confirmDelete() { return true; }
    // Salva, after the check: whether "Confermi" titled Salva is asked (default: yes, for a small record
    // while askBeforeSave() says so). A window whose own question stands for it answers false.
    virtual bool asksSaveQuestion() const;
    // Salva, after the user confirmed and before the save starts: a further question of the window
    // (false: nothing written, the window stays in its state; default: none).
    virtual bool confirmSave(forms::RecordSave &save) { Q_UNUSED(save); return true; }
    // Inside the save's transaction, the key of the row taken and before the main row is written: the
    // window's checks under the write lock and the values of the row only they give (written into
    // dcMain's buffer). Anything but Saved undoes the save and is its outcome (default: Saved).
    virtual forms::SaveOutcome checkBeforeWrite(forms::RecordSave &save, Connection &connection, qint32 key)
    {
        Q_UNUSED(save);
        Q_UNUSED(connection);
        Q_UNUSED(key);
        return forms::SaveOutcome::Saved;
    }
    // The message of a save or a delete (save.saving()) that did not go through, and its detail (the
    // box's title): the window's own for an outcome, or an empty message for the framework's (default).
    struct RefusalMessage
    {
        QString message;
        QString detail;
    };
    virtual RefusalMessage messageForOutcome(const forms::RecordSave &save, forms::SaveOutcome outcome) const
    {
        Q_UNUSED(save);
        Q_UNUSED(outcome);
        return {};
    }
    // After a save or a delete that did not go through, once its message was shown and the window is in
    // the state the outcome leaves it in: what the window does next (default: nothing).
    virtual void refusalShown(forms::RecordSave &save, forms::SaveOutcome outcome)
    {
        Q_UNUSED(save);
        Q_UNUSED(outcome);
    }
    // After a committed Salva, once the window shows the saved row in browse and the table's change was
    // announced: what the window does next with the stored row (default: nothing). Never after a
    // rolled-back save.
    virtual void rowSaved(forms::RecordSave &save, qint32 key)
    {
        Q_UNUSED(save);
        Q_UNUSED(key);
    }
    // After a row was saved (`added`: a new one): true lists the main record set again (the row may have
    // left the list's selection or belong elsewhere in its order); false keeps the list, with a new row at
    // its end, and shows the saved row as the archive holds it, for windows over long lists whose saves
    // never change the selection and whose new rows come last.
    virtual bool relistAfterSave(bool added) const { Q_UNUSED(added); return true; }

    // A list of child rows of the current record, placed below the field area: loaded with each row shown,
    // editable in the new and edit states, re-read on Annulla, written by writeDetails.
    // In section `section` when given.
    forms::DetailList *addDetailList(const forms::DetailSpec &spec, int section = -1);


    // Places for what a window adds: a row of the field area below the declared fields, and the band
    // between the field area and the grid.
    QGridLayout *fieldLayout() const { return m_fieldLayout; }
    QHBoxLayout *extraBand() const { return m_extraBand; }
    // A label of the field area whose caption is the text `textKey` of the window's language section
    // (`defaultText`, or the key itself, when the file has none), applied with the other texts.
    QLabel *addLabel(const QString &objectName, const QString &textKey, const QString &defaultText = QString());
    void setButtonState(const QString &name, bool enabled);

    // Fills the fields from dcMain (buffer while editing).
    void showCurrentRow();
    // Writes the fields into dcMain's buffer.
    void writeFields();
    // Refreshes dcMain and shows its first row.
    bool requery();

    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct Bound
    {
        FieldSpec spec;
        QWidget *control = nullptr;
        QLabel *label = nullptr;
        ImageButton *button = nullptr; // beside the field
    };
    void setFieldButtons();
    void buildSections(QVBoxLayout *main);
    void fillLists();
    void onFieldButton(const Bound &bound);

    void buildLayout();
    void buildToolbar(QHBoxLayout *toolbar);
    void buildFields();
    void buildGrid();
    void buildShortcuts();
    void applyColumnWidths();
    void onButtonClicked(ImageButton *button);
    void onGridRowChanged(int row);
    void onCurrentChanged();
    QString displayValue(const Bound &bound, const QVariant &value) const;
    QString controlText(const QWidget *control) const;
    void setControlText(QWidget *control, const QString &text);
    void focusFirstField();
    // After the state changed: the focus back into the window when locking a field took it away.
    void keepFocusInside();
    // Asks "Confermi" titled Annulla; on Yes drops the pending edit and returns to browse.
    bool confirmDropEdit();
    // After a committed save: the list read again with the saved row current (the first row when the
    // list does not hold it), browse state.
    void showSavedRow(const forms::RecordSave &save, qint32 key);
    // A save or delete that did not go through: the message, and the window as the outcome leaves it.
    void showRefusal(forms::RecordSave &save, forms::SaveOutcome outcome);
    // The pipeline's hooks for one step, bound to its RecordSave.
    void bindSaveHooks(forms::RecordSave &save);
    void bindDeleteHooks();
    void loadDetails();

    FormSpec m_spec;
    ui::FormFrame *m_frame;
    State m_state = State::Browse;
    QList<Bound> m_bound;
    QHash<QString, QString> m_labelTexts; // label key (lower case) -> text
    QHash<QString, ImageButton *> m_buttons;
    forms::SavePipeline m_pipeline{dcMain};
    QList<forms::DetailList *> m_details;
    // The save or delete under way (null between steps): while it runs the fields keep what was typed.
    const forms::RecordSave *m_running = nullptr;
    QString m_changedText;
    QString m_removedText;
    bool m_syncingGrid = false;

    QFrame *m_fieldArea = nullptr;
    QGridLayout *m_fieldLayout = nullptr;
    QHBoxLayout *m_extraBand = nullptr;
    QVBoxLayout *m_detailBand = nullptr;
    QComboBox *cmbSezione = nullptr;
    QStackedWidget *m_sections = nullptr;
    QList<QGridLayout *> m_sectionLayouts;
    QTableView *grdMain = nullptr;
    QLineEdit *txtID = nullptr;
    class GridModel *m_model = nullptr;
};

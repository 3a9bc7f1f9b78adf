#include "archive/VatRates.h"
#include "pricelist/ui/frmVociDiListino.h"

#include "archive/ArchiveHelpers.h"
#include "base/AppSettings.h"
#include "base/Values.h"
#include "pricelist/ItemLookup.h"
#include "pricelist/ItemPrint.h"
#include "pricelist/PriceItem.h"
#include "reports/driver/PrintCommand.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/MessageService.h"
#include "ui/forms/ImageButton.h"
#include "ui/frame/FieldGridLayout.h"
#include "ui/frame/FormFrame.h"
#include "ui/pickers/ListHelpers.h"
#include "ui/pickers/frmCerca.h"
#include "ui/system/SystemServices.h"
#include "ui/system/SystemUtilities.h"
#include "pricelist/PriceListSources.h"

#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QStyle>

namespace {

QString str(const char *text)
{
    return QString::fromUtf8(text);
}

constexpr const char *StockFields[] = {"txtScorta1", "txtScorta2", "txtScorta3"};
// The price field takes a few characters more than a price may have, so that a longer one is refused
// with a message rather than cut short.
constexpr int PriceFieldLength = values::AmountLength;

// A number typed in a field, empty as 0; nullopt when it is no number.
std::optional<double> numberIn(const QString &text)
{
    // Blanks alone count as empty. Text that is no number stays apart from 0 here, and it is the
    // caller that decides what to put in its place; showStockPosition takes 0.
    if (text.trimmed().isEmpty())
        return 0.0;
    bool ok = false;
    const double n = values::parseNumber(text.trimmed(), &ok);
    return ok ? std::optional<double>(n) : std::nullopt;
}

// The three stocks together less the minimum, so a negative result means that less is held than
// the minimum asks. Stocks 10, 5 and 0 with a minimum of 20 give -5. It reads the current row of
// the source, so the caller makes sure that there is one where that matters.
double stockPositionOf(const DataSource &items)
{
    return items.value(QStringLiteral("dScorta1")).toDouble() + items.value(QStringLiteral("dScorta2")).toDouble()
           + items.value(QStringLiteral("dScorta3")).toDouble() - items.value(QStringLiteral("dMinima")).toDouble();
}

bool isReadablePicture(const QString &path)
{
    // QImageReader tries known extensions when a name has none, so the reader alone could accept a
    // path that names no file; isFile() demands that the path itself is a file and not a folder.
    // canRead() looks at the content's format without decoding the whole picture.
    QImageReader reader(path);
    return QFileInfo(path).isFile() && reader.canRead();
}

} // namespace

FormSpec frmVociDiListino::spec()
{
    FormSpec f;
    f.name = QStringLiteral("frmVociDiListino");
    f.table = QStringLiteral("tblVociDiListino");
    f.title = QStringLiteral("Voci di Listino");
    f.iconFile = QStringLiteral("gifVociDiListino.gif");
    f.helpPage = QStringLiteral("voci_di_listino.html");
    f.reportFile = QStringLiteral("voci_di_listino.lst");
    f.findByCode = true;
    auto line = [](const char *control, const char *field, const char *tag, int length, const char *key, const char *text) {
        return FieldSpec::line(str(control), str(field), str(tag), length, str(key), str(text));
    };
    // Salva checks the description, the class and the price first, then the codes.
    f.checkOrder = {QStringLiteral("txtDescrizione"), QStringLiteral("cmbClasse"), QStringLiteral("txtPrezzo")};
    f.fields = {
        FieldSpec::key(QStringLiteral("IDVoceDiListino")).at(0, 0),
        line("txtCodiceInterno", "sCodiceInterno", "Serial", 10, "Codice Interno", "Codice Interno")
            .actionButton(QStringLiteral("CodiceInterno")).at(1, 0),
        line("txtCodiceABarre", "sCodiceABarre", "Integer", 13, "Codice a Barre", "Codice a Barre").chars(15).at(1, 1),
        FieldSpec::combo(QStringLiteral("cmbClasse"), QStringLiteral("IDClasse"), QStringLiteral("Classe"))
            .listFrom(pricelist::classesSource(), QStringLiteral("IDClasse"),
                      QStringLiteral("sDescrizione"))
            .required().at(0, 1),
        [&] {
            FieldSpec price = line("txtPrezzo", "dPrezzo", "Currency", PriceFieldLength, "Prezzo", "Prezzo").amount().chars(9).at(3, 0);
            price.alignment = Qt::AlignRight | Qt::AlignVCenter; // an amount, as in the grid
            return price;
        }(),
        line("txtDescrizione", "sDescrizione", "Standard", 50, "Descrizione", "Descrizione")
            .required().bold().actionButton(QStringLiteral("Descrizione")).at(2, 0, 1, 2),
        FieldSpec::combo(QStringLiteral("cmbAliquotaIVA"), QStringLiteral("IDAliquotaIVA"), QStringLiteral("Aliquota IVA"),
                         QStringLiteral("Aliquota I.V.A."))
            .listFrom(pricelist::vatRatesSource(), QStringLiteral("IDAliquotaIVA"),
                      QStringLiteral("dPercentuale"))
            .at(3, 1),
        FieldSpec::combo(QStringLiteral("cmbUnitaDiMisura"), QStringLiteral("IDUnitaDiMisura"), QStringLiteral("Unita di Misura"),
                         QStringLiteral("U.M."))
            .listFrom(pricelist::unitsSource(), QStringLiteral("IDUnitaDiMisura"), QStringLiteral("sAbbreviazione"))
            .at(4, 0),
        FieldSpec::memo(QStringLiteral("txtNote"), QStringLiteral("sNote"), QStringLiteral("Standard"), 255, QStringLiteral("Note"))
            .at(5, 0, 1, 2),
        line("txtScorta1", "dScorta1", "Currency", 6, "Scorta", "Scorta").numeric().at(7, 0),
        line("txtScorta2", "dScorta2", "Currency", 6, "Scorta", "Scorta").numeric().at(7, 1),
        line("txtScorta3", "dScorta3", "Currency", 6, "Scorta", "Scorta").numeric().at(8, 0),
        line("txtMinima", "dMinima", "Currency", 6, "Minima", "Minima").numeric().at(8, 1),
        line("txtSituazione", "dSituazione", "Locked", 9, "Situazione", "Situazione")
            .computed([](const DataSource &items) { return values::formatNumber(stockPositionOf(items)); })
            .at(9, 0),
        line("txtImmagine", "sImmagine", "Dir", 255, "Immagine", "Immagine").chars(40).at(10, 0, 1, 2),
    };
    f.gridColumns = {{QStringLiteral("IDVoceDiListino"), QStringLiteral("Codice")},
                     {QStringLiteral("sCodiceInterno"), QStringLiteral("Codice Interno")},
                     {QStringLiteral("sDescrizione"), QStringLiteral("Descrizione")},
                     {QStringLiteral("dPrezzo"), QStringLiteral("Prezzo")}};
    return f;
}

frmVociDiListino::frmVociDiListino(QWidget *parent)
    : RecordForm(spec(), parent)
{
    buildStockAndPicture();
    ui::FieldGridLayout::wrap(fieldLayout()); // fewer columns on a narrow screen
}

void frmVociDiListino::buildStockAndPicture()
{
    QGridLayout *grid = fieldLayout();
    QLabel *heading = addLabel(QStringLiteral("lblSubMagazzino"), QStringLiteral("Sub Magazzino"), QStringLiteral("Magazzino"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    grid->addWidget(heading, 6, 0, 1, 2);

    // The picture box beside the fields, the path's two buttons beside the path.
    imgImmagine = new QLabel(this);
    imgImmagine->setObjectName(QStringLiteral("imgImmagine"));
    imgImmagine->setFrameShape(QFrame::StyledPanel);
    imgImmagine->setFixedSize(180, 140);
    // The picture is stretched to fill the fixed 180 by 140 box, so its proportions are not kept:
    // a square picture looks wider than it is.
    imgImmagine->setScaledContents(true);
    imgImmagine->setStyleSheet(QStringLiteral("QLabel#imgImmagine { border: 1px solid #9aa7b4; background: white; }"));
    grid->addWidget(imgImmagine, 0, 4, 6, 2, Qt::AlignTop | Qt::AlignLeft);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    imgBtnApri = new ImageButton(QStringLiteral("Apri"), ImageButton::Size::Small, this, QStringLiteral("Apri"));
    imgBtnScan = new ImageButton(QStringLiteral("Scan"), ImageButton::Size::Small, this, QStringLiteral("Scan"));
    imgBtnInventario = new ImageButton(QStringLiteral("Inventario"), ImageButton::Size::Small, this, QStringLiteral("Inventario"));
    imgBtnStLista = new ImageButton(QStringLiteral("StLista"), ImageButton::Size::Small, this, QStringLiteral("Stampa"));
    for (ImageButton *b : {imgBtnApri, imgBtnScan})
        buttons->addWidget(b);
    buttons->addStretch(1);
    grid->addLayout(buttons, 10, 4, 1, 2);
    for (ImageButton *b : {imgBtnApri, imgBtnScan, imgBtnInventario, imgBtnStLista})
        frame().trackHover(b);

    // The class filter and the two list prints, above the grid.
    extraBand()->addWidget(addLabel(QStringLiteral("lblOrdClasse"), QStringLiteral("Classe")));
    cmbOrdClasse = new QComboBox(this);
    cmbOrdClasse->setObjectName(QStringLiteral("cmbOrdClasse"));
    cmbOrdClasse->setMinimumContentsLength(20);
    extraBand()->addWidget(cmbOrdClasse);
    extraBand()->addWidget(imgBtnInventario);
    extraBand()->addWidget(imgBtnStLista);
    extraBand()->addStretch(1);

    // activated is sent only for a choice made by the user, so setting the index in fnInit does
    // not run this. The new list may start at another row or hold none, hence the row and the
    // buttons are brought up to date after the source. While a record is being edited the list is
    // left alone.
    connect(cmbOrdClasse, &QComboBox::activated, this, [this] {
        if (Operation() != 0)
            return;
        fnSetRecordSource(dcMain, recordSource());
        showCurrentRow();
        fnSetButtons();
    });
    // A click with Shift, Ctrl or Alt held asks for the report designer instead of the plain
    // print. The prints pass that on to PrintCommand::run as the Shift modifier, whichever of the
    // three keys was held.
    auto designer = [](ImageButton *b) {
        return bool(b->clickModifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    };
    connect(imgBtnApri, &QAbstractButton::clicked, this, &frmVociDiListino::fnApri);
    connect(imgBtnScan, &QAbstractButton::clicked, this, &frmVociDiListino::fnAcquisisci);
    connect(imgBtnInventario, &QAbstractButton::clicked, this, [this, designer] { fnInventario(designer(imgBtnInventario)); });
    connect(imgBtnStLista, &QAbstractButton::clicked, this, [this, designer] { fnStampaLista(designer(imgBtnStLista)); });

    // The stock position follows what is typed into the stock and the minimum.
    for (const char *name : {"txtScorta1", "txtScorta2", "txtScorta3", "txtMinima"})
        if (QLineEdit *edit = line(name))
            connect(edit, &QLineEdit::textEdited, this, [this] {
                if (Operation() != 0)
                    showStockPosition();
            });
    // textChanged, unlike textEdited, also follows setText, so a path put in by fnApri or
    // fnAcquisisci shows its picture without a further call.
    if (QLineEdit *path = line("txtImmagine"))
        connect(path, &QLineEdit::textChanged, this, &frmVociDiListino::showPicture);
}

void frmVociDiListino::fnInit(const QVariant &argument)
{
    // The class filter before the listing.
    DataSource classes;
    if (fnSetRecordSource(classes, pricelist::classesSource()))
        fnFillComboFromRows(cmbOrdClasse, classes, QStringLiteral("IDClasse"), QStringLiteral("sDescrizione"));
    if (cmbOrdClasse->count() > 0)
        cmbOrdClasse->setCurrentIndex(0);
    RecordForm::fnInit(argument);
    // The rates by their names, so the two 0 % rates are told apart.
    m_vatRates = dcMain.connection() ? vatrates::readAll(*dcMain.connection()) : QList<vatrates::VatRate>();
    fnSetItemTexts(fieldControl(QStringLiteral("cmbAliquotaIVA")), vatrates::labels(m_vatRates));
}

// While browsing, the list is read again first, so that an item stored since the last read can be
// found, and the row reached is then shown. During a new or changed record both steps are left out
// and only the base search runs.
void frmVociDiListino::fnCallFindRecord(const QVariant &key)
{
    if (Operation() == 0)
        dcMain.refresh();
    RecordForm::fnCallFindRecord(key);
    if (Operation() == 0)
        showCurrentRow();
}

QString frmVociDiListino::recordSource() const
{
    return pricelist::itemsSource(cmbOrdClasse ? fnSelectedItemData(cmbOrdClasse) : 0, pricelist::ListOrder::ByName);
}

void frmVociDiListino::languageApplied(const core::LanguageSection &lang)
{
    const QString stock = labelText(QStringLiteral("Scorta"));
    for (int n = 0; n < 3; ++n)
        if (QLabel *label = fieldLabel(str(StockFields[n])))
            label->setText(stock + QLatin1Char(' ') + QString::number(n + 1));
    m_texts.warehouse = lang.text(QStringLiteral("Magazzino"), QStringLiteral("Magazzino"));
    m_texts.load = lang.text(QStringLiteral("Carico"), QStringLiteral("Carico"));
    m_pictureLabel = labelText(QStringLiteral("Immagine"));
    const QString find = fnButtonText(QStringLiteral("Cerca"));
    for (auto [name, key] : {std::pair{"imgBtnID", "Codice"}, {"imgBtnCodiceInterno", "Codice Interno"},
                             {"imgBtnDescrizione", "Descrizione"}})
        if (auto *b = findChild<ImageButton *>(str(name)))
            b->setToolTip(find + QStringLiteral(" [") + labelText(str(key)) + QLatin1Char(']'));
    imgBtnInventario->setToolTip(fnButtonText(QStringLiteral("Inventario")));
    imgBtnStLista->setToolTip(fnButtonText(QStringLiteral("Stampa")));
    imgBtnApri->setToolTip(fnButtonText(QStringLiteral("Apri")));
    imgBtnScan->setToolTip(fnButtonText(QStringLiteral("Acquisisci")));
}

QLineEdit *frmVociDiListino::line(const char *name) const
{
    // Gives null when the control found under that name is not a QLineEdit, as with the combos, so
    // names passed here must belong to single-line fields of spec().
    return qobject_cast<QLineEdit *>(fieldControl(str(name)));
}

QLineEdit *frmVociDiListino::stockPosition() const
{
    return line("txtSituazione");
}

qint32 frmVociDiListino::shownKey() const
{
    // A row being added counts as having no key and gives 0, the same as no row at all. fnValidate
    // leaves the item's own key out of the duplicate check on this basis, and the list prints use
    // it to return to the record.
    return dcMain.hasCurrent() && dcMain.editMode() != DataSource::EditMode::Adding
               ? dcMain.value(QStringLiteral("IDVoceDiListino")).toInt()
               : 0;
}

QWidget *frmVociDiListino::firstField() const
{
    return fieldControl(QStringLiteral("txtCodiceInterno"));
}

// ---- states --------------------------------------------------------------------------------------

void frmVociDiListino::fnSetButtons()
{
    // The base class sets its own buttons first, then the ones special to this form. Searches and
    // list prints need browsing and a record; the two picture buttons are the reverse and work
    // only while a record is open for writing, since they change the path field.
    RecordForm::fnSetButtons();
    const bool browse = Operation() == 0;
    const bool current = hasCurrentRecord();
    for (const char *name : {"imgBtnCodiceInterno", "imgBtnDescrizione"})
        if (auto *b = findChild<ImageButton *>(str(name)))
            b->setEnabled(browse && current);
    imgBtnInventario->setEnabled(browse && current);
    imgBtnStLista->setEnabled(browse && current);
    imgBtnApri->setEnabled(!browse);
    imgBtnScan->setEnabled(!browse);
}

void frmVociDiListino::fnLockFields()
{
    RecordForm::fnLockFields();
    cmbOrdClasse->setEnabled(Operation() == 0);
    // A stored item's stock changes only through the warehouse's movements; the minimum stays writable
    // but is shown on the same colour.
    const bool editing = Operation() == 2;
    // The stocks can be typed only into a new item, where Operation() is 1. While browsing they
    // are read-only but can still take the focus, for instance to copy a value; while editing they
    // cannot even be reached by Tab or a click.
    for (const char *name : StockFields)
        if (QLineEdit *edit = line(name)) {
            edit->setReadOnly(Operation() == 0 || editing);
            edit->setFocusPolicy(editing ? Qt::NoFocus : Qt::StrongFocus);
            // A style sheet that selects on a property is not evaluated again when the property
            // changes, so the style is removed and applied anew for the "locked" look to take
            // effect.
            edit->setProperty("locked", Operation() == 0 || editing);
            edit->style()->unpolish(edit);
            edit->style()->polish(edit);
        }
    for (const char *name : {"txtScorta1", "txtScorta2", "txtScorta3", "txtMinima"})
        if (QLineEdit *edit = line(name))
            edit->setStyleSheet(editing ? QStringLiteral("QLineEdit { background: palette(button); }") : QString());
}

void frmVociDiListino::currentRowShown()
{
    constexpr const char *Lists[] = {"cmbClasse", "cmbAliquotaIVA", "cmbUnitaDiMisura"};
    // The choices are noted each time a row is shown while browsing and put into the next new row.
    // If a noted key is no longer in its list, qMax turns an index of -1 into 0 and the first
    // entry is taken. When a stored row is being edited neither branch runs, so its own values
    // stay.
    if (dcMain.editMode() == DataSource::EditMode::Adding) {
        // Nuovo: the class, VAT rate and unit shown before go into the new row.
        for (int i = 0; i < 3; ++i)
            if (auto *combo = qobject_cast<QComboBox *>(fieldControl(str(Lists[i]))))
                combo->setCurrentIndex(qMax(0, fnIndexOfItemData(combo, m_lastLists[i])));
    } else if (Operation() == 0) {
        for (int i = 0; i < 3; ++i)
            if (auto *combo = qobject_cast<QComboBox *>(fieldControl(str(Lists[i]))))
                m_lastLists[i] = combo->currentData().toInt();
    }
    // Neither follows from the field signals alone: textEdited is not sent when a row is loaded,
    // and textChanged stays silent when the next row has the same picture path.
    showStockPosition();
    showPicture();
}

void frmVociDiListino::showStockPosition()
{
    QLineEdit *position = stockPosition();
    if (!position)
        return;
    // While browsing, the position comes from the stored row; while a record is being written,
    // from the text in the fields, with empty or unreadable text as 0. Typed stocks 5, 3 and empty
    // with a minimum of 10 give -2, shown in red. A position of exactly 0 stays black.
    double value = 0;
    if (Operation() == 0) {
        value = dcMain.hasCurrent() ? stockPositionOf(dcMain) : 0;
    } else {
        for (const char *name : StockFields)
            value += numberIn(line(name)->text()).value_or(0);
        value -= numberIn(line("txtMinima")->text()).value_or(0);
    }
    // Without a current row while browsing the text is left as the base class set it, and as the
    // value is then 0 the colour returns to black.
    if (Operation() != 0 || dcMain.hasCurrent())
        position->setText(values::formatNumber(value));
    m_red = value < 0 && !position->text().isEmpty();
    position->setStyleSheet(m_red ? QStringLiteral("QLineEdit { color: red; }") : QStringLiteral("QLineEdit { color: black; }"));
}

void frmVociDiListino::showPicture()
{
    // A path that is empty, names no file or cannot be decoded leaves the pixmap null, which
    // empties the box, so the picture of the row shown before does not stay behind.
    const QString path = line("txtImmagine")->text().trimmed();
    QPixmap picture;
    if (!path.isEmpty() && QFileInfo(path).isFile())
        picture.load(path);
    if (picture.isNull())
        imgImmagine->clear();
    else
        imgImmagine->setPixmap(picture);
}

// ---- Salva ---------------------------------------------------------------------------------------

bool frmVociDiListino::fnValidate()
{
    // Trimmed, then the description, the class and the numbers in the framework's order.
    if (!RecordForm::fnValidate())
        return false;
    const ConnectionPtr connection = dcMain.connection();
    if (!connection) {
        fnMessage(QString::fromLatin1(msg::NonRiuscita), windowTitle(), this);
        return false;
    }
    const pricelist::ItemLookup lookup(*connection);
    const qint32 own = Operation() == 2 ? shownKey() : 0;
    const struct {
        const char *control;
        const char *label;
        qint32 (pricelist::ItemLookup::*other)(const QString &, qint32) const;
    } codes[] = {{"txtCodiceInterno", "Codice Interno", &pricelist::ItemLookup::otherWithInternalCode},
                 {"txtCodiceABarre", "Codice a Barre", &pricelist::ItemLookup::otherWithBarcode}};
    for (const auto &c : codes) {
        QLineEdit *edit = line(c.control);
        const qint32 other = (lookup.*c.other)(edit->text(), own);
        if (other < 0) {
            fnMessage(QString::fromLatin1(msg::NonRiuscita), windowTitle(), this);
            return false;
        }
        if (other > 0) {
            // The title names the item that has the code, so that it can be found.
            QString holder;
            if (const auto item = lookup.byKey(other))
                holder = QStringLiteral(" - ") + item->description;
            fnMessage(QString::fromLatin1(msg::RecordDuplicato),
                      labelText(str(c.label)) + QStringLiteral(" - ") + edit->text() + holder, this);
            edit->setFocus();
            return false;
        }
    }
    // A picture path typed or chosen must name a picture that can be read.
    QLineEdit *path = line("txtImmagine");
    const QString stored = Operation() == 2 ? dcMain.value(QStringLiteral("sImmagine")).toString() : QString();
    if (!path->text().isEmpty() && path->text() != stored && !isReadablePicture(path->text())) {
        fnMessage(QString::fromLatin1(msg::FormatoDati), m_pictureLabel + QStringLiteral(" - ") + path->text(), this);
        path->setFocus();
        return false;
    }
    // Stock and minimum left empty are stored as 0: the stock is summed and moved by the archive, where
    // an empty value would stay empty.
    for (const char *name : {"txtScorta1", "txtScorta2", "txtScorta3", "txtMinima"})
        if (line(name)->text().isEmpty())
            line(name)->setText(QStringLiteral("0"));
    // Items of the class without stock keep none.
    auto *classes = qobject_cast<QComboBox *>(fieldControl(QStringLiteral("cmbClasse")));
    if (classes && classes->currentData().toInt() == pricelist::ClassWithoutStock) {
        for (const char *name : {"txtScorta1", "txtScorta2", "txtScorta3", "txtMinima"})
            line(name)->setText(QStringLiteral("0"));
        showStockPosition();
    }
    return true;
}

bool frmVociDiListino::writeDetails(forms::RecordSave &save, Connection &connection, qint32 key)
{
    // The codes checked by Salva, checked again under the save's write lock: another workstation may
    // have stored one of them since.
    const pricelist::ItemLookup lookup(connection);
    if (lookup.otherWithInternalCode(dcMain.value(QStringLiteral("sCodiceInterno")).toString(), key) != 0
        || lookup.otherWithBarcode(dcMain.value(QStringLiteral("sCodiceABarre")).toString(), key) != 0)
        return false;
    if (!save.adding())
        return true;
    // The stock typed into a new item, already in its row: one load movement per warehouse.
    warehouse::StockMovements movements(connection);
    const warehouse::MoveResult result = movements.logInitialStock(key, m_texts, QDate::currentDate());
    return result == warehouse::MoveResult::Done || result == warehouse::MoveResult::NoStock;
}

// ---- picture -------------------------------------------------------------------------------------

QString frmVociDiListino::pictureFilter()
{
    return fnPictureFilter();
}

void frmVociDiListino::fnApri()
{
    if (Operation() == 0)
        return;
    const QString chosen = fnOpenFile(this, pictureFilter(), AppSettings.ProgramFolder);
    if (chosen.isEmpty())
        return;
    // The filter offers kinds of file, such as metafiles, that Qt reads only with a fitting image
    // plugin, so the choice is tested at once and refused before it reaches the field. fnValidate
    // repeats the test at Salva, which also covers a path typed by hand.
    if (!isReadablePicture(chosen)) {
        fnMessage(QString::fromLatin1(msg::FormatoDati), m_pictureLabel + QStringLiteral(" - ") + chosen, this);
        return;
    }
    line("txtImmagine")->setText(chosen);
}

void frmVociDiListino::fnAcquisisci()
{
    if (Operation() == 0)
        return;
    // Asked before the file name, so that a missing scanner is told at once rather than after the
    // save dialog.
    if (!ui::system::ScannerService::instance().isAvailable()) {
        fnMessage(QString::fromLatin1(msg::NonRiuscita), fnButtonText(QStringLiteral("Acquisisci")), this);
        return;
    }
    const QString jpeg = fnAcquireScan(this);
    if (jpeg.isEmpty())
        return; // cancelled or failed: the path stays as it was
    line("txtImmagine")->setText(jpeg);
}

// ---- searches ------------------------------------------------------------------------------------

void frmVociDiListino::fnFieldButton(const QString &name)
{
    // The names are those given to actionButton() in spec(); a name that matches neither is
    // ignored.
    if (name == QLatin1String("CodiceInterno"))
        fnSearch(QStringLiteral("sCodiceInterno"), frmCerca::Text);
    else if (name == QLatin1String("Descrizione"))
        fnSearch(QStringLiteral("sDescrizione"), frmCerca::Text);
}

void frmVociDiListino::fnSearch(const QString &field, int valueType)
{
    if (Operation() != 0 || !hasCurrentRecord())
        return;
    // The dialog gets the form, the table, the key field and the field to search before fnInit
    // starts it. It lives on the stack and is modal, so it is gone when this method returns.
    frmCerca search(this);
    search.SourceForm = this;
    search.SearchTable = QStringLiteral("tblVociDiListino");
    search.MainField = QStringLiteral("IDVoceDiListino");
    search.SearchField = field;
    search.ValType = valueType;
    search.fnInit();
    search.exec();
}

// ---- prints --------------------------------------------------------------------------------------

pricelist::ItemPrintNames frmVociDiListino::printNames() const
{
    // The texts the combos show, first entry of a key first, as the fields show them.
    auto namesOf = [this](const char *combo) {
        QHash<qint32, QString> names;
        if (auto *list = qobject_cast<QComboBox *>(fieldControl(str(combo))))
            for (int i = list->count() - 1; i >= 0; --i)
                names.insert(list->itemData(i).toInt(), list->itemText(i));
        return names;
    };
    pricelist::ItemPrintNames names{namesOf("cmbClasse"), namesOf("cmbUnitaDiMisura"), namesOf("cmbAliquotaIVA"), {}};
    for (auto rate = m_vatRates.crbegin(); rate != m_vatRates.crend(); ++rate)
        names.vatPercents.insert(rate->key, rate->percent);
    return names;
}

void frmVociDiListino::fnPrint(bool designer)
{
    if (!dcMain.hasCurrent())
        return;
    reports::PrintCommand command(formSpec().reportFile, QString::fromLatin1(reports::printtable::VociDiListino),
                                  QStringLiteral("VOC"));
    if (!command.begin())
        return;
    QVariantHash row = pricelist::itemPrintColumns(dcMain, dcMain.position(), true, printNames());
    row.insert(QStringLiteral("Situazione"), stockPositionOf(dcMain));
    row.insert(QStringLiteral("Note"), dcMain.value(QStringLiteral("sNote")));
    command.addRow(row);
    command.run(designer ? Qt::ShiftModifier : Qt::NoModifier, this);
}

void frmVociDiListino::fnInventario(bool designer)
{
    if (Operation() != 0 || !hasCurrentRecord())
        return;
    const qint32 shown = shownKey();
    reports::PrintCommand command(QStringLiteral("inventario.lst"), QString::fromLatin1(reports::printtable::VociDiListino),
                                  QStringLiteral("VOC"));
    // The value of the stock held, for the header: price times the quantity in the three warehouses.
    double value = 0;
    QList<QVariantHash> rows;
    const pricelist::ItemPrintNames names = printNames();
    for (int row = 0; row < dcMain.recordCount(); ++row) {
        if (dcMain.rowValue(row, QStringLiteral("IDClasse")).toInt() == pricelist::ClassWithoutStock)
            continue;
        rows << pricelist::itemPrintColumns(dcMain, row, true, names);
        value += rows.last().value(QStringLiteral("Prezzo")).toDouble() * rows.last().value(QStringLiteral("Situazione")).toDouble();
    }
    reports::HeaderValues header;
    header.numbers[0] = value;
    header.dates[0] = QDate::currentDate();
    if (!command.begin(header))
        return;
    for (const QVariantHash &row : std::as_const(rows))
        command.addRow(row);
    fnCallFindRecord(shown);
    command.run(designer ? Qt::ShiftModifier : Qt::NoModifier, this);
}

void frmVociDiListino::fnStampaLista(bool designer)
{
    if (Operation() != 0 || !hasCurrentRecord())
        return;
    const qint32 shown = shownKey();
    reports::PrintCommand command(QStringLiteral("listino.lst"), QString::fromLatin1(reports::printtable::VociDiListino),
                                  QStringLiteral("VOC"));
    reports::HeaderValues header;
    header.dates[0] = QDate::currentDate();
    if (!command.begin(header))
        return;
    const pricelist::ItemPrintNames names = printNames();
    for (int row = 0; row < dcMain.recordCount(); ++row)
        command.addRow(pricelist::itemPrintColumns(dcMain, row, false, names));
    fnCallFindRecord(shown);
    command.run(designer ? Qt::ShiftModifier : Qt::NoModifier, this);
}

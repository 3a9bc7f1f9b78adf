#include "ui/pickers/ListHelpers.h"

#include "archive/DataSource.h"
#include "base/Values.h"
#include "ui/MessageService.h"
#include "core/ValueHelpers.h"
#include "ui/pickers/ComboRowsModel.h"
#include "ui/pickers/ItemDataIndex.h"
#include "ui/pickers/TreeKeyIndex.h"

#include <QComboBox>
#include <QDate>
#include <QListView>
#include <QListWidget>
#include <QLocale>
#include <QTime>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The error numbers and texts the helpers report, as the platform's run-time errors are shown.
constexpr int ErrInvalidArgument = 5;
constexpr int ErrOverflow = 6;
constexpr int ErrDivisionByZero = 11;

QString errorText(int number)
{
    switch (number) {
    case ErrInvalidArgument:
        return QStringLiteral("Chiamata di routine o argomento non validi.");
    case ErrOverflow:
        return QStringLiteral("Overflow.");
    case ErrDivisionByZero:
        return QStringLiteral("Divisione per zero.");
    default:
        return QStringLiteral("Errore imprevisto.");
    }
}

void showError(int number)
{
    ui::showMessageBox(QStringLiteral("[ %1 ]").arg(number), errorText(number), ui::MessageIcon::Critical);
}

// The text a field value shows in a list: dates as dd/mm/yyyy, numbers in the user's notation.
QString displayText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return values::formatDate(value.toDate());
    case QMetaType::QTime:
        return values::formatTime(value.toTime());
    case QMetaType::Double:
        return values::formatNumber(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return value.toString();
    }
}

// Compares by number first and by text only when either side is not numeric, so a field holding
// the text "01" equals the number 1, and "m" equals "M". A null equals nothing but another null;
// without the first test a null would reach the conversions and could be compared as an empty
// text.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    bool okA = false;
    bool okB = false;
    const double x = a.toDouble(&okA);
    const double y = b.toDouble(&okB);
    if (okA && okB)
        return x == y;
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}

QString makeKey(const std::function<bool(const QString &)> &used, const QString &prefix, const QString &level, qint64 first,
                qint64 second)
{
    constexpr qint64 maxNumber = 99999999;
    if (prefix.size() != 3 || level.size() != 2 || first < 0 || second < 0 || first > maxNumber
        || second > maxNumber) {
        showError(first > maxNumber || second > maxNumber ? ErrOverflow : ErrInvalidArgument);
        return QString();
    }
    // Written digit by digit: a list of thousands of rows asks for a key per row.
    QString key(ui::ItemKeyLength, QLatin1Char('0'));
    QChar *out = key.data();
    std::copy(prefix.cbegin(), prefix.cend(), out);
    std::copy(level.cbegin(), level.cend(), out + 3);
    const auto writeDigits = [](QChar *end, qint64 value) {
        for (; value > 0; value /= 10)
            *--end = QLatin1Char(char('0' + value % 10));
    };
    writeDigits(out + 13, first);
    writeDigits(out + 21, second);
    for (int counter = 1; counter <= 9999; ++counter) {
        out = key.data();
        std::fill(out + 21, out + 25, QLatin1Char('0'));
        writeDigits(out + 25, counter);
        if (!used(key))
            return key;
    }
    showError(ErrOverflow);
    return QString();
}

// Qt sizes a combo by shaping the text of every entry to find the widest: for a list of the archive's
// people that is most of a window's opening. A combo of more entries than this is sized instead by a number
// of characters, the length of the longest of its first entries (or the length the window asked for), and
// its drop-down list lays its rows out as rows of one height.
constexpr int MeasuredEntries = 500;

void sizeWithoutMeasuring(QComboBox *combo)
{
    const auto policy = combo->sizeAdjustPolicy();
    if (policy != QComboBox::AdjustToContents && policy != QComboBox::AdjustToContentsOnFirstShow)
        return;
    if (combo->minimumContentsLength() == 0) {
        qsizetype longest = 1;
        for (int i = 0; i < MeasuredEntries; ++i)
            longest = std::max(longest, combo->itemText(i).size());
        combo->setMinimumContentsLength(int(longest));
    }
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (auto *view = qobject_cast<QListView *>(combo->view()))
        view->setUniformItemSizes(true);
}

} // namespace

void fnSetItemTexts(QWidget *list, const QHash<qint32, QString> &texts)
{
    auto *combo = qobject_cast<QComboBox *>(list);
    auto *listBox = qobject_cast<QListWidget *>(list);
    if (!combo && !listBox)
        return;
    const QSignalBlocker block(list);
    const int count = combo ? combo->count() : listBox->count();
    for (int i = 0; i < count; ++i) {
        const QVariant data = combo ? combo->itemData(i, ui::ItemDataRole) : listBox->item(i)->data(ui::ItemDataRole);
        const auto text = texts.constFind(data.toInt());
        if (data.toInt() == 0 || text == texts.constEnd())
            continue;
        if (combo)
            combo->setItemText(i, *text);
        else
            listBox->item(i)->setText(*text);
    }
}

void fnFillCombo(QWidget *list, DataSource &dataSource, const QString &keyField, const QString &displayFields,
                 int selectKey, const QString &selectText, const QString &filterField, const QVariant &filterValue,
                 bool addEmpty)
{
    if (!qobject_cast<QComboBox *>(list) && !qobject_cast<QListWidget *>(list))
        return;
    dataSource.refresh();
    fnFillComboFromRows(list, dataSource, keyField, displayFields, selectKey, selectText, filterField, filterValue,
                        addEmpty);
}

void fnFillComboFromRows(QWidget *list, const DataSource &dataSource, const QString &keyField,
                         const QString &displayFields, int selectKey, const QString &selectText,
                         const QString &filterField, const QVariant &filterValue, bool addEmpty)
{
    auto *combo = qobject_cast<QComboBox *>(list);
    auto *listBox = qobject_cast<QListWidget *>(list);
    if (!combo && !listBox)
        return;

    const QSignalBlocker blockList(list);
    const bool updates = list->updatesEnabled();
    list->setUpdatesEnabled(false);
    if (listBox)
        listBox->clear();

    QStringList texts;
    QVariantList keys;
    // Whole-number keys are item data as numbers (0 for the empty entry); text keys (the sex list's M
    // and F) as texts (an empty text for the empty entry).
    const FieldKind keyKind = dataSource.fieldKind(keyField);
    const bool textKeys = keyKind == FieldKind::Text || keyKind == FieldKind::Memo;
    if (addEmpty) {
        texts << QString();
        keys << (textKeys ? QVariant(QString()) : QVariant(0));
    }

    const QStringList names = displayFields.split(QLatin1Char('&'));
    QVector<int> columns;
    columns.reserve(names.size());
    for (const QString &name : names)
        columns << (name.trimmed().isEmpty() ? -1 : dataSource.fieldIndex(name.trimmed()));
    const int keyColumn = dataSource.fieldIndex(keyField);
    const int filterColumn = filterField.isEmpty() ? -1 : dataSource.fieldIndex(filterField);
    const bool filtered = !filterField.isEmpty();

    const int rowCount = dataSource.recordCount();
    texts.reserve(texts.size() + rowCount);
    keys.reserve(keys.size() + rowCount);
    for (int r = 0; r < rowCount; ++r) {
        const auto cell = [&dataSource, r](int column) { return dataSource.cell(r, column); };
        if (filtered && (filterColumn < 0 || !sameValue(cell(filterColumn), filterValue)))
            continue;
        QString text;
        for (int i = 0; i < columns.size(); ++i) {
            const QString value = columns[i] < 0 ? QString() : displayText(cell(columns[i]));
            if (i == 0)
                text = value;
            else if (i == 1) {
                if (!names[1].trimmed().isEmpty())
                    text += QLatin1Char(' ') + value;
            } else if (!names[i].trimmed().isEmpty())
                text += QStringLiteral(" [") + value + QLatin1Char(']');
        }
        texts << text;
        if (textKeys)
            keys << (keyColumn < 0 ? QString() : cell(keyColumn).toString());
        else
            keys << (keyColumn < 0 ? 0 : cell(keyColumn).toInt());
    }

    if (combo) {
        // The texts and keys as they are, in a model of two arrays rather than an item object per entry.
        auto *model = qobject_cast<ComboRowsModel *>(combo->model());
        if (!model) {
            model = new ComboRowsModel(combo);
            combo->setModel(model);
        }
        const qsizetype count = texts.size();
        model->setRows(std::move(texts), std::move(keys));
        if (count > MeasuredEntries)
            sizeWithoutMeasuring(combo);
        combo->setCurrentIndex(-1);
    } else {
        const bool sorting = listBox->isSortingEnabled();
        listBox->setSortingEnabled(false);
        listBox->addItems(texts);
        for (int i = 0; i < keys.size(); ++i)
            listBox->item(i)->setData(ui::ItemDataRole, keys[i]);
        listBox->setSortingEnabled(sorting);
        if (sorting)
            listBox->sortItems(Qt::AscendingOrder);
        listBox->setCurrentRow(-1);
        listBox->clearSelection();
    }

    int index = selectKey != 0 ? fnIndexOfItemData(list, selectKey) : -1;
    if (index >= 0) {
        if (combo)
            combo->setCurrentIndex(index);
        else
            listBox->setCurrentRow(index);
    } else if (!selectText.isEmpty()) {
        fnSelectText(list, selectText);
    }
    list->setUpdatesEnabled(updates);
}

int fnSelectText(QWidget *list, const QString &text)
{
    if (auto *combo = qobject_cast<QComboBox *>(list)) {
        const int index = combo->findText(text, Qt::MatchStartsWith);
        if (index >= 0)
            combo->setCurrentIndex(index);
        return index;
    }
    if (auto *listBox = qobject_cast<QListWidget *>(list)) {
        QAbstractItemModel *model = listBox->model();
        // An empty model has no valid index at row 0 from which the search could start.
        if (model->rowCount() == 0)
            return -1;
        // Starts at row 0 and stops after one hit. MatchStartsWith without MatchCaseSensitive
        // ignores case, as findText does for the combo.
        const QModelIndexList hits =
            model->match(model->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchStartsWith);
        if (hits.isEmpty())
            return -1;
        listBox->setCurrentRow(hits.first().row());
        return hits.first().row();
    }
    return -1;
}

int fnSelectedItemData(QWidget *list)
{
    if (auto *combo = qobject_cast<QComboBox *>(list))
        return combo->currentIndex() < 0 ? 0 : combo->currentData(ui::ItemDataRole).toInt();
    if (auto *listBox = qobject_cast<QListWidget *>(list)) {
        QListWidgetItem *item = listBox->currentItem();
        // In a list box the current item can be unselected, for instance after a deselection, so
        // it counts only when it is selected as well. Otherwise the first selected item is used.
        if (!item || !item->isSelected()) {
            const auto selected = listBox->selectedItems();
            item = selected.isEmpty() ? nullptr : selected.first();
        }
        return item ? item->data(ui::ItemDataRole).toInt() : 0;
    }
    return 0;
}

int fnIndexOfItemData(QWidget *list, int key)
{
    if (auto *combo = qobject_cast<QComboBox *>(list))
        return ItemDataIndex::of(combo->model(), combo->modelColumn(), ItemDataIndex::Match::Exact,
                                 combo->rootModelIndex())
            .row(key);
    if (auto *listBox = qobject_cast<QListWidget *>(list))
        return ItemDataIndex::of(listBox->model(), 0, ItemDataIndex::Match::Converted).row(key);
    return -1;
}

QString fnTextOfItemData(QWidget *list, int key)
{
    const int index = fnIndexOfItemData(list, key);
    if (index < 0)
        return QString();
    if (auto *combo = qobject_cast<QComboBox *>(list))
        return combo->itemText(index);
    // The cast needs no test: an index of 0 or more comes only from a combo or a list box, and the
    // combo has returned above.
    return qobject_cast<QListWidget *>(list)->item(index)->text();
}

void fnCheckMatching(QWidget *sourceList, QWidget *multiList)
{
    auto *target = qobject_cast<QListWidget *>(multiList);
    if (!target)
        return;
    QList<int> keys;
    if (auto *combo = qobject_cast<QComboBox *>(sourceList)) {
        for (int i = 0; i < combo->count(); ++i)
            keys << combo->itemData(i, ui::ItemDataRole).toInt();
    } else if (auto *listBox = qobject_cast<QListWidget *>(sourceList)) {
        for (int i = 0; i < listBox->count(); ++i)
            keys << listBox->item(i)->data(ui::ItemDataRole).toInt();
    } else {
        return;
    }
    // The first item of the target for each key.
    QHash<int, QListWidgetItem *> first;
    first.reserve(target->count());
    // Runs from the last row to the first because insert replaces an earlier entry; with the same
    // key in rows 2 and 5, row 2 is written last and wins.
    for (int i = target->count() - 1; i >= 0; --i)
        first.insert(target->item(i)->data(ui::ItemDataRole).toInt(), target->item(i));
    for (const int key : keys) {
        QListWidgetItem *item = first.value(key);
        if (!item)
            continue;
        // An item has a check state only if one was set on it, so this tells check-box items from
        // plain ones. Nothing is cleared here: items already checked stay checked.
        if (item->data(Qt::CheckStateRole).isValid())
            item->setCheckState(Qt::Checked);
        else
            item->setSelected(true);
    }
}

void fnFillLetters(QComboBox *combo, bool withDigits)
{
    if (!combo)
        return;
    const QSignalBlocker block(combo);
    combo->clear();
    // addItem stores its data under Qt::UserRole, which is the value of ItemDataRole, so the other
    // functions can read it. Each entry's data equals its row: "A" is 1, "Z" 26, "0" 27 and "9"
    // 36.
    combo->addItem(QString(), 0);
    for (int i = 0; i < 26; ++i)
        combo->addItem(QString(QChar(u'A' + i)), i + 1);
    if (withDigits)
        for (int i = 0; i < 10; ++i)
            combo->addItem(QString(QChar(u'0' + i)), 27 + i);
    combo->setCurrentIndex(-1);
}

QString fnListKey(QTreeWidget *listView, const QString &prefix, const QString &level, qint64 firstNumber,
                  qint64 secondNumber)
{
    return makeKey(
        [listView](const QString &key) { return listView && TreeKeyIndex::of(listView).contains(key, true); },
        prefix, level, firstNumber, secondNumber);
}

QString fnTreeKey(QTreeWidget *tree, const QString &prefix, const QString &level, qint64 firstNumber,
                  qint64 secondNumber)
{
    return makeKey([tree](const QString &key) { return tree && TreeKeyIndex::of(tree).contains(key, false); },
                   prefix, level, firstNumber, secondNumber);
}

QString fnItemKey(const QTreeWidgetItem *item)
{
    return item ? item->data(0, ui::ItemKeyRole).toString() : QString();
}

void fnSetItemKey(QTreeWidgetItem *item, const QString &key)
{
    if (item)
        item->setData(0, ui::ItemKeyRole, key);
}

QTreeWidgetItem *fnFindItemByKey(QTreeWidget *tree, const QString &key)
{
    return tree && !key.isEmpty() ? TreeKeyIndex::of(tree).find(key) : nullptr;
}

bool fnListHasSelection(const QTreeWidget *listView)
{
    return listView && listView->topLevelItemCount() > 0 && !listView->selectedItems().isEmpty();
}

bool fnTreeHasSelection(const QTreeWidget *tree)
{
    return fnListHasSelection(tree);
}

int fnKeyId(const QString &key, bool second)
{
    // 21 characters are prefix, level and both numbers (3 + 2 + 8 + 8), so the key is accepted
    // even without its counter.
    if (key.size() < 21)
        return 0;
    bool ok = false;
    // The first number starts at offset 5 and the second at 13. "ANA0000000012000000000001" gives
    // 12 and, with second set, 0. Eight digits fit in an int.
    const int value = key.mid(second ? 13 : 5, 8).toInt(&ok);
    return ok ? value : 0;
}

bool fnIsTopNode(const QString &key)
{
    // The level follows the three-character prefix. A text too short to hold it gives something
    // other than "00" and so counts as not top.
    return key.mid(3, 2) == QLatin1String("00");
}

bool fnIsTopNode(const QTreeWidgetItem *node)
{
    return node && fnIsTopNode(fnItemKey(node));
}

double fnColumnSum(const QTreeWidget *listView, int column, int secondColumn, const QString &op)
{
    if (!listView)
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < listView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = listView->topLevelItem(i);
        const double value = fnToNumber(item->text(column));
        if (secondColumn == -1) {
            sum += value;
            continue;
        }
        const double other = fnToNumber(item->text(secondColumn));
        if (op == QLatin1String("+"))
            sum += value + other;
        else if (op == QLatin1String("-"))
            sum += value - other;
        else if (op == QLatin1String("*"))
            sum += value * other;
        else if (op == QLatin1String("/")) {
            // Ends the whole sum, dropping what was already added, so the caller gets 0 and not a
            // partial total.
            if (other == 0.0) {
                showError(ErrDivisionByZero);
                return 0.0;
            }
            sum += value / other;
        }
    }
    return sum;
}

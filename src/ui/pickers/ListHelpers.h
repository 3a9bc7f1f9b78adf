#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <Qt>

class DataSource;
class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// Helpers for combo boxes, list boxes, list views and trees.
//
// "List" arguments are a QComboBox or a QListWidget (anything else gives the neutral answer). Every item
// that stands for an archive row carries the row's key as its item data (role ItemDataRole, an int), 0
// for the empty entry.
//
// List views and trees are QTreeWidgets (a list view is a QTreeWidget whose items are all top-level).
// Their items carry a 25-character key (role ItemKeyRole on column 0) built by fnListKey / fnTreeKey:
//   prefix (3) + level (2) + first number (8 digits) + second number (8 digits) + counter (4 digits),
// for example "ANA" "00" "00000012" "00000000" "0001".

namespace ui {
inline constexpr int ItemDataRole = Qt::UserRole;     // combo and list items: the row's key
inline constexpr int ItemKeyRole = Qt::UserRole + 100; // list-view items and tree nodes: the unique key
inline constexpr int ItemKeyLength = 25;
}

// Fills `list` from the rows of `dataSource` (refreshed first): the item text is the first display field,
// then the second after a space (when its name is given), then each further field as " [value]";
// `displayFields` names them joined by "&" ("sCognomeRS&sNome&IDAnagrafica" gives "Rossi Mario [12]").
// Rows whose `filterField` differs from `filterValue` are skipped (no filter when the field is empty).
// The item data is the row's `keyField`. With `addEmpty` an empty entry (item data 0) comes first.
// Afterwards the item carrying `selectKey` is selected (when not 0 and present), else the first item
// starting with `selectText` (when given), else nothing. No signals are emitted while filling, and none for
// the final selection: a caller that reacts to the choice does so itself.
// A combo of many entries (more than a few hundred) is sized by the length of its first entries in
// characters rather than by measuring every entry, and its drop-down rows are of one height.
void fnFillCombo(QWidget *list, DataSource &dataSource, const QString &keyField, const QString &displayFields,
                 int selectKey = 0, const QString &selectText = QString(), const QString &filterField = QString(),
                 const QVariant &filterValue = QVariant(), bool addEmpty = true);
// The same from the rows `dataSource` holds, as last read (for a record source that was just read).
void fnFillComboFromRows(QWidget *list, const DataSource &dataSource, const QString &keyField,
                         const QString &displayFields, int selectKey = 0, const QString &selectText = QString(),
                         const QString &filterField = QString(), const QVariant &filterValue = QVariant(),
                         bool addEmpty = true);

// Gives the items of `list` whose item data is a key of `texts` that text (the VAT rates' names after a
// fill by percentage); other items, the selection and the order stay as they are. No signals.
void fnSetItemTexts(QWidget *list, const QHash<qint32, QString> &texts);

// Selects the first item whose text begins with `text` (without regard to case, from the top) and returns
// its index; -1 (selection unchanged) when none does or `list` is neither a combo nor a list box.
int fnSelectText(QWidget *list, const QString &text);

// The item data of the selected item (the current one of a combo), 0 when nothing is selected.
int fnSelectedItemData(QWidget *list);

// The index of the first item whose item data is `key`; -1 when none or not a combo or list box.
int fnIndexOfItemData(QWidget *list, int key);

// The text of the first item whose item data is `key`; empty when none.
QString fnTextOfItemData(QWidget *list, int key);

// For every item of `sourceList`, checks the first item of `multiList` with the same item data (its check
// box when the items show one, else its selection).
void fnCheckMatching(QWidget *sourceList, QWidget *multiList);

// Empties `combo` and fills it with an empty entry (0), "A" to "Z" (1 to 26) and, with `withDigits`,
// "0" to "9" (27 to 36).
void fnFillLetters(QComboBox *combo, bool withDigits = false);

// A new key for a list view (top-level items) or a tree (every node), unique among the keys its items
// carry. `prefix` is three characters, `level` two, the numbers 0 to 99999999. Bad arguments or an
// exhausted counter show an error box titled "[ number ]" and give an empty key.
QString fnListKey(QTreeWidget *listView, const QString &prefix, const QString &level, qint64 firstNumber,
                  qint64 secondNumber = 0);
QString fnTreeKey(QTreeWidget *tree, const QString &prefix, const QString &level, qint64 firstNumber,
                  qint64 secondNumber = 0);

// The key an item carries, and giving it one.
QString fnItemKey(const QTreeWidgetItem *item);
void fnSetItemKey(QTreeWidgetItem *item, const QString &key);
// The item carrying `key` (searched through every node); null when none.
QTreeWidgetItem *fnFindItemByKey(QTreeWidget *tree, const QString &key);

// True when there are items and one is selected.
bool fnListHasSelection(const QTreeWidget *listView);
bool fnTreeHasSelection(const QTreeWidget *tree);

// The first number of a key, or the second with `second`; 0 for a text that is not such a key.
int fnKeyId(const QString &key, bool second = false);

// True when the node's (or key's) level is "00".
bool fnIsTopNode(const QTreeWidgetItem *node);
bool fnIsTopNode(const QString &key);

// Sums `column` of every top-level item, read with fnToNumber. With `secondColumn` -1 the values are added
// as they are; otherwise each is combined with the item's `secondColumn` by `op` ("+", "-", "*", "/") and
// the result added (another operator adds nothing). A division by zero shows an error box titled
// "[ 11 ]" and gives 0.
double fnColumnSum(const QTreeWidget *listView, int column, int secondColumn = -1, const QString &op = QString());

#pragma once

#include "archive/CompactRows.h"
#include "archive/Connection.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

// A window's record set over a table or a single-table SELECT: the rows read at the last refresh, a
// current row, an edit buffer, and writing back through the table's key.
class DataSource : public QObject
{
    Q_OBJECT
public:
    enum class EditMode { None, Editing, Adding };
    // Why the last update() or deleteCurrent() wrote nothing.
    enum class WriteError {
        None,
        Failed,    // the engine refused (lastErrorText() says why), or there was nothing to write
        Changed,   // another workstation changed the row since it was read
        Deleted,   // the row is no longer in the archive
        Duplicate, // the key or another unique value is already taken
    };

    explicit DataSource(QObject *parent = nullptr);
    ~DataSource() override;

    void setConnection(ConnectionPtr connection);
    ConnectionPtr connection() const { return m_connection; }

    // A table name, or a SELECT statement (optionally with ORDER BY).
    void setRecordSource(const QString &source);
    QString recordSource() const { return m_source; }
    // The table the rows are written back to, and its key field.
    QString tableName() const { return m_table; }
    QString keyField() const { return m_keyField; }

    // The window whose rows these are, as the activity register names it (archive/AuditTrail.h). Every
    // row the data source adds, changes or deletes in a table of the practice archive is recorded in the
    // register inside the same transaction; with a window set, opening a chart, a prescription or an
    // X-ray (its row becoming current) is recorded as a read.
    void setAuditWindow(const QString &window);
    QString auditWindow() const { return m_auditWindow; }

    // Re-runs the record source; the current row becomes the first one. False on error (rows emptied).
    bool refresh();

    int recordCount() const { return m_rows.rowCount(); }
    int position() const { return m_position; } // -1 when there is no current row
    bool bof() const;
    bool eof() const;
    bool hasCurrent() const { return m_position >= 0 && m_position < m_rows.rowCount(); }

    void moveFirst();
    void movePrevious(); // may leave the set (BOF)
    void moveNext();     // may leave the set (EOF)
    void moveLast();
    void moveTo(int row);

    QStringList fieldNames() const;
    int fieldIndex(const QString &field) const;
    FieldKind fieldKind(const QString &field) const;
    const QVector<ColumnInfo> &columns() const { return m_columns; }
    // The value of a cell by column index (see fieldIndex()), as read; null out of range.
    QVariant cell(int row, int column) const { return m_rows.value(row, column); }
    // Every row decoded: a slow copy, for callers that have not moved to cell() or rowValue().
    QVector<QVector<QVariant>> rows() const;
    // The memory the rows take (the compact buffer and the row starts).
    qsizetype rowBytes() const { return m_rows.bytes(); }

    // The value of the current row (the edit buffer's while editing or adding).
    QVariant value(const QString &field) const;
    QVariant rowValue(int row, const QString &field) const;

    EditMode editMode() const { return m_editMode; }
    void addNew();
    void edit();
    // Writes a value into the edit buffer; ignored when not editing or adding.
    void setValue(const QString &field, const QVariant &value);
    // Writes the buffer to the archive; the written row stays current and holds what the archive holds.
    // A new row writes every assigned field. An edited row writes only the fields whose value differs
    // from the one read, and only while the stored row is still the one read (checked under the
    // archive's write lock): otherwise nothing is written and lastWriteError() is Changed or Deleted.
    // False (archive unchanged, buffer kept) on any error.
    //
    // Inside an open Transaction the rows in memory change at once and change back when that level is
    // rolled back, so the record set always shows what the archive holds.
    bool update();
    void cancelUpdate();
    // Removes the current row, refused like update() when the stored row changed or is gone; the
    // position is undefined until the next move or refresh.
    bool deleteCurrent();
    WriteError lastWriteError() const { return m_writeError; }
    // Reads the current row again from the archive and ends an edit (after a refusal, the window shows
    // the stored row). False when the row is gone (it leaves the set; the row after it becomes current)
    // or cannot be read.
    bool reloadCurrent();

    // For a record source that is a whole table, outside an edit: the rows other connections added since
    // the rows were read are appended in key order and the rows they deleted leave the set, reading the
    // table's keys and the added rows only (rows changed in place are not read again). The current row
    // stays current (when it left, the one at its place). False on error, and then the set is as it was.
    bool mergeStored();

    // Makes current the last row that satisfies `criterion` (an SQL condition); false when none.
    bool findLast(const QString &criterion);

    QString lastErrorText() const { return m_error; }
    // What the engine said of the last failed write (DiskFull, ReadOnly, Busy, ...), None when the refusal
    // was not the engine's.
    ArchiveError lastEngineError() const { return m_engineError; }

signals:
    void rowsReset();
    void currentChanged(int position);
    void editModeChanged(DataSource::EditMode mode);

private:
    QVariant storedValue(const FieldDef *def, const QVariant &value) const;
    void setPosition(int position);
    void resolveTable();
    bool fail(WriteError error, const QString &text);
    // The table's columns of the record set, read again from the archive for the row with `key` into a
    // copy of `row` (computed columns keep their values). False on error; `found` tells whether the row
    // is there.
    bool readStored(const QVariant &key, QVector<QVariant> &row, bool &found);
    int rowOfKey(const QVariant &key, int hint) const;
    // Records a write of the row `key` in the activity register (a no-op for tables it does not keep);
    // `before` empty for a new row, `after` empty for a deleted one, `changed` the columns written (all
    // when empty). False when the engine refused.
    bool recordWrite(int action, const QVariant &key, const QVector<QVariant> &before, const QVector<QVariant> &after,
                     const QVector<int> &changed = {});
    void noteCurrentRead();
    // Keeps the change of the rows undoable until the open transaction level ends.
    void undoOnRollback(std::function<void(DataSource &)> undo);

    ConnectionPtr m_connection;
    QString m_auditWindow;
    QString m_source;
    QString m_table;
    QString m_keyField;
    const TableDef *m_tableDef = nullptr;
    QVector<ColumnInfo> m_columns;
    QHash<QString, int> m_columnIndex; // lower-cased name -> column
    CompactRows m_rows; // the rows read, one buffer decoded on access
    int m_position = -1;
    int m_deletedRow = -1; // the row just deleted: the position stands before it
    EditMode m_editMode = EditMode::None;
    QVector<QVariant> m_buffer;
    QVector<bool> m_assigned; // fields written into the buffer since addNew
    QStringList m_unknownFields; // assigned since addNew/edit but not in the record source: update() refuses
    QVector<bool> m_tableColumn; // the column is a field of m_table (not computed by the SELECT)
    QString m_error;
    WriteError m_writeError = WriteError::None;
    ArchiveError m_engineError = ArchiveError::None;
    quint64 m_generation = 0; // counts refreshes: an undo of rows read before one does nothing
};

// A read-only table model over a data source's rows, for the windows' grids.
class DataSourceModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSourceModel(DataSource *source, QObject *parent = nullptr);

    // The fields shown, in order (all of them when empty), with their header texts.
    void setColumns(const QStringList &fields, const QStringList &headers = {});

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    DataSource *dataSource() const { return m_source; }

private:
    void reset();

    DataSource *m_source;
    QStringList m_fields;
    QStringList m_headers;
    QVector<int> m_map; // shown column -> data source column
};

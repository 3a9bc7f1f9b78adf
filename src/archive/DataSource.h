#pragma once

#include "archive/Connection.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

// A window's record set over a table or a single-table SELECT: the rows read at the last refresh, a
// current row, an edit buffer, and writing back through the table's key.
class DataSource : public QObject
{
    Q_OBJECT
public:
    enum class EditMode { None, Editing, Adding };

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

    // Re-runs the record source; the current row becomes the first one. False on error (rows emptied).
    bool refresh();

    int recordCount() const { return m_rows.size(); }
    int position() const { return m_position; } // -1 when there is no current row
    bool bof() const;
    bool eof() const;
    bool hasCurrent() const { return m_position >= 0 && m_position < m_rows.size(); }

    void moveFirst();
    void movePrevious(); // may leave the set (BOF)
    void moveNext();     // may leave the set (EOF)
    void moveLast();
    void moveTo(int row);

    QStringList fieldNames() const;
    int fieldIndex(const QString &field) const;
    FieldKind fieldKind(const QString &field) const;
    const QVector<ColumnInfo> &columns() const { return m_columns; }
    const QVector<QVector<QVariant>> &rows() const { return m_rows; }

    // The value of the current row (the edit buffer's while editing or adding).
    QVariant value(const QString &field) const;
    QVariant rowValue(int row, const QString &field) const;

    EditMode editMode() const { return m_editMode; }
    void addNew();
    void edit();
    // Writes a value into the edit buffer; ignored when not editing or adding.
    void setValue(const QString &field, const QVariant &value);
    // Writes the buffer to the archive; the written row stays current. False (archive unchanged,
    // buffer kept) on error.
    bool update();
    void cancelUpdate();
    // Removes the current row; the position is undefined until the next move or refresh.
    bool deleteCurrent();

    // Makes current the last row that satisfies `criterion` (an SQL condition); false when none.
    bool findLast(const QString &criterion);

    QString lastErrorText() const { return m_error; }

signals:
    void rowsReset();
    void currentChanged(int position);
    void editModeChanged(DataSource::EditMode mode);

private:
    QVariant storedValue(const FieldDef *def, const QVariant &value) const;
    void setPosition(int position);
    void resolveTable();

    ConnectionPtr m_connection;
    QString m_source;
    QString m_table;
    QString m_keyField;
    const TableDef *m_tableDef = nullptr;
    QVector<ColumnInfo> m_columns;
    QHash<QString, int> m_columnIndex; // lower-cased name -> column
    QVector<QVector<QVariant>> m_rows;
    int m_position = -1;
    int m_deletedRow = -1; // the row just deleted: the position stands before it
    EditMode m_editMode = EditMode::None;
    QVector<QVariant> m_buffer;
    QVector<bool> m_assigned; // fields written into the buffer since addNew
    QString m_error;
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

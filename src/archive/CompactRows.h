#pragma once

#include <QByteArray>
#include <QDate>
#include <QTime>
#include <QVariant>
#include <QVector>

// The rows of a result kept compactly: every value encoded one after the other in one buffer (a tag
// byte, then the value: numbers in their bytes, texts as UTF-8 with their length), and the start of
// each row; a value is decoded when it is read. A row rewritten is encoded again at the end of the
// buffer, and the buffer is packed when more than half of it is no longer used.
//
// Engines fill it as they step (beginRow, add..., endRow); record sets read cells and rows.
class CompactRows
{
public:
    void clear();
    // Frees the memory too (clear() keeps it for the next read).
    void release();
    void reserveBytes(qsizetype bytes);

    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return m_columns; }
    // The value of a cell: null (an invalid QVariant) for an empty one or out of range.
    QVariant value(int row, int column) const;
    QVector<QVariant> row(int row) const;

    void appendRow(const QVector<QVariant> &values);
    void insertRow(int row, const QVector<QVariant> &values);
    void setRow(int row, const QVector<QVariant> &values);
    void removeRow(int row);

    // Bytes allocated: the buffer and the row starts, room not yet used included.
    qsizetype bytes() const { return m_data.capacity() + m_rows.capacity() * qsizetype(sizeof(quint32)); }
    // Gives back the room grown for rows that never came (a read's buffer doubles as it fills).
    void squeeze();

    // Filling, a row at a time; `columns` values per row.
    void setColumnCount(int columns) { m_columns = columns; }
    void beginRow();
    void addNull() { *room(1) = Null; }
    void addBool(bool v) { *room(1) = v ? True : False; }
    void addInteger(qint64 v);
    void addDouble(double v);
    void addDate(const QDate &date);
    void addTime(const QTime &time);
    void addText(const char *utf8, int bytes);
    void addBytes(const char *data, int bytes);
    void addValue(const QVariant &value);
    void endRow() {}

private:
    enum Tag : char { Null, False, True, Int32, Int64, Double, Date, Time, Text, Bytes, Other };

    // Space for n more bytes at the end of the used part, which grows by n.
    char *room(qsizetype n)
    {
        if (m_used + n > m_data.size())
            grow(n);
        char *at = m_data.data() + m_used;
        m_used += n;
        return at;
    }
    void grow(qsizetype n);
    void addTagged(char tag, const void *p, int n);
    void addLength(quint32 n);
    // The position of the value of `column` in the row that starts at `at`.
    qsizetype seek(qsizetype at, int column) const;
    QVariant decode(qsizetype at) const;
    quint32 encodeRow(const QVector<QVariant> &values);
    void packIfWasteful();

    QByteArray m_data;       // the encoded values; only the first m_used bytes hold any
    qsizetype m_used = 0;
    QVector<quint32> m_rows; // where each row starts in m_data
    int m_columns = 0;
    qsizetype m_unused = 0; // bytes of rows rewritten or removed
};

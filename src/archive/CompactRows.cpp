#include "archive/CompactRows.h"

#include <QDataStream>
#include <QIODevice>

#include <cstring>

namespace {

// Values start at arbitrary offsets, so they are copied out; reading through a cast pointer could
// be misaligned.
template <typename T>
T read(const char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A length of 0..127 in one byte, longer ones in five.
qsizetype lengthAt(const char *p, quint32 &n)
{
    // Plain char may be signed, and the marker 0x80 would then be negative and pass as a short
    // length.
    const auto first = static_cast<unsigned char>(p[0]);
    if (first < 0x80) {
        n = first;
        return 1;
    }
    n = read<quint32>(p + 1);
    return 5;
}

} // namespace

void CompactRows::clear()
{
    m_used = 0;
    m_rows.clear();
    m_unused = 0;
}

void CompactRows::release()
{
    m_data = QByteArray();
    m_used = 0;
    m_rows = QVector<quint32>();
    m_unused = 0;
}

void CompactRows::squeeze()
{
    m_data.resize(m_used);
    m_data.squeeze();
    m_rows.squeeze();
}

void CompactRows::reserveBytes(qsizetype bytes)
{
    if (bytes > m_data.size())
        m_data.resize(bytes);
}

// Doubling keeps the number of reallocations low: a full buffer of 4096 bytes that needs 10 more
// becomes 8192, while one that needs 10000 more becomes 14096.
void CompactRows::grow(qsizetype n)
{
    // The bytes beyond m_used are never read, so they need no clearing.
    m_data.resize(qMax(m_used + n, qMax<qsizetype>(4096, m_data.size() * 2)));
}

// Must be followed by exactly m_columns add calls, nulls included.
void CompactRows::beginRow()
{
    m_rows.append(quint32(m_used));
}

void CompactRows::addTagged(char tag, const void *p, int n)
{
    char *at = room(1 + n);
    at[0] = tag;
    std::memcpy(at + 1, p, size_t(n));
}

void CompactRows::addLength(quint32 n)
{
    if (n < 0x80) {
        *room(1) = char(n);
    } else {
        char *at = room(5);
        at[0] = char(0x80);
        std::memcpy(at + 1, &n, sizeof n);
    }
}

void CompactRows::addInteger(qint64 v)
{
    // The smaller form takes 5 bytes with its tag, the larger 9. The value decides, so one column
    // can read back as int in one row and as qlonglong in another: 3000000000 needs the larger
    // form.
    if (v >= INT_MIN && v <= INT_MAX) {
        const qint32 small = qint32(v);
        addTagged(Int32, &small, sizeof small);
    } else {
        addTagged(Int64, &v, sizeof v);
    }
}

void CompactRows::addDouble(double v)
{
    addTagged(Double, &v, sizeof v);
}

void CompactRows::addDate(const QDate &date)
{
    if (!date.isValid()) {
        addNull();
        return;
    }
    // A date is kept as its day number, so 1 January 2000 is stored as 2451545.
    const qint32 day = qint32(date.toJulianDay());
    addTagged(Date, &day, sizeof day);
}

void CompactRows::addTime(const QTime &time)
{
    if (!time.isValid()) {
        addNull();
        return;
    }
    const qint32 ms = time.msecsSinceStartOfDay();
    addTagged(Time, &ms, sizeof ms);
}

void CompactRows::addText(const char *utf8, int bytes)
{
    // A text of 5 bytes takes 7 in all; one of 200 takes 206, as its length then needs five bytes.
    if (bytes < 0x80) {
        char *at = room(2 + bytes);
        at[0] = Text;
        at[1] = char(bytes);
        std::memcpy(at + 2, utf8, size_t(bytes));
        return;
    }
    *room(1) = Text;
    // room() may move the buffer, so each part asks for its own pointer and none is kept across
    // calls.
    addLength(quint32(bytes));
    std::memcpy(room(bytes), utf8, size_t(bytes));
}

void CompactRows::addBytes(const char *data, int bytes)
{
    *room(1) = Bytes;
    addLength(quint32(bytes));
    std::memcpy(room(bytes), data, size_t(bytes));
}

void CompactRows::addValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        addNull();
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        addBool(v.toBool());
        return;
    // Unsigned 64-bit integers are not listed: they take the default branch, which keeps their
    // type and full range.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
        addInteger(v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        addDouble(v.toDouble());
        return;
    case QMetaType::QDate:
        addDate(v.toDate());
        return;
    case QMetaType::QTime:
        addTime(v.toTime());
        return;
    case QMetaType::QString: {
        const QByteArray utf8 = v.toString().toUtf8();
        addText(utf8.constData(), int(utf8.size()));
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        addBytes(b.constData(), int(b.size()));
        return;
    }
    default: {
        // Anything else keeps its type through Qt's own serialisation.
        QByteArray b;
        QDataStream out(&b, QIODevice::WriteOnly);
        out << v;
        *room(1) = Other;
        addLength(quint32(b.size()));
        std::memcpy(room(b.size()), b.constData(), size_t(b.size()));
    }
    }
}

// Steps over `column` values from `at`. Passing m_columns gives the end of the row, which is how
// row lengths are measured.
qsizetype CompactRows::seek(qsizetype at, int column) const
{
    const char *p = m_data.constData();
    for (int c = 0; c < column; ++c) {
        switch (p[at]) {
        case Null:
        case False:
        case True:
            at += 1;
            break;
        case Int32:
        case Date:
        case Time:
            at += 5;
            break;
        case Int64:
        case Double:
            at += 9;
            break;
        // Text, Bytes and Other share one layout: tag, length, then that many bytes.
        default: {
            quint32 n = 0;
            at += 1 + lengthAt(p + at + 1, n);
            at += n;
        }
        }
    }
    return at;
}

QVariant CompactRows::decode(qsizetype at) const
{
    const char *p = m_data.constData() + at;
    switch (p[0]) {
    case Null:
        return {};
    case False:
        return QVariant(false);
    case True:
        return QVariant(true);
    case Int32:
        return QVariant(int(read<qint32>(p + 1)));
    case Int64:
        return QVariant(qlonglong(read<qint64>(p + 1)));
    case Double:
        return QVariant(read<double>(p + 1));
    case Date:
        return QVariant(QDate::fromJulianDay(read<qint32>(p + 1)));
    case Time:
        return QVariant(QTime::fromMSecsSinceStartOfDay(read<qint32>(p + 1)));
    default: {
        quint32 n = 0;
        const qsizetype skip = 1 + lengthAt(p + 1, n);
        if (p[0] == Text)
            return QVariant(QString::fromUtf8(p + skip, qsizetype(n)));
        const QByteArray b(p + skip, qsizetype(n));
        if (p[0] == Bytes)
            return QVariant(b);
        QVariant v;
        QDataStream in(b);
        in >> v;
        return v;
    }
    }
}

QVariant CompactRows::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns)
        return {};
    return decode(seek(m_rows[row], column));
}

QVector<QVariant> CompactRows::row(int row) const
{
    QVector<QVariant> values;
    if (row < 0 || row >= m_rows.size())
        return values;
    values.reserve(m_columns);
    qsizetype at = m_rows[row];
    for (int c = 0; c < m_columns; ++c) {
        values.append(decode(at));
        // Moving on by one value keeps this a single pass; value() would walk from the start of
        // the row for each column.
        at = seek(at, 1);
    }
    return values;
}

// Missing values are written as nulls and surplus ones ignored, which keeps the row at m_columns
// values.
quint32 CompactRows::encodeRow(const QVector<QVariant> &values)
{
    const auto start = quint32(m_used);
    for (int c = 0; c < m_columns; ++c)
        addValue(values.value(c));
    return start;
}

void CompactRows::appendRow(const QVector<QVariant> &values)
{
    m_rows.append(encodeRow(values));
}

void CompactRows::insertRow(int row, const QVector<QVariant> &values)
{
    // The bytes go to the end of the buffer wherever the row is inserted, so the starts in m_rows
    // need not ascend.
    m_rows.insert(qBound(0, row, int(m_rows.size())), encodeRow(values));
}

void CompactRows::setRow(int row, const QVector<QVariant> &values)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // The old length has to be measured before the start is replaced.
    m_unused += seek(m_rows[row], m_columns) - m_rows[row];
    m_rows[row] = encodeRow(values);
    packIfWasteful();
}

void CompactRows::removeRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_unused += seek(m_rows[row], m_columns) - m_rows[row];
    m_rows.removeAt(row);
    packIfWasteful();
}

void CompactRows::packIfWasteful()
{
    // With 5000 unused bytes, a used part of 9000 is packed and one of 12000 is left alone.
    if (m_unused < 4096 || m_unused * 2 < m_used)
        return;
    qsizetype live = 0;
    for (const quint32 start : std::as_const(m_rows))
        live += seek(start, m_columns) - start;
    QByteArray packed;
    packed.resize(qMax<qsizetype>(live, 1));
    qsizetype used = 0;
    // seek() still reads the old buffer here, so m_data may be replaced only after the last row is
    // copied.
    for (quint32 &start : m_rows) {
        const qsizetype length = seek(start, m_columns) - start;
        std::memcpy(packed.data() + used, m_data.constData() + start, size_t(length));
        start = quint32(used);
        used += length;
    }
    m_data = std::move(packed);
    m_used = used;
    m_unused = 0;
}

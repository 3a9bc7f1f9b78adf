#pragma once

// What the three parts of RecordForm share (RecordFormBinding.cpp, RecordFormFrame.cpp,
// RecordFormStates.cpp): the grid's model and the field helpers. Not for windows.

#include "archive/DataSource.h"
#include "base/Values.h"
#include "core/FieldText.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLineEdit>
#include <QSet>
#include <QStringList>
#include <QStyle>

#include <cmath>

// The grid's model: numbers of declared fields shown with the field's decimals; amounts (FieldSpec::amount)
// as amounts are read, with two decimals and thousands separators (1.200,00).
class GridModel : public DataSourceModel
{
public:
    using DataSourceModel::DataSourceModel;

    QHash<int, int> decimals; // shown column -> decimals (-1: as many as needed)
    QSet<int> amounts;        // shown columns of amounts

    QVariant data(const QModelIndex &index, int role) const override
    {
        const bool number = decimals.contains(index.column()) || amounts.contains(index.column());
        if (role == Qt::TextAlignmentRole && number)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter); // numbers line up on their last digit
        if (role == Qt::DisplayRole && number) {
            const QVariant v = DataSourceModel::data(index, Qt::EditRole);
            if (v.isNull())
                return {};
            if (amounts.contains(index.column()))
                return values::formatAmount(v.toDouble(), 2);
            return forms::fnFieldText(FieldKind::Double, v, decimals.value(index.column()));
        }
        return DataSourceModel::data(index, role);
    }
};

namespace forms::recordform {

inline QString labelName(const QString &labelKey)
{
    QString n = labelKey;
    n.remove(QLatin1Char(' '));
    return QLatin1String("lbl") + n;
}

// A line edit whose preferred width is the width of the text it holds, not the platform's default.
class FieldLineEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    void setNaturalWidth(int width) { m_natural = width; }
    QSize sizeHint() const override
    {
        QSize s = QLineEdit::sizeHint();
        if (m_natural > 0)
            s.setWidth(m_natural);
        return s;
    }

private:
    int m_natural = 0;
};

inline int charsWidth(const QWidget *w, int chars)
{
    return w->fontMetrics().averageCharWidth() * chars + 18;
}

// The width of `chars` characters of what a field of filter `tag` holds, in the field's own font (bold
// included): digits for the numeric filters, capitals for the capital ones, and for free text the wider
// of the average letter and the average capital, so that a text typed in capitals shows whole too.
inline int fieldWidth(const QWidget *w, int chars, const QString &tag)
{
    static const QStringList digits{"Integer", "Phone", "Currency", "Date", "Time", "Serial"};
    static const QStringList capitals{"UCase", "CodFisc"};
    const QFontMetricsF fm(w->font());
    const QString upper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    double perChar = 0;
    if (digits.contains(tag))
        perChar = fm.horizontalAdvance(QLatin1Char('0'));
    else if (capitals.contains(tag))
        perChar = fm.horizontalAdvance(upper) / upper.size();
    else
        perChar = qMax<double>(fm.averageCharWidth(), fm.horizontalAdvance(upper) / upper.size());
    return int(std::ceil(perChar * chars)) + 18;
}

inline void repolish(QWidget *w)
{
    w->style()->unpolish(w);
    w->style()->polish(w);
}

} // namespace forms::recordform

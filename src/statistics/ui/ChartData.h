#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace statistics {

// What a chart shows: the title, the twelve month labels and the two series of whole-unit totals.
struct ChartData
{
    QString title;
    QStringList months;     // twelve labels
    QString creditName;     // "Avere"
    QString debitName;      // "Dare"
    QString valueTitle;     // the value axis ("€")
    QString monthTitle;     // the month axis ("Mese")
    QList<double> credit;   // twelve values
    QList<double> debit;

    static QColor creditColor() { return QColor(0x2e, 0x8b, 0x57); } // green: money in
    static QColor debitColor() { return QColor(0xc0, 0x39, 0x2b); }  // red: money out
    double maximum() const;
};

} // namespace statistics

#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>

class Connection;

namespace statistics {

// A year of the cash book month by month: the sums of the credit side (dAvere) and of the debit side
// (dDare) of the movements of each month, optionally of one collaborator's movements (IDUtente).
// The sums are kept in cents, as the amounts are written; an empty amount counts 0.
class YearTotals
{
public:
    // Twelve sums per side from one statement of twelve monthly aggregates over the year, each a range of
    // the covering index of the date and amounts (or of the collaborator, date and amounts).
    // `collaborator` 0: every movement.
    // `ok` tells whether the archive answered; the sums are zero when it did not.
    static YearTotals read(Connection &connection, int year, qint32 collaborator = 0, bool *ok = nullptr);
    // The statement read() runs.
    static QString sql(int year, qint32 collaborator = 0);

    int year() const { return m_year; }
    // Month 1 to 12 (0 outside).
    qint64 creditCents(int month) const;
    qint64 debitCents(int month) const;
    // The month's sum rounded to whole units, a half going to the even unit (100.5 + 0.5 gives 101,
    // 2.5 gives 2, -2.5 gives -2).
    qint64 credit(int month) const { return roundHalfEven(creditCents(month)); }
    qint64 debit(int month) const { return roundHalfEven(debitCents(month)); }

    // Cents to whole units, halves to the even unit.
    static qint64 roundHalfEven(qint64 cents);
    // An amount as stored to cents (the nearest cent: no binary rest).
    static qint64 toCents(double amount);

    void setCents(int month, qint64 credit, qint64 debit);

private:
    int m_year = 0;
    std::array<qint64, 12> m_credit{};
    std::array<qint64, 12> m_debit{};
};

// The month labels of the chart: each month's abbreviated name in `locale`'s language, in upper case,
// three letters (GEN ... DIC in Italian).
QStringList monthLabels(const QLocale &locale);

// The chart's title: the "Prospetto" text, a blank and the year; with a collaborator, followed by
// " - [" + the "Utente" text + " : " + the collaborator as shown + "]".
QString chartTitle(const QString &prospetto, int year, const QString &utente = QString(),
                   const QString &collaborator = QString());

} // namespace statistics

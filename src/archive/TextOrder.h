#pragma once

#include <QChar>
#include <QString>

// The archive's text comparison, under the collation name of the dialect: letters compare without case
// and accents first ("Èrcole" sorts among the E's), then the accents (never the case) tell otherwise
// equal texts apart, so = ignores case but not accents, as Jet's LIKE does.
namespace textorder {

int compare(const QString &a, const QString &b); // <0, 0, >0
// The same on UTF-8 bytes, with a fast path for plain ASCII.
int compareUtf8(const char *a, int lengthA, const char *b, int lengthB);

// The letter a character orders as: lower case, without accents.
QChar baseLetter(QChar c);

// The smallest text in this order that starts with `prefix`'s letters (every text that starts with
// `prefix` without regard to case compares >= it), and the first text past all of them (empty when there
// is none to write).
QString lowerBound(const QString &prefix);
QString upperBound(const QString &prefix);

} // namespace textorder

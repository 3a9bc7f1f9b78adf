#include "archive/TextOrder.h"

namespace textorder {

QChar baseLetter(QChar c)
{
    if (c.unicode() < 0x80)
        return c.toLower();
    const QString decomposed = QString(c).normalized(QString::NormalizationForm_D);
    return decomposed.isEmpty() ? c.toCaseFolded() : decomposed.at(0).toCaseFolded();
}

int compare(const QString &a, const QString &b)
{
    const int n = qMin(a.size(), b.size());
    for (int i = 0; i < n; ++i) {
        const QChar ca = baseLetter(a[i]);
        const QChar cb = baseLetter(b[i]);
        if (ca != cb)
            return ca.unicode() < cb.unicode() ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int r = QString::compare(a, b, Qt::CaseInsensitive);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int compareUtf8(const char *pa, int len1, const char *pb, int len2)
{
    const auto *a = reinterpret_cast<const unsigned char *>(pa);
    const auto *b = reinterpret_cast<const unsigned char *>(pb);
    const int n = qMin(len1, len2);
    int i = 0;
    for (; i < n; ++i) {
        const unsigned char ca = a[i];
        const unsigned char cb = b[i];
        if ((ca | cb) & 0x80)
            break; // not plain ASCII from here on
        const int la = (ca >= 'A' && ca <= 'Z') ? ca + 32 : ca;
        const int lb = (cb >= 'A' && cb <= 'Z') ? cb + 32 : cb;
        if (la != lb)
            return la < lb ? -1 : 1;
    }
    if (i == n) {
        if (len1 != len2)
            return len1 < len2 ? -1 : 1;
        // Same letters: only the case may differ, which does not count.
        return 0;
    }
    return compare(QString::fromUtf8(pa + i, len1 - i), QString::fromUtf8(pb + i, len2 - i));
}

QString lowerBound(const QString &prefix)
{
    QString out;
    out.reserve(prefix.size());
    for (const QChar c : prefix)
        out += baseLetter(c);
    return out;
}

QString upperBound(const QString &prefix)
{
    // The base letters of the prefix with the last one raised to the next character that orders as
    // itself (an accented letter orders as its base, so it cannot stand as the bound); when there is none
    // near, a shorter prefix is raised instead.
    QString base = lowerBound(prefix);
    while (!base.isEmpty()) {
        const char16_t last = base.back().unicode();
        for (char32_t code = char32_t(last) + 1; code < 0xD800 && code <= char32_t(last) + 256; ++code) {
            const QChar next{char16_t(code)};
            if (baseLetter(next) == next && next.unicode() > last) {
                base.back() = next;
                return base;
            }
        }
        base.chop(1);
    }
    return {};
}

} // namespace textorder

/*
 * Turns bytes into uuencoded text, taken either from memory or from a file read whole. The file
 * variant reads the data, strips the folders from the path and hands both to the encoder. The
 * encoder works out the exact output size first and then fills one buffer through a single moving
 * pointer, so the size formula and the writing steps have to change together.
 */
#include "mail/UUEncode.h"

#include <QFile>

#include <cstring>

namespace mail {

namespace {

// A multiple of three, so full lines need no padding: 45 bytes become 60 characters, or 62 with
// the length character and the line feed.
constexpr int ChunkSize = 45;

inline char uuChar(int sixBits)
{
    // 32 + value, the blank (value 0) written as "`".
    return sixBits == 0 ? '`' : char(32 + sixBits);
}

QByteArray beginName(const QString &fileName)
{
    QByteArray name = fileName.toUtf8();
    name.removeIf([](char c) { return uchar(c) < 32 || c == 127; });
    return name;
}

} // namespace

QByteArray fnUUEncode(const QByteArray &data, const QString &fileName)
{
    const qsizetype length = data.size();
    const qsizetype fullChunks = length / ChunkSize;
    const int rest = int(length % ChunkSize);
    const QByteArray name = beginName(fileName);

    // Every chunk: the length character, four characters per group of three, the line feed.
    const qsizetype size = 10 + name.size() + 1 + fullChunks * 62 + 1 + (rest + 2) / 3 * 4 + 1 + 6;
    QByteArray out(size, Qt::Uninitialized);
    char *w = out.data();
    std::memcpy(w, "begin 664 ", 10);
    w += 10;
    std::memcpy(w, name.constData(), size_t(name.size()));
    w += name.size();
    *w++ = '\n';

    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    auto writeChunk = [&w](const uchar *chunk, int count) {
        *w++ = uuChar(count);
        // A last line holding just the byte 65 comes out as "!02`@"; its length character stands
        // for 1, which tells a decoder to drop the padding.
        for (int i = 0; i < count; i += 3) {
            // The last group is padded with blanks.
            const int b1 = chunk[i];
            const int b2 = i + 1 < count ? chunk[i + 1] : 32;
            const int b3 = i + 2 < count ? chunk[i + 2] : 32;
            w[0] = uuChar(b1 >> 2);
            w[1] = uuChar(((b1 & 3) << 4) | (b2 >> 4));
            w[2] = uuChar(((b2 & 15) << 2) | (b3 >> 6));
            w[3] = uuChar(b3 & 63);
            w += 4;
        }
        *w++ = '\n';
    };
    for (qsizetype c = 0; c < fullChunks; ++c)
        writeChunk(bytes + c * ChunkSize, ChunkSize);
    writeChunk(bytes + fullChunks * ChunkSize, rest);
    std::memcpy(w, "`\nend\n", 6);
    w += 6;
    Q_ASSERT(w == out.constData() + out.size());
    return out;
}

QByteArray fnUUEncodeFile(const QString &path)
{
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    QString name = path;
    // Without a separator both searches give -1, so cut + 1 is 0 and the whole path is the name.
    const qsizetype cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(cut + 1);
    return fnUUEncode(data, name);
}

} // namespace mail

/*
 * Turns a QImage into the bytes of a single-frame GIF89a and can store them in a file. encode
 * flattens the alpha channel, counts the remaining colours, has medianCut choose a palette, maps
 * the pixels to palette indices and passes those to lzw, whose output is cut into length-prefixed
 * blocks. When some pixel falls below the alpha threshold, index 0 is set aside for transparency,
 * and the palette, the index search and the control block have to agree on that.
 */
#include "GifWriter.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <array>
#include <vector>

namespace gif {
namespace {

struct ColourCount {
    QRgb rgb;
    quint32 count;
};

int channel(QRgb c, int axis)
{
    return axis == 0 ? qRed(c) : axis == 1 ? qGreen(c) : qBlue(c);
}

// Median cut over the distinct colours, weighted by how often they occur.
std::vector<QRgb> medianCut(std::vector<ColourCount> colours, int maxColours)
{
    // With few enough colours nothing is averaged and the palette is exact; an empty list gives an
    // empty palette, as happens for a fully transparent picture.
    if (int(colours.size()) <= maxColours) {
        std::vector<QRgb> palette;
        for (const auto &c : colours)
            palette.push_back(c.rgb);
        return palette;
    }
    struct Box {
        size_t begin, end;
    };
    // Boxes are half-open ranges into colours. A split sorts just its own range, so the other
    // boxes keep their contents.
    std::vector<Box> boxes{{0, colours.size()}};
    auto spread = [&](const Box &b, int &axis) {
        int best = -1;
        for (int a = 0; a < 3; ++a) {
            int lo = 255, hi = 0;
            for (size_t i = b.begin; i < b.end; ++i) {
                lo = std::min(lo, channel(colours[i].rgb, a));
                hi = std::max(hi, channel(colours[i].rgb, a));
            }
            if (hi - lo > best) {
                best = hi - lo;
                axis = a;
            }
        }
        return best;
    };
    while (int(boxes.size()) < maxColours) {
        int pick = -1, pickAxis = 0, pickSpread = 0;
        for (int i = 0; i < int(boxes.size()); ++i) {
            if (boxes[i].end - boxes[i].begin < 2)
                continue;
            int axis = 0;
            const int s = spread(boxes[i], axis);
            if (s > pickSpread) {
                pickSpread = s;
                pick = i;
                pickAxis = axis;
            }
        }
        if (pick < 0)
            break;
        Box b = boxes[pick];
        std::sort(colours.begin() + b.begin, colours.begin() + b.end,
                  [&](const ColourCount &x, const ColourCount &y) {
                      return channel(x.rgb, pickAxis) < channel(y.rgb, pickAxis);
                  });
        quint64 total = 0;
        for (size_t i = b.begin; i < b.end; ++i)
            total += colours[i].count;
        quint64 half = 0;
        size_t mid = b.begin;
        // Walks to the weighted median. With counts 5, 1, 1, 1 the total is 8 and the first colour
        // already exceeds 4, so mid stays at begin and is then moved on by one. Stopping at end -
        // 1 keeps the second box from being empty.
        while (mid < b.end - 1 && half + colours[mid].count <= total / 2)
            half += colours[mid++].count;
        if (mid == b.begin)
            mid = b.begin + 1;
        boxes[pick] = {b.begin, mid};
        boxes.push_back({mid, b.end});
    }
    std::vector<QRgb> palette;
    for (const Box &b : boxes) {
        quint64 r = 0, g = 0, bl = 0, n = 0;
        for (size_t i = b.begin; i < b.end; ++i) {
            r += quint64(qRed(colours[i].rgb)) * colours[i].count;
            g += quint64(qGreen(colours[i].rgb)) * colours[i].count;
            bl += quint64(qBlue(colours[i].rgb)) * colours[i].count;
            n += colours[i].count;
        }
        palette.push_back(qRgb(int(r / n), int(g / n), int(bl / n)));
    }
    return palette;
}

class BitPacker {
public:
    void put(int code, int bits)
    {
        // Codes are packed lowest bit first. At most 7 bits are left from the previous call, so
        // with 12-bit codes no more than 19 of the 32 bits are in use.
        accumulator |= quint32(code) << filled;
        filled += bits;
        while (filled >= 8) {
            bytes.append(char(accumulator & 0xFF));
            accumulator >>= 8;
            filled -= 8;
        }
    }
    QByteArray finish()
    {
        // The last partial byte is padded with zero bits: codes 256 and 257 at 9 bits each give
        // the bytes 00 03 02.
        if (filled > 0)
            bytes.append(char(accumulator & 0xFF));
        accumulator = 0;
        filled = 0;
        return bytes;
    }

private:
    QByteArray bytes;
    quint32 accumulator = 0;
    int filled = 0;
};

// LZW with 8-bit symbols: clear code 256, end code 257, codes up to 12 bits.
QByteArray lzw(const std::vector<quint8> &indices)
{
    constexpr int clearCode = 256, endCode = 257, maxCode = 4095;
    // next[code * 256 + symbol] holds the code of that string extended by the symbol, or -1 when
    // there is none yet.
    std::vector<qint16> next(size_t(4096) * 256, -1);
    BitPacker out;
    int codeSize = 9;
    int nextCode = endCode + 1;
    out.put(clearCode, codeSize);
    if (indices.empty()) {
        out.put(endCode, codeSize);
        return out.finish();
    }
    int current = indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
        const int symbol = indices[i];
        const qint16 found = next[size_t(current) * 256 + symbol];
        if (found >= 0) {
            current = found;
            continue;
        }
        out.put(current, codeSize);
        next[size_t(current) * 256 + symbol] = qint16(nextCode);
        // The width grows when code 512, 1024 or 2048 is assigned, not one code sooner, because a
        // decoder's table lags one entry behind this one.
        if (nextCode >= (1 << codeSize) && codeSize < 12)
            ++codeSize;
        ++nextCode;
        if (nextCode > maxCode) {
            // The table is full once 4095 has been assigned. The clear code still goes out at the
            // old 12-bit width; after it, codes start again at 258 with 9 bits.
            out.put(clearCode, codeSize);
            std::fill(next.begin(), next.end(), qint16(-1));
            codeSize = 9;
            nextCode = endCode + 1;
        }
        current = symbol;
    }
    out.put(current, codeSize);
    out.put(endCode, codeSize);
    return out.finish();
}

void put16(QByteArray &b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

} // namespace

QByteArray encode(const QImage &source, const Options &options)
{
    if (source.isNull())
        return {};
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    const QRgb matte = options.matte.rgb();

    // Flatten: transparent below the threshold, else blended over the matte.
    std::vector<QRgb> flat(size_t(w) * h);
    std::vector<bool> clear(size_t(w) * h, false);
    bool anyClear = false;
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb c = line[x];
            const int a = qAlpha(c);
            const size_t i = size_t(y) * w + x;
            if (a < options.alphaThreshold) {
                clear[i] = true;
                anyClear = true;
                continue;
            }
            // Adding 127 rounds to the nearest value: black at alpha 128 over a matte channel of
            // 238 gives (238 * 127 + 127) / 255 = 119.
            auto mix = [a](int fg, int bg) { return (fg * a + bg * (255 - a) + 127) / 255; };
            flat[i] = qRgb(mix(qRed(c), qRed(matte)), mix(qGreen(c), qGreen(matte)),
                           mix(qBlue(c), qBlue(matte)));
        }
    }

    QHash<QRgb, quint32> histogram;
    for (size_t i = 0; i < flat.size(); ++i)
        if (!clear[i])
            ++histogram[flat[i]];
    std::vector<ColourCount> colours;
    colours.reserve(histogram.size());
    for (auto it = histogram.cbegin(); it != histogram.cend(); ++it)
        colours.push_back({it.key(), it.value()});
    // QHash has no fixed iteration order, so sorting lets the same picture give the same palette
    // from run to run.
    std::sort(colours.begin(), colours.end(),
              [](const ColourCount &a, const ColourCount &b) { return a.rgb < b.rgb; });

    const int firstIndex = anyClear ? 1 : 0;
    std::vector<QRgb> palette = medianCut(colours, 256 - firstIndex);
    if (anyClear)
        palette.insert(palette.begin(), matte);
    while (palette.size() < 256)
        palette.push_back(qRgb(0, 0, 0));

    QHash<QRgb, quint8> nearest;
    auto indexOf = [&](QRgb c) -> quint8 {
        auto it = nearest.constFind(c);
        if (it != nearest.constEnd())
            return it.value();
        // Starts at firstIndex so that an opaque pixel can't take the transparent slot, even when
        // its colour equals the matte.
        int best = firstIndex, bestDistance = INT_MAX;
        for (int i = firstIndex; i < 256; ++i) {
            const int dr = qRed(c) - qRed(palette[i]), dg = qGreen(c) - qGreen(palette[i]),
                      db = qBlue(c) - qBlue(palette[i]);
            const int d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        nearest.insert(c, quint8(best));
        return quint8(best);
    };
    std::vector<quint8> indices(flat.size());
    for (size_t i = 0; i < flat.size(); ++i)
        indices[i] = clear[i] ? 0 : indexOf(flat[i]);

    QByteArray out("GIF89a");
    put16(out, w);
    put16(out, h);
    out.append(char(0xF7)); // global table, 8 bits of colour resolution, 256 entries
    out.append(char(0));    // background index
    out.append(char(0));    // square pixels
    for (QRgb c : palette) {
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    // Declares index 0 transparent, which holds just because the palette and the index search kept
    // that slot free.
    if (anyClear) {
        const char gce[] = {'\x21', '\xF9', '\x04', '\x01', '\x00', '\x00', '\x00', '\x00'};
        out.append(gce, sizeof gce);
    }
    out.append(char(0x2C));
    put16(out, 0);
    put16(out, 0);
    put16(out, w);
    put16(out, h);
    out.append(char(0)); // no local table, not interlaced
    out.append(char(8)); // LZW minimum code size
    const QByteArray data = lzw(indices);
    // A block holds at most 255 bytes behind its length byte, so 600 bytes become 255, 255 and 90;
    // the zero byte after the loop ends the chain.
    for (qsizetype pos = 0; pos < data.size(); pos += 255) {
        const qsizetype n = std::min<qsizetype>(255, data.size() - pos);
        out.append(char(n));
        out.append(data.constData() + pos, n);
    }
    out.append(char(0));
    out.append(char(0x3B));
    return out;
}

bool write(const QImage &image, const QString &path, const Options &options)
{
    // Encoding comes before opening, so a null image returns false without truncating a file that
    // already exists.
    const QByteArray bytes = encode(image, options);
    if (bytes.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

} // namespace gif

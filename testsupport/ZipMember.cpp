/*
 * Finds a member by walking the zip's central directory, then follows its offset to the local
 * header and unpacks the bytes behind it.
 */
#include "ZipMember.h"

#include <zlib.h>

namespace korvane::test {

QByteArray zipMember(const QByteArray& zip, const QByteArray& name)
{
    // Zip numbers are little-endian: the bytes 0x14 0x00 read as 20.
    auto u16 = [&](qsizetype at) { return quint16(uchar(zip[at]) | uchar(zip[at + 1]) << 8); };
    auto u32 = [&](qsizetype at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
    // Sizes sit in the central directory (the local headers may defer them).
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0;
         at = zip.indexOf("PK\x01\x02", at + 4)) {
        const quint16 method = u16(at + 10);
        const quint32 packed = u32(at + 20), size = u32(at + 24);
        const quint16 nameLen = u16(at + 28);
        const quint32 local = u32(at + 42);
        if (zip.mid(at + 46, nameLen) != name)
            continue;
        // The name and extra field lengths are read again from the local header, as its extra
        // field may differ from the central one. With the header at 0, a name of 8 and no extra
        // field, data starts at 38.
        const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
        const QByteArray raw = zip.mid(data, packed);
        if (method == 0)
            return raw;
        QByteArray out(qsizetype(size), '\0');
        z_stream z{};
        // Negative window bits select raw deflate, since zip members carry no zlib header.
        inflateInit2(&z, -MAX_WBITS);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
        z.avail_in = uInt(raw.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        inflate(&z, Z_FINISH);
        inflateEnd(&z);
        return out;
    }
    return {};
}

} // namespace korvane::test

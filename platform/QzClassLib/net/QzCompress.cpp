// Qz_Compress: the compressed container on zlib.
#include <limits.h>
#include <string.h>

#include <zlib.h>

#include <qz/QzNet.h>

namespace {

const unsigned char kMagic[4] = {'Q', 'z', 'C', 'Z'};
const int kFormat = 1;
// deflate never shrinks data by more than about 1:1032; a header that
// claims more than that is damaged, and is refused before any allocation.
const unsigned long long kMaxRatio = 1040;

void PutU32(unsigned char* p, unsigned long v)
{
  p[0] = (unsigned char)(v & 0xFF);
  p[1] = (unsigned char)((v >> 8) & 0xFF);
  p[2] = (unsigned char)((v >> 16) & 0xFF);
  p[3] = (unsigned char)((v >> 24) & 0xFF);
}

unsigned long GetU32(const unsigned char* p)
{
  return (unsigned long)p[0] | ((unsigned long)p[1] << 8) | ((unsigned long)p[2] << 16) |
         ((unsigned long)p[3] << 24);
}

int LevelFor(int method, int level)
{
  if (level >= 0 && level <= 9) return level;
  return method == Qz_Compress::QZ_COMPRESS_FILES ? 9 : 6;
}

}  // namespace

int Qz_Compress::IsCompressBuffer(const void* bytes, int len)
{
  if (!bytes || len < QZ_COMPRESS_HEADER) return 0;
  return memcmp(bytes, kMagic, sizeof kMagic) == 0 ? 1 : 0;
}

int Qz_Compress::IsCompressBuffer(const Qz_Buffer& in)
{
  return IsCompressBuffer(in.GetData(), in.GetLength());
}

int Qz_Compress::Encode(const Qz_Buffer& in, Qz_Buffer& out, int method, int level)
{
  const int len = in.GetLength();
  if (len <= 0) {
    out.Empty();
    return QZ_COMPRESS_EMPTY;
  }
  if (method != QZ_COMPRESS_FORMS && method != QZ_COMPRESS_FILES) {
    out.Empty();
    return QZ_COMPRESS_METHOD;
  }
  const uLong bound = compressBound((uLong)len);
  if (bound > (uLong)(INT_MAX - QZ_COMPRESS_HEADER)) {
    out.Empty();
    return QZ_COMPRESS_ZLIB;
  }
  Qz_Buffer result;
  unsigned char* p = (unsigned char*)result.GetBuffer(QZ_COMPRESS_HEADER + (int)bound);
  if (!p) {
    out.Empty();
    return QZ_COMPRESS_ZLIB;
  }
  const Bytef* src = (const Bytef*)in.GetData();
  memcpy(p, kMagic, sizeof kMagic);
  p[4] = (unsigned char)method;
  p[5] = (unsigned char)kFormat;
  p[6] = p[7] = 0;
  PutU32(p + 8, (unsigned long)len);
  PutU32(p + 12, crc32(crc32(0L, Z_NULL, 0), src, (uInt)len));

  uLongf packed = bound;
  if (compress2(p + QZ_COMPRESS_HEADER, &packed, src, (uLong)len, LevelFor(method, level)) != Z_OK) {
    out.Empty();
    return QZ_COMPRESS_ZLIB;
  }
  result.ReleaseBuffer(QZ_COMPRESS_HEADER + (int)packed);
  out = result;
  return 0;
}

int Qz_Compress::Decode(const Qz_Buffer& in, Qz_Buffer& out)
{
  // in may be out itself: in holds its block until the result is in out.
  const Qz_Buffer hold(in);
  return Decode(hold.GetData(), hold.GetLength(), out);
}

int Qz_Compress::Decode(const void* bytes, int len, Qz_Buffer& out)
{
  const unsigned char* p = (const unsigned char*)bytes;
  if (!IsCompressBuffer(p, len) || (p[4] != QZ_COMPRESS_FORMS && p[4] != QZ_COMPRESS_FILES) ||
      p[5] != kFormat) {
    out.Empty();
    return QZ_DECODE_NOT_COMPRESSED;
  }
  const unsigned long original = GetU32(p + 8);
  const unsigned long crc = GetU32(p + 12);
  const unsigned long packedLen = (unsigned long)(len - QZ_COMPRESS_HEADER);
  if (original > (unsigned long)INT_MAX - 1 || original > packedLen * kMaxRatio) {
    out.Empty();
    return QZ_DECODE_DAMAGED;
  }

  Qz_Buffer result;
  // One spare byte: a stream that holds more than the header says is
  // noticed instead of being cut to fit.
  // Uncleared: a damaged stream touches no more of it than it wrote.
  unsigned char* dst = (unsigned char*)result.GetRawBuffer((int)original + 1);
  if (!dst) {
    out.Empty();
    return QZ_DECODE_MEMORY;
  }
  z_stream zs;
  memset(&zs, 0, sizeof zs);
  if (inflateInit(&zs) != Z_OK) {
    out.Empty();
    return QZ_DECODE_MEMORY;
  }
  zs.next_in = (Bytef*)(p + QZ_COMPRESS_HEADER);
  zs.avail_in = (uInt)packedLen;
  zs.next_out = dst;
  zs.avail_out = (uInt)original + 1;
  const int rc = inflate(&zs, Z_FINISH);
  const unsigned long produced = zs.total_out;
  const unsigned long leftIn = zs.avail_in;
  inflateEnd(&zs);
  // What was written is the result's length, kept or cleared.
  result.ReleaseBuffer((int)(produced < original + 1 ? produced : original + 1));
  // The stream must end exactly where the buffer ends.
  if (rc != Z_STREAM_END || leftIn != 0) {
    out.Empty();
    return QZ_DECODE_DAMAGED;
  }
  if (produced != original || crc32(crc32(0L, Z_NULL, 0), dst, (uInt)produced) != crc) {
    out.Empty();
    return QZ_DECODE_CHECK;
  }
  out = result;
  return 0;
}

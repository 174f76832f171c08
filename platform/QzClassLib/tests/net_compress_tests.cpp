// Compressed container: round trips, the header fields, and refusal of cut,
// damaged and foreign data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <qz/QzClassLib.h>

namespace {

// Text-like data that compresses, with a pseudo-random tail that does not.
Qz_Buffer Sample(int size)
{
  std::string s;
  s.reserve(size);
  unsigned x = 12345;
  while ((int)s.size() < size) {
    // A size of 1 has an empty first half, so its single byte comes from the generator.
    if ((int)s.size() < size / 2) {
      s += "<record><NAME>Kim</NAME><AMOUNT>" + std::to_string(s.size() % 977) + "</AMOUNT></record>\r\n";
    } else {
      // The fixed start value makes every call with one size return the same bytes. Unsigned
      // arithmetic wraps by definition, and the byte is taken from bit 16 up because the low bits
      // of such a generator repeat quickly.
      x = x * 1103515245u + 12345u;
      s += (char)(x >> 16);
    }
  }
  // Cuts off what the last record added beyond the size.
  s.resize(size);
  return Qz_Buffer(s.data(), size);
}

// Reads a little-endian number. Unsigned bytes prevent sign extension, and the cast keeps a top
// byte of 0x80 or more from overflowing an int. The caller must make sure that four bytes exist at
// the position.
unsigned U32(const Qz_Buffer& b, int at)
{
  const unsigned char* p = (const unsigned char*)b.GetData() + at;
  return p[0] | (p[1] << 8) | (p[2] << 16) | ((unsigned)p[3] << 24);
}

Qz_Buffer WithByte(const Qz_Buffer& b, int at, unsigned char xorMask)
{
  // The change goes into a copy, so one packed buffer can serve all damage cases without the flips
  // adding up. A mask other than 0 always alters the byte.
  Qz_Buffer copy(b.GetData(), b.GetLength());
  copy.SetSize(-1)[at] ^= xorMask;
  return copy;
}

}  // namespace

TEST(Compress, RoundTripsEverySizeAndMethod)
{
  struct Case {
    int size, method, level;
  } cases[] = {{1, 1, -1}, {1, 2, -1}, {100 * 1024, 1, -1}, {100 * 1024, 2, -1}, {100 * 1024, 1, 0},
               {100 * 1024, 2, 1}, {5 * 1024 * 1024, 1, -1}, {5 * 1024 * 1024, 2, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " method " + std::to_string(c.method) + " level " +
                 std::to_string(c.level));
    Qz_Buffer in = Sample(c.size), packed, out;
    ASSERT_EQ(Qz_Compress::Encode(in, packed, c.method, c.level), 0);
    // Ends the test before the header bytes below are read from a buffer that is too short.
    ASSERT_GE(packed.GetLength(), Qz_Compress::QZ_COMPRESS_HEADER);
    EXPECT_EQ(std::string(packed.GetData(), 4), "QzCZ");
    EXPECT_EQ(packed.GetData()[4], c.method);
    EXPECT_EQ(packed.GetData()[5], 1);
    // Bytes 8 to 11 hold the length before packing, which Decode compares with what the stream
    // yields.
    EXPECT_EQ(U32(packed, 8), (unsigned)c.size);
    EXPECT_EQ(Qz_Compress::IsCompressBuffer(packed), 1);
    ASSERT_EQ(Qz_Compress::Decode(packed, out), 0);
    EXPECT_TRUE(out == in);
  }
}

TEST(Compress, LevelsFollowTheMethod)
{
  // Method 2 packs harder than method 1 unless a level is named.
  Qz_Buffer in = Sample(300 * 1024), m1, m2, m2fast;
  ASSERT_EQ(Qz_Compress::Encode(in, m1, 1), 0);
  ASSERT_EQ(Qz_Compress::Encode(in, m2, 2), 0);
  ASSERT_EQ(Qz_Compress::Encode(in, m2fast, 2, 0), 0);
  EXPECT_LE(m2.GetLength(), m1.GetLength());
  // Stored data plus the header and framing must exceed the input. This also shows that 0 is taken
  // as a real level and not as a request for the default, which is -1.
  EXPECT_GT(m2fast.GetLength(), in.GetLength());  // level 0 stores
}

TEST(Compress, EncodeRefusesEmptyInputAndUnknownMethods)
{
  // The old content makes it visible that a refused call empties its output.
  Qz_Buffer empty, out("old", 3);
  EXPECT_EQ(Qz_Compress::Encode(empty, out), Qz_Compress::QZ_COMPRESS_EMPTY);
  EXPECT_EQ(out.GetLength(), 0);
  Qz_Buffer in = Sample(10);
  // The input is not empty here, so only the method can be the reason for the refusal.
  for (int method : {0, 3, -1}) EXPECT_EQ(Qz_Compress::Encode(in, out, method), Qz_Compress::QZ_COMPRESS_METHOD);
}

TEST(Compress, SameBufferInAndOut)
{
  // When input and output are one buffer, the result has to be complete before the output is
  // cleared or replaced, or the input would be lost halfway.
  Qz_Buffer original = Sample(5000), b = original;
  ASSERT_EQ(Qz_Compress::Encode(b, b), 0);
  ASSERT_EQ(Qz_Compress::Decode(b, b), 0);
  EXPECT_TRUE(b == original);
}

TEST(Compress, DecodeRefusesCutOrDamagedData)
{
  Qz_Buffer in = Sample(20000), packed, out;
  ASSERT_EQ(Qz_Compress::Encode(in, packed), 0);
  const int len = packed.GetLength();
  // Every cut, from inside the header to one byte short.
  for (int cut = 0; cut < len; cut += (cut < 64 ? 1 : 97)) {
    // Refilled before each call, so the length 0 below proves that this failure cleared it. Cuts
    // below 64 are tried one by one, later ones 97 bytes apart.
    out.Set("x", 1);
    EXPECT_NE(Qz_Compress::Decode(Qz_Buffer(packed.GetData(), cut), out), 0) << "cut at " << cut;
    EXPECT_EQ(out.GetLength(), 0);
  }
  Qz_Buffer longer = packed;
  longer.Append("!", 1);
  // Even one byte after the end of the stream makes the container invalid.
  EXPECT_NE(Qz_Compress::Decode(longer, out), 0);

  // The length 20000 is 0x4E20, stored as 20 4E 00 00. Mask 0x20 at byte 8 makes it 0x4E00, or
  // 19968, so the stream yields 32 bytes too many. Mask 0x01 at byte 9 makes it 0x4F20, or 20256,
  // and the stream ends too early. Mask 0x07 turns method 1 into 6 and method 2 into 5, both
  // unknown.
  struct Damage {
    int at;
    unsigned char mask;
    int expect;
  } damages[] = {
      {0, 0x20, Qz_Compress::QZ_DECODE_NOT_COMPRESSED},  // magic
      {4, 0x07, Qz_Compress::QZ_DECODE_NOT_COMPRESSED},  // method
      {5, 0x02, Qz_Compress::QZ_DECODE_NOT_COMPRESSED},  // format
      {8, 0x20, Qz_Compress::QZ_DECODE_DAMAGED},         // a shorter length: the stream overruns
      {9, 0x01, Qz_Compress::QZ_DECODE_CHECK},           // length larger than the data
      {11, 0x40, Qz_Compress::QZ_DECODE_DAMAGED},        // a length no stream this short can hold
      {12, 0x01, Qz_Compress::QZ_DECODE_CHECK},          // CRC
      {15, 0x80, Qz_Compress::QZ_DECODE_CHECK},          // CRC
      {len - 1, 0x01, Qz_Compress::QZ_DECODE_DAMAGED},   // the stream's own check
  };
  for (const Damage& d : damages) {
    out.Set("x", 1);
    EXPECT_EQ(Qz_Compress::Decode(WithByte(packed, d.at, d.mask), out), d.expect) << "byte " << d.at;
    EXPECT_EQ(out.GetLength(), 0);
  }
  // A flip inside the deflate data fails one check or another.
  for (int at = 16; at < len; at += 331) EXPECT_NE(Qz_Compress::Decode(WithByte(packed, at, 0x10), out), 0) << at;
}

TEST(Compress, TellsCompressedFromPlainData)
{
  Qz_XmlDOM doc;
  ASSERT_EQ(doc.LoadXML(L"<Form Id=\"f\"><Label>x</Label></Form>"), 1);
  Qz_Buffer xmlText, xmlBin, packed;
  ASSERT_GT(doc.SaveXML(xmlText, 1, 65001), 0);
  ASSERT_GT(doc.SaveBin(xmlBin, 949), 0);
  const char bomText[] = "\xEF\xBB\xBF<?xml version=\"1.0\"?><a/>";
  const char spaced[] = "\r\n  <a>padding padding</a>";
  EXPECT_EQ(Qz_Compress::IsCompressBuffer(xmlText), 0);
  EXPECT_EQ(Qz_Compress::IsCompressBuffer(xmlBin), 0);
  // The literal's closing zero is not part of the data, hence the minus 1.
  EXPECT_EQ(Qz_Compress::IsCompressBuffer(bomText, (int)sizeof bomText - 1), 0);
  EXPECT_EQ(Qz_Compress::IsCompressBuffer(spaced, (int)sizeof spaced - 1), 0);
  EXPECT_EQ(Qz_Compress::IsCompressBuffer(nullptr, 100), 0);
  // Magic, method and format are valid here, so only the length decides: 15 bytes, one less than
  // the header takes.
  EXPECT_EQ(Qz_Compress::IsCompressBuffer("QzCZ\1\1\0\0\0\0\0\0\0\0\0", 15), 0);  // too short
  Qz_Buffer out;
  // Decode makes the same distinction itself, so plain data gets its own result code and is not
  // reported as damaged.
  EXPECT_EQ(Qz_Compress::Decode(xmlBin, out), Qz_Compress::QZ_DECODE_NOT_COMPRESSED);
  // A compiled form: the binary document inside a container reads back.
  ASSERT_EQ(Qz_Compress::Encode(xmlBin, packed, 1), 0);
  ASSERT_EQ(Qz_Compress::Decode(packed, out), 0);
  Qz_XmlDOM back;
  EXPECT_EQ(back.LoadBin(out), 1);
}

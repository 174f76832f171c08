// Image resource files on real files: the block layout, byte-for-byte
// round trips of compressed and uncompressed files, reading refused for cut
// files, a failed write that keeps the old file, inserting files and other
// .res files, image IDs, the file-name check, export and the Start XML's
// "Resource" element.
#include <gtest/gtest.h>
#include <qz/QzFile.h>
#include <qz/QzNet.h>
#include <qz/QzXml.h>

#include "NxdImageResource.h"
#include "NxdShellUtil.h"
#include "image_fixtures.h"
#include "model_test_util.h"
#include "shell_test_util.h"

namespace fs = std::filesystem;
namespace res = NxdImageResource;

namespace {

using shelltest::ReadBytes;
using shelltest::WriteBytes;

// The length is passed along, so zero bytes inside image data do not end the buffer early.
Qz_Buffer Buf(const std::string& s) { return Qz_Buffer(s.data(), (int)s.size()); }
std::string Str(const Qz_Buffer& b) { return std::string(b.GetData(), b.GetLength()); }

// The four bytes are copied as they lie in memory, which on Windows means lowest byte first: 2
// becomes 02 00 00 00.
std::string U32(unsigned v) { return std::string((const char*)&v, 4); }
// A length in four bytes, then the bytes without a terminator: "a" becomes 01 00 00 00 61.
std::string Chunk(const std::string& s) { return U32((unsigned)s.size()) + s; }

// The arguments are the ID, the type that serves as file extension, and the file's bytes. GetName
// returns the type, not the ID.
Qz_ImageItemList TwoImages() {
  Qz_ImageItemList list;
  list.Add(Qz_ImageItem(L"a", L"gif", Buf(imagetest::GifFile())));
  list.Add(Qz_ImageItem(L"b", L"bmp", Buf(imagetest::BmpFile(3, 2))));
  return list;
}

TEST(ImageResourceFile, BlockLayoutAndByteForByteRoundTrips) {
  shelltest::TempFolder folder(L"nxd_res_layout");
  // The explicit length 2 keeps the zero byte, at which a plain literal would end. Each image
  // follows as three chunks, ID, type and bytes, and the number of images stands at the end, not
  // in front.
  const std::string block = std::string("T\0", 2) + Chunk("a") + Chunk("gif") + Chunk(imagetest::GifFile()) +
                            Chunk("b") + Chunk("bmp") + Chunk(imagetest::BmpFile(3, 2)) + U32(2);
  EXPECT_EQ(block, Str(TwoImages().GetSaveBuffer(0)));

  // written: compressed, decoding to the block; read and written again: the same bytes
  fs::path packed = folder.path() / L"deep" / L"packed.res";
  CString error;
  // Nothing here creates the folder "deep", so Write has to make it.
  ASSERT_EQ(1, res::Write(packed.c_str(), TwoImages(), &error)) << (LPCWSTR)error;
  std::string written = ReadBytes(packed);
  ASSERT_TRUE(Qz_Compress::IsCompressBuffer(written.data(), (int)written.size()));
  Qz_Buffer plain;
  // Decode returns 0 for success, whereas Read and Write of the image resource return 1.
  ASSERT_EQ(0, Qz_Compress::Decode(Buf(written), plain));
  EXPECT_EQ(block, Str(plain));

  // an uncompressed file reads the same; its block is its bytes
  fs::path flat = folder.path() / L"flat.res";
  WriteBytes(flat, block);
  for (const fs::path& p : {packed, flat}) {
    Qz_ImageItemList read;
    ASSERT_EQ(1, res::Read(p.c_str(), read, &error)) << p;
    ASSERT_EQ(2, read.Count());
    EXPECT_STREQ(L"a", read.GetAt(0)->GetID());
    EXPECT_STREQ(L"gif", read.GetAt(0)->GetName());
    EXPECT_EQ(imagetest::BmpFile(3, 2), Str(read.GetAt(1)->GetBytes()));
    EXPECT_EQ(block, Str(read.GetSaveBuffer(0)));
    fs::path again = folder.path() / (p.stem().wstring() + L"_again.res");
    ASSERT_EQ(1, res::Write(again.c_str(), read, &error));
    // Both rounds must equal the first file, so an uncompressed file is written back compressed,
    // and the compression has to give the same bytes for the same input.
    EXPECT_EQ(written, ReadBytes(again)) << "the same images give the same file";
  }
}

TEST(ImageResourceFile, ACutOrForeignFileIsRefusedWhole) {
  shelltest::TempFolder folder(L"nxd_res_cut");
  std::string block = Str(TwoImages().GetSaveBuffer(0));
  // "cut" loses 9 bytes, the four of the count and five of the last image. "longer" has one byte
  // after the count, so a block must end exactly where its contents do.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {{"cut", block.substr(0, block.size() - 9)},
               {"longer", block + "x"},
               {"foreign", "BM not an image resource"},
               {"empty", ""}};
  for (const Case& c : cases) {
    fs::path p = folder.path() / (std::string(c.name) + ".res");
    WriteBytes(p, c.bytes);
    // The list starts with two images, so a count of 0 afterwards shows that a refused read
    // empties it instead of leaving the old contents.
    Qz_ImageItemList read = TwoImages();
    CString error;
    EXPECT_EQ(0, res::Read(p.c_str(), read, &error)) << c.name;
    EXPECT_EQ(0, read.Count()) << c.name;
    EXPECT_FALSE(error.IsEmpty()) << c.name;
  }
  Qz_ImageItemList read;
  CString error;
  EXPECT_EQ(0, res::Read((folder.path() / L"missing.res").c_str(), read, &error));
  // Find returns 0 when the text stands at the very start, so this checks how the message begins.
  EXPECT_EQ(0, error.Find(L"File: "));
}

// A file that cannot be replaced keeps its bytes, and the failure is told.
TEST(ImageResourceFile, AFailedWriteKeepsTheOldFile) {
  shelltest::TempFolder folder(L"nxd_res_fail");
  fs::path target = folder.path() / L"images.res";
  WriteBytes(target, "old images");
  // Share mode 0 keeps others from opening the file while the handle is held, which makes the
  // write fail. The handle has to be closed before the bytes are read back, or that reading would
  // fail too.
  HANDLE busy = ::CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, busy);
  CString error;
  EXPECT_EQ(0, res::Write(target.c_str(), TwoImages(), &error));
  ::CloseHandle(busy);
  EXPECT_EQ(0, error.Find(L"The image resource file cannot be written: "));
  EXPECT_EQ("old images", ReadBytes(target));
  size_t entries = 0;
  for (auto& e : fs::directory_iterator(folder.path())) (void)e, ++entries;
  EXPECT_EQ(1u, entries) << "no temporary file is left";

  // a folder that cannot be made
  WriteBytes(folder.path() / L"plain", "x");
  // "plain" is a file, so no folder of that name can be made for the target.
  EXPECT_EQ(0, res::Write((folder.path() / L"plain" / L"a.res").c_str(), TwoImages(), &error));
}

TEST(ImageResourceFile, InsertingImageFilesAndResourceFiles) {
  shelltest::TempFolder folder(L"nxd_res_insert");
  Qz_Buffer other = TwoImages().GetSaveBuffer(1);
  // The list itself takes all three; the choice is made on inserting. Only "c" gets in: "A" equals
  // "a" but for letter case, and the last ID would lead out of a folder.
  Qz_ImageItemList mixed;
  mixed.Add(Qz_ImageItem(L"c", L"bmp", Buf(imagetest::BmpFile(1, 1))));
  mixed.Add(Qz_ImageItem(L"A", L"gif", Buf(imagetest::GifFile())));  // the list holds "a" already
  mixed.Add(Qz_ImageItem(L"..\\up", L"bmp", Buf(imagetest::BmpFile(1, 1))));
  // The rows work on one list and build on each other, so their order matters: the count goes 1,
  // 1, 1, 3, 3, 3, 4. "LOGO.gif" is a duplicate of "logo" because neither letter case nor
  // extension makes an ID different.
  struct Case {
    const wchar_t* path;
    std::string bytes;
    int result;
    int added;
    int skipped;
  } cases[] = {
      {L"C:\\pics\\logo.bmp", imagetest::BmpFile(4, 4), kImageInserted, 1, 0},
      {L"C:\\pics\\LOGO.gif", imagetest::GifFile(), kImageDuplicate, 0, 0},
      {L"C:\\pics\\broken.gif", "GIF89a-not-really", kImageUndecodable, 0, 0},
      {L"C:\\pics\\two.res", Str(other), kImageInserted, 2, 0},
      {L"C:\\pics\\logo.res", Str(other), kImageDuplicate, 0, 0},
      {L"C:\\pics\\damaged.RES", Str(other).substr(0, 20), kImageBadResource, 0, 0},
      {L"C:\\pics\\mixed.res", Str(mixed.GetSaveBuffer(0)), kImageInserted, 1, 2},
  };
  Qz_ImageItemList list;
  int expected = 0;
  for (const Case& c : cases) {
    std::vector<int> added;
    std::vector<CString> skipped;
    // The bytes come with the call, so the folder in the path need not exist.
    EXPECT_EQ(c.result, res::InsertFile(list, c.path, Buf(c.bytes), &added, &skipped)) << c.path;
    EXPECT_EQ(c.added, (int)added.size()) << c.path;
    // The reported positions are those in the list, and new images go to its end: "two.res" gives
    // 1 and 2 after "logo" at 0.
    for (size_t k = 0; k < added.size(); ++k) EXPECT_EQ(expected + (int)k, added[k]) << c.path;
    EXPECT_EQ(c.skipped, (int)skipped.size()) << c.path;
    expected += c.added;
    EXPECT_EQ(expected, list.Count()) << c.path;
  }
  ASSERT_EQ(4, list.Count());
  EXPECT_STREQ(L"logo", list.GetAt(0)->GetID());
  EXPECT_STREQ(L"bmp", list.GetAt(0)->GetName());
  EXPECT_EQ(imagetest::BmpFile(4, 4), Str(list.GetAt(0)->GetBytes())) << "the file's bytes unchanged";
  EXPECT_STREQ(L"c", list.GetAt(3)->GetID());

  std::vector<CString> one = {L"x.gif"}, two = {L"x.gif", L"y.gif"};
  EXPECT_EQ(0, res::SetAsideMessage(one).Find(L"1 image file is not inserted into list.\nCheck whether it is a "
                                               L"animated .GIF or include some errors in file.\nx.gif\n"));
  EXPECT_EQ(0, res::SetAsideMessage(two).Find(L"2 image files are not inserted into list."));
}

TEST(ImageResourceFile, ImageIdsAndResourceFileNames) {
  // An ID becomes a file name on export, so path characters and the device names of Windows are
  // refused, the latter also with an extension, as in "Aux.bmp". The match is on the whole name:
  // "console", "LPT10" and "COM0" pass.
  struct IdCase {
    const wchar_t* id;
    int ok;
  } ids[] = {{L"logo", 1},   {L"my logo", 1}, {L"", 0},   {L"..\\up", 0}, {L"a/b", 0},
             {L"c:x", 0},    {L"a|b", 0},     {L"a\tb", 0}, {L"\x4E2D\xD55C", 0},
             {L"CON", 0},    {L"prn", 0},     {L"Aux.bmp", 0}, {L"nul", 0},
             {L"COM1", 0},   {L"lpt9.gif", 0}, {L"COM0", 1},  {L"console", 1},
             {L"LPT10", 1},  {L"con_logo", 1}};
  for (const IdCase& c : ids) {
    CString why;
    EXPECT_EQ(c.ok, res::CheckImageId(c.id, &why)) << c.id;
    // A reason is given exactly when the ID is refused.
    EXPECT_EQ(c.ok == 1, why.IsEmpty()) << c.id;
  }

  modeltest::RecordingServices services(L"C:\\");
  // The rule applies to the file name and not to its folders: "my images.res" fails for its blank,
  // while "my dir" as a folder passes. A second dot or parentheses in the name also fail.
  struct NameCase {
    const wchar_t* path;
    int ok;
  } names[] = {{L"images\\common.res", 1}, {L"C:\\p\\global_images.res", 1}, {L"my images.res", 0},
               {L"C:\\p\\a.b.res", 0},     {L"C:\\p\\img(1).res", 0},      {L"C:\\my dir\\ok.res", 1}};
  for (const NameCase& c : names) EXPECT_EQ(c.ok, res::CheckFileName(c.path, kNameNoSpecial)) << c.path;
  EXPECT_TRUE(services.Printed(L"No special characters as a a resource file name"));

  // A relative path is taken from the folder of the Start XML; an absolute one stays as it is.
  EXPECT_STREQ(L"C:\\proj\\images\\common.res", res::WritePath(L"images\\common.res", L"C:\\proj\\start.xml"));
  EXPECT_STREQ(L"D:\\x.res", res::WritePath(L"D:\\x.res", L"C:\\proj\\start.xml"));
}

// Every image goes out under its ID with its own extension.
TEST(ImageResourceFile, ExportKeepsEachImagesOwnType) {
  shelltest::TempFolder folder(L"nxd_res_export");
  Qz_ImageItemList list = TwoImages();
  // These bytes are no complete images, so export has to copy them without decoding.
  list.Add(Qz_ImageItem(L"photo", L"jpg", Buf("\xFF\xD8 jpeg bytes")));
  // An image without a type is exported with the extension "bmp".
  list.Add(Qz_ImageItem(L"plain", L"", Buf("raw")));
  list.Add(Qz_ImageItem(L"..\\escape", L"bmp", Buf("no")));
  CString error;
  fs::path out = folder.path() / L"out";
  // Four of the five images go out. The one whose ID climbs out of the folder is left out and
  // named in the error text.
  EXPECT_EQ(4, res::ExportAll(list, out.c_str(), &error));
  EXPECT_EQ(imagetest::GifFile(), ReadBytes(out / L"a.gif"));
  EXPECT_EQ(imagetest::BmpFile(3, 2), ReadBytes(out / L"b.bmp"));
  EXPECT_EQ("\xFF\xD8 jpeg bytes", ReadBytes(out / L"photo.jpg"));
  EXPECT_TRUE(fs::exists(out / L"plain.bmp"));
  // This is where "..\escape" would have landed, one level above the export folder.
  EXPECT_FALSE(fs::exists(folder.path() / L"escape.bmp"));
  EXPECT_NE(-1, error.Find(L"..\\escape"));
}

TEST(ImageResourceFile, ResourceElementOfTheProjectOrAGroup) {
  const char kStart[] =
      "<ConnectGroup Version=\"1\"><Resource Url=\"old.res\" CacheLevel=\"static\"/>"
      "<AppGroups><AppGroup Prefix=\"Sales\"/><AppGroup Prefix=\"hr\"><Resource Url=\"x\" Ext=\"bmp\"/></AppGroup>"
      "</AppGroups></ConnectGroup>";
  // An empty group means the project's own element, and prefixes match without regard to letter
  // case. An existing element keeps its other attributes, such as CacheLevel, while the group's
  // Ext "bmp" turns into "res"; a group without one gets a new element. An unknown group gives
  // null.
  struct Case {
    const wchar_t* group;
    const wchar_t* url;
    bool found;
    const wchar_t* expected;  // the owner's Resource as text
  } cases[] = {
      {L"", L"images\\common.res", true,
       L"<Resource Url=\"images\\common.res\" CacheLevel=\"static\" Ext=\"res\" Version=\"1000\"/>"},
      {L"SALES", L"s.res", true, L"<Resource Url=\"s.res\" Ext=\"res\" Version=\"1000\"/>"},
      {L"HR", L"h.res", true, L"<Resource Url=\"h.res\" Ext=\"res\" Version=\"1000\"/>"},
      {L"none", L"n.res", false, nullptr},
  };
  for (const Case& c : cases) {
    // Parsed anew for each row, so that one row's changes do not reach the next.
    Qz_XmlDOM doc(65001);
    ASSERT_TRUE(doc.LoadXML(Qz_Buffer(kStart, (int)strlen(kStart))));
    Qz_DOMElement* element = res::SetResourceElement(&doc, c.group, c.url);
    ASSERT_EQ(c.found, element != nullptr) << c.group;
    if (!element) continue;
    Qz_DOMElemList one;
    one.Insert(0, *element);
    Qz_WString text;
    one.Save(text, 0, 1);
    EXPECT_STREQ(c.expected, text.GetString()) << c.group;
    // The second call must return the same element, so repeated saving does not pile up Resource
    // elements.
    EXPECT_EQ(element, res::SetResourceElement(&doc, c.group, c.url)) << "written again in place";
  }
  Qz_XmlDOM empty(65001);
  EXPECT_EQ(nullptr, res::SetResourceElement(&empty, L"", L"x.res"));
}

}  // namespace

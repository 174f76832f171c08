// The upload history file on real files: what the first run writes, the
// order of its elements and attributes, project names without regard to
// case, uploads found again by date and server, and a damaged file that is
// moved aside rather than written over.
#include "VqUploadHistory.h"

#include <gtest/gtest.h>

#include <qz/QzFile.h>

#include <string>

namespace {

std::wstring TempFile(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  std::wstring path = std::wstring(temp) + L"history" + std::to_wstring(::GetCurrentProcessId()) + L"_" + name;
  ::DeleteFileW(path.c_str());
  return path;
}

std::string Text(const std::wstring& path) {
  Qz_Buffer b;
  return Qz_File::ReadFile(path.c_str(), b) > 0 ? std::string(b.GetData(), b.GetLength()) : std::string();
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(UploadHistory, TheFirstRunWritesTheWholeStructure) {
  const std::wstring path = TempFile(L"first.xml");
  {
    UploadHistoryStore store(path.c_str());
    ASSERT_TRUE(store.FindRoot());
    EXPECT_FALSE(Exists(path)) << "nothing is written before a save";
    Qz_DOMElement* upload = store.FindOrAddUpload(L"Shop", L"2026-12-19 10:23:05", L"Main server", L"first\r\nrun");
    ASSERT_TRUE(upload);
    ASSERT_TRUE(store.AddFile(upload, L"Main.xml", L"C:\\prj\\forms\\", L"/www/app/"));
    ASSERT_TRUE(store.AddFile(upload, L"util.js", L"C:\\prj\\js\\", L"/www/js/"));
    EXPECT_EQ(store.FindOrAddUpload(L"SHOP", L"2026-12-19 10:23:05", L"main SERVER", L"other"), upload);
    ASSERT_TRUE(store.Save());
  }
  const std::string text = Text(path);
  const char* inOrder[] = {"<?xml version=\"1.0\"", "<UploadHistory>", "<Project name=\"Shop\">",
                           "<Upload date=\"2026-12-19 10:23:05\" serverId=\"Main server\" comment=\"first",
                           "<File name=\"Main.xml\" originalpath=\"C:\\prj\\forms", "relativepath=\"/www/app/\"/>",
                           "<File name=\"util.js\"", "</Upload>", "</Project>", "</UploadHistory>"};
  size_t at = 0;
  for (const char* piece : inOrder) {
    size_t found = text.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << "\n" << text;
    at = found;
  }
  EXPECT_EQ(text.find("other"), std::string::npos) << "the comment of the first record stays";

  UploadHistoryStore again(path.c_str());
  Qz_DOMElement* project = again.FindOrAddProject(L"shop");
  ASSERT_TRUE(project);
  EXPECT_STREQ(project->GetAttrStr(L"name").GetString(), L"Shop");
  ASSERT_EQ(project->GetChildElementCount(), 1);
  Qz_DOMElement* upload = project->GetChildElement(0);
  EXPECT_STREQ(upload->GetAttrStr(L"comment").GetString(), L"first\r\nrun");
  ASSERT_EQ(upload->GetChildElementCount(), 2);
  EXPECT_STREQ(upload->GetChildElement(0)->GetAttrStr(L"originalpath").GetString(), L"C:\\prj\\forms\\");
  EXPECT_EQ(again.FindRoot()->GetChildElementCount(), 1);
  ::DeleteFileW(path.c_str());
}

TEST(UploadHistory, ADamagedFileIsMovedAsideNotWrittenOver) {
  const std::wstring path = TempFile(L"damaged.xml");
  const std::string damaged = "<?xml version=\"1.0\"?><UploadHistory><Project name=\"Shop\"><Upload date=";
  Qz_File::WriteFile(path.c_str(), Qz_Buffer(damaged.data(), (int)damaged.size()));
  {
    UploadHistoryStore store(path.c_str());
    EXPECT_FALSE(store.Error().IsEmpty());
    EXPECT_STREQ(store.AsideName(), (path + L".bad").c_str());
    EXPECT_EQ(Text(path + L".bad"), damaged);
    ASSERT_TRUE(store.FindRoot());
    store.AddFile(store.FindOrAddUpload(L"Shop", L"2026-12-19 10:00:00", L"S", L""), L"a.xml", L"C:\\", L"/");
    ASSERT_TRUE(store.Save());
  }
  EXPECT_EQ(Text(path + L".bad"), damaged);
  EXPECT_NE(Text(path).find("a.xml"), std::string::npos);
  ::DeleteFileW(path.c_str());
  ::DeleteFileW((path + L".bad").c_str());
}

TEST(UploadHistory, TheDateIsZeroPadded) {
  SYSTEMTIME t = {};
  t.wYear = 2026;
  t.wMonth = 3;
  t.wDay = 5;
  t.wHour = 7;
  t.wMinute = 8;
  t.wSecond = 9;
  EXPECT_STREQ(VqHistoryDate(t), L"2026-03-05 07:08:09");
}

}  // namespace

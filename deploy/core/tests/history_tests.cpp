// The upload history file on real files: what the first run writes, the
// order of its elements and attributes, project names without regard to
// case, uploads found again by date and server, and a damaged file that is
// moved aside rather than written over.
#include "VqUploadHistory.h"

#include <gtest/gtest.h>

#include <qz/QzFile.h>

#include <string>
#include <vector>

namespace {

// Deletes what an earlier run with the same process id may have left, so a test starts without a
// file. Names derived from the path, such as ".bad", are not deleted here.
std::wstring TempFile(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  std::wstring path = std::wstring(temp) + L"history" + std::to_wstring(::GetCurrentProcessId()) + L"_" + name;
  ::DeleteFileW(path.c_str());
  return path;
}

// Returns the raw bytes, so comparisons see the file exactly as written. A missing and an empty
// file both give an empty string.
std::string Text(const std::wstring& path) {
  Qz_Buffer b;
  return Qz_File::ReadFile(path.c_str(), b) > 0 ? std::string(b.GetData(), b.GetLength()) : std::string();
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(UploadHistory, TheFirstRunWritesTheWholeStructure) {
  const std::wstring path = TempFile(L"first.xml");
  {
    // The block ends the first store before the file is examined and read by a second one.
    UploadHistoryStore store(path.c_str());
    ASSERT_TRUE(store.FindRoot());
    EXPECT_FALSE(Exists(path)) << "nothing is written before a save";
    // The line break in the comment is there for the round trip checked at the end.
    Qz_DOMElement* upload = store.FindOrAddUpload(L"Shop", L"2026-12-19 10:23:05", L"Main server", L"first\r\nrun");
    ASSERT_TRUE(upload);
    ASSERT_TRUE(store.AddFile(upload, L"Main.xml", L"C:\\prj\\forms\\", L"/www/app/"));
    ASSERT_TRUE(store.AddFile(upload, L"util.js", L"C:\\prj\\js\\", L"/www/js/"));
    // Project and server differ in case only, so the same element must come back, not an equal
    // one. The new comment is ignored, which the search for "other" confirms in the file.
    EXPECT_EQ(store.FindOrAddUpload(L"SHOP", L"2026-12-19 10:23:05", L"main SERVER", L"other"), upload);
    ASSERT_TRUE(store.Save());
  }
  const std::string text = Text(path);
  // Fixes the order of elements and attributes. The comment piece stops at "first", so the written
  // form of the line break is left open here and is checked by reading it back.
  const char* inOrder[] = {"<?xml version=\"1.0\"", "<UploadHistory>", "<Project name=\"Shop\">",
                           "<Upload date=\"2026-12-19 10:23:05\" serverId=\"Main server\" comment=\"first",
                           "<File name=\"Main.xml\" originalpath=\"C:\\prj\\forms", "relativepath=\"/www/app/\"/>",
                           "<File name=\"util.js\"", "</Upload>", "</Project>", "</UploadHistory>"};
  size_t at = 0;
  for (const char* piece : inOrder) {
    size_t found = text.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << "\n" << text;
    // The next search starts where this piece was found, so a piece that appears only earlier in
    // the file does not count.
    at = found;
  }
  EXPECT_EQ(text.find("other"), std::string::npos) << "the comment of the first record stays";

  // A new store has nothing but the file to go by, so the checks below cover writing and reading
  // together.
  UploadHistoryStore again(path.c_str());
  // Looked up in lower case. It must find the project with its first spelling, and the root's
  // child count below shows that no second project was added.
  Qz_DOMElement* project = again.FindOrAddProject(L"shop");
  ASSERT_TRUE(project);
  EXPECT_STREQ(project->GetAttrStr(L"name").GetString(), L"Shop");
  ASSERT_EQ(project->GetChildElementCount(), 1);
  Qz_DOMElement* upload = project->GetChildElement(0);
  // XML turns a raw line break in an attribute into a space, so a conforming reader returns CR LF
  // only if it was written as character references.
  EXPECT_STREQ(upload->GetAttrStr(L"comment").GetString(), L"first\r\nrun");
  ASSERT_EQ(upload->GetChildElementCount(), 2);
  EXPECT_STREQ(upload->GetChildElement(0)->GetAttrStr(L"originalpath").GetString(), L"C:\\prj\\forms\\");
  EXPECT_EQ(again.FindRoot()->GetChildElementCount(), 1);
  ::DeleteFileW(path.c_str());
}

TEST(UploadHistory, ADamagedFileIsMovedAsideNotWrittenOver) {
  const std::wstring path = TempFile(L"damaged.xml");
  // Ends inside the Upload tag, as a write that was cut off would leave it.
  const std::string damaged = "<?xml version=\"1.0\"?><UploadHistory><Project name=\"Shop\"><Upload date=";
  Qz_File::WriteFile(path.c_str(), Qz_Buffer(damaged.data(), (int)damaged.size()));
  {
    UploadHistoryStore store(path.c_str());
    // The damage is found in the constructor: error, new name and moved file are all there before
    // any other call.
    EXPECT_FALSE(store.Error().IsEmpty());
    EXPECT_STREQ(store.AsideName(), (path + L".bad").c_str());
    EXPECT_EQ(Text(path + L".bad"), damaged);
    // The store stays usable after the damage, starting from a new root.
    ASSERT_TRUE(store.FindRoot());
    store.AddFile(store.FindOrAddUpload(L"Shop", L"2026-12-19 10:00:00", L"S", L""), L"a.xml", L"C:\\", L"/");
    ASSERT_TRUE(store.Save());
  }
  // The save must write to the original path and leave the moved file alone.
  EXPECT_EQ(Text(path + L".bad"), damaged);
  EXPECT_NE(Text(path).find("a.xml"), std::string::npos);
  // A later damage is kept beside the first, never over it, also when it
  // happens while a store is open.
  const std::string second = "<UploadHistory><Project name=";
  // Replaces the good file, so a.xml is gone from here on and only b.xml is looked for at the end.
  Qz_File::WriteFile(path.c_str(), Qz_Buffer(second.data(), (int)second.size()));
  {
    UploadHistoryStore store(path.c_str());
    // ".bad" is taken, so the number goes in before the suffix, starting at 2.
    EXPECT_STREQ(store.AsideName(), (path + L".2.bad").c_str());
    store.AddFile(store.FindOrAddUpload(L"Shop", L"2026-12-19 11:00:00", L"S", L""), L"b.xml", L"C:\\", L"/");
    const std::string third = "<Upload";
    // The store read its file earlier, so only Save can notice this damage. It must move the file
    // aside and still write the store's own records.
    Qz_File::WriteFile(path.c_str(), Qz_Buffer(third.data(), (int)third.size()));
    ASSERT_TRUE(store.Save());
    // The name follows the latest move; the store gave ".2.bad" a moment ago.
    EXPECT_STREQ(store.AsideName(), (path + L".3.bad").c_str());
  }
  EXPECT_EQ(Text(path + L".bad"), damaged);
  EXPECT_EQ(Text(path + L".2.bad"), second);
  EXPECT_EQ(Text(path + L".3.bad"), "<Upload");
  EXPECT_NE(Text(path).find("b.xml"), std::string::npos);
  // The empty suffix stands for the history file itself. The moved files must go as well, as a
  // leftover ".bad" would shift the numbers of a later run.
  for (const wchar_t* suffix : {L"", L".bad", L".2.bad", L".3.bad"}) ::DeleteFileW((path + suffix).c_str());
}

// Two tools open at once: each save adds its own records to what the file
// holds by then, so neither overwrites the other's runs or comment edits.
TEST(UploadHistory, TwoWritersKeepBothRuns) {
  const std::wstring path = TempFile(L"two.xml");
  {
    UploadHistoryStore first(path.c_str());
    first.AddFile(first.FindOrAddUpload(L"Shop", L"2026-12-19 09:00:00", L"S", L"old"), L"old.xml", L"C:\\", L"/");
    ASSERT_TRUE(first.Save());
  }
  // Both stores read the file now, so neither knows what the other adds later.
  UploadHistoryStore a(path.c_str()), b(path.c_str());
  a.AddFile(a.FindOrAddUpload(L"Shop", L"2026-12-19 10:00:00", L"S", L"by a"), L"a.xml", L"C:\\", L"/");
  ASSERT_TRUE(a.Save());
  // Finds the run that was read from the file; the empty comment passed here does not replace
  // "old".
  Qz_DOMElement* older = b.FindOrAddUpload(L"Shop", L"2026-12-19 09:00:00", L"S", L"");
  // An existing comment changes only through this call, and the edit has to reach the file
  // although the run itself is not new.
  b.SetComment(older, L"edited by b");
  b.AddFile(older, L"late.xml", L"C:\\", L"/");
  b.AddFile(b.FindOrAddUpload(L"한글 프로젝트", L"2026-12-19 10:00:01", L"S", L"by b"), L"b.xml", L"C:\\", L"/");
  // By now the file holds a's run, which b has never read. The save must keep it.
  ASSERT_TRUE(b.Save());
  // This store read the older run with the comment "old". Saving again must not put that back over
  // b's edit, nor enter the 10:00 run twice.
  a.AddFile(a.FindOrAddUpload(L"Shop", L"2026-12-19 10:00:00", L"S", L""), L"a2.xml", L"C:\\", L"/");
  ASSERT_TRUE(a.Save());

  UploadHistoryStore read(path.c_str());
  // One entry per upload in file order. Files are in the order added, also where two stores or two
  // saves contributed.
  struct Expected {
    const wchar_t* project;
    const wchar_t* date;
    const wchar_t* comment;
    std::vector<std::wstring> files;
  } expected[] = {{L"Shop", L"2026-12-19 09:00:00", L"edited by b", {L"old.xml", L"late.xml"}},
                  {L"Shop", L"2026-12-19 10:00:00", L"by a", {L"a.xml", L"a2.xml"}},
                  {L"한글 프로젝트", L"2026-12-19 10:00:01", L"by b", {L"b.xml"}}};
  std::vector<Qz_DOMElement*> uploads;
  // Flattens projects and uploads into one list, so it can be compared with the table by index.
  for (int p = 0; p < read.FindRoot()->GetChildElementCount(); ++p)
    for (int u = 0; u < read.FindRoot()->GetChildElement(p)->GetChildElementCount(); ++u)
      uploads.push_back(read.FindRoot()->GetChildElement(p)->GetChildElement(u));
  ASSERT_EQ(uploads.size(), 3u) << Text(path);
  for (size_t i = 0; i < uploads.size(); ++i) {
    SCOPED_TRACE(i);
    // The project is read through the parent, which shows that the upload hangs under the right
    // one.
    EXPECT_STREQ(uploads[i]->GetParentElement()->GetAttrStr(L"name").GetString(), expected[i].project);
    EXPECT_STREQ(uploads[i]->GetAttrStr(L"date").GetString(), expected[i].date);
    EXPECT_STREQ(uploads[i]->GetAttrStr(L"comment").GetString(), expected[i].comment);
    std::vector<std::wstring> files;
    for (int f = 0; f < uploads[i]->GetChildElementCount(); ++f)
      files.push_back(uploads[i]->GetChildElement(f)->GetAttrStr(L"name").GetString());
    EXPECT_EQ(files, expected[i].files);
  }
  ::DeleteFileW(path.c_str());
}

// Each part below the year has one digit, so a missing zero in any of them shows. Such dates also
// sort correctly as plain text.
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

// The deploy profile file and the upload list on real files: profiles found
// at any depth, passwords protected on disk (an older clear value read and
// written back protected), defaults, new names; projects of the upload list
// kept apart, written afresh, read by either spelling of "prefix".
#include "NxdDeployFiles.h"

#include <gtest/gtest.h>

#include "../../tests/publishing_temp_folder.h"

#include <qz/QzFile.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The one global application object MFC expects; it has to exist before MFC code runs in the
// tests.
class CDeployTestApp : public CWinApp {
 public:
  CDeployTestApp() : CWinApp(L"NxdDeployFilesTests") {}
};
CDeployTestApp theApp;

struct TempFolder : NxdTempFolder {
  TempFolder() : NxdTempFolder(L"deployfiles") {}
  std::wstring File(LPCWSTR name) const { return path + name; }
  // Counts plain files only: the negated attribute test adds 1 for a file and 0 for a folder, so
  // "." and ".." do not count. The tests use it to see that saving leaves no extra file behind.
  int FileCount() const {
    int n = 0;
    WIN32_FIND_DATAW f;
    HANDLE h = FindFirstFileW((path + L"*").c_str(), &f);
    if (h == INVALID_HANDLE_VALUE) return 0;
    do n += !(f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    while (FindNextFileW(h, &f));
    FindClose(h);
    return n;
  }
};

void WriteText(const std::wstring& path, const std::string& text) {
  // Binary mode keeps "\n" as one byte. The stream is a temporary, so the file is closed at the
  // end of the statement, before the code under test opens it.
  std::ofstream(std::filesystem::path(path), std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string, on which every "not found" check would pass;
// the checks for text that must be there guard against that.
std::string ReadText(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(DeployProfileFile, PasswordsAreProtectedOnDiskAndOlderClearOnesStillWork) {
  TempFolder t;
  // The stored form is made at run time, since a value protected for another user or computer
  // would not unprotect here.
  CString protectedValue;
  ASSERT_TRUE(NxdProtectPassword(L"s3cret-A", protectedValue));
  EXPECT_EQ(-1, protectedValue.Find(L"s3cret")) << "the stored form holds no clear text";
  // A list nested in another element; a profile by an older tool with its password in clear.
  WriteText(t.File(L"Nxd_Deploy.xml"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Deploy><Settings><UrlList>"
            "<item Profile=\"Url0\" Host=\"127.0.0.1\" Id=\"alice\" Password=\"" +
                std::string(CStringA(protectedValue)) +
                "\" Set_Dir=\"/site\" Port=\"2121\"/>"
                "<server Profile=\"old\" Host=\"ftp.local\" Id=\"bob\" Password=\"clear-pw\" Passive=\"1\"/>"
                "</UrlList></Settings></Deploy>\n");
  NxdDeployProfileFile file;
  // Load does more than read: it finds the clear password of "old" and writes the file back with
  // it protected, so the file on disk has changed after this line.
  ASSERT_TRUE(file.Load(t.File(L"Nxd_Deploy.xml").c_str()));
  // The list is found below Settings, and its entries count whether the element is called "item"
  // or "server".
  ASSERT_EQ(2u, file.Profiles().size());
  struct Expected {
    // "base" is the folder as BaseFolder gives it, ending in a slash: "/site" becomes "/site/" and
    // a missing Set_Dir becomes "/". A missing Port gives 21.
    LPCWSTR profile, host, id, password, base;
    int port;
    // FALSE for the older profile too: by the time Load returns, its password is no longer clear
    // on disk.
    BOOL clearOnDisk;
  } expected[] = {{L"Url0", L"127.0.0.1", L"alice", L"s3cret-A", L"/site/", 2121, FALSE},
                  {L"old", L"ftp.local", L"bob", L"clear-pw", L"/", 21, FALSE}};
  for (size_t i = 0; i < 2; ++i) {
    const NxdDeployProfile& p = file.Profiles()[i];
    EXPECT_STREQ(expected[i].profile, p.profile);
    EXPECT_STREQ(expected[i].host, p.host);
    EXPECT_STREQ(expected[i].id, p.id);
    EXPECT_STREQ(expected[i].password, p.password);
    EXPECT_STREQ(expected[i].base, p.BaseFolder());
    EXPECT_EQ(expected[i].port, p.PortNumber());
    EXPECT_EQ(expected[i].clearOnDisk, p.clearOnDisk);
  }
  // "Url0" is taken and "old" does not stand in the way, so the first free number is 1.
  EXPECT_STREQ(L"Url1", file.NewProfileName());
  // The clear password was written back protected by the read itself; the
  // rest of the file stays as it was.
  {
    const std::string read = ReadText(t.File(L"Nxd_Deploy.xml"));
    EXPECT_EQ(std::string::npos, read.find("clear-pw")) << read;
    // The value that was protected already is kept as it stood, not protected a second time.
    EXPECT_NE(std::string::npos, read.find(std::string(CStringA(protectedValue)))) << read;
    EXPECT_NE(std::string::npos, read.find("<server Profile=\"old\" Host=\"ftp.local\" Id=\"bob\" Password=\"")) << read;
    EXPECT_NE(std::string::npos, read.find("Passive=\"1\"")) << read;
    // A second object reads the rewritten file, which proves that the new stored value still gives
    // the old password and is not merely different text.
    NxdDeployProfileFile reread;
    ASSERT_TRUE(reread.Load(t.File(L"Nxd_Deploy.xml").c_str()));
    EXPECT_STREQ(L"clear-pw", reread.Profiles()[1].password);
    EXPECT_EQ(1, t.FileCount()) << "no temporary file is left";
  }

  // Saving writes both protected, in the attribute order of the options page.
  NxdDeployProfile added;
  added.profile = file.NewProfileName();
  added.host = L"localhost";
  // Quotes, "&" and angle brackets would break an XML attribute if they were written raw; the
  // password must come back with each of them.
  added.password = L"third \"pw\" <&>";
  added.setDir = L"/";
  file.Profiles().push_back(added);
  ASSERT_TRUE(file.Save(t.File(L"Nxd_Deploy.xml").c_str())) << (LPCWSTR)file.Error();
  std::string disk = ReadText(t.File(L"Nxd_Deploy.xml"));
  // Fragments are enough here: "s3cret" and "third" would also catch a password written only in
  // part.
  for (const char* secret : {"clear-pw", "s3cret", "third"}) EXPECT_EQ(std::string::npos, disk.find(secret)) << secret;
  EXPECT_NE(std::string::npos, disk.find("<item Profile=\"Url1\" Host=\"localhost\" Id=\"\" Password=\""));
  EXPECT_NE(std::string::npos, disk.find("<Settings>")) << "the rest of the file stays";
  EXPECT_NE(std::string::npos, disk.find("Passive=\"1\"")) << "an attribute of another tool stays";
  EXPECT_EQ(1, t.FileCount()) << "no temporary file is left";

  NxdDeployProfileFile again;
  ASSERT_TRUE(again.Load(t.File(L"Nxd_Deploy.xml").c_str()));
  // Profiles keep the order of the file, and the added one is last, at index 2.
  ASSERT_EQ(3u, again.Profiles().size());
  EXPECT_STREQ(L"clear-pw", again.Profiles()[1].password);
  EXPECT_FALSE(again.Profiles()[1].clearOnDisk) << "the older value was written back protected";
  EXPECT_STREQ(L"third \"pw\" <&>", again.Profiles()[2].password);
  EXPECT_EQ(21, again.Profiles()[2].PortNumber());
}

// A protected password of another user or computer does not unprotect
// here: it is no clear password, it is reported, and written back as it stood.
TEST(DeployProfileFile, AProtectedPasswordThatDoesNotUnprotectIsKeptAsItStood) {
  TempFolder t;
  CString damaged;
  ASSERT_TRUE(NxdProtectPassword(L"s3cret-B", damaged));
  // Changes one character near the end and leaves the length and the start alone, so the value
  // still looks protected. Choosing between Q and R makes sure that the character really differs,
  // even where it was a Q before.
  const int at = damaged.GetLength() - 12;
  damaged.SetAt(at, damaged[at] == L'Q' ? L'R' : L'Q');
  // Both flags start with the opposite of the expected value, so the call has to set them itself
  // for the checks to pass.
  BOOL clearOnDisk = TRUE, unreadable = FALSE;
  EXPECT_STREQ(L"", NxdUnprotectPassword(damaged, &clearOnDisk, &unreadable));
  EXPECT_TRUE(unreadable);
  EXPECT_FALSE(clearOnDisk);
  // The damaged text in bytes, kept to compare the file with after saving.
  const std::string stored(CStringA(damaged).GetString());
  WriteText(t.File(L"Nxd_Deploy.xml"), "<?xml version=\"1.0\"?>\n<UrlList><item Profile=\"Url0\" Host=\"h\" Password=\"" +
                                           stored + "\"/></UrlList>\n");
  NxdDeployProfileFile file;
  // One password that cannot be read does not make the load fail; the profile is listed with its
  // flag set and the message names it.
  ASSERT_TRUE(file.Load(t.File(L"Nxd_Deploy.xml").c_str()));
  ASSERT_EQ(1u, file.Profiles().size());
  EXPECT_TRUE(file.Profiles()[0].unreadable);
  EXPECT_STREQ(L"", file.Profiles()[0].password);
  EXPECT_NE(-1, file.Error().Find(L"Url0")) << "the user is told";
  ASSERT_TRUE(file.Save(t.File(L"Nxd_Deploy.xml").c_str())) << (LPCWSTR)file.Error();
  // The password in memory is empty, yet saving must not write an empty one: the stored text goes
  // back unchanged, so it still works for the user who protected it.
  EXPECT_NE(std::string::npos, ReadText(t.File(L"Nxd_Deploy.xml")).find("Password=\"" + stored + "\""));
}

TEST(DeployProfileFile, MissingAndBrokenFiles) {
  TempFolder t;
  NxdDeployProfileFile file;
  // No file is the normal state before the first save, so it is no error and numbering starts at
  // "Url0".
  EXPECT_TRUE(file.Load(t.File(L"none.xml").c_str())) << "a missing file is an empty list";
  EXPECT_TRUE(file.Profiles().empty());
  EXPECT_STREQ(L"Url0", file.NewProfileName());
  WriteText(t.File(L"broken.xml"), "<UrlList><item Profile=\"a\"></UrlList>");
  // A file that is there but not well-formed is an error, unlike a missing one; the list stays
  // empty and the message names the file.
  EXPECT_FALSE(file.Load(t.File(L"broken.xml").c_str()));
  EXPECT_TRUE(file.Profiles().empty());
  EXPECT_NE(-1, file.Error().Find(L"broken.xml"));
  // A write that cannot be done is reported and leaves nothing behind.
  NxdDeployProfile p;
  p.profile = L"Url0";
  p.password = L"pw";
  file.Profiles().push_back(p);
  // The folder does not exist and Save does not create it, so nothing can be written there.
  EXPECT_FALSE(file.Save(t.File(L"no folder\\Nxd_Deploy.xml").c_str()));
  EXPECT_NE(-1, file.Error().Find(L"Nxd_Deploy.xml"));
  // The one file counted is broken.xml from above.
  EXPECT_EQ(1, t.FileCount());
}

TEST(DeployUploadList, ProjectsKeepTheirOwnCorrections) {
  TempFolder t;
  std::wstring path = t.File(L"Nxd_Deploy_Upload.xml");
  WriteText(path,
            "<?xml version=\"1.0\"?>\n<Projects><Project Name=\"Other\"><AppGroups>"
            "<AppGroup Prefix=\"Main\" Type=\"form\"><Script Baseurl=\"o/forms\" ScriptUrl=\"o/js\"/>"
            "<Resource Url=\"o/res\"/></AppGroup>"
            "<AppGroup prefix=\"Lib\" Type=\"js\"><Script ScriptUrl=\"lib\"/><Resource Url=\"ignored\"/></AppGroup>"
            "</AppGroups><Domaininfo Url=\"o/domain.xml\"/></Project></Projects>\n");
  NxdDeployUploadList list;
  ASSERT_TRUE(list.Load(path.c_str()));
  NxdUploadProject other;
  // The file says "Other" and the call "other"; one project must answer to both.
  ASSERT_TRUE(list.ReadProject(L"other", other)) << "the name in any case";
  ASSERT_EQ(2u, other.groups.size());
  EXPECT_STREQ(L"Main", other.groups[0].prefix) << "\"Prefix\" read as \"prefix\"";
  EXPECT_STREQ(L"o/forms", other.groups[0].baseUrl);
  EXPECT_STREQ(L"o/js", other.groups[0].scriptUrl);
  EXPECT_TRUE(other.groups[0].hasResource);
  EXPECT_STREQ(L"o/res", other.groups[0].resourceUrl);
  // Its Script element has no Baseurl, so the flag is off. The flags tell a missing URL from one
  // that is there but empty.
  EXPECT_FALSE(other.groups[1].hasBase);
  EXPECT_FALSE(other.groups[1].hasResource) << "a resource is read for form groups only";
  EXPECT_TRUE(other.hasDomain);
  // The Resource inside the first group belongs to that group and must not be taken for the
  // project's own.
  EXPECT_FALSE(other.hasResource);

  NxdUploadProject mine;
  NxdUploadGroup g;
  g.prefix = L"App";
  g.type = L"Form";
  // Each URL of a group goes with a flag of its own, so both are set together.
  g.hasBase = g.hasScript = g.hasResource = TRUE;
  g.baseUrl = L"app/forms";
  g.scriptUrl = L"app/js";
  g.resourceUrl = L"app/res";
  mine.groups.push_back(g);
  mine.hasResource = TRUE;
  mine.resourceUrl = L"res";
  list.WriteProject(L"Mine", mine);
  // The same project in other capitals: the second write has to replace the first entry instead of
  // adding another.
  list.WriteProject(L"MINE", mine);
  ASSERT_TRUE(list.Save(path.c_str()));

  NxdDeployUploadList again;
  ASSERT_TRUE(again.Load(path.c_str()));
  NxdUploadProject read, otherAgain;
  ASSERT_TRUE(again.ReadProject(L"Mine", read));
  ASSERT_EQ(1u, read.groups.size()) << "written twice, listed once";
  EXPECT_STREQ(L"app/res", read.groups[0].resourceUrl);
  EXPECT_STREQ(L"res", read.resourceUrl);
  // The flag for the domain was never set in "mine", so no such element is written.
  EXPECT_FALSE(read.hasDomain);
  ASSERT_TRUE(again.ReadProject(L"Other", otherAgain));
  EXPECT_EQ(2u, otherAgain.groups.size());
  EXPECT_STREQ(L"o/forms", otherAgain.groups[0].baseUrl);
  std::string disk = ReadText(path);
  EXPECT_NE(std::string::npos, disk.find("<AppGroup prefix=\"App\" Type=\"Form\">"));
  // The inner search starts at the entry for "Mine", which skips the AppGroups of "Other". The
  // group's own resource is "app/res", so Url="res" can only be the project's. An AppGroups that
  // is not found gives npos, the largest value, and fails the check.
  EXPECT_LT(disk.find("<AppGroups>", disk.find("Name=\"Mine\"")), disk.find("<Resource Url=\"res\""))
      << "AppGroups come first";
  EXPECT_FALSE(again.ReadProject(L"Nobody", read));
}

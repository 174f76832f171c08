// The update information download against a real HTTP server (started by
// update_peer.py, which sets VQ_UPDATE_URL and VQ_UPDATE_HOME; run without
// it the test is skipped).
#include <winsock2.h>

#include <gtest/gtest.h>
#include <qz/QzDataset.h>
#include <qz/QzFile.h>
#include <qz/QzVariant.h>

#include "NxdShellUtil.h"
#include "model_test_util.h"

namespace {

std::wstring Env(const wchar_t* name) {
  wchar_t value[1024] = L"";
  DWORD n = GetEnvironmentVariableW(name, value, 1024);
  return n > 0 && n < 1024 ? value : L"";
}

TEST(UpdateInfo, DownloadsAStreamThatHoldsZeroBytes) {
  std::wstring url = Env(L"VQ_UPDATE_URL"), home = Env(L"VQ_UPDATE_HOME");
  if (url.empty() || home.empty()) GTEST_SKIP() << "no update server (run through update_peer.py)";
  shelltest::TempFolder folder(L"nxd_model_update");
  modeltest::RecordingServices services(folder.str());
  Qz_VariableList vars;
  vars.AddStr(L"Version", L"3.2.10");
  vars.AddStr(L"Notes", L"\xD55C\xAE00 and more");
  Qz_Buffer stream;
  // UTF-16: every other byte is zero, which a reader that stops at the
  // first zero byte of a piece would cut.
  ASSERT_GT(QzXmlStreamSave(stream, &vars, nullptr, 1200), 0);
  ASSERT_NE(std::string::npos, std::string(stream.GetData(), stream.GetLength()).find('\0'));
  ASSERT_GE(Qz_File::WriteFile((home + L"\\update.xml").c_str(), stream), 0);

  Qz_VariableList got;
  Qz_DatasetList datasets;
  ASSERT_TRUE(DownloadUpdateInfo((url + L"update.xml").c_str(), &got, &datasets));
  EXPECT_STREQ(L"3.2.10", got.GetSafeItem(L"Version").GetStr());
  EXPECT_STREQ(L"\xD55C\xAE00 and more", got.GetSafeItem(L"Notes").GetStr());
  EXPECT_TRUE(services.warnings.empty());

  // A missing file (the server's error page is no stream), a server that
  // does not answer (shown) and an empty URL: FALSE.
  Qz_VariableList none;
  EXPECT_FALSE(DownloadUpdateInfo((url + L"missing.xml").c_str(), &none, nullptr));
  EXPECT_FALSE(DownloadUpdateInfo(L"http://127.0.0.1:1/update.xml", &none, nullptr));
  EXPECT_TRUE(services.Warned(L"Fail to get update information file.")) << services.warnings.size();
  EXPECT_FALSE(DownloadUpdateInfo(L"", &none, nullptr));
  EXPECT_EQ(0, none.GetCount());

  // A server that takes the request and does not answer: FALSE after the
  // time-out, long before it would answer.
  services.warnings.clear();
  const ULONGLONG start = GetTickCount64();
  EXPECT_FALSE(DownloadUpdateInfo((url + L"stall/update.xml").c_str(), &none, nullptr, 1500));
  EXPECT_LT(GetTickCount64() - start, 15000u);
  EXPECT_TRUE(services.Warned(L"Fail to get update information file."));
}

}  // namespace

// Batch compile, batch compressed save and the sortable lists' comparison.
#include "WqbBatch.h"

#include <qz/QzNet.h>
#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include "WqbHelpers.h"
#include "WqbMessages.h"

namespace {

// An empty path stays empty rather than becoming a lone backslash, so BatchCompressServices can
// still test for a missing folder after the call.
Qz_WString WithBackslash(const Qz_WString& folder)
{
  Qz_WString out = folder;
  if (!out.IsEmpty() && out.Right(1) != L"\\") out += L"\\";
  return out;
}

// Empty text passes too: it then compares as 0, so blank cells sort among the numbers.
bool IsNumberCell(const wchar_t* t)
{
  for (; *t; ++t)
    if (*t < L'0' || *t > L'9') return false;
  return true;
}

// Checks the shape only: "31/12/2024" passes, "2024/12/31" fails at index 2, and "99/99/0000"
// passes. The length test comes first, so the loop stays inside the text.
bool IsDateCell(const wchar_t* t)
{
  if (lstrlenW(t) != 10) return false;
  for (int i = 0; i < 10; ++i) {
    bool slash = i == 2 || i == 5;
    if (slash != (t[i] == L'/')) return false;
    if (!slash && (t[i] < L'0' || t[i] > L'9')) return false;
  }
  return true;
}

// Reads at most count digits starting at from and stops at the first other character, so "80px"
// gives 80 and text without a leading digit gives 0.
long long LeadingNumber(const wchar_t* t, int from = 0, int count = 32)
{
  long long v = 0;
  if (from > lstrlenW(t)) return 0;
  for (int i = from; i < from + count && t[i] >= L'0' && t[i] <= L'9'; ++i) v = v * 10 + (t[i] - L'0');
  return v;
}

// Reduces the 64-bit difference to -1, 0 or 1, since a plain cast to int could lose its sign.
int Sign(long long d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

}  // namespace

int BatchCompileServices(SERVER_INFO* entry, const std::vector<ServiceModel*>& services,
                         const std::vector<Qz_WString>& names, const WqbCallOptions& call)
{
  int ok = 0;
  for (const Qz_WString& name : names) {
    // The search runs through the whole group, so with two services of one name the later one is
    // compiled. A name without a match is skipped and not counted.
    const ServiceModel* model = nullptr;
    for (const ServiceModel* m : services)
      if (m && m->serviceName == name) model = m;
    if (!model) continue;
    if (CompileServiceOnServer(entry, model, name, call) == 0) ++ok;
  }
  return ok;
}

Qz_WString DefaultCompressFolder(const SERVER_INFO& entry) { return WithBackslash(entry.svc_forder) + L"Compress"; }

// Everything is built in memory and the target is touched only by the last step, so a source that
// can't be read, parsed or packed leaves an existing target as it was.
int CompressModelFile(const wchar_t* source, const wchar_t* target, int codePage, Qz_WString& failure)
{
  failure.Empty();
  Qz_Buffer bytes;
  if (!ReadFileToBuffer(source, bytes)) {
    failure = Qz_WString(L"Fail to read file - ") + source;
    return -1;
  }
  Qz_XmlDOM dom((UINT)codePage);
  if (!dom.LoadXML(bytes)) {
    failure = Qz_WString(L"Fail to load xml - ") + source;
    return -1;
  }
  Qz_Buffer binary, packed;
  if (!dom.SaveBin(binary, dom.GetCodePage()) || Qz_Compress::Encode(binary, packed, 1, -1) != 0) {
    failure = Qz_WString(L"Fail to compress - ") + source;
    return -1;
  }
  if (Qz_File::WriteFile(target, packed, dom.GetCodePage()) < 0) {
    failure = Qz_WString(L"Fail to write file - ") + target;
    return -1;
  }
  return 0;
}

int BatchCompressServices(const SERVER_INFO& entry, const std::vector<Qz_WString>& names, const wchar_t* target,
                          int codePage)
{
  if (names.empty()) return -1;
  PrintMessage(L"------------------ Save services ------------------");
  Qz_WString source = WithBackslash(entry.svc_forder);
  Qz_WString folder = WithBackslash(target ? target : L"");
  if (source.IsEmpty() || folder.IsEmpty()) return -1;
  // CreateDirectoryW makes only the last folder of the path; its parent must already exist.
  if (GetFileAttributesW(folder) == INVALID_FILE_ATTRIBUTES) CreateDirectoryW(folder, nullptr);
  int done = 0;
  for (const Qz_WString& id : names) {
    if (id.IsEmpty()) continue;
    Qz_WString from, to, failure, line;
    from.Format(L"%s%s.%s", source.GetString(), id.GetString(), L"xml");
    to.Format(L"%s%s.%s", folder.GetString(), id.GetString(), L"xml");
    if (CompressModelFile(from, to, codePage, failure) < 0) {
      PrintMessage(failure);
      continue;
    }
    line.Format(L"Complete to compress - [%s]", id.GetString());
    PrintMessage(line);
    ++done;
  }
  return done;
}

// "Name,120;Size,80" gives ("Name", 120) and ("Size", 80). A remainder without a comma ends the
// loop, so a trailing semicolon adds no heading; titles keep their spaces.
std::vector<std::pair<Qz_WString, int>> ParseListHeadings(const wchar_t* text)
{
  std::vector<std::pair<Qz_WString, int>> out;
  Qz_WString rest = text ? text : L"";
  for (;;) {
    int comma = rest.Find(L',');
    if (comma < 0) break;
    Qz_WString title = rest.Left(comma);
    rest = rest.Mid(comma + 1);
    int semi = rest.Find(L';');
    Qz_WString width = semi >= 0 ? rest.Left(semi) : rest;
    width.Trim();
    out.emplace_back(title, (int)LeadingNumber(width));
    if (semi < 0) break;
    rest = rest.Mid(semi + 1);
  }
  return out;
}

int CompareListTexts(const wchar_t* a, const wchar_t* b, int ascending)
{
  if (!a) a = L"";
  if (!b) b = L"";
  // The kind is settled before the swap, so it follows the caller's first text in both directions.
  // Ascending, "12" against "9" gives 1 as numbers, where text order would put "12" first;
  // descending gives -1.
  bool number = IsNumberCell(a), date = !number && IsDateCell(a);
  if (!ascending) std::swap(a, b);
  if (number) return Sign(LeadingNumber(a) - LeadingNumber(b));
  if (date) {
    // Year, then month, then day, because the text starts with the day: "01/02/2024" comes after
    // "31/01/2024".
    int d = Sign(LeadingNumber(a, 6, 4) - LeadingNumber(b, 6, 4));
    if (!d) d = Sign(LeadingNumber(a, 3, 2) - LeadingNumber(b, 3, 2));
    if (!d) d = Sign(LeadingNumber(a, 0, 2) - LeadingNumber(b, 0, 2));
    return d;
  }
  return lstrcmpW(a, b);
}

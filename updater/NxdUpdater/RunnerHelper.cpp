// The updater's command line: switch pairs in any order and letter case, or
// up to six bare values by position.
#include "RunnerHelper.h"

#include <memory>

namespace {

// The position is also the index into m_values, so the order must match the switch constants.
const wchar_t* const kNames[Qz_RunnerHelper::kSwitchCount] = {
    L"-D", L"-R", L"-K", L"-L", L"-X", L"-U", L"-V", L"-C", L"-P", L"-E",
    L"-Lf", L"-Tp", L"-Wd", L"-Ht", L"-G", L"-EP", L"-SC", L"-SK", L"-BI", L"-NLE"};

const int kMaxSwitchTokens = 256;
const int kMaxPositionTokens = 16;

// The program path, when the command line starts with it.
bool IsProgramPath(const Qz_WString& token) { return token.FindNoCase(L".exe", 0) >= 0; }

}  // namespace

// This version stands until a -V switch or a caller replaces it; bare values cannot set it.
Qz_RunnerHelper::Qz_RunnerHelper() : m_pairCount(0), m_pos(0) { m_values[V].Set(L"3.0", -1); }

Qz_RunnerHelper::~Qz_RunnerHelper() = default;

const wchar_t* Qz_RunnerHelper::SwitchName(int sw) { return (sw >= 0 && sw < kSwitchCount) ? kNames[sw] : L""; }

// A text starts a new scan and null continues the last one. Either quote character toggles quoting
// and is dropped, so -U "a b" gives -U and then a b. The result can be 1 with an empty token, as
// between two spaces.
int Qz_RunnerHelper::NextToken(const wchar_t* text, Qz_WString& token) {
  if (text) {
    m_text.Set(text, -1);
    m_pos = 0;
  }
  token.Empty();
  bool quoted = false;
  const int n = m_text.GetLength();
  while (m_pos < n) {
    wchar_t c = m_text.GetAt(m_pos++);
    if (c == L'"' || c == L'\'') {
      quoted = !quoted;
    } else if (c == L' ' && !quoted) {
      return 1;
    } else {
      token.Append(c);
    }
  }
  return token.IsEmpty() ? 0 : 1;
}

int Qz_RunnerHelper::Tokenize(const wchar_t* text, Qz_WString* tokens, int max) {
  int count = 0;
  Qz_WString token;
  // Null becomes an empty text here, since NextToken would otherwise resume the previous scan.
  for (int more = NextToken(text ? text : L"", token); more; more = NextToken(nullptr, token)) {
    token.Trim();
    if (token.IsEmpty()) continue;
    // Tokens past max are counted but not stored, hence the limit on the result.
    if (count < max) tokens[count] = token;
    ++count;
  }
  return count < max ? count : max;
}

int Qz_RunnerHelper::ParseSwitches(const wchar_t* text) {
  std::unique_ptr<Qz_WString[]> tokens(new Qz_WString[kMaxSwitchTokens]);
  int count = Tokenize(text, tokens.get(), kMaxSwitchTokens);
  int first = (count > 0 && IsProgramPath(tokens[0])) ? 1 : 0;
  int stored = 0;
  // Names and values are taken strictly in twos: an unknown name is skipped with its value, and a
  // last token without a partner is ignored.
  for (int i = first; i + 1 < count; i += 2) {
    const Qz_WString& name = tokens[i];
    const Qz_WString& value = tokens[i + 1];
    if (name.IsEmpty() || value.IsEmpty()) continue;
    for (int sw = 0; sw < kSwitchCount; ++sw) {
      if (qz_stricmp2W(name, kNames[sw]) == 0) {
        m_values[sw] = value;
        ++stored;
        break;
      }
    }
  }
  m_pairCount = count / 2;
  // The sign tells whether a name matched: four tokens without a known name give -4, and
  // ParseCommandLine then reads them by position.
  return stored > 0 ? count : -count;
}

void Qz_RunnerHelper::ParsePositions(const wchar_t* text) {
  static const int kOrder[] = {D, R, K, L, X, U};
  Qz_WString tokens[kMaxPositionTokens];
  int count = Tokenize(text, tokens, kMaxPositionTokens);
  int first = (count > 0 && IsProgramPath(tokens[0])) ? 1 : 0;
  // Places count from after the program path, so the first bare value goes to D.
  for (int i = first, place = 0; i < count && place < 6; ++i, ++place) m_values[kOrder[place]] = tokens[i];
  if (count > 0) m_pairCount = count;
}

int Qz_RunnerHelper::ParseCommandLine(const wchar_t* text) {
  int read = ParseSwitches(text);
  if (read > 0) return read;
  ParsePositions(text);
  // Zero is left for a command line without tokens, where InitInstance reads the update address
  // instead.
  return -read;
}

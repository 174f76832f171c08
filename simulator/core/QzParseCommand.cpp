/*
 * Turns a command line into the string fields of the class. Parse first tries ParseSwitches, which
 * cuts the line with NextToken and stores values through FieldOf; ParsePositional runs only when
 * no known switch was stored. NextToken keeps its place in m_scan and m_pos between calls, so a
 * scan has to begin with a non-null line. Fields not named on the line keep their earlier values.
 */
#include "QzParseCommand.h"

#include <vector>
#include <wctype.h>

namespace {

std::wstring Trimmed(const std::wstring& s) {
  const wchar_t* blanks = L" \t\r\n";
  size_t first = s.find_first_not_of(blanks);
  if (first == std::wstring::npos) return std::wstring();
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s) c = (wchar_t)towlower(c);
  return s;
}

bool NamesProgram(const std::wstring& token) { return Lower(token).find(L".exe") != std::wstring::npos; }

}  // namespace

int QzParseCommand::NextToken(const wchar_t* line, std::wstring& token) {
  if (line) {
    m_scan = line;
    m_pos = 0;
  }
  // Quote characters are dropped and only change the state, so blanks inside quotes stay in the
  // token. Within double quotes a single quote is an ordinary character.
  enum { kNone, kDouble, kSingle } quote = kNone;
  while (m_pos < m_scan.size()) {
    const wchar_t c = m_scan[m_pos++];
    if (c == L'"') {
      quote = quote == kNone ? kDouble : kNone;  // a double quote also ends a single-quoted run
    } else if (quote != kDouble && c == L'\'') {
      quote = quote == kNone ? kSingle : kNone;
    } else if (c == L' ' && quote == kNone) {
      return 1;
    } else {
      token += c;
    }
  }
  // The last token has no blank after it, so it is reported here; the following call finds nothing
  // left and gives 0.
  return token.empty() ? 0 : 1;
}

std::wstring* QzParseCommand::FieldOf(const std::wstring& name) {
  struct Switch {
    const wchar_t* name;
    std::wstring QzParseCommand::*field;
  };
  // The names must be lower case, because the given name is lowered before it is compared.
  static const Switch kSwitches[] = {
      {L"-k", &QzParseCommand::K},   {L"-x", &QzParseCommand::X},   {L"-i", &QzParseCommand::I},
      {L"-s", &QzParseCommand::S},   {L"-c", &QzParseCommand::C},   {L"-g", &QzParseCommand::G},
      {L"-lf", &QzParseCommand::Lf}, {L"-tp", &QzParseCommand::Tp}, {L"-wd", &QzParseCommand::Wd},
      {L"-ht", &QzParseCommand::Ht}, {L"-sc", &QzParseCommand::sc}, {L"-sk", &QzParseCommand::sk},
      {L"-d", &QzParseCommand::D},   {L"-ev", &QzParseCommand::EV}, {L"-q", &QzParseCommand::Q}};
  const std::wstring lower = Lower(name);
  for (const Switch& s : kSwitches)
    if (lower == s.name) return &(this->*s.field);
  return nullptr;
}

int QzParseCommand::ParseSwitches(const wchar_t* line) {
  std::vector<std::wstring> tokens;
  std::wstring token;
  // A null line becomes an empty one, since null would make NextToken go on with the previous
  // scan. The token is cleared each round because NextToken only appends.
  for (int more = NextToken(line ? line : L"", token); more && tokens.size() < kMaxTokens;
       token.clear(), more = NextToken(nullptr, token)) {
    std::wstring kept = Trimmed(token);
    // Runs of blanks yield empty tokens; keeping them would shift switches against their values.
    if (!kept.empty()) tokens.push_back(kept);
  }
  if (tokens.empty()) return 0;
  // For "sim.exe -K a -X b.xml" the pairs start at token 1. A last switch without a value is left
  // out by the loop's i + 1 test.
  size_t i = NamesProgram(tokens[0]) ? 1 : 0;
  int stored = 0;
  for (; i + 1 < tokens.size(); i += 2) {
    std::wstring* field = FieldOf(tokens[i]);
    if (!field) continue;  // an unknown pair is skipped whole
    *field = tokens[i + 1];
    stored = 1;
  }
  // Counts from all kept tokens, program name and unknown switches included: 5 tokens give 2.
  m_pairCount = (int)(tokens.size() / 2);
  return stored;
}

void QzParseCommand::ParsePositional(const std::wstring& line) {
  std::vector<std::wstring> items;
  size_t at = 0;
  while (at < line.size()) {
    size_t end = line.find(L' ', at);
    // Quotes have no meaning in this form; items are cut at each blank, and empty ones are
    // dropped.
    if (end == std::wstring::npos) end = line.size();
    if (end > at) items.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  std::wstring* fields[] = {&K, &X, &I, &S, &C, &EV};
  size_t next = !items.empty() && NamesProgram(items[0]) ? 1 : 0;
  for (std::wstring* field : fields) {
    // With fewer items than fields, the remaining fields stay as they are; items beyond the sixth
    // are ignored.
    if (next >= items.size()) break;
    *field = items[next++];
  }
}

int QzParseCommand::Parse(const wchar_t* line) {
  m_tooLong = false;
  if (!line || !*line) return 1;
  const std::wstring text(line);
  if (text.size() > kMaxLineChars) {
    // Nothing beyond the limit is read, and no part of the line either: a
    // cut value (a path, a window) would start the wrong thing.
    m_tooLong = true;
    return 1;
  }
  if (ParseSwitches(text.c_str())) return 1;
  ParsePositional(text);
  return 1;
}

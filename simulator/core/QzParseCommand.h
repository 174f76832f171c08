// The simulator's command line: switch pairs ("-K key", "-X start.xml", ...),
// switches compared without regard to case, values quoted with '"' or '\''.
// A line without any known switch is read in the older positional form
// (K, X, I, S, C, EV in that order).
#pragma once
#include <string>

class QzParseCommand {
 public:
  virtual ~QzParseCommand() = default;

  // The most characters of a line and the most tokens kept.
  enum { kMaxLineChars = 519, kMaxTokens = 256 };

  // Reads the line into the switch fields; always 1. A line longer than
  // kMaxLineChars is not read at all (LineTooLong() then says so).
  int Parse(const wchar_t* line);
  // 1 when at least one known switch was stored, else 0.
  int ParseSwitches(const wchar_t* line);
  // Starts a new scan when line is given, else goes on with the last one;
  // appends the next token's characters to token. 1 while a token was read
  // (an empty one between two blanks included), 0 at the end of the line.
  int NextToken(const wchar_t* line, std::wstring& token);

  bool LineTooLong() const { return m_tooLong; }

  std::wstring K, X, I, S, C, G, Lf, Tp, Wd, Ht, sc, sk, D;
  std::wstring MainICon, SubICon;  // from the application's resource file
  std::wstring EV, Q;
  int m_pairCount = 0;

 private:
  std::wstring* FieldOf(const std::wstring& name);
  void ParsePositional(const std::wstring& line);

  std::wstring m_scan;
  size_t m_pos = 0;
  bool m_tooLong = false;
};

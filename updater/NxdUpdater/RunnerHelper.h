// Qz_RunnerHelper: the launcher switches of the updater's command line, read
// as switch pairs or, when no switch is named, by position.
#pragma once

#include <qz/QzBaseLib.h>

class Qz_RunnerHelper {
 public:
  // The switches in table order.
  enum Switch { D, R, K, L, X, U, V, C, P, E, Lf, Tp, Wd, Ht, G, EP, SC, SK, BI, NLE, kSwitchCount };

  // Every value starts empty except -V, which is "3.0".
  Qz_RunnerHelper();
  virtual ~Qz_RunnerHelper();

  // "-D", "-Lf", ...
  static const wchar_t* SwitchName(int sw);
  const Qz_WString& Get(int sw) const { return m_values[sw]; }
  void Set(int sw, const wchar_t* value) { m_values[sw].Set(value, -1); }

  // Parses the command line (the text after the program name): the switch
  // form, else the positional form. Answers the number of tokens read (0 for
  // an empty command line).
  int ParseCommandLine(const wchar_t* text);
  // The next token of text (which becomes the text being read) or, for a
  // null text, of the text being read from the current position. Double and
  // single quotes switch one shared quoted state and are not copied; a blank
  // outside it ends the token. Answers 1 for a token, 0 at the end.
  int NextToken(const wchar_t* text, Qz_WString& token);

  int GetPairCount() const { return m_pairCount; }

 private:
  // The trimmed tokens that are not empty, at most max of them.
  int Tokenize(const wchar_t* text, Qz_WString* tokens, int max);
  int ParseSwitches(const wchar_t* text);
  void ParsePositions(const wchar_t* text);

  Qz_WString m_values[kSwitchCount];
  int m_pairCount;
  Qz_WString m_text;
  int m_pos;
};

// The control library's small string tokenizer: every character of the
// delimiter set ends a token. Consecutive delimiters give empty tokens; a
// text that ends in a delimiter has no empty token after it.
#pragma once
#include <mfclayer.h>
#include "mossglen/export.h"

class MOSSGLEN_API CTokenizer {
 public:
  CTokenizer(CString text, CString delimiters);
  virtual ~CTokenizer();

  // The characters up to the next delimiter; the delimiter is passed over.
  virtual CString NextToken();
  // With quoted: the text between the next pair of double quotes, then
  // passes over the next delimiter. Without: as NextToken().
  virtual CString NextToken(BOOL quoted);
  virtual int NextInt(int defaultValue);
  virtual long NextLong(long defaultValue);
  // Commas of the token count as the decimal point.
  virtual float NextFloat(float defaultValue);
  virtual double NextDouble(double defaultValue);
  // 1 or 0 for a number or "true"/"false" (any case), else defaultValue.
  virtual BOOL NextBool(BOOL defaultValue);
  // TRUE while the position is not the text's length.
  virtual BOOL HasMoreTokens();
  // Replaces the delimiter set; the position stays.
  virtual void SetDelimiters(CString delimiters);
  // Replaces the text; reading starts again at its first character.
  virtual void SetText(CString text);

 private:
  BOOL IsDelimiter(wchar_t ch) const;

  CString m_strText;
  CString m_strDelimiters;
  int m_nPosition;
};

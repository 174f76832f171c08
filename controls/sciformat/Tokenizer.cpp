/*
 * Splits a text at single delimiter characters and reads the pieces as strings, numbers or truth
 * values. The typed readers each take one piece through the plain NextToken and then parse it, so
 * a piece that does not parse is used up all the same and the default comes back. The position is
 * the one state the readers share, and it moves only forward until SetText puts it back to 0.
 */
#include "mossglen/Tokenizer.h"

#include <cwchar>

namespace {

// A token in the form the floating-point readers take: commas count as the
// decimal point.
CString WithDots(CString token) {
  token.Replace(L',', L'.');
  return token;
}

}  // namespace

CTokenizer::CTokenizer(CString text, CString delimiters)
    : m_strText(text), m_strDelimiters(delimiters), m_nPosition(0) {}

CTokenizer::~CTokenizer() {}

BOOL CTokenizer::IsDelimiter(wchar_t ch) const { return m_strDelimiters.Find(ch) >= 0; }

CString CTokenizer::NextToken() {
  const int length = m_strText.GetLength();
  const int from = m_nPosition;
  while (m_nPosition < length) {
    // The count uses the delimiter's index before the increment: in "ab|c" the token is Mid(0, 2)
    // and the position becomes 3.
    if (IsDelimiter(m_strText[m_nPosition])) return m_strText.Mid(from, m_nPosition++ - from);
    m_nPosition++;
  }
  return m_strText.Mid(from, m_nPosition - from);
}

CString CTokenizer::NextToken(BOOL quoted) {
  if (!quoted) return NextToken();
  const int length = m_strText.GetLength();
  while (m_nPosition < length && m_strText[m_nPosition] != L'"') m_nPosition++;
  // Steps over the opening quote; without one the position is already at the end and the token is
  // empty.
  if (m_nPosition < length) m_nPosition++;
  const int from = m_nPosition;
  while (m_nPosition < length && m_strText[m_nPosition] != L'"') m_nPosition++;
  CString token = m_strText.Mid(from, m_nPosition - from);
  if (m_nPosition < length) m_nPosition++;
  while (m_nPosition < length && !IsDelimiter(m_strText[m_nPosition])) m_nPosition++;
  if (m_nPosition < length) m_nPosition++;
  return token;
}

int CTokenizer::NextInt(int defaultValue) {
  const CString token = NextToken();
  int value = 0;
  return swscanf(token, L"%d", &value) == 1 ? value : defaultValue;
}

long CTokenizer::NextLong(long defaultValue) {
  const CString token = NextToken();
  long value = 0;
  return swscanf(token, L"%ld", &value) == 1 ? value : defaultValue;
}

float CTokenizer::NextFloat(float defaultValue) {
  const CString token = WithDots(NextToken());
  float value = 0;
  return swscanf(token, L"%g", &value) == 1 ? value : defaultValue;
}

double CTokenizer::NextDouble(double defaultValue) {
  const CString token = WithDots(NextToken());
  double value = 0;
  return swscanf(token, L"%lg", &value) == 1 ? value : defaultValue;
}

BOOL CTokenizer::NextBool(BOOL defaultValue) {
  const CString token = NextToken();
  int value = 0;
  // Numbers are tried before words, so "3" gives TRUE.
  if (swscanf(token, L"%d", &value) == 1) return value != 0 ? TRUE : FALSE;
  if (token.CompareNoCase(L"true") == 0) return TRUE;
  if (token.CompareNoCase(L"false") == 0) return FALSE;
  return defaultValue;
}

// At the end nothing more is reported, so "a|" holds one token.
BOOL CTokenizer::HasMoreTokens() { return m_nPosition != m_strText.GetLength(); }

void CTokenizer::SetDelimiters(CString delimiters) { m_strDelimiters = delimiters; }

void CTokenizer::SetText(CString text) {
  m_strText = text;
  m_nPosition = 0;
}

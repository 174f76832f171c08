#include "Tokenizer.h"

#include <cwchar>

namespace {

// A decimal number of the token's floating-point form: commas count as the
// decimal point.
std::wstring WithDots(std::wstring token) {
    for (wchar_t& ch : token) {
        if (ch == L',')
            ch = L'.';
    }
    return token;
}

} // namespace

CTokenizer::CTokenizer(const std::wstring& text, const std::wstring& delimiters)
    : text_(text), delimiters_(delimiters) {}

CTokenizer::~CTokenizer() = default;

bool CTokenizer::IsDelimiter(wchar_t ch) const {
    return delimiters_.find(ch) != std::wstring::npos;
}

std::wstring CTokenizer::NextToken() {
    std::wstring token;
    const int length = static_cast<int>(text_.size());
    while (position_ < length) {
        const wchar_t ch = text_[position_++];
        if (IsDelimiter(ch))
            return token;
        token.push_back(ch);
    }
    return token;
}

std::wstring CTokenizer::NextToken(bool quoted) {
    if (!quoted)
        return NextToken();
    const int length = static_cast<int>(text_.size());
    while (position_ < length && text_[position_] != L'"')
        position_++;
    if (position_ < length)
        position_++;
    std::wstring token;
    while (position_ < length && text_[position_] != L'"')
        token.push_back(text_[position_++]);
    if (position_ < length)
        position_++;
    while (position_ < length && !IsDelimiter(text_[position_]))
        position_++;
    if (position_ < length)
        position_++;
    return token;
}

int CTokenizer::NextInt(int defaultValue) {
    const std::wstring token = NextToken();
    int value = 0;
    return std::swscanf(token.c_str(), L"%d", &value) == 1 ? value : defaultValue;
}

long CTokenizer::NextLong(long defaultValue) {
    const std::wstring token = NextToken();
    long value = 0;
    return std::swscanf(token.c_str(), L"%ld", &value) == 1 ? value : defaultValue;
}

float CTokenizer::NextFloat(float defaultValue) {
    const std::wstring token = WithDots(NextToken());
    float value = 0;
    return std::swscanf(token.c_str(), L"%g", &value) == 1 ? value : defaultValue;
}

double CTokenizer::NextDouble(double defaultValue) {
    const std::wstring token = WithDots(NextToken());
    double value = 0;
    return std::swscanf(token.c_str(), L"%lg", &value) == 1 ? value : defaultValue;
}

int CTokenizer::NextBool(int defaultValue) {
    const std::wstring token = NextToken();
    int value = 0;
    if (std::swscanf(token.c_str(), L"%d", &value) == 1)
        return value != 0 ? 1 : 0;
    if (_wcsicmp(token.c_str(), L"true") == 0)
        return 1;
    if (_wcsicmp(token.c_str(), L"false") == 0)
        return 0;
    return defaultValue;
}

bool CTokenizer::HasMoreTokens() const {
    return position_ != static_cast<int>(text_.size());
}

void CTokenizer::SetDelimiters(const std::wstring& delimiters) {
    delimiters_ = delimiters;
}

void CTokenizer::SetText(const std::wstring& text) {
    text_ = text;
    position_ = 0;
}

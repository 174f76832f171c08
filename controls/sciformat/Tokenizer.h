// A small string tokenizer: every character of the delimiter set ends a
// token. Strings are std::wstring here; the library's exported class takes
// and gives the framework's string type (CString) in the same places.
#pragma once
#include <string>

class CTokenizer {
public:
    CTokenizer(const std::wstring& text, const std::wstring& delimiters);
    virtual ~CTokenizer();

    // The characters up to the next delimiter; the delimiter is passed over.
    virtual std::wstring NextToken();
    // With quoted: the text between the next pair of double quotes, then
    // passes over the next delimiter. Without: as NextToken().
    virtual std::wstring NextToken(bool quoted);
    virtual int NextInt(int defaultValue);
    virtual long NextLong(long defaultValue);
    virtual float NextFloat(float defaultValue);
    virtual double NextDouble(double defaultValue);
    // 1 or 0 for a number or "true"/"false" (any case), else defaultValue.
    virtual int NextBool(int defaultValue);
    virtual bool HasMoreTokens() const;
    // Replaces the delimiter set; the position stays.
    virtual void SetDelimiters(const std::wstring& delimiters);
    // Replaces the text; reading starts again at its first character.
    virtual void SetText(const std::wstring& text);

    int Position() const { return position_; }

private:
    bool IsDelimiter(wchar_t ch) const;

    std::wstring text_;
    std::wstring delimiters_;
    int position_ = 0;
};

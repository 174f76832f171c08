// Seeded answers to the fallback's code-page questions.
#pragma once
#include <string>
#include <vector>

#include "FontFallback.h"

namespace scitest {

// Hangul syllables are in 949, Hiragana in 932, Cyrillic in 1251; anything
// else is unknown. Records every character asked.
class FakeCodePages : public vqsci::CodePageSource {
public:
    FakeCodePages() { previous_ = vqsci::SetCodePageSource(this); }
    ~FakeCodePages() override { vqsci::SetCodePageSource(previous_); }
    FakeCodePages(const FakeCodePages&) = delete;
    FakeCodePages& operator=(const FakeCodePages&) = delete;

    int CodePageOfChar(wchar_t ch) override {
        asked.push_back(ch);
        if (ch >= 0xAC00 && ch <= 0xD7A3)
            return 949;
        if (ch >= 0x3040 && ch <= 0x309F)
            return 932;
        if (ch >= 0x0400 && ch <= 0x04FF)
            return 1251;
        return -1;
    }
    const char* FixedWidthFont(int codePage) override {
        fontAsked.push_back(codePage);
        return codePage == 949 && !hangulFont.empty() ? hangulFont.c_str() : nullptr;
    }

    std::string hangulFont = "NanumGothicCoding";
    std::vector<wchar_t> asked;
    std::vector<int> fontAsked;

private:
    vqsci::CodePageSource* previous_ = nullptr;
};

} // namespace scitest

// Texts between the page's 8-bit form and the platform's UTF-16.
#pragma once

#include <string>

std::wstring VqWide(const std::string& text);
std::string VqNarrow(const wchar_t* text);
// The standard quoting of one argument of a command line (the rules the
// C run time's argument split undoes).
std::wstring VqQuoteArgument(const std::wstring& arg);
// Base64 text decoded and read as UTF-16 (little endian); empty when the
// text is no Base64.
std::wstring VqDecodeSubKey(const std::string& base64);
// The full path of a program that lies directly in folder (a path with
// its final backslash), or nothing: no subfolder, no stream, no share.
std::wstring VqProgramOfFolder(const std::wstring& program, const std::wstring& folder);

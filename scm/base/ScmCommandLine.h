// Command-line texts of the adaptors: one quoting routine for every argument
// put on a command line, and masking of secrets in what is shown or logged.
#pragma once
#include <mfclayer/cstring.h>

// The argument in double quotes, so that the program's argument parser (the
// Windows rules of CommandLineToArgvW and of the C runtime) gives back
// exactly the text: a double quote becomes \", and backslashes in front of a
// double quote or of the closing quote are doubled.
CString ScmQuoteArg(LPCWSTR arg);
// The argument as it is when it holds no blank, tab, line break or double
// quote and is not empty; else ScmQuoteArg.
CString ScmQuoteArgIfNeeded(LPCWSTR arg);

// The text with every occurrence of secret replaced by asterisks (an empty
// secret changes nothing).
CString ScmMaskSecret(LPCWSTR text, LPCWSTR secret);
extern const wchar_t kScmMask[];  // the asterisks that stand for a secret

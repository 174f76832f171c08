// Shared parts of the HTTP library's sources.
#pragma once

#include <qz/QzHttpLib.h>

void QzHttpWriteLog(const wchar_t* logFile, const Qz_HttpSend& send, const wchar_t* method,
                    const Qz_HttpRecv& recv, int result, const Qz_WString& error);

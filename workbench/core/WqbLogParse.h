// Server logs as records and as a table: access (0), error (1), general
// (2) and service (5) logs; send and receive packet logs (3, 4) are lines.
#pragma once
#include <qz/QzDataset.h>

#include <vector>

struct LogRecord {
  Qz_WString text[12];  // listener, request, client, time, code, pid, extra, file, line, service, end time, message
  int fieldCount = 0;
  void Clear();
};
enum LogField {
  kLogListener, kLogRequest, kLogClient, kLogTime, kLogCode, kLogProcess, kLogExtra, kLogFile, kLogLine,
  kLogService, kLogEndTime, kLogMessage
};

// Answers the number of records in the list.
int ParseLogText(const Qz_Buffer& bytes, int kind, std::vector<LogRecord>& records);
void BuildLogTable(const Qz_Dataset& source, Qz_Dataset& target, int kind, int rebuild);

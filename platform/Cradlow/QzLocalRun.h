// One local service run through the database worker, for the modules that
// run services of a local folder (the local service adaptor and the
// local-database protocol module): the service files are read from the
// folder, the database is the connection text's, and failures come back as
// a text instead of message boxes.
#pragma once

#include <qz/QzCradlow.h>

struct QzLocalRun {
  Qz_WString folder;      // the service folder
  Qz_WString service;     // the service, or a built-in service with system set
  int system = 0;
  Qz_WString connection;  // ConnectionString
  Qz_WString user;        // DBUser
  Qz_WString password;    // DBPass, protected ("{DPAPI}...") or clear
};

// Hands vars and dss to the worker, runs the job and puts the outputs into
// the emptied lists: 0, or the worker's negative result code with error set
// (the lists then keep the inputs). The password is unprotected for the run
// only and appears in no text.
int QzRunLocalService(const QzLocalRun& run, Qz_VariableList& vars, Qz_DatasetList& dss, Qz_WString& error);

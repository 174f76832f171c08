// The run of a stored service that the test server builds with the
// service's own source: the base class's operations record the datasets
// and columns the service declares, and main creates the service through
// its entry, runs InitIOData and Execute, and prints on standard output
//   INPUT <ids>, OUTPUT <ids>, DATASET <id>, COLUMN <dataset> <column> <type> <size>,
//   CONST <dataset> <column> <value>, MAKER <text>, VERSION <n>, RESULT <code>
// one line each. The exit code is 0 when both answered QZ_SUCCESS.
#include <cstdio>
#include <string>

#include "QzService.h"

extern "C" Qz_Service* CreateService();
extern "C" const char* ServiceMaker();
extern "C" int ServiceVersion();

namespace {
std::string g_lastVariant;
}

Qz_Variant& Qz_Variant::operator=(const char* text) {
  g_lastVariant = text ? text : "";
  return *this;
}

Qz_SqlStmt& Qz_SqlStmt::operator=(const char*) { return *this; }
Qz_SqlStmt& Qz_SqlStmt::operator+=(const char*) { return *this; }

int Qz_Service::AddDataset(const char* id) {
  std::printf("DATASET %s\n", id);
  return QZ_SUCCESS;
}

int Qz_Service::InitInDataList(const char* ids) {
  std::printf("INPUT %s\n", ids);
  return QZ_SUCCESS;
}

int Qz_Service::InitOutDataList(const char* ids) {
  std::printf("OUTPUT %s\n", ids);
  return QZ_SUCCESS;
}

int Qz_Service::AddColumn(const char* dataset, const char* column, int type, int size, int) {
  std::printf("COLUMN %s %s %d %d\n", dataset, column, type, size);
  return QZ_SUCCESS;
}

int Qz_Service::AddConstColumn(const char* dataset, const char* column, Qz_Variant*) {
  std::printf("CONST %s %s %s\n", dataset, column, g_lastVariant.c_str());
  return QZ_SUCCESS;
}

int main() {
  Qz_Service* service = CreateService();
  if (!service) return 2;
  std::printf("MAKER %s\nVERSION %d\n", ServiceMaker(), ServiceVersion());
  int result = service->InitIOData();
  if (result == QZ_SUCCESS) result = service->Execute();
  std::printf("RESULT %d\n", result);
  delete service;
  return result == QZ_SUCCESS ? 0 : 1;
}

// The service base class as the test server's compile service offers it to
// the services it checks: what a generated service source uses of it.
#pragma once

#define QZ_SUCCESS 0
#define QZ_FAIL (-1)

enum {
  QZ_COLTYPE_STRING = 1,
  QZ_COLTYPE_INT = 2,
  QZ_COLTYPE_DECIMAL = 4,
  QZ_COLTYPE_DATE = 8,
  QZ_COLTYPE_BLOB = 9,
  QZ_COLTYPE_URL = 10,
  QZ_COLTYPE_LONG = 11,
  QZ_COLTYPE_CHAR = 12
};
#define QZ_COLPROP_NORMAL_COL 0

class Qz_Variant {
 public:
  Qz_Variant& operator=(const char* text);
};

class Qz_SqlStmt {
 public:
  Qz_SqlStmt& operator=(const char* text);
  Qz_SqlStmt& operator+=(const char* text);
};

class Qz_Service {
 public:
  virtual ~Qz_Service() {}
  virtual int InitIOData() { return QZ_SUCCESS; }
  virtual int Execute() { return QZ_SUCCESS; }

 protected:
  int AddDataset(const char* id);
  int InitInDataList(const char* ids);
  int InitOutDataList(const char* ids);
  int AddColumn(const char* dataset, const char* column, int type, int size, int prop);
  int AddConstColumn(const char* dataset, const char* column, Qz_Variant* value);
};

#define DECLARE_SERVICE_DLL_ENTRY(maker, cls, version) \
  extern "C" Qz_Service* CreateService() { return new cls; } \
  extern "C" const char* ServiceMaker() { return maker; }    \
  extern "C" int ServiceVersion() { return version; }

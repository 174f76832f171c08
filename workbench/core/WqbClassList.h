// The classes that services on the servers may use, with their functions
// and variables, from "wqb_class.xml" in the program folder.
#pragma once
#include <qz/QzBaseLib.h>

#include <memory>
#include <vector>

struct ClassMemberInfo {
  Qz_WString name;
  Qz_WString type;
  int kind = 0;  // 1 function, 0 variable
  Qz_WString args;
};

class CClassInfoList {
 public:
  // 0 on success, -1 otherwise (the folder holds "wqb_class.xml").
  int Load(const wchar_t* programFolder);
  void Clear();
  int Count() const { return (int)m_names.size(); }
  const Qz_WString& ClassName(int i) const { return m_names[i]; }
  const std::vector<ClassMemberInfo>& Members(int i) const { return m_members[i]; }

 private:
  std::vector<Qz_WString> m_names;
  std::vector<std::vector<ClassMemberInfo>> m_members;
};

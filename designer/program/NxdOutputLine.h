// The two line forms of the output bar that a double click follows: a
// search hit "'Find PATH(LINE):TEXT'" or "'Find PATH(SCRIPTLINE,FILELINE):TEXT'"
// and a migration finding "Migration PATH(LINE):[COMPONENT] TEXT" or
// "Migration PATH( ):[TYPE-ID] TEXT". Plain parsing, no windows.
#pragma once
#include <string>

struct NxdFindHit {
  std::wstring path;      // the file's full path
  long line = 0;          // the number before a comma, or the only number
  long fileLine = 0;      // the number after a comma (0: none)
  bool inScript = false;  // the line part held a comma: a line of a form's script block
};

struct NxdMigrationHit {
  std::wstring path;           // the form file's path
  std::wstring linePart;       // the trimmed line part (may be empty)
  long line = 0;               // its number (0 when empty)
  std::wstring component;      // the text between "):[" and "]"
  std::wstring componentType;  // before the first "-" (when there is one past the start)
  std::wstring componentId;    // after it
};

// 1 and the parts when the line has the form.
int ParseFindLine(const std::wstring& text, NxdFindHit& hit);
int ParseMigrationLine(const std::wstring& text, NxdMigrationHit& hit);

// Where double-clicked lines go: the project explorer's trees and the
// script windows. Each answers whether it went somewhere.
class INxdOutputJump {
 public:
  virtual ~INxdOutputJump() {}
  virtual int JumpToFindHit(const NxdFindHit& hit) = 0;
  virtual int JumpToMigration(const NxdMigrationHit& hit) = 0;
};

// The double click's line handling: a migration finding goes to its target
// and answers 0 (the pane's own line selection is left alone); a search hit
// answers the target's answer; any other line answers 0.
int DispatchOutputLine(const std::wstring& text, INxdOutputJump* target);

// The Component Toolbox: the groups and items of the task panel built from
// the project's component registry and component templates, the toolbox
// command the design surface reads, and the enable and check rule of the
// toolbox commands (55000 to 55999).
#pragma once
#include <mfclayer.h>

#include <functional>
#include <vector>

class CXTPTaskPanel;
class Qz_NxdCompTemplateList;
class Qz_RegCompList;
struct ComponentTemplate;

// Group ids: the registered components, then one per template category.
#define NXD_TOOLBOX_GROUP_BASIC 2000
#define NXD_TOOLBOX_GROUP_FIRST_CATEGORY 2001

struct NxdToolboxItem {
  UINT id;
  int image;
  CString caption;
  CString tooltip;
};

struct NxdToolboxGroup {
  UINT id;
  CString caption;
  std::vector<NxdToolboxItem> items;
};

// The image of a template's item, or -1 to leave the template out (the
// resolver reports why).
typedef std::function<int(const ComponentTemplate&)> NxdTemplateImageFn;

// The panel's layout: group 2000 (basicCaption) with the pointer and the
// registered components, then a group per category with the pointer and
// its templates (55001 + C + j; templates of an unlisted category are left
// out). A component without an image gets image 23.
std::vector<NxdToolboxGroup> BuildToolboxGroups(const Qz_RegCompList& registry, const Qz_NxdCompTemplateList& templates,
                                                LPCWSTR basicCaption, const NxdTemplateImageFn& templateImage);

// The image of a template without an image file: its image id text, 23
// when that is negative.
int TemplateImageWithoutFile(const ComponentTemplate& t);

// Makes the panel's groups and items (after removing the old ones) and
// selects the pointer of the first group.
void FillToolboxPanel(CXTPTaskPanel& panel, const std::vector<NxdToolboxGroup>& groups);

// The toolbox command and the design state.
class NxdToolboxState {
 public:
  UINT GetCommand() const { return m_nCommand; }
  void SetCommand(UINT id) { m_nCommand = id; }
  BOOL IsDesignActive() const { return m_bDesignActive; }
  // Records the design state; leaving Design resets the command to the
  // pointer and answers TRUE (the panel then selects its first item).
  BOOL SetDesignActive(BOOL active);
  // Disabled while closing; enabled in Design without a running debug
  // session (debugState 0); checked when it is the toolbox command.
  void GetCommandState(UINT id, BOOL closing, int debugState, BOOL* enable, BOOL* check) const;

 private:
  UINT m_nCommand = 55000;
  BOOL m_bDesignActive = FALSE;
};

/*
 * Turns the component registry and the template list into plain groups of items, then into the
 * task panel's controls, and keeps the chosen toolbox command. BuildToolboxGroups touches no
 * window; FillToolboxPanel draws what it returns. The command ids link the two sides: each id
 * carries the position of its component or template in its source list, so the order of those
 * lists must not change while a panel built from them is in use.
 */
#include "NxdComponentToolbox.h"

#include <tk/taskpanel.h>

#include "NxdCompTemplateList.h"
#include "QzRegCompList.h"

namespace {

NxdToolboxItem PointerItem() { return NxdToolboxItem{NXD_COMPONENT_CMD_SELECT, 0, L"Select", L"Select"}; }

}  // namespace

int TemplateImageWithoutFile(const ComponentTemplate& t) {
  int image = Qz_WString((LPCWSTR)t.imageId).ToInteger();
  return image < 0 ? NXD_COMPONENT_IMAGE_FALLBACK : image;
}

std::vector<NxdToolboxGroup> BuildToolboxGroups(const Qz_RegCompList& registry, const Qz_NxdCompTemplateList& templates,
                                                LPCWSTR basicCaption, const NxdTemplateImageFn& templateImage) {
  std::vector<NxdToolboxGroup> groups;
  const int count = registry.GetCount();
  NxdToolboxGroup basic{NXD_TOOLBOX_GROUP_BASIC, basicCaption, {PointerItem()}};
  for (int i = 0; i < count; ++i) {
    const Qz_RegComp* e = registry.GetEntry(i);
    int image = e->image < 0 ? NXD_COMPONENT_IMAGE_FALLBACK : e->image;
    basic.items.push_back(NxdToolboxItem{UINT(NXD_COMPONENT_CMD_FIRST + i), image, (LPCWSTR)e->title, (LPCWSTR)e->title});
  }
  groups.push_back(basic);

  const std::vector<CString>& categories = templates.GetCategories();
  for (size_t n = 0; n < categories.size(); ++n)
    groups.push_back(NxdToolboxGroup{UINT(NXD_TOOLBOX_GROUP_FIRST_CATEGORY + n), categories[n], {PointerItem()}});
  for (int j = 0; j < templates.GetCount(); ++j) {
    const ComponentTemplate* t = templates.GetAt(j);
    size_t n = 0;
    while (n < categories.size() && categories[n] != t->category) ++n;
    // A skipped template still uses up its j, so the ids of the later ones do not shift.
    if (n == categories.size()) continue;
    int image = templateImage ? templateImage(*t) : TemplateImageWithoutFile(*t);
    if (image < 0) continue;
    // Templates are numbered after the registered components: with 3 components, template 2 gets
    // NXD_COMPONENT_CMD_FIRST + 5.
    UINT id = UINT(NXD_COMPONENT_CMD_FIRST + count + j);
    // groups[0] is the basic group, so category n sits at n + 1.
    groups[n + 1].items.push_back(NxdToolboxItem{id, image, t->title, t->title});
  }
  return groups;
}

void FillToolboxPanel(CXTPTaskPanel& panel, const std::vector<NxdToolboxGroup>& groups) {
  panel.RemoveAllGroups();
  CTkTaskPanelItem* first = nullptr;
  for (const NxdToolboxGroup& g : groups) {
    CTkTaskPanelGroup* group = panel.AddGroup(g.id);
    if (!group) continue;
    group->SetCaption(g.caption);
    for (const NxdToolboxItem& it : g.items) {
      CTkTaskPanelItem* item = group->AddLinkItem(it.id, it.image);
      if (!item) continue;
      item->SetCaption(it.caption);
      item->SetTooltip(it.tooltip);
      if (!first) first = item;
    }
  }
  if (first) first->Select();
}

BOOL NxdToolboxState::SetDesignActive(BOOL active) {
  // Only the step out of Design resets; a repeated FALSE leaves the command alone and answers
  // FALSE.
  BOOL reset = !active && m_bDesignActive;
  if (reset) m_nCommand = NXD_COMPONENT_CMD_SELECT;
  m_bDesignActive = active;
  return reset;
}

void NxdToolboxState::GetCommandState(UINT id, BOOL closing, int debugState, BOOL* enable, BOOL* check) const {
  *enable = !closing && m_bDesignActive && debugState == 0;
  *check = id == m_nCommand;
}

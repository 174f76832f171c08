/*
 * Rebuilds the component toolbar from the registry list. FillComponentBar empties the bar and
 * sends "Select" and then the entries through AddComponentBarButton, which takes its icon from
 * PickComponentIcon. Command ids come from the number of controls present, so clearing first and
 * adding in order keeps them in step with the list.
 */
#include "NxdComponentBar.h"

#include <tk/commandbars.h>

#include "NxdComponentImages.h"
#include "NxdShellServices.h"
#include "QzRegCompList.h"

HICON PickComponentIcon(const Qz_RegComp& entry, NxdComponentImages& images, BOOL* owned) {
  *owned = FALSE;
  int n = images.GetStandardCount();
  HICON icon = nullptr;
  if (entry.image >= 0 && entry.image < n) {
    icon = images.GetStandardIcon(entry.image);
  } else if (entry.image >= n) {
    icon = images.ExtractUserIcon(entry.image - n);
    if (icon) {
      *owned = TRUE;
    } else {
      CString line;
      line.Format(L"Can't find user image for the component \"%s\" (%s).", (LPCWSTR)entry.id, (LPCWSTR)entry.name);
      GetShellServices()->PrintMessage(line);
    }
  }
  // The fallback also serves negative numbers; *owned is still FALSE here, so the caller won't
  // destroy a shared icon.
  return icon ? icon : images.GetStandardIcon(NXD_COMPONENT_IMAGE_FALLBACK);
}

void ClearComponentBar(CTkToolBar* bar) {
  if (bar) bar->GetControls()->RemoveAll();
}

BOOL AddComponentBarButton(CTkToolBar* bar, const Qz_RegComp& entry, NxdComponentImages& images) {
  if (!bar) return FALSE;
  CTkControls* controls = bar->GetControls();
  // Counted before the button is added: with three controls present the id is 55003.
  UINT id = NXD_COMPONENT_CMD_SELECT + controls->GetCount();
  BOOL owned = FALSE;
  HICON icon = PickComponentIcon(entry, images, &owned);
  if (icon) bar->GetImageManager()->SetIcon(icon, id);  // the manager keeps a copy
  if (owned) DestroyIcon(icon);
  CTkControl* button = controls->Add(TK_CONTROL_BUTTON, id, entry.title);
  if (!button) return FALSE;
  button->SetTooltip(entry.title);
  return TRUE;
}

void FillComponentBar(CTkToolBar* bar, const Qz_RegCompList& list, NxdComponentImages& images) {
  if (!bar) return;
  CTkControls* controls = bar->GetControls();
  controls->BeginUpdate();
  ClearComponentBar(bar);
  // An entry made up here, added first so that it gets the base id.
  Qz_RegComp select;
  select.id = select.title = select.name = L"Select";
  select.image = 0;
  AddComponentBarButton(bar, select, images);
  for (int i = 0; i < list.GetCount(); ++i) AddComponentBarButton(bar, *list.GetEntry(i), images);
  controls->EndUpdate();
}

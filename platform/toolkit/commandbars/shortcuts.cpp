// The shortcut manager: key assignments, their table and their texts.
#include <tk/commandbars.h>
#include <wchar.h>

namespace {

// Other flag bits, such as FNOINVERT, play no part in which keys are pressed, so they are dropped
// before combinations are stored or compared.
const BYTE kVirtMask = FVIRTKEY | FSHIFT | FCONTROL | FALT;

struct KeyName {
  WORD key;
  const wchar_t* name;
};

// Looked up before MapVirtualKeyW in KeyText: Tab or Enter would map to control characters there,
// and the keypad's plus could not be told from the one on the main keyboard.
const KeyName kKeyNames[] = {
    {VK_DELETE, L"Del"},       {VK_INSERT, L"Ins"},      {VK_HOME, L"Home"},     {VK_END, L"End"},
    {VK_PRIOR, L"PgUp"},       {VK_NEXT, L"PgDn"},       {VK_LEFT, L"Left"},     {VK_RIGHT, L"Right"},
    {VK_UP, L"Up"},            {VK_DOWN, L"Down"},       {VK_SPACE, L"Space"},   {VK_TAB, L"Tab"},
    {VK_RETURN, L"Enter"},     {VK_ESCAPE, L"Esc"},      {VK_BACK, L"Backspace"}, {VK_PAUSE, L"Pause"},
    {VK_CANCEL, L"Break"},     {VK_MULTIPLY, L"Num *"},  {VK_ADD, L"Num +"},     {VK_SUBTRACT, L"Num -"},
    {VK_DECIMAL, L"Num Del"},  {VK_DIVIDE, L"Num /"},    {VK_APPS, L"Menu"},
};

}  // namespace

CTkShortcutManager::CTkShortcutManager() = default;

// The manager owns the table built by GetAccelTable.
CTkShortcutManager::~CTkShortcutManager() {
  if (m_hAccel) ::DestroyAcceleratorTable(m_hAccel);
}

BOOL CTkShortcutManager::Same(const ACCEL& a, BYTE virt, WORD key) {
  return (a.fVirt & kVirtMask) == (virt & kVirtMask) && a.key == key;
}

// Each edit of m_keys must end here, or GetAccelTable keeps handing out the table built before it.
// The counter is not set back, not even by ResetAll.
void CTkShortcutManager::Changed() {
  m_bDirty = TRUE;
  ++m_nChanges;
}

// Returns FALSE and leaves the current keys as they were when the resource is not found. The first
// copy call asks for the number of entries, the second fills the array.
BOOL CTkShortcutManager::SetAccelerators(UINT id) {
  LPCWSTR name = MAKEINTRESOURCEW(id);
  HINSTANCE module = AfxFindResourceHandle(name, RT_ACCELERATOR);
  HACCEL table = module ? ::LoadAcceleratorsW(module, name) : nullptr;
  if (!table) return FALSE;
  int count = ::CopyAcceleratorTableW(table, nullptr, 0);
  CArray<ACCEL, const ACCEL&> keys;
  keys.SetSize(count);
  if (count > 0) ::CopyAcceleratorTableW(table, keys.GetData(), count);
  SetAccelerators(keys.GetData(), count);
  return TRUE;
}

void CTkShortcutManager::SetAccelerators(const ACCEL* keys, int count) {
  m_keys.RemoveAll();
  for (int i = 0; i < count; ++i) {
    ACCEL a = keys[i];
    a.fVirt &= kVirtMask;
    m_keys.Add(a);
  }
  // The baseline for IsChanged and ResetAll is copied after masking, since SameKeys compares fVirt
  // as a whole.
  m_original.RemoveAll();
  m_original.Append(m_keys);
  Changed();
}

// Builds the table on demand, so a run of edits costs one rebuild. The handle stays the manager's
// and is destroyed by the next rebuild, so callers should fetch it anew rather than keep it. With
// no keys the result is null.
HACCEL CTkShortcutManager::GetAccelTable() {
  if (m_bDirty) {
    if (m_hAccel) ::DestroyAcceleratorTable(m_hAccel);
    m_hAccel = m_keys.GetSize() ? ::CreateAcceleratorTableW(m_keys.GetData(), (int)m_keys.GetSize()) : nullptr;
    m_bDirty = FALSE;
  }
  return m_hAccel;
}

int CTkShortcutManager::GetKeys(UINT command, CArray<ACCEL, const ACCEL&>& keys) const {
  keys.RemoveAll();
  for (INT_PTR i = 0; i < m_keys.GetSize(); ++i)
    if (m_keys[i].cmd == command) keys.Add(m_keys[i]);
  return (int)keys.GetSize();
}

// Zero means that no command has the combination, which is why Assign refuses command 0.
UINT CTkShortcutManager::FindCommand(BYTE virt, WORD key) const {
  for (INT_PTR i = 0; i < m_keys.GetSize(); ++i)
    if (Same(m_keys[i], virt, key)) return m_keys[i].cmd;
  return 0;
}

// A combination belongs to one command: whoever held it loses it. The new key goes to the end of
// the list, so a command's older key stays the one GetKeyText shows. A refused call changes
// nothing.
BOOL CTkShortcutManager::Assign(UINT command, BYTE virt, WORD key) {
  if (command == 0 || command > 0xFFFF || key == 0) return FALSE;
  // Runs backwards so that RemoveAt does not shift an unchecked entry past the index.
  for (INT_PTR i = m_keys.GetSize() - 1; i >= 0; --i)
    if (Same(m_keys[i], virt, key)) m_keys.RemoveAt(i);
  ACCEL a{};
  a.fVirt = (BYTE)(virt & kVirtMask);
  a.key = key;
  a.cmd = (WORD)command;
  m_keys.Add(a);
  Changed();
  return TRUE;
}

// The command must match too, so a key that has since moved to another command is left there.
BOOL CTkShortcutManager::Remove(UINT command, BYTE virt, WORD key) {
  for (INT_PTR i = 0; i < m_keys.GetSize(); ++i) {
    if (m_keys[i].cmd == command && Same(m_keys[i], virt, key)) {
      m_keys.RemoveAt(i);
      Changed();
      return TRUE;
    }
  }
  return FALSE;
}

void CTkShortcutManager::ResetAll() {
  m_keys.RemoveAll();
  m_keys.Append(m_original);
  Changed();
}

namespace {

// The keys of command in a list, in order.
void KeysOf(const CArray<ACCEL, const ACCEL&>& all, UINT command, CArray<ACCEL, const ACCEL&>& out) {
  out.RemoveAll();
  for (INT_PTR i = 0; i < all.GetSize(); ++i)
    if (all[i].cmd == command) out.Add(all[i]);
}

// Order does not count: a key removed and assigned again moves to the end of the list, yet its
// command is still unchanged.
BOOL SameKeys(const CArray<ACCEL, const ACCEL&>& a, const CArray<ACCEL, const ACCEL&>& b) {
  if (a.GetSize() != b.GetSize()) return FALSE;
  for (INT_PTR i = 0; i < a.GetSize(); ++i) {
    BOOL found = FALSE;
    for (INT_PTR j = 0; j < b.GetSize() && !found; ++j) found = a[i].fVirt == b[j].fVirt && a[i].key == b[j].key;
    if (!found) return FALSE;
  }
  return TRUE;
}

}  // namespace

BOOL CTkShortcutManager::IsChanged(UINT command) const {
  CArray<ACCEL, const ACCEL&> now, before;
  KeysOf(m_keys, command, now);
  KeysOf(m_original, command, before);
  return !SameKeys(now, before);
}

void CTkShortcutManager::GetChangedCommands(CArray<UINT, UINT>& commands) const {
  commands.RemoveAll();
  auto consider = [&](UINT cmd) {
    for (INT_PTR i = 0; i < commands.GetSize(); ++i)
      if (commands[i] == cmd) return;
    if (IsChanged(cmd)) commands.Add(cmd);
  };
  for (INT_PTR i = 0; i < m_keys.GetSize(); ++i) consider(m_keys[i].cmd);
  // Commands that lost their last key are found through the original list alone.
  for (INT_PTR i = 0; i < m_original.GetSize(); ++i) consider(m_original[i].cmd);
}

// Modifiers come first, in fixed order: FVIRTKEY with FCONTROL and FSHIFT and key 0x74 gives
// "Ctrl+Shift+F5". Without FVIRTKEY the key is a character code and is shown as it is.
CString CTkShortcutManager::KeyText(BYTE virt, WORD key) {
  CString text;
  if (virt & FCONTROL) text += L"Ctrl+";
  if (virt & FSHIFT) text += L"Shift+";
  if (virt & FALT) text += L"Alt+";
  if (!(virt & FVIRTKEY)) {
    text += (wchar_t)key;
    return text;
  }
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
    text += (wchar_t)key;
  } else if (key >= VK_F1 && key <= VK_F24) {
    text.AppendFormat(L"F%d", key - VK_F1 + 1);
  } else if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) {
    text.AppendFormat(L"Num %d", key - VK_NUMPAD0);
  } else {
    const wchar_t* name = nullptr;
    for (const KeyName& k : kKeyNames)
      if (k.key == key) name = k.name;
    if (name) {
      text += name;
    } else {
      // The mask drops the high bit that marks a dead key. Zero means the key has no character,
      // and its number is shown instead.
      UINT ch = ::MapVirtualKeyW(key, MAPVK_VK_TO_CHAR) & 0x7FFF;
      if (ch) text += (wchar_t)ch;
      else text.AppendFormat(L"#%u", key);
    }
  }
  return text;
}

CString CTkShortcutManager::GetKeyText(UINT command) const {
  for (INT_PTR i = 0; i < m_keys.GetSize(); ++i)
    if (m_keys[i].cmd == command) return KeyText(m_keys[i].fVirt, m_keys[i].key);
  return CString();
}

// Writes changed commands as "command:virt.key,virt.key", parted by semicolons. If Ctrl+S (flags 1
// + 8, key 83) moves from command 100 to 200, the text is "200:9.83;100:"; the empty list records
// that 100 has lost its key.
CString CTkShortcutManager::SaveChanges() const {
  CArray<UINT, UINT> commands;
  GetChangedCommands(commands);
  CString text;
  for (INT_PTR i = 0; i < commands.GetSize(); ++i) {
    if (i) text += L';';
    text.AppendFormat(L"%u:", commands[i]);
    CArray<ACCEL, const ACCEL&> keys;
    GetKeys(commands[i], keys);
    for (INT_PTR k = 0; k < keys.GetSize(); ++k) text.AppendFormat(k ? L",%u.%u" : L"%u.%u", keys[k].fVirt, keys[k].key);
  }
  return text;
}

// Parses the whole text before touching m_keys, so malformed text returns FALSE with the keys
// intact. Commands not named keep their present keys, save those a loaded combination takes; empty
// text is accepted.
BOOL CTkShortcutManager::LoadChanges(const CString& text) {
  struct Entry {
    UINT command;
    CArray<ACCEL, const ACCEL&> keys;
  };
  // Held by pointer because a CArray member cannot be copied; each way out after this must call
  // clear.
  CArray<Entry*, Entry*> entries;
  auto clear = [&]() {
    for (INT_PTR i = 0; i < entries.GetSize(); ++i) delete entries[i];
  };
  const wchar_t* p = text;
  while (*p) {
    wchar_t* end = nullptr;
    unsigned long command = wcstoul(p, &end, 10);
    if (end == p || *end != L':' || command == 0 || command > 0xFFFF) {
      clear();
      return FALSE;
    }
    Entry* e = new Entry;
    e->command = (UINT)command;
    // Added before its keys are read, so that clear also frees a half-read entry.
    entries.Add(e);
    p = end + 1;
    while (*p && *p != L';') {
      unsigned long virt = wcstoul(p, &end, 10);
      if (end == p || *end != L'.') {
        clear();
        return FALSE;
      }
      p = end + 1;
      unsigned long key = wcstoul(p, &end, 10);
      if (end == p || virt > 0xFF || key == 0 || key > 0xFFFF || (*end && *end != L',' && *end != L';')) {
        clear();
        return FALSE;
      }
      ACCEL a{};
      a.fVirt = (BYTE)(virt & kVirtMask);
      a.key = (WORD)key;
      a.cmd = (WORD)command;
      e->keys.Add(a);
      // Steps over a comma but stops on a semicolon or the end, which ends the key loop.
      p = *end == L',' ? end + 1 : end;
    }
    if (*p == L';') ++p;
  }
  // Every command's keys as saved; a saved key leaves any other command.
  for (INT_PTR i = 0; i < entries.GetSize(); ++i)
    for (INT_PTR k = m_keys.GetSize() - 1; k >= 0; --k)
      if (m_keys[k].cmd == entries[i]->command) m_keys.RemoveAt(k);
  // Assign takes a combination from its holder, so one listed under two commands ends up with the
  // later.
  for (INT_PTR i = 0; i < entries.GetSize(); ++i)
    for (INT_PTR k = 0; k < entries[i]->keys.GetSize(); ++k) {
      const ACCEL& a = entries[i]->keys[k];
      Assign(a.cmd, a.fVirt, a.key);
    }
  clear();
  // Needed even after Assign, since entries with empty lists only remove keys.
  Changed();
  return TRUE;
}

// ---------------------------------------------------------------------------
// Options

CTkCommandBarsOptions::CTkCommandBarsOptions() = default;
CTkCommandBarsOptions::~CTkCommandBarsOptions() = default;

// The one place that ties an index to its member. An unknown index gives null, which GetOption
// reads as FALSE and SetOption ignores.
BOOL* CTkCommandBarsOptions::Field(int index) {
  switch (index) {
    case TK_OPTION_FULLMENUS: return &bAlwaysShowFullMenus;
    case TK_OPTION_LARGEICONS: return &bLargeIcons;
    case TK_OPTION_SCREENTIPS: return &bShowScreenTips;
    case TK_OPTION_TIPSHORTCUTS: return &bShowShortcutsInTips;
    case TK_OPTION_ANIMATION: return &bMenuAnimation;
    case TK_OPTION_KEYBOARDCUES: return &bKeyboardCues;
    case TK_OPTION_FULLMENUSDELAY: return &bShowFullAfterDelay;
    default: return nullptr;
  }
}

BOOL CTkCommandBarsOptions::GetOption(int index) const {
  BOOL* field = const_cast<CTkCommandBarsOptions*>(this)->Field(index);
  return field ? *field : FALSE;
}

void CTkCommandBarsOptions::SetOption(int index, BOOL on) {
  if (BOOL* field = Field(index)) *field = on ? TRUE : FALSE;
}

// Indexes start at 1 and bits at 0, so option 3 is bit 2, value 4.
DWORD CTkCommandBarsOptions::GetMask() const {
  DWORD mask = 0;
  for (int i = 1; i <= TK_OPTION_COUNT; ++i)
    if (GetOption(i)) mask |= 1u << (i - 1);
  return mask;
}

// Overwrites every option in the range: a clear bit turns its option off.
void CTkCommandBarsOptions::SetMask(DWORD mask) {
  for (int i = 1; i <= TK_OPTION_COUNT; ++i) SetOption(i, (mask >> (i - 1)) & 1);
}

// The server profile dialog.
#include "VqProfileChooser.h"

#include <mfclayer/inet.h>

#include "VqFtpListClient.h"

namespace {
// Edits the profiles of one file and hands the chosen one back to the caller. Each tree item
// carries its index into m_file.Profiles(), and m_current names the profile the edit fields belong
// to, -1 for none. StoreShown copies the fields back into that profile, so it has to run before
// m_current changes to another one. Edits, additions and removals stay in memory until OnOK saves
// the file.
enum { kName = 1001, kHost = 1003, kLogin = 1005, kPassword = 1006, kPort = 1009, kSetDir = 1016 };
}  // namespace

BEGIN_MESSAGE_MAP(CDlgUrlManager, CDialog)
  ON_BN_CLICKED(1058, &CDlgUrlManager::OnAdd)
  ON_BN_CLICKED(1059, &CDlgUrlManager::OnRemove)
  ON_BN_CLICKED(1015, &CDlgUrlManager::OnLoginTest)
  ON_BN_CLICKED(1013, &CDlgUrlManager::OnConnect)
  ON_NOTIFY(TVN_SELCHANGEDW, 1034, &CDlgUrlManager::OnSelChanged)
  ON_NOTIFY(NM_DBLCLK, 1034, &CDlgUrlManager::OnTreeDoubleClick)
END_MESSAGE_MAP()

BOOL CDlgUrlManager::OnInitDialog() {
  CDialog::OnInitDialog();
  m_tree.SubclassDlgItem(1034, this);
  m_skinned.Edits(this, {kSetDir, kPort, kHost, kName, kPassword, kLogin});
  m_skinned.Buttons(this, {IDOK, IDCANCEL, 1015, 1059, 1058});
  // A missing file counts as readable and starts an empty list that OK may create. Only a file
  // that exists but does not load clears m_readable, which blocks adding and saving.
  m_readable = ::GetFileAttributesW(m_path) == INVALID_FILE_ATTRIBUTES || m_file.Load(m_path);
  if (!m_readable) {
    m_file.Profiles().clear();
    MessageBox(L"The server profile file " + m_path + L" cannot be read; it is left as it is.\n" + m_file.Error(),
               nullptr, MB_OK | MB_ICONWARNING);
  }
  Fill(0);
  GotoDlgCtrl(GetDlgItem(m_file.Profiles().empty() ? 1058 : 1034));
  return FALSE;
}

void CDlgUrlManager::Fill(int select) {
  // Cleared before the items go, because a change of selection runs OnSelChanged. With an old
  // index still set, StoreShown would write the fields over whichever profile has that index now,
  // which after a removal is a different one.
  m_current = -1;
  m_tree.DeleteAllItems();
  HTREEITEM chosen = nullptr;
  for (size_t i = 0; i < m_file.Profiles().size(); ++i) {
    HTREEITEM h = m_tree.InsertItem(m_file.Profiles()[i].profile, TVI_ROOT, TVI_LAST);
    m_tree.SetItemData(h, (DWORD_PTR)i);
    if ((int)i == select) chosen = h;
  }
  if (chosen) m_tree.SelectItem(chosen);
  ShowProfile(chosen ? select : -1);
}

int CDlgUrlManager::IndexOf(HTREEITEM item) const { return item ? (int)m_tree.GetItemData(item) : -1; }

void CDlgUrlManager::ShowProfile(int index) {
  m_current = index;
  if (index < 0 || index >= (int)m_file.Profiles().size()) {
    // Without a current profile StoreShown does nothing, so text left in the fields reaches no
    // profile.
    m_current = -1;
    return;
  }
  const NxdDeployProfile& p = m_file.Profiles()[index];
  SetDlgItemText(kName, p.profile);
  SetDlgItemText(kHost, p.host);
  SetDlgItemText(kPort, p.port);
  SetDlgItemText(kLogin, p.id);
  SetDlgItemText(kPassword, p.password);
  SetDlgItemText(kSetDir, p.setDir);
}

NxdDeployProfile CDlgUrlManager::EditedProfile() const {
  NxdDeployProfile p;
  GetDlgItemText(kName, p.profile);
  GetDlgItemText(kHost, p.host);
  GetDlgItemText(kPort, p.port);
  GetDlgItemText(kLogin, p.id);
  GetDlgItemText(kPassword, p.password);
  GetDlgItemText(kSetDir, p.setDir);
  return p;
}

void CDlgUrlManager::StoreShown() {
  if (m_current < 0 || m_current >= (int)m_file.Profiles().size()) return;
  NxdDeployProfile& p = m_file.Profiles()[m_current];
  const NxdDeployProfile edited = EditedProfile();
  // A password that could not be unprotected here is kept as stored until one is typed.
  const BOOL keepStored = p.unreadable && edited.password.IsEmpty();
  // Copied out first, since the assignment below replaces the whole profile, including the mark
  // and the stored password.
  const CString stored = p.unreadableStored;
  p = edited;
  if (keepStored) {
    p.unreadable = TRUE;
    p.unreadableStored = stored;
  }
  for (HTREEITEM h = m_tree.GetRootItem(); h; h = m_tree.GetNextSiblingItem(h))
    if (IndexOf(h) == m_current && m_tree.GetItemText(h) != p.profile) m_tree.SetItemText(h, p.profile);
}

void CDlgUrlManager::OnSelChanged(NMHDR*, LRESULT* result) {
  *result = 0;
  const int index = IndexOf(m_tree.GetSelectedItem());
  if (index == m_current) return;
  // m_current still names the profile being left, so its fields are stored before ShowProfile
  // overwrites them.
  StoreShown();
  ShowProfile(index);
  if (m_current >= 0) GetDlgItem(kName)->SetFocus();
}

// "Connet" and a double click on a profile connect to it. They go the way of
// OK, so what was typed into the profiles is kept in the file too.
void CDlgUrlManager::OnConnect() { OnOK(); }

void CDlgUrlManager::OnTreeDoubleClick(NMHDR*, LRESULT* result) {
  *result = 0;
  // The cursor position is tested because a double click on the empty part of the tree must not
  // connect.
  TVHITTESTINFO hit = {};
  ::GetCursorPos(&hit.pt);
  m_tree.ScreenToClient(&hit.pt);
  if (m_tree.HitTest(&hit) && (hit.flags & TVHT_ONITEM)) OnOK();
}

void CDlgUrlManager::OnAdd() {
  if (!m_readable) return;
  StoreShown();
  NxdDeployProfile p;
  p.profile = m_file.NewProfileName();
  p.setDir = L"/";
  m_file.Profiles().push_back(p);
  const int index = (int)m_file.Profiles().size() - 1;
  HTREEITEM h = m_tree.InsertItem(p.profile, TVI_ROOT, TVI_LAST);
  m_tree.SetItemData(h, (DWORD_PTR)index);
  // The old profile's fields were stored above. With -1, the notification from SelectItem has
  // nothing to store and just shows the new profile.
  m_current = -1;
  m_tree.SelectItem(h);
  ShowProfile(index);
}

void CDlgUrlManager::OnRemove() {
  if (m_current < 0) return;
  const int removed = m_current;
  m_file.Profiles().erase(m_file.Profiles().begin() + removed);
  // The next one takes its place, else the one before it.
  int next = removed < (int)m_file.Profiles().size() ? removed : removed - 1;
  // Erasing moves the later profiles down by one, so the tree is rebuilt to give its items fresh
  // indices. Of three profiles, removing index 0 selects 0 again and removing index 2 selects 1;
  // removing the only one passes -1, which selects nothing.
  Fill(next);
}

void CDlgUrlManager::OnLoginTest() {
  // Tests the fields as typed, without storing them in the profile.
  const NxdDeployProfile p = EditedProfile();
  // The connection the tool browses and uploads with, so the test logs in
  // as a later connect will (names and login in UTF-8, every wait timed).
  VqFtpSession session;
  AfxClearLastException();
  CFtpConnection* connection =
      session.GetFtpConnection(p.host, p.id, p.password, (INTERNET_PORT)p.PortNumber(), TRUE);
  if (connection) {
    // The connection object is the caller's to delete, and it is closed before the session it came
    // from.
    connection->Close();
    delete connection;
    MessageBox(L"Connect Success!", nullptr, MB_OK | MB_ICONINFORMATION);
  } else {
    MessageBox(L"Connect Fail!", nullptr, MB_OK | MB_ICONWARNING);
  }
  session.Close();
}

void CDlgUrlManager::OnOK() {
  StoreShown();
  m_result = EditedProfile();
  // The stored profile is preferred to the bare fields because it also carries the mark and the
  // stored form of a password that could not be unprotected.
  if (m_current >= 0) m_result = m_file.Profiles()[m_current];
  // Saving comes before the check for a current profile, so removing the last profile still
  // reaches the file. If writing fails, the dialog stays open and keeps the edits.
  if (m_readable && !m_file.Save(m_path)) {
    MessageBox(L"The server profile file " + m_path + L" cannot be written.", nullptr, MB_OK | MB_ICONWARNING);
    return;
  }
  if (m_current < 0) return;  // no profile to connect to: the dialog stays
  CDialog::OnOK();
}

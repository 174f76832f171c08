// The files of an upload.
#include "VqUploadSelection.h"

namespace {

// inGroup decides only for resources and for the kinds not listed. A plain file outside a group
// gets kUploadRoleNone, which both VqApplyCorrections and VqApplyPrescribed leave at its folder.
int RoleOf(const VqProjectItem& item, bool inGroup) {
  switch (item.kind) {
    case VqKindStartXml: return kUploadRoleStartXml;
    case VqKindFormScript: return kUploadRoleScript;
    case VqKindResource: return inGroup ? kUploadRoleResource : kUploadRoleGlobalResource;
    case VqKindDomain: return kUploadRoleDomain;
    default: return inGroup ? kUploadRoleBase : kUploadRoleNone;
  }
}

VqUploadEntry EntryOf(const VqProjectItem& item, const CString& url, const CString& group) {
  VqUploadEntry e;
  // "Global" is the name AddItem gives to items without a group, so it must not count as one here;
  // otherwise a global resource would get the role of a group's resource.
  e.role = RoleOf(item, item.kind != VqKindStartXml && !group.IsEmpty() && group != L"Global");
  e.localPath = item.localPath;
  e.url = url;
  e.groupName = group;
  return e;
}

// Takes the items whose parent is this group and that have a local file; deeper levels are not
// followed.
void AddGroup(const VqProjectContents& contents, int group, std::vector<VqUploadEntry>& entries) {
  const auto& items = contents.Items();
  const VqProjectItem& g = items[group];
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].parent != group || items[i].localPath.IsEmpty()) continue;
    CString url = g.baseUrl;
    // Only scripts fall back to the base folder. A resource takes resourceUrl even when it is
    // empty, and an empty URL means the current folder to VqTargetFolder.
    if (items[i].kind == VqKindFormScript && !g.scriptUrl.IsEmpty()) url = g.scriptUrl;
    if (items[i].kind == VqKindResource) url = g.resourceUrl;
    entries.push_back(EntryOf(items[i], url, g.prefix));
  }
}

// The index must be in range, which VqBuildUploadEntries checks. A file taken by itself gets an
// empty URL but keeps its group's prefix, so that corrections and prescribed folders can still
// find its group.
void AddItem(const VqProjectContents& contents, int index, std::vector<VqUploadEntry>& entries) {
  const VqProjectItem& item = contents.Items()[index];
  if (item.kind == VqKindGroup) return AddGroup(contents, index, entries);
  const VqProjectItem* group = contents.GroupOf(index);
  entries.push_back(EntryOf(item, L"", group ? group->prefix : CString(item.kind == VqKindStartXml ? L"" : L"Global")));
}

}  // namespace

// With group 1, its files 2 and 3, and file 7 of the unselected group 6 selected, the result is 1
// and 7: files 2 and 3 come back when AddItem expands group 1.
std::vector<int> VqCollectSelection(const VqProjectContents& contents, const std::vector<int>& selected) {
  const auto& items = contents.Items();
  std::vector<int> collected;
  auto isSelected = [&](int index) {
    for (int s : selected)
      if (s == index) return true;
    return false;
  };
  for (int index : selected) {
    if (index < 0 || index >= (int)items.size()) continue;
    if (items[index].kind == VqKindRoot) {
      // The root may come after other selected items, so what was collected before it is dropped.
      // Its children can be groups, which AddItem expands later.
      collected.clear();
      for (size_t i = 0; i < items.size(); ++i)
        if (items[i].parent == index) collected.push_back((int)i);
      return collected;
    }
    const bool alwaysTaken = items[index].kind == VqKindGroup || items[index].kind == VqKindStartXml;
    if (alwaysTaken || items[index].parent < 0 || !isSelected(items[index].parent)) collected.push_back(index);
  }
  return collected;
}

// Indexes outside the contents are passed over without a word; entries loses whatever it held.
void VqBuildUploadEntries(const VqProjectContents& contents, const std::vector<int>& collected,
                          std::vector<VqUploadEntry>& entries) {
  entries.clear();
  for (int index : collected)
    if (index >= 0 && index < (int)contents.Items().size()) AddItem(contents, index, entries);
}

void VqBuildUploadEntries(const VqProjectContents& contents, int item, std::vector<VqUploadEntry>& entries) {
  VqBuildUploadEntries(contents, VqCollectSelection(contents, {item}), entries);
}

void VqApplyCorrections(std::vector<VqUploadEntry>& entries, const CString& copyPath, const CString& startXmlName,
                        const NxdCorrectedUrls& corrected) {
  for (VqUploadEntry& e : entries) {
    if (e.role == kUploadRoleStartXml) {
      e.localPath = copyPath;
      e.remoteName = startXmlName;
    }
    CString folder;
    // A file the corrections do not name keeps its URL, because e.url changes only when the lookup
    // succeeds.
    if (e.role != kUploadRoleNone && NxdUploadFolderFor(e.role, e.groupName, e.url, &corrected, nullptr, folder))
      e.url = folder;
  }
}

namespace {

// Gathers the summary while the items are walked: groups becomes the list at the top, body the
// details below it. SummariseItem also searches body to see whether a group already has its
// heading.
struct SummaryText {
  CString body, groups;
  bool startXmlSeen = false;
  const NxdCorrectedUrls* corrected = nullptr;
  const NxdUploadProject* prescribed = nullptr;
  // The folder a file of role goes to, as its entry gets it: the prescribed
  // one, then the correction over it.
  CString FolderFor(int role, const CString& group, const CString& url) const {
    CString folder = url, next;
    // A prescription that does not name the role gives an empty folder, not the given URL, so
    // GroupUrlLines drops that line. The correction comes second and wins: "/a" prescribed and
    // "/b" corrected show "/b".
    if (prescribed) folder = NxdUploadFolderFor(role, group, folder, nullptr, prescribed, next) ? next : CString();
    if (corrected && NxdUploadFolderFor(role, group, folder, corrected, nullptr, next)) folder = next;
    return folder;
  }
};

// "\tBase Url: %s\r\n" and so on for the group's folders that are not empty.
CString GroupUrlLines(const SummaryText& out, const VqProjectItem& group) {
  const struct {
    LPCWSTR format;
    CString url;
  } urls[] = {{L"\tBase Url: %s\r\n", out.FolderFor(kUploadRoleBase, group.prefix, group.baseUrl)},
              {L"\tScript Url: %s\r\n", out.FolderFor(kUploadRoleScript, group.prefix, group.scriptUrl)},
              {L"\tResource Url: %s\r\n", out.FolderFor(kUploadRoleResource, group.prefix, group.resourceUrl)}};
  CString lines, line;
  for (const auto& u : urls)
    if (!u.url.IsEmpty()) {
      line.Format(u.format, (LPCWSTR)u.url);
      lines += line;
    }
  return lines;
}

// A whole group adds to both texts. A file of a group goes below a heading for that group, and a
// domain or resource without a group gets its own Global block.
void SummariseItem(const VqProjectContents& contents, int index, const CString& current, SummaryText& out) {
  const VqProjectItem& item = contents.Items()[index];
  CString line;
  if (item.kind == VqKindStartXml) {
    line.Format(L"\r\nStartXml Url : %s\r\n", (LPCWSTR)current);
    out.body += line;
    out.startXmlSeen = true;
    return;
  }
  if (item.kind == VqKindGroup) {
    line.Format(L"\t%s \r\n", (LPCWSTR)item.prefix);
    out.groups += line;
    line.Format(L"\r\nAppGroup: %s \r\n", (LPCWSTR)item.prefix);
    out.body += line;
    out.body += GroupUrlLines(out, item);
    return;
  }
  if (const VqProjectItem* group = contents.GroupOf(index)) {
    CString header;
    // The heading doubles as the search key: the first file of a group writes it with the folders,
    // and later files of that group add only their own line.
    header.Format(L"AppGroup: %s\r\n", (LPCWSTR)group->prefix);
    // A file chosen alone goes to the current folder, or with the prescribed
    // path to its group's prescribed folders.
    if (out.body.Find(header) < 0) {
      if (out.prescribed) {
        // Only the prefix is filled in, so the group's own URLs stay out and the lines show just
        // the folders the settings supply.
        VqProjectItem urls;
        urls.prefix = group->prefix;
        out.body += L"\r\n" + header + GroupUrlLines(out, urls) + L"\r\n";
      } else {
        line.Format(L"\r\n%s\tUrl: %s\r\n\r\n", (LPCWSTR)header, (LPCWSTR)current);
        out.body += line;
      }
    }
    const CString resource = out.prescribed ? out.FolderFor(kUploadRoleResource, group->prefix, L"") : current;
    // A resource is shown by its target folder, other files by their text in the tree. Without a
    // folder the resource adds no line.
    if (item.kind == VqKindResource) line = resource.IsEmpty() ? CString() : L"\tResource File: " + resource + L"\r\n";
    else line.Format(L"\t%s\r\n", (LPCWSTR)item.text);
    out.body += line;
    return;
  }
  if (item.kind == VqKindDomain || item.kind == VqKindResource) {
    // The lookup starts from an empty URL, as AddItem gives these items, and an empty result is
    // shown as the current folder.
    CString folder = out.FolderFor(item.kind == VqKindDomain ? kUploadRoleDomain : kUploadRoleGlobalResource, L"Global", L"");
    line.Format(item.kind == VqKindDomain ? L"\r\nGlobal: Domain\r\n\tUrl: %s\r\n" : L"\r\nGlobal: Resource\r\n\tUrl: %s \r\n",
                folder.IsEmpty() ? (LPCWSTR)current : (LPCWSTR)folder);
    out.body += line;
  }
}

}  // namespace

CString VqBuildUploadSummary(const CString& projectName, const VqProjectContents& contents,
                             const std::vector<int>& collected, const CString& currentFolder,
                             const NxdCorrectedUrls* corrected, const NxdUploadProject* prescribed) {
  SummaryText text;
  text.corrected = corrected;
  text.prescribed = prescribed;
  // Stays false when nothing was collected or no index was in range; the text is then empty,
  // without even the project line.
  bool any = false;
  for (int index : collected)
    if (index >= 0 && index < (int)contents.Items().size()) {
      SummariseItem(contents, index, currentFolder, text);
      any = true;
    }
  if (!any) return CString();
  CString summary;
  summary.Format(L"Project: %s \r\n", (LPCWSTR)projectName);
  // The list appears only when a whole group was collected; files chosen singly name their group
  // in the body.
  if (!text.groups.IsEmpty()) summary += L"AppGroups:\r\n" + text.groups;
  return summary + text.body;
}

CString VqBuildUploadSummary(const CString& projectName, const VqProjectContents& contents, int item,
                             const CString& currentFolder, const NxdCorrectedUrls* corrected,
                             const NxdUploadProject* prescribed) {
  return VqBuildUploadSummary(projectName, contents, VqCollectSelection(contents, {item}), currentFolder, corrected,
                              prescribed);
}

// When both are used, this has to run before VqApplyCorrections, since it would put the prescribed
// folder over a corrected one. FolderFor follows the same order for the summary.
void VqApplyPrescribed(std::vector<VqUploadEntry>& entries, const NxdUploadProject& prescribed,
                       std::vector<CString>* missing) {
  std::vector<VqUploadEntry> kept;
  for (VqUploadEntry& e : entries) {
    CString folder;
    if (e.role == kUploadRoleNone || e.role == kUploadRoleStartXml) {
      kept.push_back(e);
    } else if (NxdUploadFolderFor(e.role, e.groupName, e.url, nullptr, &prescribed, folder)) {
      e.url = folder;
      kept.push_back(e);
    } else if (missing) {
      const CString group = e.groupName.IsEmpty() ? CString(L"Global") : e.groupName;
      bool named = false;
      // missing is not cleared here, so names the caller already has in it count as well, in any
      // case of letters.
      for (const CString& m : *missing) named |= m.CompareNoCase(group) == 0;
      if (!named) missing->push_back(group);
    }
  }
  // The kept entries replace the list only after the loop, which still runs over the old one.
  entries.swap(kept);
}

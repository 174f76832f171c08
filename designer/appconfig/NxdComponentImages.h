// The component images of the designer: the N standard images (16 x 16,
// one icon each; image 0 the pointer, 23 the image of a component without
// an icon) and the user images, kept in the document "nxd_user_icon.xml"
// (root "UserIcon", one "image" per user image with the file and index the
// icon came from).
#pragma once
#include <mfclayer.h>
#include <qz/QzXml.h>

#include <vector>

class NxdComponentImages {
 public:
  NxdComponentImages();
  ~NxdComponentImages();

  // The standard images from a bitmap of 16 x 16 cells side by side; any
  // previous ones are released. FALSE when the bitmap is missing.
  BOOL LoadStandard(HINSTANCE module, UINT bitmapId, COLORREF mask);
  int GetStandardCount() const { return (int)m_standard.size(); }
  // A shared icon (never released by the caller), or null outside the list.
  HICON GetStandardIcon(int i) const;
  HIMAGELIST GetStandardList() const { return m_hStandard; }

  int GetUserCount() const;
  // A new icon of user image k that the caller destroys, or null.
  HICON ExtractUserIcon(int k) const;
  // Appends a copy of the icon; its index k, or -1.
  int AddUserIcon(HICON icon);
  HIMAGELIST GetUserList() const { return m_hUser; }

  // The user icon document: read from a file (a missing or broken file
  // gives an empty "UserIcon"), and the user images made from its entries
  // in document order (an icon that cannot be had takes the image 23, so
  // that the k-th entry stays user image k). Answers the user image count.
  int LoadUserIcons(LPCWSTR path);
  Qz_XmlDOM& GetUserIconDoc() { return m_userDoc; }
  // The root "UserIcon", or null when the document has none.
  Qz_DOMElement* GetUserIconRoot();
  // Writes the user icon document to path as text with its declaration, in
  // code page cp, through a temporary file renamed into place (a failure
  // leaves the old file as it was). FALSE when it was not written.
  BOOL SaveUserIcons(LPCWSTR path, UINT cp);
  // Records an added icon: "image" with orgFilePath, orgIconIdx, newIndex.
  // FALSE (nothing recorded) without the root.
  BOOL RecordUserIcon(LPCWSTR file, int iconIndex, int newIndex);

  // The small icon at index of a file (ExtractIconEx), else the icon that
  // ExtractIcon gives; null when neither does. The caller destroys it.
  static HICON LoadFileIcon(LPCWSTR file, int index);

 private:
  NxdComponentImages(const NxdComponentImages&) = delete;
  NxdComponentImages& operator=(const NxdComponentImages&) = delete;
  void ReleaseStandard();
  HIMAGELIST m_hStandard;
  std::vector<HICON> m_standard;
  HIMAGELIST m_hUser;
  Qz_XmlDOM m_userDoc;
};

// The designer's one set of component images.
NxdComponentImages& GetComponentImages();

// The component registry of the open project: the platform components of
// the Start XML section "Container" and the ActiveX controls of its section
// "ActiveX", in reading order. Entry n answers to the command id
// NXD_COMPONENT_CMD_FIRST + n of the component toolbar and toolbox.
#pragma once
#include <mfclayer.h>
#include <qz/QzBaseLib.h>

class Qz_DOMElement;
class Qz_XmlDOM;

// Command ids of the component toolbar and the Component Toolbox: the
// pointer "Select", then one per registry entry, then the templates.
#define NXD_COMPONENT_CMD_SELECT 55000
#define NXD_COMPONENT_CMD_FIRST 55001
#define NXD_COMPONENT_CMD_LAST 55999

// Image numbers of entries: the default of an entry without "Image", the
// fallback when no icon can be had, and the first user image in the file.
#define NXD_COMPONENT_IMAGE_DEFAULT 14
#define NXD_COMPONENT_IMAGE_FALLBACK 23
#define NXD_COMPONENT_USER_IMAGE_BASE 10000

// One registered component type.
struct Qz_RegComp {
  bool activeX = false;    // read from "ActiveX"
  int usePersistdata = 0;  // ActiveX only: "UsePersistdata" as a number ("true" is 1)
  int nowindow = 0;        // ActiveX only: "Nowindow" likewise
  Qz_WString id;
  Qz_WString title;
  Qz_WString name;    // class name of a platform component, ProgID of a control
  Qz_WString module;  // "Module", else the name; "QzAxCommon320" for controls
  Qz_WString style;
  int image = NXD_COMPONENT_IMAGE_DEFAULT;  // in memory: below N standard, N + k user image k
  int width = 0;                            // default size, 0 when none is known
  int height = 0;
};

// The registry owns its entries. Lookups compare texts without case and
// answer the first match.
class Qz_RegCompList : public Qz_PtrList {
 public:
  Qz_RegCompList();
  virtual ~Qz_RegCompList();

  // Reads every child element of a "Container" (activeX 0) or "ActiveX"
  // (activeX 1) element; a null element reads nothing. Answers 1.
  int LoadFromXml(const Qz_DOMElement* elem, LPCWSTR startXmlPath, int activeX);
  // Reads the first "Container" and then the first "ActiveX" element of a
  // Start XML document (the rebuild's reading). Answers the entry count.
  int LoadFromStartXml(const Qz_XmlDOM& doc, LPCWSTR startXmlPath);
  // Appends the entry of one "Component" element: its index, or -1 when the
  // element is refused (wrong tag, required attribute missing, Id taken).
  int AddFromXml(const Qz_DOMElement* elem, LPCWSTR startXmlPath, int activeX);
  // Fills the missing dimension(s) from the Start XML template's entry of
  // that Id (the template of the shell services; nothing without one).
  void FillDefaultSize(LPCWSTR id, int hasWidth, int hasHeight, Qz_RegComp* entry) const;
  // Deletes every entry.
  void RemoveAll();

  Qz_RegComp* GetEntry(int i) const { return (Qz_RegComp*)GetItem(i); }
  Qz_RegComp* FindById(LPCWSTR id) const;
  Qz_RegComp* FindByName(LPCWSTR name) const;
  int GetImageByName(LPCWSTR name) const;
  // The entry of a command id (NXD_COMPONENT_CMD_FIRST + n), or null for the
  // pointer, template ids and ids outside the range.
  Qz_RegComp* GetByCommand(UINT cmd) const;
  // Sets id to the entry's ID, or to "" when there is none; answers 1 or 0.
  int GetIdByCommand(UINT cmd, CString& id) const;
  // The entry's image number, or -1.
  int GetImageByCommand(UINT cmd) const;

  // N, the number of standard component images: a stored image 10000 + k
  // is held as N + k. Set before reading.
  void SetStandardImageCount(int n) { m_nStandardImages = n; }
  int GetStandardImageCount() const { return m_nStandardImages; }

 private:
  Qz_RegCompList(const Qz_RegCompList&) = delete;
  Qz_RegCompList& operator=(const Qz_RegCompList&) = delete;
  int ReadEntry(const Qz_DOMElement& elem, int activeX, Qz_RegComp& entry) const;
  int m_nStandardImages;
};

// The component templates of a project: registered components with preset
// properties, contents and an image, filed under categories, kept in the
// file "<project>_ct.xml" of the program folder.
#pragma once
#include <mfclayer.h>

#include <utility>
#include <vector>

class Qz_DOMElement;

// Property name and value pairs of a template, in their order.
typedef std::vector<std::pair<CString, CString>> NxdPropertyList;

struct ComponentTemplate {
  CString category;  // "common" when none is given
  CString title;
  CString component;  // id of the registered component
  CString image;
  CString imageId;  // decimal text
  NxdPropertyList properties;
  Qz_DOMElement* contents;  // owned copy of the Contents element, or null

  ComponentTemplate();
  ~ComponentTemplate();
  ComponentTemplate(const ComponentTemplate&) = delete;
  ComponentTemplate& operator=(const ComponentTemplate&) = delete;
};

// The image index of a registered component, -1 when it is not registered
// (the main frame's component registry answers; the default knows none).
typedef int (*NxdRegisteredImageFn)(LPCWSTR componentId);

class Qz_NxdCompTemplateList {
 public:
  Qz_NxdCompTemplateList();
  ~Qz_NxdCompTemplateList();

  int FindIndex(LPCWSTR title, LPCWSTR category) const;
  ComponentTemplate* Find(LPCWSTR title, LPCWSTR category) const;
  // The new record's index, or that of the record with the same title and
  // category (left unchanged); -1 when it cannot be made.
  int AddTemplate(LPCWSTR category, LPCWSTR title, LPCWSTR component, LPCWSTR image, LPCWSTR imageId,
                  const NxdPropertyList& properties, const Qz_DOMElement* contents);
  // The number of records left.
  int RemoveAt(int i);
  void RemoveAll();
  int GetCount() const { return (int)m_items.size(); }
  ComponentTemplate* GetAt(int i) const { return i >= 0 && i < GetCount() ? m_items[i] : nullptr; }
  const std::vector<CString>& GetCategories() const { return m_categories; }

  // Adds the templates of the project's file; the number of records, -1
  // (nothing added) when it cannot be read, is not whole XML, or the
  // project name is not a plain file name.
  int LoadProjectTemplates(LPCWSTR projectName);
  // Writes the file; the number of records, -1 when the name is not a plain
  // file name or the write fails.
  int SaveProjectTemplates(LPCWSTR projectName, UINT codePage) const;
  // program folder + project + "_ct.xml"; empty for a name with a folder
  // separator, "..", a drive or a character that file names cannot hold.
  static CString GetTemplatePath(LPCWSTR projectName);

  void SetRegisteredImageFn(NxdRegisteredImageFn fn) { m_pfnImage = fn; }

 private:
  Qz_NxdCompTemplateList(const Qz_NxdCompTemplateList&) = delete;
  Qz_NxdCompTemplateList& operator=(const Qz_NxdCompTemplateList&) = delete;
  std::vector<ComponentTemplate*> m_items;
  std::vector<CString> m_categories;
  NxdRegisteredImageFn m_pfnImage;
};

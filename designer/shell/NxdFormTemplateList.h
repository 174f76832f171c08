// The custom form templates: the list "Nxd_TemplateList.xml" of the program
// folder (root "TemplateList", one "Template" per template with its "Id"
// and the "Path" of its file) and the template files in the folder
// "template\" of the program folder, each the form XML of a form with its
// event script in the Window element's Script child.
#pragma once
#include <mfclayer.h>

class Qz_Buffer;

#define NXD_FORM_TEMPLATE_LIST_FILE L"Nxd_TemplateList.xml"

// The file-name rule of forms: no tab, line feed, carriage return, blank,
// '"', '`' and none of ~ ! # $ % & ' ( ) * + , . / : ; < = > ? @ [ \ ] ^ { | }
// (a hyphen is allowed); an empty name fails.
BOOL NxdIsValidFileName(LPCWSTR name);

// The questions and boxes of Add To Template List.
class INxdTemplateListUi {
 public:
  virtual ~INxdTemplateListUi() = default;
  // A question box; answers IDYES, IDNO ...
  virtual int Ask(LPCWSTR text, UINT type) = 0;
  // A warning or information box.
  virtual void Tell(LPCWSTR text, UINT type) = 0;
  // A line for the Message pane.
  virtual void PrintMessage(LPCWSTR text) = 0;
};

class NxdFormTemplateList {
 public:
  // The list is written in the designer's default code page.
  NxdFormTemplateList(LPCWSTR programFolder, UINT defaultCodePage);

  CString GetListPath() const;
  CString GetTemplateFolder() const;
  // The template folder + name + ".xml".
  CString GetTemplatePath(LPCWSTR name) const;

  // Adds the form (form XML in its code page, and its script text) as the
  // template name: a name that breaks the file-name rule is refused with a
  // warning; a template of the same name and path is replaced only after
  // Yes; the template file, then the list, each written whole (a temporary
  // file replaces the old one); the success box last. 1 added, 0 not.
  int AddTemplate(LPCWSTR name, const Qz_Buffer& formXml, LPCWSTR script, UINT formCodePage,
                  INxdTemplateListUi& ui);

 private:
  CString m_folder;
  UINT m_codePage;
};

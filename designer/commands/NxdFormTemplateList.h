// The custom form templates: the list "Nxd_TemplateList.xml" of the program
// folder (root "TemplateList", one "Template" per template with its "Id"
// and the "Path" of its file) and the template files in the folder
// "template\" of the program folder, each the form XML of a form with its
// event script in the Window element's Script child.
#pragma once
#include <mfclayer.h>

#include <memory>
#include <vector>

class Qz_Buffer;
class Qz_DOMElement;
class Qz_XmlDOM;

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

// A template title as a file title of the template folder: the characters a
// file name cannot hold (\ / : * ? " < > | and control characters) and
// each run of dots that could climb out of the folder ("..") become "_",
// and blanks and dots at the end are dropped; a device name (CON, NUL,
// COM1 ...) gets a "_" in front.
CString NxdTemplateFileTitle(LPCWSTR title);

// What the Custom Form Templates dialog shows of an entry and hands back
// to be applied.
struct NxdTemplateEdit {
  CString title;        // the template's name (its Id)
  CString file;         // the form file it is made from (its Path)
  int builtInPicture = 0;  // the built-in picture, or -1 for a picture file
  CString picturePath;  // the picture file (with builtInPicture -1)
};

// The template list as the Custom Form Templates dialog edits it: the list
// document, one entry per listed "Template" element, the picture files the
// entries name, and the template folder the files are copied into. The
// list file is changed only by Save.
class NxdTemplateListEditor {
 public:
  // The built-in pictures are numbered 0 .. builtInPictures - 1, the picture
  // files from builtInPictures on.
  NxdTemplateListEditor(LPCWSTR programFolder, UINT codePage, int builtInPictures);
  ~NxdTemplateListEditor();

  CString GetListPath() const;
  CString GetTemplateFolder() const;

  // Reads the list file: every "Template" with a non-empty Id becomes an
  // entry; an Id an earlier entry already shows is listed as the first free
  // "Template%d". A file that cannot be read or parsed gives an empty list
  // (a parse error is printed). Answers the entry count.
  int Load(INxdTemplateListUi& ui);

  int GetCount() const { return (int)m_entries.size(); }
  CString GetText(int entry) const;
  CString GetAttr(int entry, LPCWSTR name) const;
  // The entry's picture number: its built-in picture, else its picture
  // file's number, else -1.
  int GetPicture(int entry) const;
  // The picture files, once each; file i has the number builtInPictures + i.
  const std::vector<CString>& GetPictureFiles() const { return m_pictureFiles; }
  // Adds the file (once; the same path without regard to case is the same
  // file) and answers its picture number.
  int AddPictureFile(LPCWSTR path);
  int GetBuiltInPictures() const { return m_builtInPictures; }

  // The first "Template%d" (n from 0) that no entry shows and no Id of the
  // list holds.
  CString FreeName() const;

  // Applies the edit to the entry: its element gets Id, Path, Image_Item
  // and, for a picture file, Image_Path (in this order, nothing else), the
  // template file (and a picture file) copied into the template folder.
  // A title that is empty or that another entry shows, or an empty file,
  // is refused with a warning (field: 1 the title, 2 the file) and nothing
  // changes. Answers 1, or 0 when refused.
  int Apply(int entry, const NxdTemplateEdit& edit, INxdTemplateListUi& ui, int* field = nullptr);
  // A new entry with the first free name, appended; answers its index.
  int Add();
  // Removes the entry and its element; answers the entry to select then
  // (the one that followed, or the last; -1 when none is left).
  int Remove(int entry);
  // Writes the whole list document to the list file (a temporary file
  // replaces it); 0 with "File save error : ..." told when it fails.
  int Save(INxdTemplateListUi& ui);

 private:
  struct Entry {
    CString text;
    Qz_DOMElement* element;
  };
  Qz_DOMElement* ListRoot();
  BOOL IsShown(LPCWSTR text, int except) const;
  BOOL IsIdInList(LPCWSTR id) const;
  void CopyIntoTemplateFolder(LPCWSTR file, LPCWSTR title, INxdTemplateListUi& ui);

  CString m_folder;
  UINT m_codePage;
  int m_builtInPictures;
  std::unique_ptr<Qz_XmlDOM> m_doc;
  std::vector<Entry> m_entries;
  std::vector<CString> m_pictureFiles;
};

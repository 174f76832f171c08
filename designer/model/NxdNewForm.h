// Making a new form file: the names the Form Wizard proposes and checks,
// the empty form and the form templates (built-in ones from the program's
// resources, the developer's own from the template list), and writing the
// form (and its separate script) so that no file is ever half written or
// overwritten.
#pragma once
#include <mfclayer.h>

#include <vector>

#include "QzWholeFile.h"

class Qz_Buffer;
class Qz_XmlDOM;

// A built-in template: its index, title, file name (none for the empty
// form) and the HTML resource holding its form XML.
struct NxdBuiltInTemplate {
  int index;
  LPCWSTR title;
  LPCWSTR file;
  UINT resource;
};

// All built-in templates by index (count set to 14).
const NxdBuiltInTemplate* NxdBuiltInTemplates(int* count);
// The built-in template of an index, null when there is none.
const NxdBuiltInTemplate* NxdFindBuiltInTemplate(int index);
// The indexes the wizard offers, in order.
extern const int kNxdWizardTemplates[5];

// A custom template of the template list file.
struct NxdCustomTemplate {
  CString id, path, imagePath;
  int imageItem = -1;
};

// The "Template" elements of the list file in order (with and without an
// Id); a file that cannot be read or parsed gives an empty list (0).
int NxdReadTemplateList(LPCWSTR listPath, UINT codePage, std::vector<NxdCustomTemplate>& out);

// Whether the text holds a character that names may not hold (tab, line
// feed, carriage return, blank and ~ ! " # $ % & ' ( ) * + , . / : ; < = >
// ? @ [ \ ] ^ ` { | }; the minus sign is allowed).
BOOL NxdHasFormSpecialChar(LPCWSTR text);
// The text with each such character replaced by "_".
CString NxdFormNameFromTitle(LPCWSTR title);
// The first check the name and Form ID fail, in the order the wizard makes
// them: its message and caption; null when both pass (an empty Form ID
// passes).
LPCWSTR NxdCheckFormNames(LPCWSTR name, LPCWSTR formId, LPCWSTR* caption);
// base, or "base_00", "base_01" ... : the first whose path (folder + name +
// ".xml") names no file.
CString NxdFreeFormName(LPCWSTR formFolder, LPCWSTR base);

// The file of a template: a built-in one is folder + file + ".xml"; a custom
// one is folder + Id + ".xml" or, when that is missing, folder + the file
// title of its Path + ".xml". Empty when the custom file is missing too.
CString NxdBuiltInTemplatePath(LPCWSTR templateFolder, const NxdBuiltInTemplate& t);
CString NxdCustomTemplatePath(LPCWSTR templateFolder, const NxdCustomTemplate& t);

// The built-in template's file, extracted whole from its resource when
// missing; 1 when the file is there, 0 when not.
int NxdEnsureBuiltInTemplate(LPCWSTR templateFolder, const NxdBuiltInTemplate& t, HMODULE module);

// The empty form: declaration with the character set, "Window" holding
// "Form" (Id, Title, WorkArea, Width, Height) with an empty "Datasets".
void NxdBuildEmptyForm(Qz_XmlDOM& doc, UINT codePage, LPCWSTR charset, LPCWSTR formId, LPCWSTR title, BOOL workArea,
                       int width, int height);
// Sets the first "Form" element's Id and Title; FALSE without one.
BOOL NxdSetTemplateForm(Qz_XmlDOM& doc, LPCWSTR formId, LPCWSTR title);

// Where and how a new form is written.
struct NxdNewFormTarget {
  CString formPath;        // the form file
  CString templateFolder;  // for the script file a template's "tml" names
  BOOL embedScript = TRUE;
  CString scriptFolder;    // with a backslash, for a separate script
  CString scriptName;      // the script list's text
  UINT codePage = 0;
  CString charset;
};

// Writes the form document (which it changes for the save format) and, for
// a separate script, the script file when it does not exist yet. A form
// file that exists is never replaced. 1 written, 0 not (error set).
int NxdWriteNewForm(Qz_XmlDOM& doc, const NxdNewFormTarget& target, CString* error);

// The items of the "Make New ..." dialog: page (0 Application, 1 Data,
// 2 Global), title and the selection code (the tree kind to create).
struct NxdFileNewItem {
  int page;
  LPCWSTR title;
  int code;
};
const NxdFileNewItem* NxdFileNewItems(int* count);
// The code a choice gives: choosing "Form" (page 0, code 1) in a project
// without a "form" application group asks question (with the project's
// name, Yes and No): Yes gives 0 (Application Group), No -1 (nothing).
int NxdFileNewCode(int page, int code, BOOL hasFormGroup, LPCWSTR projectName,
                   int (*ask)(void* context, LPCWSTR question), void* context);

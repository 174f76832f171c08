// The rules of the component template editor that need no window: a
// template captured from its component's saved properties, the font text
// of a font property, the names proposed for new templates, the duplicate
// check of a rename, the description of a template and deleting templates
// and categories from the list.
#pragma once
#include <mfclayer.h>

#include "NxdCompTemplateList.h"

class Qz_DOMElement;

namespace NxdCompTemplateRules {

// Takes the template's properties from the component's saved element
// (the attributes of the first child of saved; nothing when it has none):
// Left, Top, Right, Bottom and TabOrder are left out; contents, when
// given, replace the template's. Image and ImageID: with an empty icon
// file "" and the registered image number, else the file and the icon
// index. Answers 1 when captured.
int Capture(ComponentTemplate& t, const Qz_DOMElement* saved, const Qz_DOMElement* contents, LPCWSTR iconFile,
            int iconIndex, int registeredImage);

// The text of a font: face, points (|height| * 72 / logPixelsY, rounded),
// then ",Bold" (weight 700 or more), ",UnderLine", ",StrikeOut", ",Italic";
// the default font ("Default" at 0 points, or no face) is "Default,-1".
CString FontText(const LOGFONTW& font, int logPixelsY);

// The ID a new template starts with: "ct_" + type + the template count.
CString FirstProposal(LPCWSTR type, int templateCount);
// After choosing a type: "ct_" + type + the smallest n from 0 that no
// template of the category has as its Title (letter case aside).
CString ProposalFor(const Qz_NxdCompTemplateList& list, LPCWSTR category, LPCWSTR type);

// The warning for a Title that another template of the category has
// ("Component \"%s\" is already exist."), empty when the name is free;
// except is the index of the template being renamed (-1 none).
CString DuplicateMessage(const Qz_NxdCompTemplateList& list, LPCWSTR category, LPCWSTR title, int except);

// The pairs name=value of the properties joined by ", ".
CString Description(const ComponentTemplate& t);

// Deletes the last template (from the end) of that category and Title,
// both with case (any Title for an empty one); the index deleted or -1.
int DeleteTemplate(Qz_NxdCompTemplateList& list, LPCWSTR category, LPCWSTR title);
// Deletes every template of the category; the number deleted.
int DeleteCategory(Qz_NxdCompTemplateList& list, LPCWSTR category);
// Whether a category stays in the editor when it has no templates left
// (only "Common" does).
BOOL KeepsEmptyCategory(LPCWSTR category);

// The project's templates for the editor: a missing or empty file gives an
// empty list; a file that does not read whole is refused (0, error set,
// list emptied) so that the editor never writes over it. 1 when loaded.
int LoadForEditing(Qz_NxdCompTemplateList& list, LPCWSTR projectName, CString& error);

// Sets a property of the template: the pair of that name (letter case
// aside) takes the value, else the pair is appended.
void SetProperty(ComponentTemplate& t, LPCWSTR name, LPCWSTR value);

}  // namespace NxdCompTemplateRules

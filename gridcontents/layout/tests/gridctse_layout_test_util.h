// Shared helpers of the layout's tests: an owner with scripted answers, a
// clipboard in memory, formats made from XML text and written back as
// compact text.
#pragma once

#include "QzGridCtseContents.h"
#include "QzGridCtseEditor.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

inline std::wstring W(const Qz_WString& s) { return std::wstring(s.GetString()); }

// The format's content as one line; the attributes that every default
// cell writes are left out, so that expectations stay short.
inline std::wstring FormatText(const QzGridCtseForm& f)
{
    Qz_DOMElement e(QZ_NODE_ELEMENT, L"format");
    f.WriteXml(e);
    Qz_WString text;
    if (e.GetChildList()) e.GetChildList()->Save(text, 0, 1, 0);
    std::wstring s = W(text);
    for (const std::wstring drop : {L" display=\"normal\"", L" RegExprFilter=\"\""}) {
        for (size_t at; (at = s.find(drop)) != std::wstring::npos;) s.erase(at, drop.size());
    }
    for (size_t at; (at = s.find(L"\r\n")) != std::wstring::npos;) s.erase(at, 2);
    return s;
}

inline std::unique_ptr<QzGridCtseForm> FormatFrom(const std::wstring& inner, const wchar_t* id = L"Default")
{
    std::wstring xml = L"<format id=\"" + std::wstring(id) + L"\">" + inner + L"</format>";
    Qz_XmlDOM doc;
    if (!doc.LoadXML(xml.c_str())) return nullptr;
    auto f = std::make_unique<QzGridCtseForm>();
    if (!f->ReadXml(nullptr, doc.GetRootList().FindTagRecurs(L"format"), 1)) return nullptr;
    f->SetId(id);
    return f;
}

class MemoryClipboard : public QzGridClipboardPort {
 public:
  int PutText(const wchar_t* text) override
  {
      if (refuse || !text || !*text) return 0;
      data = text;
      has = true;
      return 1;
  }
  int GetText(Qz_WString& text) override
  {
      if (!has) return 0;
      text = data.c_str();
      return 1;
  }
  int HasData() override { return has; }
  void EmptyIfOurs() override
  {
      has = false;
      data.clear();
  }
  std::wstring data;
  bool has = false;
  bool refuse = false;
};

// Answers the questions as told and keeps formats of its own.
class ScriptedOwner : public QzGridCtseOwner {
 public:
  int AskRetainMergedCells() override
  {
      ++questions;
      return mergeAnswer;
  }
  int ChooseEditMode(int command, int columnsEnabled, int rowsEnabled) override
  {
      modeCommands.push_back(command);
      return editMode;
  }
  int ChoosePasteMode() override
  {
      ++pasteQuestions;
      return pasteMode;
  }
  void ShowInformation(const wchar_t* text) override { messages.push_back(text); }
  void Notify(int code, int band, int index, int value) override { notes.push_back({code, band, index, value}); }
  void Redraw() override { ++redraws; }

  QzGridCtseForm* SelectFormatById(const wchar_t* id) override
  {
      QzGridCtseForm* f = contents.FindFormat(id);
      for (auto& own : formats)
          if (own->GetId().CompareNoCase(id) == 0) f = own.get();
      if (f && editor) editor->SetForm(f);
      return f;
  }
  // The formats of the tab operations: the one shown is removed and its
  // neighbour shown, as the editor dialog does.
  QzGridCtseForm* DeleteCurrentFormat(qgcUndoItem* undo) override
  {
      for (size_t i = 0; editor && i < formats.size(); ++i) {
          if (formats[i].get() != editor->GetForm()) continue;
          Qz_DOMElement saved(QZ_NODE_ELEMENT, L"format");
          saved.AddAttrItem(L"id", formats[i]->GetId());
          formats[i]->WriteXml(saved);
          undo->GetRoot().AddAttrStr(L"form", formats[i]->GetId());
          undo->AddXmlAction(GUA_FORMAT_DELETED, saved);
          formats.erase(formats.begin() + i);
          QzGridCtseForm* shown = formats.empty() ? nullptr : formats[i > 0 ? i - 1 : 0].get();
          editor->SetForm(shown);
          return shown;
      }
      return nullptr;
  }
  QzGridCtseForm* AddFormatFromElement(const wchar_t* id, const Qz_DOMElement& format, qgcUndoItem* undo) override
  {
      auto f = std::make_unique<QzGridCtseForm>();
      f->SetId(id);
      if (!f->ReadXml(nullptr, &format, 1)) return nullptr;
      formats.push_back(std::move(f));
      undo->AddAction(GUA_FORMAT_ADDED);
      if (editor) editor->SetForm(formats.back().get());
      return formats.back().get();
  }

  struct Note {
    int code, band, index, value;
  };
  int mergeAnswer = IDNO;
  int editMode = GMC_CANCEL;
  int pasteMode = GMC_CANCEL;
  int questions = 0, pasteQuestions = 0, redraws = 0;
  std::vector<int> modeCommands;
  std::vector<std::wstring> messages;
  std::vector<Note> notes;
  QzGridCtseContents contents;
  std::vector<std::unique_ptr<QzGridCtseForm>> formats;
  QzGridCtseEditor* editor = nullptr;
};

// Selecting as a Ctrl-click does: the item becomes the anchor.
inline void Pick(QzGridCtseForm& f, int band, int index)
{
    int header = 0;
    f.SelectItem(band, index, 1, header, 1);
}

// Selecting a column through its header: the column and its cells.
inline void PickColumn(QzGridCtseForm& f, int index)
{
    int header = 1;
    f.SelectItem(GB_COLUMNS, index, 1, header, 1);
}

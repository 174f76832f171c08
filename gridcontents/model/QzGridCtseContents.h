// The formats of one grid's contents and the contents XML as a whole: the
// editor dialog keeps its formats here.
#pragma once

#include "QzGridCtseForm.h"

#include <vector>

class QzGridCtseContents {
 public:
  explicit QzGridCtseContents(Qz_Component* component = nullptr) : m_component(component) {}
  ~QzGridCtseContents() { DeleteAllFormats(); }

  int GetFormatCount() const { return (int)m_formats.size(); }
  QzGridCtseForm* GetFormat(int i) const { return i >= 0 && i < GetFormatCount() ? m_formats[i] : nullptr; }
  QzGridCtseForm* FindFormat(const wchar_t* id) const;
  void DeleteAllFormats();
  // Appends a format, which the contents then own; 0 for none.
  int AppendFormat(QzGridCtseForm* format);
  // Removes and destroys format i; 0 when there is no such format.
  int RemoveFormat(int i);
  Qz_Component* GetComponent() const { return m_component; }
  // Reads the element into the format of that id (case ignored), or into a
  // new format appended when the read succeeds; 1 when it was read.
  int AddFormat(const wchar_t* id, const Qz_DOMElement& format);
  // Whether a format may carry the id: the grid selects its format by a
  // name, so an empty id or one of blanks alone is refused.
  static int IsUsableFormatId(const wchar_t* id);

  // 0 when the text does not load whole or holds no "contents"; the
  // formats are then gone.
  int LoadContentsXml(const wchar_t* text);
  int ReadContents(const Qz_DOMElement& contents);
  int GetContentsXml(Qz_WString& text) const;
  int WriteContents(Qz_DOMElement& element) const;

 private:
  QzGridCtseContents(const QzGridCtseContents&) = delete;
  QzGridCtseContents& operator=(const QzGridCtseContents&) = delete;

  std::vector<QzGridCtseForm*> m_formats;
  Qz_Component* m_component;
  // Child elements of "contents" besides its formats, written again after
  // them.
  std::vector<Qz_DOMElement> m_unread;
};

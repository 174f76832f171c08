// The about box's texts as the application's frame object gives them.
#pragma once
#include <string>
#include <vector>

// One line of the about text: its text, its link target and a third item.
struct QzAboutLine {
  std::wstring text, link, third;
};
// Lines at "\n" (empty ones kept), each split at '|' with blanks trimmed.
std::vector<QzAboutLine> QzSplitAboutText(const std::wstring& text);

// An application's own about form: AboutDlgType "UserDefine" (any case)
// with AboutString "form|width|height"; the size items may be missing.
struct QzAboutForm {
  bool userDefined = false;
  std::wstring form;
  long width = 0, height = 0;
};
QzAboutForm QzAboutFormOf(const std::wstring& type, const std::wstring& aboutString);

// The about box's logo as AboutImage "name|x|y" gives it: the application's
// image name and where it is drawn (x and y as given when missing).
struct QzAboutImage {
  std::wstring name;
  int x = 0, y = 0;
};
QzAboutImage QzAboutImageOf(const std::wstring& aboutImage, int x, int y);

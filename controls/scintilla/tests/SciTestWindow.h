// A parent window with one "Scintilla320" child, for the component's tests.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "Scintilla.h"
#include "Scintilla320.h"

namespace scitest {

// Registers the component's classes once for this program.
bool EnsureRegistered();
LRESULT CALLBACK ParentProcForRegistration(HWND w, UINT msg, WPARAM wParam, LPARAM lParam);

struct MacroRecord {
    int message;
    WPARAM wParam;
    LPARAM lParam;
};

class SciWindow {
public:
    SciWindow();
    ~SciWindow();
    SciWindow(const SciWindow&) = delete;
    SciWindow& operator=(const SciWindow&) = delete;

    HWND Parent() const { return parent_; }
    HWND Editor() const { return editor_; }
    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT SendText(UINT msg, WPARAM wParam, const std::string& text) const;
    void SetText(const std::string& utf8) const;
    std::string Text() const;
    int MarginWidth() const { return static_cast<int>(Send(SCI_GETMARGINWIDTHN, 0)); }
    // The editor's client area as it paints now, row by row.
    std::vector<COLORREF> Capture() const;
    // The margin width the line-number rule gives for a line count.
    int RuleWidth(int digits) const;

    // What reached the parent.
    std::vector<MacroRecord> macros;
    std::vector<std::pair<WPARAM, LPARAM>> doubleClicks;
    std::vector<int> marginAtZoom;  // margin 0 when SCN_ZOOM arrived

    static LRESULT Dispatch(HWND w, UINT msg, WPARAM wParam, LPARAM lParam);

private:
    HWND parent_ = nullptr;
    HWND editor_ = nullptr;
};

} // namespace scitest

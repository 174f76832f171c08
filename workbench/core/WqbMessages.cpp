/*
 * Turns message numbers into texts and hands them, like plain texts and message bar lines, to the
 * one sink in use. The sink is looked up again for each message, so a change takes effect with the
 * next one. Until a sink is installed, a built-in one shows boxes and drops lines.
 */
#include "WqbMessages.h"

#include <winsock2.h>
#include <windows.h>

namespace {

struct MessageRow {
  int id;
  const wchar_t* text;
};

// The search stops at the first row with the id, so a second row with the same id would never be
// shown. A text without %1, such as 514, ignores its argument.
const MessageRow kMessages[] = {
    {500, L"[WQB320-0500] The server name exists already. [%1]"},
    {502, L"[WQB320-0502] Invalid server name. [%1]"},
    {503, L"[WQB320-0503] Invalid group name. [%1]"},
    {505, L"[WQB320-0505] Invalid service name. [%1]"},
    {507, L"[WQB320-0507] Invalid service name [%1]"},
    {510, L"[WQB320-0510] The service is already exist. [%1]"},
    {514, L"[WQB320-0514] Invalid variable name."},
    {515, L"[WQB320-0515] Invalid dataset name."},
    {516, L"[WQB320-0516] The functioin is already exist. [%1]"},
    {517, L"[WQB320-0517] The dataset is already exist. [%1]"},
    {518, L"[WQB320-0518] The variable is already exist. [%1]"},
    {519, L"[WQB320-0519] Invalid function declaration."},
    {528, L"[WQB320-0528] This server is using already. [%1]"},
    {529, L"[WQB320-0529] Not found template file. [%1]"},
    {531, L"[WQB320-0531] Terminate Application!!! Can not find file that need in application. [%1]"},
    {532, L"[WQB320-0532] It is XML form mistake. [%1]"},
    {534, L"[WQB320-0534] Invalid XML."},
    {535, L"[WQB320-0535] Input SQL."},
    {536, L"[WQB320-0536] Input variable type."},
    {537, L"[WQB320-0537] Input function return type."},
    {538, L"[WQB320-0538] Invalid function return. [%1]"},
    {539, L"[WQB320-0539] The options could not be written. [%1]"},
    {540, L"[WQB320-0540] The source holds a line the service block reserves. [%1]"},
    {541, L"[WQB320-0541] The name is not valid in the source. [%1]"},
    {542, L"[WQB320-0542] The options could not be read; the defaults are used and the file is kept. [%1]"},
    {543, L"[WQB320-0543] The service file could not be deleted. [%1]"},
    {544, L"[WQB320-0544] The server environments could not be written. [%1]"},
    {800, L"Delete the service? [%1]"},
    {803, L"Save changes? [%1]"},
    {804, L"Delete the dataset? [%1]"},
    {805, L"Delete the function? [%1]"},
    {806, L"Delete the variable? [%1]"},
    {807, L"Save changes? [%1]"},
    {808, L"Save and Complie changes? [%1]"},
    {810, L"Deleted service. [%1]"},
    {812, L"Request %1 log message."},
    {813, L"Received %1 log message."},
    {814, L"Recevie error. [%1] log message."},
    {815, L"Delete the row? [%1]"},
};

class DefaultSink : public WqbMessageSink {
 public:
  void ShowBox(const wchar_t* text) override
  {
    // The owner is the calling thread's active window; without one GetActiveWindow gives null and
    // the box has no owner.
    MessageBoxW(GetActiveWindow(), text, WQB_PROFILE_NAME, MB_OK);
  }
  // No main window in a program that installed no sink: nothing to print into.
  void PrintLine(const wchar_t*) override {}
};

DefaultSink g_defaultSink;
// Borrowed, not owned: whoever installs a sink keeps it alive while messages can arrive and sets
// null before destroying it.
WqbMessageSink* g_sink = nullptr;

}  // namespace

void WqbSetMessageSink(WqbMessageSink* sink) { g_sink = sink; }

WqbMessageSink* WqbGetMessageSink() { return g_sink ? g_sink : &g_defaultSink; }

Qz_WString WqbMessageText(int id, const wchar_t* arg)
{
  Qz_WString text;
  for (const MessageRow& row : kMessages) {
    if (row.id != id) continue;
    text = row.text;
    // A null argument leaves the brackets empty: 516 with "Load" ends in "[Load]", with null in
    // "[]".
    text.Replace(L"%1", arg ? arg : L"");
    break;
  }
  return text;
}

void ShowMessageBox(int id, const wchar_t* arg) { WqbGetMessageSink()->ShowBox(WqbMessageText(id, arg)); }

void ShowPlainMessage(const wchar_t* text) { WqbGetMessageSink()->ShowBox(text); }

void PrintMessage(const wchar_t* text) { WqbGetMessageSink()->PrintLine(text ? text : L""); }

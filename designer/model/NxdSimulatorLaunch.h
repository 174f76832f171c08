// Starting the simulator: which program runs (the simulator option, else the
// default program beside the designer) and its start with a command line of
// switches.
#pragma once
#include <windows.h>

#include <string>

// The option trimmed; when nothing is left, programFolder + "\VqSimulator320U.EXE".
std::wstring NxdSimulatorProgram(const std::wstring& option, const std::wstring& programFolder);

// Starts program (a path, never looked up on the search path) with the
// arguments after its quoted name, shown normally. 1 started, with the
// process handle in *process when asked (the caller closes it); 0 with the
// system's error text in *error.
int NxdStartProgram(const std::wstring& program, const std::wstring& arguments, HANDLE* process,
                    std::wstring* error);

class Qz_XmlDOM;
// What the simulator would start of a project's Start XML: empty when its
// ConnectGroup names a start form (Initurl) or the forms of a multi-window
// application (an MDIInfo with entries); otherwise the message that tells
// the user how to choose a start form (with the project's name).
std::wstring NxdNoStartFormText(const Qz_XmlDOM* startXml, const wchar_t* projectName);

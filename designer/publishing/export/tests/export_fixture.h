// The fixture project as the export reads it: the Applications tree of the
// designer for tests\fixture\project (group Main with its three forms, its
// script item and its images; group Web without items), with the event
// names and component registrations the platform gives.
#pragma once
#include <qz/QzFile.h>

#include <map>

#include "NxdExportProject.h"

// The relative path is resolved against the current directory, so the tests must be started from
// the folder that holds tests\fixture. The trailing backslash stays in the result, and callers
// append file names to it directly.
inline CString FixtureFolder() {
  wchar_t full[MAX_PATH];
  ::GetFullPathNameW(L"tests\\fixture\\project\\", MAX_PATH, full, nullptr);
  return full;
}

// Fill p in place and leave it there: findComponent keeps a raw pointer into p.startXml, so p must
// not be copied, moved, cleared or reloaded while that function is in use.
inline void LoadFixtureProject(NxdExportProject& p) {
  CString folder = FixtureFolder();
  p.name = L"Fixture";
  p.startXmlPath = folder + L"start.xml";
  p.codePage = 949;
  Qz_Buffer bytes;
  Qz_File::ReadFile(p.startXmlPath, bytes);
  p.startXml.Clear();
  p.startXml.LoadXML(bytes);
  p.resourceUrl = L"res/images.res";
  const Qz_DOMElement* groups = p.startXml.FindTagRecurs(L"AppGroups");
  NxdExportGroup main;
  main.name = L"Main";
  main.element = *groups->GetChildElement(L"AppGroup", 0);
  main.baseUrl = folder + L"forms\\";
  main.images = {{L"logo", 16, 16}, {L"Arrow", 8, 8}};
  auto form = [&](LPCWSTR name, LPCWSTR title, int kind) {
    NxdExportEntry e;
    e.kind = kind;
    e.text = name;
    e.formName = name;
    e.title = title;
    e.path = folder + L"forms\\" + name + L".xml";
    e.recordedTime = L"Sat Dec 19 10:00:00 2026\n";
    return e;
  };
  main.items.push_back(form(L"main", L"Sales", kExportKindForm));
  main.items.push_back(form(L"orders", L"Orders", kExportKindForm));
  main.items.push_back(form(L"popup", L"Details", kExportKindForm2));
  NxdExportEntry script;
  script.kind = kExportKindScript;
  script.text = L"common";
  script.path = folder + L"scripts\\common.js";
  main.items.push_back(script);
  NxdExportEntry images;
  images.kind = kExportKindImages;
  images.text = L"Images";
  main.items.push_back(images);
  NxdExportGroup web;
  web.name = L"Web";
  web.element = *groups->GetChildElement(L"AppGroup", 1);
  // Tests reach groups and items by position: groups[0] is Main, groups[1] is Web, and items[1] of
  // Main is orders. The order of the pushes above matters for that reason.
  p.groups = {main, web};
  p.applicationEvents = {L"OnLoad", L"OnClosing", L"OnActivate", L"OnSize"};
  p.formEvents = {L"OnLoad", L"OnClose", L"OnSize"};
  const Qz_DOMElement* container = p.startXml.FindTagRecurs(L"Container");
  p.findComponent = [container](LPCWSTR tag) -> const Qz_DOMElement* {
    for (int i = 0; container && i < container->GetChildElementCount(); ++i)
      if (container->GetChildElement(i)->GetAttrStr(L"Id").CompareNoCase(tag) == 0) return container->GetChildElement(i);
    return nullptr;
  };
  // Unlike findComponent, which ignores case, the map lookup needs the tag's exact case; an
  // unlisted tag gives an empty list.
  p.componentEvents = [](LPCWSTR tag) {
    static const std::map<CString, std::vector<CString>> events = {
        {L"Button", {L"OnClick", L"OnFocus"}}, {L"Edit", {L"OnChanged"}}, {L"Tab", {L"OnChanged"}}};
    auto it = events.find(tag);
    return it == events.end() ? std::vector<CString>() : it->second;
  };
  // The texts carry what is hard for CSV: quotes and commas for http, a line break for
  // FormatAmount(n). The arguments are wrapped in CString so that == compares characters instead
  // of addresses.
  p.description = [](int kind, LPCWSTR a, LPCWSTR b, LPCWSTR c) -> CString {
    if (kind == kDescAppGroup && CString(a) == L"Main") return L"the main forms";
    if (kind == kDescProtocol && CString(a) == L"http") return L"HTTP, with \"quotes\", commas";
    if (kind == kDescFunctionExact && CString(b) == L"FormatAmount(n)") return L"rounds\r\nto two places";
    return CString();
  };
}

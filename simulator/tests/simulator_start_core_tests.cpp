// The frame's start options read from a frame object, the session
// dialog's option text and the start image's place, as tables.
#include <gtest/gtest.h>

#include <map>

#include "QzFrameStart.h"
#include "QzMenuBuild.h"
#include "QzStartDefinition.h"

namespace {
QzFrameStartOptions Read(const std::map<std::wstring, std::wstring>& attributes) {
  return QzReadFrameStartOptions(
      [&](const wchar_t* name) {
        auto it = attributes.find(name);
        return it == attributes.end() ? std::wstring() : it->second;
      },
      [](const std::wstring& text) { return text == L"red" ? 0x0000FFL : 0x123456L; });
}
}  // namespace

TEST(SimulatorStartOptions, FrameObjectAttributes) {
  struct Case {
    std::map<std::wstring, std::wstring> attributes;
    bool hide;
    long colour;
    bool border;
    std::wstring session;
  } cases[] = {
      {{}, false, -1, true, L""},
      {{{L"HideFrame", L"TRUE"}}, true, -1, true, L""},
      {{{L"HideFrame", L"1"}}, true, -1, true, L""},
      {{{L"HideFrame", L"yes"}}, false, -1, true, L""},
      {{{L"BKColor", L"red"}}, false, 0x0000FF, true, L""},
      {{{L"BKColor", L"#563412"}}, false, 0x123456, true, L""},
      {{{L"Border", L"false"}}, false, -1, false, L""},
      {{{L"Border", L"0"}}, false, -1, false, L""},
      {{{L"Border", L"no"}}, false, -1, true, L""},
      {{{L"SessionURL", L"Main::login"}}, false, -1, true, L"Main::login"},
  };
  for (const Case& c : cases) {
    const QzFrameStartOptions o = Read(c.attributes);
    EXPECT_EQ(c.hide, o.HideFrame);
    EXPECT_EQ(c.colour, o.BKColor);
    EXPECT_EQ(c.border, o.Border);
    EXPECT_EQ(c.session, o.SessionURL);
  }
}

// The style text, read back as the dialog form window reads it: the
// session is off and the frame object's own options stay.
TEST(SimulatorStartOptions, SessionDialogStyle) {
  struct Case {
    std::wstring style, text;
    int width, height;
  } cases[] = {
      {L"", L"session=false", -1, -1},
      {L"width=300", L"width=300 session=false", 300, -1},
      {L"width=300 height=150", L"width=300 height=150 session=false", 300, 150},
      {L"width=300,height=150", L"width=300,height=150,session=false", 300, 150},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.text, QzSessionDialogStyle(c.style));
    QzDialogOptions o;
    QzParseDialogOptions(QzSessionDialogStyle(c.style), o);
    EXPECT_EQ(0, o.Session) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(c.width, o.Width);
    EXPECT_EQ(c.height, o.Height);
  }
}

// What SessionURL runs: a script, an expression and a call in the
// application, anything else as the session dialog's form.
TEST(SimulatorStartOptions, SessionUrlKinds) {
  struct Case {
    std::wstring url;
    QzMenuAction::Kind kind;
    std::wstring text;
  } cases[] = {
      {L"", QzMenuAction::kNone, L""},
      {L"script:init()", QzMenuAction::kScript, L"init()"},
      {L"expr:gUser=1", QzMenuAction::kScript, L"gUser=1"},
      {L"login()", QzMenuAction::kScript, L"login()"},
      {L"Main::login", QzMenuAction::kForm, L"Main::login"},
  };
  for (const Case& c : cases) {
    const QzMenuAction a = QzClassifyMenuAction(c.url);
    EXPECT_EQ(c.kind, a.kind);
    EXPECT_EQ(c.text, a.text);
  }
}

TEST(SimulatorStartOptions, StartImagePlaceAndSize) {
  struct Case {
    SIZE image, screen;
    POINT at;
  } cases[] = {{{320, 200}, {1280, 1024}, {480, 412}},
               {{321, 201}, {1280, 1024}, {479, 411}},
               {{1280, 200}, {1280, 1024}, {0, 412}},
               {{2000, 2000}, {1280, 1024}, {0, 0}}};
  for (const Case& c : cases) {
    const POINT at = QzStartImagePlace(c.image, c.screen);
    EXPECT_EQ(c.at.x, at.x);
    EXPECT_EQ(c.at.y, at.y);
  }
  // 2540 HIMETRIC units are an inch.
  EXPECT_EQ(96, QzHimetricToPixels(2540, 96));
  EXPECT_EQ(320, QzHimetricToPixels(8467, 96));
  EXPECT_EQ(0, QzHimetricToPixels(0, 96));
}

// The XML round-trip property over many documents: random trees built
// through the element API, mutated documents that the loader accepts, and
// the binary forms of trees in any shape that LoadBin accepts, each copied,
// saved (UTF-8, indented) and loaded again, then compared node by node; the
// binary form of every document the text form holds loads back the same.
// Prints how many documents changed, failed to load again or were refused
// in their binary form (all 0 when the property holds) and the problems
// found; exits with 1 then.
//
//   qzxml_roundtrip_bench [documents] [seed] [problems to show]
#include <stdio.h>
#include <stdlib.h>

#include "BenchClock.h"
#include "xml_roundtrip.h"

int wmain(int argc, wchar_t** argv)
{
  int count = argc > 1 ? _wtoi(argv[1]) : 10000;
  uint64_t seed = argc > 2 ? (uint64_t)_wtoi64(argv[2]) : 1;
  int show = argc > 3 ? _wtoi(argv[3]) : 5;
  if (count < 1) count = 10000;
  double t0 = Now();
  xmlrt::Tally t = xmlrt::Run(seed, count, count, count, show);
  double spent = Now() - t0;
  printf("round trip: %d generated + %d mutated documents (%d of them loaded) + %d binary forms (%d of them "
         "loaded): %d changed, %d reload failures, %d binary refusals, %.2f s\n",
         t.generated, t.mutated, t.loaded, t.binary, t.binLoaded, t.changed, t.failed, t.refused, spent);
  for (const std::wstring& p : t.problems) wprintf(L"- %ls\n", p.c_str());
  return t.changed || t.failed || t.refused ? 1 : 0;
}

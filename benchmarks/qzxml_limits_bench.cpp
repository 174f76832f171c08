// Loading documents at the sizes where a reader that is not linear in its
// input falls over: one tag with 100,000 attributes, and 10 MB of character
// references ("&#65;"). Each is printed next to a document of the same size with
// few names and no references (one attribute, or plain text), loaded in the
// same run.
//
//   qzxml_limits_bench [attributes] [megabytes] [rounds]
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include <qz/QzClassLib.h>

#include "BenchClock.h"

namespace {

// The best time of a few loads of the bytes; nodes gets what the last built.
double BestLoad(const std::string& bytes, int rounds, int* attrs, int* textLength)
{
  double best = 1e9;
  for (int r = 0; r < rounds; ++r) {
    Qz_XmlDOM doc(65001);
    double t0 = Now();
    int ok = doc.LoadXML(bytes.data(), static_cast<int>(bytes.size()));
    double t = Now() - t0;
    if (!ok) {
      printf("  load FAILED: %ls\n", doc.GetErrorText().GetString());
      return -1;
    }
    if (t < best) best = t;
    const Qz_DOMElement* e = doc.GetRootList().GetItem(0);
    *attrs = e ? e->GetAttrCount() : 0;
    *textLength = e ? e->GetValue().GetLength() : 0;
  }
  return best;
}

void Row(const char* name, const std::string& bytes, int rounds, double* out)
{
  int attrs = 0, text = 0;
  double t = BestLoad(bytes, rounds, &attrs, &text);
  printf("  %-44s %9.3f s  %8.1f MB/s  (%d attributes, text of %d characters)\n", name, t,
         t > 0 ? bytes.size() / t / 1e6 : 0.0, attrs, text);
  *out = t;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
  int count = argc > 1 ? _wtoi(argv[1]) : 100000;
  int mb = argc > 2 ? _wtoi(argv[2]) : 10;
  int rounds = argc > 3 ? _wtoi(argv[3]) : 3;
  if (count < 1) count = 100000;
  if (mb < 1) mb = 10;
  if (rounds < 1) rounds = 3;

  std::string many = "<a";
  for (int i = 0; i < count; ++i) many += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  many += "/>";
  std::string one = "<a v=\"" + std::string(many.size() - 9, 'x') + "\"/>";
  printf("one tag of %d attributes (%.1f MB), best of %d:\n", count, many.size() / 1e6, rounds);
  double tMany = 0, tOne = 0;
  Row("Qz_XmlDOM::LoadXML, every attribute", many, rounds, &tMany);
  Row("Qz_XmlDOM::LoadXML, one attribute, same size", one, rounds, &tOne);
  if (tOne > 0) printf("  ratio: %.1f\n", tMany / tOne);

  const size_t size = static_cast<size_t>(mb) * 1000 * 1000;
  std::string refs = "<t>";
  while (refs.size() + 9 < size) refs += "&#65;";
  refs += "</t>";
  std::string plain = "<t>" + std::string(refs.size() - 7, 'x') + "</t>";
  printf("a text of \"&#65;\" references (%.1f MB), best of %d:\n", refs.size() / 1e6, rounds);
  double tRefs = 0, tPlain = 0;
  Row("Qz_XmlDOM::LoadXML, \"&#65;\" text", refs, rounds, &tRefs);
  Row("Qz_XmlDOM::LoadXML, plain text, same size", plain, rounds, &tPlain);
  if (tPlain > 0) printf("  ratio: %.1f\n", tRefs / tPlain);
  return 0;
}

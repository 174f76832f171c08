// The script interpreter: a table of scripts with their results and traces
// (arithmetic, texts, loops, recursion, datasets, component properties,
// container functions), the errors with their lines, the limits that stop
// runaway scripts, includes, and what a running script shows a debugger.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include <windows.h>
#include <psapi.h>

#include <qz/QzInterp.h>

namespace {
std::string Narrow(const Qz_WString& s)
{
    std::string out;
    for (const wchar_t* p = s.GetString(); *p; ++p) out += *p < 0x80 ? (char)*p : '?';
    return out;
}

// A component with a Text property and a read-only Size.
class FakeEdit : public Qz_ExprObject {
 public:
  int GetProperty(const wchar_t* name, Qz_VariantList*, Qz_Variant& out) override
  {
      if (_wcsicmp(name, L"Text") == 0) out.SetStr(text);
      else if (_wcsicmp(name, L"Size") == 0) out.SetInt(7);
      else return (int)QZ_ERR_UNKNOWN_NAME;
      return 0;
  }
  // Size is answered before the test for Text, so writing it is refused as read-only while any
  // other name is unknown. The interpreter words the two codes differently, and the error table
  // expects both texts.
  int SetProperty(const wchar_t* name, Qz_VariantList*, const Qz_Variant& v) override
  {
      if (_wcsicmp(name, L"Size") == 0) return (int)QZ_ERR_READONLY;
      if (_wcsicmp(name, L"Text") != 0) return (int)QZ_ERR_UNKNOWN_NAME;
      text = v.ToString();
      return 0;
  }
  Qz_WString text;
};

// The context a form gives its script: a component Edit0, the dataset
// dsSales, and container functions that are recorded.
class FormCtx : public Qz_DatasetCtx {
 public:
  // Hands the base the address of a member. Tests therefore put their data in by assigning to
  // `datasets`, which changes the list and leaves its address as it is.
  FormCtx() { SetDatasetList(&datasets); }
  // Edit0 is found first, in any case, and comes back through obj with value untouched. Every
  // other name goes to Qz_DatasetCtx, so datasets still resolve.
  int ResolveName(const wchar_t* name, Qz_Variant& value, Qz_ExprObject*& obj) override
  {
      if (_wcsicmp(name, L"Edit0") == 0) {
          obj = &edit;
          return 1;
      }
      return Qz_DatasetCtx::ResolveName(name, value, obj);
  }
  int CallFunction(const wchar_t* name, Qz_VariantList& args, Qz_Variant& result, Qz_WString& err) override
  {
      // wcscmp answers 0 on a match, so the condition holds when the name is none of the three.
      // The match is case-sensitive, unlike the one in ResolveName.
      if (wcscmp(name, L"SetTitle") && wcscmp(name, L"Dialog") && wcscmp(name, L"Exit"))
          return Qz_DatasetCtx::CallFunction(name, args, result, err);
      calls += Narrow(name) + "(";
      for (int i = 0; i < args.Count(); ++i) calls += (i ? "," : "") + Narrow(args.GetItem(i)->ToString());
      calls += ")";
      result.SetInt(1);
      return 0;
  }
  FakeEdit edit;
  Qz_DatasetList datasets;
  std::string calls;
};

// Stands in for the program around the interpreter. What the script shows or asks goes into one
// log in the order it happens, and the counters and the hook let a test watch a run or end it.
class RecordingHost : public Qz_ScriptHost {
 public:
  // Serves includes from the `files` map, so no disk is read. The name must match the key exactly.
  // The made-up path in `source` is what the interpreter later reports as the place of an error;
  // on a missing file the negative answer makes Load fail with QZ_SCRIPT_ERR_INCLUDE.
  int LoadInclude(const wchar_t* name, const wchar_t*, Qz_WString& source, Qz_WString& text,
                  Qz_WString& err) override
  {
      auto it = files.find(name);
      if (it == files.end()) {
          err = L"no such file";
          return -1;
      }
      source.Set((std::wstring(L"C:\\scripts\\") + name).c_str());
      text.Set(it->second.c_str());
      return 0;
  }
  void Alert(const wchar_t* text) override { log += "alert:" + Narrow(text) + ";"; }
  int Confirm(const wchar_t* text) override
  {
      log += "confirm:" + Narrow(text) + ";";
      return 1;
  }
  void Trace(const wchar_t* text) override { log += Narrow(text) + ";"; }
  int SetTimer(int id, int ms) override
  {
      log += "setTimer:" + std::to_string(id) + "," + std::to_string(ms) + ";";
      return 1;
  }
  int KillTimer(int id) override
  {
      log += "killTimer:" + std::to_string(id) + ";";
      return 1;
  }
  void OnRunStart() override { ++runs; }
  // A zero ends the run. The count goes up first, so with stopAfterIdles at 3 the first two checks
  // answer 1 and the third answers 0, and idles stands at 3 when the run stops.
  int OnIdle() override
  {
      ++idles;
      return idles < stopAfterIdles ? 1 : 0;
  }
  void OnStatement(Qz_Interpreter* in, const wchar_t*, int line) override
  {
      // An empty std::function throws when called, and tests that do not watch statements leave it
      // empty.
      if (onStatement) onStatement(in, line);
  }
  std::map<std::wstring, std::wstring> files;
  std::string log;
  int runs = 0;
  int idles = 0;
  int stopAfterIdles = 1 << 30;
  std::function<void(Qz_Interpreter*, int)> onStatement;
};

class InterpFixture : public ::testing::Test {
 protected:
  void SetUp() override
  {
      Qz_Dataset ds;
      ds.SetId(L"dsSales");
      ds.AddColumn(L"NAME", QZ_COL_STRING, 20);
      ds.AddColumn(L"AMT", QZ_COL_INT, 10);
      const wchar_t* rows[][2] = {{L"Kim", L"100"}, {L"Lee", L"250"}, {L"Park", L"50"}};
      for (auto& r : rows) {
          int row = ds.AppendRow();
          ds.SetColumn(row, L"NAME", r[0]);
          ds.SetColumn(row, L"AMT", r[1]);
      }
      // The list has to keep a copy, as ds ends with this function.
      ctx.datasets.AddDataset(ds);
      in.SetHost(&host);
      in.SetContext(&ctx);
  }
  // Loads, runs the top level and calls main(); answers the code.
  int RunMain(const wchar_t* script, Qz_Variant& result)
  {
      // Each step runs only if the one before it answered 0, so a script that failed to load or
      // whose top level failed never has main called. The interpreter, host and context are those
      // of the fixture: a second RunMain in a test meets the dataset changes and counters of the
      // first.
      int rc = in.Load(script, L"C:\\forms\\Form1.xml");
      if (rc) return rc;
      rc = in.Run();
      if (rc) return rc;
      return in.Call(L"main", nullptr, &result);
  }
  FormCtx ctx;
  RecordingHost host;
  // Declared last and so destroyed first, while the host and the context it points to still exist.
  Qz_Interpreter in;
};

struct ScriptCase {
    const wchar_t* script;  // main() answers the result
    const char* want;
    const char* trace;  // what the host and the container functions saw
};

// Two rows worth tracing: f sets s to 'zz' and answers 'b'. In s = s + f() the left s is read
// before the call, giving 'a' + 'b' = 'ab'; s += f() adds to the s the call left behind, giving
// 'zzb'. In the text methods, substring(4, 1) swaps its ends to 'bcd' and substr(-2) counts from
// the end to 'ef', so the pieces are cde, bcd, f, ef. A name assigned without var becomes a
// top-level one, which lets twice() see undeclared.
const ScriptCase kScripts[] = {
    // Arithmetic and values of the expression engine.
    {L"function main() { var a = 2, b = 3; return a * b + 1; }", "7", ""},
    {L"function main() { var x = 10; x += 5; x -= 3; return x; }", "12", ""},
    {L"function main() { var s = 'a'; s += 1; s += 2; return s; }", "a12", ""},
    {L"function main() { return 7 / 2 + ' ' + 7 % 3; }", "3.5 1", ""},
    {L"var g = 4;\nfunction main() { g = g * 2; return g; }", "8", ""},
    {L"function main() { undeclared = 3; return twice(); }\nfunction twice() { return undeclared * 2; }", "6", ""},
    // Texts and their methods.
    {L"function main() { var s = 'Hello World'; return s.length + ':' + s.indexOf('o') + ':' + s.indexOf('o', 5); }",
     "11:4:7", ""},
    {L"function main() { var s = 'abcdef'; return s.substr(2, 3) + s.substring(4, 1) + s.charAt(5) + s.substr(-2); }",
     "cdebcdfef", ""},
    {L"function main() { return 'AbC'.toUpperCase() + 'AbC'.toLowerCase() + 'a-b-a'.replace('a', 'x'); }",
     "ABCabcx-b-a", ""},
    {L"function main() { var p = 'k=v=w'.split('='); return p.length + p[0] + p[2]; }", "3kw", ""},
    {L"function main() { return 'xyz'[1] + left('abc', 2) + upper('q'); }", "yabQ", ""},
    // Control flow.
    {L"function main() { var n = 0; for (var i = 0; i < 10; i += 1) { if (i % 2 == 0) continue; if (i > 7) break; n += i; } return n; }",
     "16", ""},
    {L"function main() { var i = 0; while (true) { i += 1; if (i == 5) break; } return i; }", "5", ""},
    {L"function main() { var i = 10; do { i -= 3; } while (i > 0); return i; }", "-2", ""},
    {L"function main() { var i = 0; do i += 1; while (false); return i; }", "1", ""},
    {L"function main() { var t = ''; for (var i = 0; i < 3; i += 1) { for (var j = 0; j < 3; j += 1) { if (j == i) break; t += i + '' + j + ' '; } } return t; }",
     "10 20 21 ", ""},
    {L"function main() { if (1 > 2) return 'a'; else if (2 > 1) return 'b'; else return 'c'; }", "b", ""},
    {L"function pick(v) { switch (v) { case 1: return 'one'; case 'two': return 2; default: return 'other'; } }\n"
     L"function main() { return pick(1) + pick('two') + pick(3); }",
     "one2other", ""},
    {L"function main() { var t = ''; switch (2) { case 1: t += 'a'; case 2: t += 'b'; case 3: t += 'c'; break; case 4: t += 'd'; } return t; }",
     "bc", ""},
    {L"function main() { var t = ''; for (var i = 0; i < 3; i += 1) { switch (i) { case 1: continue; default: t += i; } } return t; }",
     "02", ""},
    {L"function main() { var s = 0; for (var i = 0; i < 5; i += 1) s += i; return s }", "10", ""},
    // Recursion.
    {L"function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\nfunction main() { return fib(15); }",
     "610", ""},
    {L"function fact(n) { return n <= 1 ? 1 : n * fact(n - 1); }\nfunction main() { return fact(10); }", "3628800", ""},
    // Arrays.
    {L"function main() { var a = [1, 'b', 3]; a[3] = 4; return a.length + ':' + a[1] + a[3]; }", "4:b4", ""},
    {L"function main() { var a = new Array(); a[2] = 'z'; var b = new Array(3); return a.length + '' + b.length + a[2]; }",
     "33z", ""},
    {L"function sum(a) { var s = 0; for (var i = 0; i < a.length; i += 1) s += a[i]; return s; }\n"
     L"function main() { return sum([1, 2, 3, 4]); }",
     "10", ""},
    // Appending to a variable's own text: the value of a join.
    {L"function main() { var t = 'x'; for (var i = 0; i < 3; i += 1) { t += i; t = t + '-' + i; } return t; }",
     "x0-01-12-2", ""},
    {L"var g = 'a';\nfunction main() { g = g + 1 + 2\n  g += 3.5; return g; }", "a123.5", ""},
    {L"function main() { var n = 1; n = n + 1 + 'a'; var d = '5'; d = d + 1 - 1; return n + ':' + d; }", "2a:50", ""},
    {L"var s = 'a';\nfunction f() { s = 'zz'; return 'b'; }\nfunction main() { s = s + f(); var x = s; s += f(); return x + ':' + s; }",
     "ab:zzb", ""},
    // Datasets: rows and columns.
    {L"function main() { var t = 0; for (var r = 0; r < dsSales.GetRowCount(); r += 1) t += dsSales.GetColumn(r, 'AMT'); return t; }",
     "400", ""},
    {L"function main() { var r = dsSales.AddRow(); dsSales.SetColumn(r, 'NAME', 'Choi'); return dsSales.GetRowCount() + dsSales.GetColumn(3, 'NAME'); }",
     "4Choi", ""},
    {L"function main() { return dsSales.FindRow('NAME', 'Lee') + ':' + dsSales.Sum('AMT'); }", "1:400", ""},
    // Component properties.
    {L"function main() { Edit0.Text = 'hi'; Edit0.Text += '!'; return Edit0.Text; }", "hi!", ""},
    // Built-ins of the host, and container functions.
    {L"function main() { trace('t' + 1); alert('boo'); if (confirm('sure?')) trace('yes'); return setTimer(5, 100) + killTimer(5); }",
     "2", "t1;alert:boo;confirm:sure?;yes;setTimer:5,100;killTimer:5;"},
    {L"function main() { SetTitle('Sales'); Dialog('grp::Dlg', 'a', 1); return Exit(); }", "1",
     "SetTitle(Sales)Dialog(grp::Dlg,a,1)Exit()"},
    // Top-level statements run first; comments are skipped.
    {L"// heading\nvar log = 'top';\n/* a\n block */ trace(log);\nfunction main() { return log; }", "top", "top;"},
};

TEST_F(InterpFixture, ScriptsGiveTheirResultsAndTraces)
{
    for (const ScriptCase& c : kScripts) {
        Qz_Interpreter fresh;
        RecordingHost h;
        FormCtx fc;
        fc.datasets = ctx.datasets;
        fresh.SetHost(&h);
        fresh.SetContext(&fc);
        Qz_Variant result;
        int rc = fresh.Load(c.script, L"C:\\forms\\Form1.xml");
        if (!rc) rc = fresh.Run();
        if (!rc) rc = fresh.Call(L"main", nullptr, &result);
        EXPECT_EQ(rc, 0) << Narrow(c.script) << "\n" << Narrow(fresh.GetErrorText());
        EXPECT_EQ(Narrow(result.ToString()), c.want) << Narrow(c.script);
        // The two logs are joined, host entries first, so `trace` shows the order within each log
        // but not between them.
        EXPECT_EQ(h.log + fc.calls, c.trace) << Narrow(c.script);
    }
}

// `line` is counted from 1 in the script text, and `text` is only a part of the message, so the
// wording around it may change.
struct ErrorCase {
    const wchar_t* script;
    int line;
    const char* text;  // a part of the error text
};

const ErrorCase kErrors[] = {
    {L"function main() {\n  var a = 1;\n  return a + nothing;\n}", 3, "Unknown name 'nothing'"},
    {L"function main() {\n  var a = 'x' * 2;\n}", 2, "needs numbers"},
    {L"function main() {\n\n  return 1 / 0;\n}", 3, "Division by zero"},
    {L"function main() {\n  var a = 1\n  a b;\n}", 3, "';' expected"},
    {L"function main() {\n  if (1) {\n    return 2;\n", 2, "'{' is not closed"},
    {L"function main() {\n  break;\n}", 2, "'break' outside"},
    {L"function main() {\n  Edit0.Size = 3;\n}", 2, "read-only"},
    {L"function main() {\n  Edit0.Colour = 3;\n}", 2, "Unknown property 'Colour'"},
    {L"function main() {\n  var s = new ActiveXObject('WScript.Shell');\n}", 2, "Only arrays can be made"},
    {L"function main() {\n  eval('1');\n}", 2, "Unknown function 'eval'"},
    {L"function main() {\n  try { x(); } catch (e) { }\n}", 2, "not part of the script language"},
    {L"function main() {\n  nope();\n}", 2, "Unknown function 'nope'"},
    {L"function main() {\n  var s = 'a';\n  s = s + 'b' + [1];\n}", 3, "An object cannot be joined to a text"},
    {L"function main() {\n  var s = 'a';\n  s += [1];\n}", 3, "An object cannot be joined to a text"},
    {L"function main() {\n  return 1;\n}\n}", 4, "'}' without '{'"},
    {L"function inner() {\n  return missing;\n}\nfunction main() {\n  return inner();\n}", 2, "Unknown name 'missing'"},
};

TEST_F(InterpFixture, ErrorsGiveTheLineAndAText)
{
    for (const ErrorCase& c : kErrors) {
        Qz_Interpreter fresh;
        FormCtx fc;
        fresh.SetHost(&host);
        fresh.SetContext(&fc);
        Qz_Variant result;
        int rc = fresh.Load(c.script, L"C:\\forms\\Form1.xml");
        if (!rc) rc = fresh.Run();
        if (!rc) rc = fresh.Call(L"main", nullptr, &result);
        EXPECT_LT(rc, 0) << Narrow(c.script);
        EXPECT_EQ(fresh.GetErrorLine(), c.line) << Narrow(c.script) << "\n" << Narrow(fresh.GetErrorText());
        EXPECT_NE(Narrow(fresh.GetErrorText()).find(c.text), std::string::npos)
            << Narrow(c.script) << "\n" << Narrow(fresh.GetErrorText());
        EXPECT_EQ(Narrow(fresh.GetErrorSource()), "C:\\forms\\Form1.xml");
    }
}

// Not-a-number and the infinities read as the language writes them, an
// INT column refuses them, and a row argument that is not a number fails
// with its name instead of reading row 0.
TEST_F(InterpFixture, NaNAndInfinityHaveTheirTextsAndRowsMustBeNumbers)
{
    // 1e999 is beyond the range of a double and so reads as Infinity, and 0 minus it as -Infinity.
    // A row given as the text '2' is accepted, since it is a number: GetColumn('2', 'AMT') gives
    // Park's 50.
    const struct {
        const wchar_t* body;
        const char* want;
    } values[] = {
        {L"return parseInt('abc');", "NaN"},
        {L"return parseFloat('x') + '|' + parseFloat('1e999') + '|' + (0 - parseFloat('1e999'));",
         "NaN|Infinity|-Infinity"},
        {L"return isNaN(parseInt('abc')) + ':' + parseInt('42x');", "1:42"},
        {L"dsSales.SetColumn(1, 'NAME', parseInt('q')); return dsSales.GetColumn(1, 'NAME');", "NaN"},
        {L"return dsSales.GetColumn('2', 'AMT');", "50"},
    };
    for (const auto& c : values) {
        Qz_Variant r;
        std::wstring script = std::wstring(L"function main() {\n  ") + c.body + L"\n}";
        ASSERT_EQ(RunMain(script.c_str(), r), 0) << Narrow(c.body) << "\n" << Narrow(in.GetErrorText());
        EXPECT_EQ(Narrow(r.ToString()), c.want) << Narrow(c.body);
    }
    // The STRING column took the NaN above as a text, but AMT is INT and has no such value. The
    // row cases must fail for '' too, and not read it as row 0.
    const struct {
        const wchar_t* body;
        const char* text;
    } refused[] = {
        {L"dsSales.SetColumn(0, 'AMT', parseInt('abc'));", "refused its arguments (nRow=0, strCol=AMT, value=NaN)"},
        {L"dsSales.SetColumn(0, 'AMT', parseFloat('-1e999'));", "value=-Infinity"},
        {L"return dsSales.GetColumn('x', 'AMT');", "The row argument nRow of 'GetColumn' is not a number: 'x'"},
        {L"dsSales.SetColumn('', 'AMT', 1);", "The row argument nRow of 'SetColumn' is not a number: ''"},
        {L"dsSales.DeleteRow('first');", "The row argument nRow of 'DeleteRow' is not a number: 'first'"},
        {L"dsSales.SetRowPos(parseInt('z'));", "nRow of 'SetRowPos' is not a number: 'NaN'"},
    };
    for (const auto& c : refused) {
        Qz_Variant r;
        std::wstring script = std::wstring(L"function main() {\n  ") + c.body + L"\n}";
        EXPECT_LT(RunMain(script.c_str(), r), 0) << Narrow(c.body);
        EXPECT_EQ(in.GetErrorLine(), 2) << Narrow(c.body);
        EXPECT_NE(Narrow(in.GetErrorText()).find(c.text), std::string::npos)
            << Narrow(c.body) << "\n" << Narrow(in.GetErrorText());
    }
    // Nothing refused was stored: the INT column keeps its number.
    Qz_Variant r;
    // Still 100, so neither the NaN nor the -Infinity was stored, and the SetColumn with the empty
    // row did not write its 1 to row 0.
    ASSERT_EQ(RunMain(L"function main() { return dsSales.GetColumn(0, 'AMT'); }", r), 0);
    EXPECT_EQ(Narrow(r.ToString()), "100");
}

TEST_F(InterpFixture, RunawayScriptsStopAtTheLimitsWithTheLine)
{
    // At most 200000 statements, an idle check after each 1000 of them and calls 50 deep. The
    // endless loop thus gives about 200000 / 1000 = 200 checks, of which the test asks for 150.
    in.SetLimits(200000, 1000, 50);
    Qz_Variant r;
    EXPECT_EQ(RunMain(L"function main() {\n  var i = 0;\n  while (true) {\n    i += 1;\n  }\n}", r), QZ_SCRIPT_ERR_LIMIT);
    EXPECT_EQ(in.GetErrorLine(), 4);
    EXPECT_NE(Narrow(in.GetErrorText()).find("200000 statements"), std::string::npos) << Narrow(in.GetErrorText());
    EXPECT_GE(host.idles, 150);  // the host was asked along the way

    EXPECT_EQ(RunMain(L"function down(n) {\n  return down(n + 1);\n}\nfunction main() { return down(0); }", r),
              QZ_SCRIPT_ERR_LIMIT);
    EXPECT_EQ(in.GetErrorLine(), 2);
    EXPECT_NE(Narrow(in.GetErrorText()).find("50 deep"), std::string::npos) << Narrow(in.GetErrorText());
    // A run broken off by a limit must unwind completely, or the interpreter would still count as
    // running when the next RunMain starts.
    EXPECT_EQ(in.IsRunning(), 0);

    // The host may stop a run at an idle check.
    host.idles = 0;
    // Three checks come after about 3000 statements, long before the limit of 200000, so the code
    // must be STOPPED and not LIMIT.
    host.stopAfterIdles = 3;
    EXPECT_EQ(RunMain(L"function main() { for (;;) { } }", r), QZ_SCRIPT_ERR_STOPPED);
    EXPECT_EQ(host.idles, 3);

    // After a stopped run the script still works.
    host.stopAfterIdles = 1 << 30;
    host.runs = 0;
    ASSERT_EQ(RunMain(L"function f() { return 1; }\nfunction main() { return f(); }", r), 0);
    EXPECT_EQ(r.ToInteger(), 1);
    // The host heard of each run from outside (Run, Call), not of calls inside.
    EXPECT_EQ(host.runs, 2);
}

// Every loop form, with an empty body too, counts each round against the
// statement limit and gives the host its idle checks (where a host stops a
// run for its time).
TEST_F(InterpFixture, EveryLoopFormCountsItsRoundsAlsoWithAnEmptyBody)
{
    // An empty body gives no statement of its own to count, so the round itself has to count;
    // without that these loops would not end. The third form also finishes an inner loop in every
    // round, and the last one goes through continue.
    const wchar_t* loops[] = {
        L"do { } while (1);", L"do ; while (true);", L"do { do { } while (0); } while (1);",
        L"while (1) { }",     L"while (1) ;",        L"for (;;) { }",
        L"for (;;) ;",        L"do { continue; } while (1);",
    };
    for (const wchar_t* loop : loops) {
        std::wstring script = std::wstring(L"function main() {\n  ") + loop + L"\n}";
        in.SetLimits(20000, 1000, 50);
        host.idles = 0;
        host.stopAfterIdles = 1 << 30;
        Qz_Variant r;
        EXPECT_EQ(RunMain(script.c_str(), r), QZ_SCRIPT_ERR_LIMIT) << Narrow(loop);
        EXPECT_EQ(in.GetErrorLine(), 2) << Narrow(loop);
        EXPECT_GE(host.idles, 10) << Narrow(loop);
        // The host may stop it at an idle check.
        in.SetLimits(QZ_SCRIPT_MAX_STEPS, 1000, 50);
        host.idles = 0;
        host.stopAfterIdles = 2;
        EXPECT_EQ(RunMain(script.c_str(), r), QZ_SCRIPT_ERR_STOPPED) << Narrow(loop);
        EXPECT_EQ(host.idles, 2) << Narrow(loop);
    }
}

TEST_F(InterpFixture, SlowStatementsStillGiveTheHostItsIdleChecks)
{
    // Few statements, each joining texts of megabytes: far fewer than the
    // statements between two counted idle checks, yet the host is asked
    // along the way, and may stop the run there. The joins are many enough
    // that a run lasts well past two idle periods also where memory given
    // back is reused at once.
    in.SetLimits(QZ_SCRIPT_MAX_STEPS, 1 << 30, QZ_SCRIPT_MAX_DEPTH);
    // 22 doublings make s 2^22 = 4194304 characters, and each of the 90 joins builds a text of
    // twice that. The whole script takes a few hundred statements, while the counted check is set
    // to come after 2^30, so the checks seen below must come from elapsed time.
    const wchar_t* script =
        L"function main() {\n  var s = 'x';\n  for (var i = 0; i < 22; i += 1) s += s;\n"
        L"  var t = '';\n  for (var k = 0; k < 90; k += 1) t = s + s;\n  return t.length;\n}";
    Qz_Variant r;
    ASSERT_EQ(RunMain(script, r), 0) << Narrow(in.GetErrorText());
    EXPECT_EQ(r.ToInteger(), 2 * 4194304);
    EXPECT_GE(host.idles, 2);

    host.idles = 0;
    host.stopAfterIdles = 2;
    EXPECT_EQ(RunMain(script, r), QZ_SCRIPT_ERR_STOPPED);
    EXPECT_EQ(host.idles, 2);
}

TEST_F(InterpFixture, TextsThatWouldGrowPastTheLimitStopTheRunWithTheLine)
{
    // Doubling reaches the longest text a value may hold (2^26 characters),
    // and one more doubling, or a replace that grows it, fails on its line.
    in.SetLimits(QZ_SCRIPT_MAX_STEPS, 1 << 30, QZ_SCRIPT_MAX_DEPTH);
    const struct {
        const wchar_t* grow;
        int line;
    } kCases[] = {{L"  s += s;\n", 4}, {L"  s = s + 'y';\n", 4}, {L"  s = s.replace('x', 'yy');\n", 4}};
    for (const auto& c : kCases) {
        Qz_WString script(L"function main() {\n  var s = 'x';\n  for (var i = 0; i < 26; i += 1) s += s;\n");
        script.Append(c.grow);
        script.Append(L"  return s.length;\n}");
        Qz_Variant r;
        EXPECT_EQ(RunMain(script, r), QZ_EXPR_ERR_SIZE) << Narrow(c.grow);
        EXPECT_EQ(in.GetErrorLine(), c.line) << Narrow(c.grow);
        EXPECT_NE(Narrow(in.GetErrorText()).find("at most 67108864 characters"), std::string::npos)
            << Narrow(in.GetErrorText());
    }
    Qz_Variant r;
    ASSERT_EQ(RunMain(L"function main() { var s = 'x'; for (var i = 0; i < 26; i += 1) s += s; return s.length; }", r), 0)
        << Narrow(in.GetErrorText());
    EXPECT_EQ(r.ToInteger(), 1 << 26);
}

// The memory the process has committed for itself (bytes).
size_t PrivateBytes()
{
    typedef BOOL(WINAPI * Info)(HANDLE, PPROCESS_MEMORY_COUNTERS, DWORD);
    // Looked up at run time, so the tests need no psapi import library. The static keeps the first
    // answer, and the module is never freed, so the pointer stays valid. If the lookup fails it
    // stays null and the function answers 0.
    static Info fn = (Info)(void*)GetProcAddress(LoadLibraryW(L"psapi.dll"), "GetProcessMemoryInfo");
    PROCESS_MEMORY_COUNTERS_EX pmc = {};
    pmc.cb = sizeof(pmc);
    // The extended structure begins with the plain one, and the size passed tells the system that
    // there is room for PrivateUsage too.
    if (!fn || !fn(GetCurrentProcess(), (PPROCESS_MEMORY_COUNTERS)&pmc, sizeof(pmc))) return 0;
    return pmc.PrivateUsage ? pmc.PrivateUsage : pmc.PagefileUsage;
}

TEST_F(InterpFixture, ArraysNoLongerReachedAreFreedWhileTheScriptRuns)
{
    // 100,000 arrays of 20 items made in one loop (some 150 MB if all were
    // kept); those still held by variables, and arrays inside them, live on.
    const wchar_t* script =
        L"var keep = [];\n"
        L"function churn(n) { var last; for (var i = 0; i < n; i += 1) last = 'a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t'.split(','); return last; }\n"
        L"function main() {\n"
        L"  keep = [[1, 2], 'x,y'.split(',')];\n"
        L"  var mine = ['m'];\n"
        L"  var r = 0;\n"
        L"  for (var i = 0; i < 100000; i += 1) { var t = 'a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t'.split(','); r += t.length; }\n"
        L"  var inner = churn(20000);\n"
        L"  return keep[0][1] + keep[1][1] + mine[0] + inner[19] + r;\n"
        L"}";
    size_t before = PrivateBytes();
    ASSERT_NE(before, 0u);
    Qz_Variant r;
    ASSERT_EQ(RunMain(script, r), 0) << Narrow(in.GetErrorText());
    // The pieces: 2 from keep[0][1], y from keep[1][1], m, t as the last of the 20 items from
    // churn, and 100000 * 20 = 2000000. A wrong piece means that an array still held by a
    // variable, or inside another array, was freed.
    EXPECT_EQ(Narrow(r.ToString()), "2ymt2000000");
    // 48 MB is about a third of what keeping every array would take, which leaves room for the
    // heap's own slack but not for a script that frees only at its end.
    EXPECT_LT(PrivateBytes() - before, (size_t)48 << 20) << before;

    // An array a call answers is still whole for its caller, and the
    // script's own arrays survive between runs.
    Qz_VariantList args;
    args.Add(Qz_Variant(5));
    ASSERT_EQ(in.Call(L"churn", &args, &r), 0) << Narrow(in.GetErrorText());
    // r holds the array itself, and ValueText joins the items with commas. The local `last` that
    // held it in churn is gone by now, so the answered value alone keeps it alive.
    EXPECT_EQ(Narrow(Qz_Interpreter::ValueText(r)), "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t");
    ASSERT_EQ(in.Call(L"churn", &args, &r), 0);
    Qz_Variant* keep = in.GetGlobalVars()->GetItem(L"keep");
    ASSERT_NE(keep, nullptr);
    EXPECT_EQ(Narrow(Qz_Interpreter::ValueText(*keep)), "1,2,x,y");
}

TEST_F(InterpFixture, SplitGivesAtMostTheLargestArrayAndFailsBeyond)
{
    in.SetLimits(QZ_SCRIPT_MAX_STEPS, 1 << 30, QZ_SCRIPT_MAX_DEPTH);
    const wchar_t* kSplits[] = {L"''", L"'x'"};
    for (const wchar_t* sep : kSplits) {
        Qz_WString script(L"function main() {\n  var s = 'x';\n  for (var i = 0; i < 24; i += 1) s += s;\n  var a = s.split(");
        script.Append(sep);
        script.Append(L");\n  return a.length;\n}");
        Qz_Variant r;
        EXPECT_EQ(RunMain(script, r), QZ_EXPR_ERR_SIZE) << Narrow(sep);
        EXPECT_EQ(in.GetErrorLine(), 4) << Narrow(sep);
        EXPECT_NE(Narrow(in.GetErrorText()).find("at most 10000000 items"), std::string::npos)
            << Narrow(in.GetErrorText());
    }
}

TEST_F(InterpFixture, AppendingToAVariablesTextGrowsItInPlace)
{
    // The text keeps its block while there is room: nothing is copied.
    const wchar_t* kGrows[] = {L"s += 'x';", L"s = s + 'x';", L"s = s + 'x' + 1;"};
    for (const wchar_t* grow : kGrows) {
        Qz_WString script(L"var s = 'abc';\nfunction grow() { ");
        script.Append(grow);
        script.Append(L" }");
        // s is a top-level variable, so the test can reach its text through GetGlobalVars between
        // the calls of grow.
        ASSERT_EQ(in.Load(script, L"C:\\forms\\Form1.xml"), 0);
        ASSERT_EQ(in.Run(), 0);
        Qz_Variant r;
        // The first append may move the text to a larger block. The address is taken only after
        // it, so the second append is the one that must find room.
        ASSERT_EQ(in.Call(L"grow", nullptr, &r), 0) << Narrow(in.GetErrorText());
        const wchar_t* before = in.GetGlobalVars()->GetItem(L"s")->GetStr().GetString();
        ASSERT_EQ(in.Call(L"grow", nullptr, &r), 0) << Narrow(in.GetErrorText());
        const Qz_Variant* s = in.GetGlobalVars()->GetItem(L"s");
        // Compares the addresses, not the characters; equal pointers mean the text stayed in its
        // block through the second append.
        EXPECT_EQ(s->GetStr().GetString(), before) << Narrow(grow);
        // Only the third form contains a '1' and appends x1 each time: abc, abcx1, abcx1x1. The
        // others append x twice.
        EXPECT_EQ(Narrow(s->ToString()), wcschr(grow, L'1') ? "abcx1x1" : "abcxx") << Narrow(grow);
    }
}

TEST_F(InterpFixture, DeepRecursionUpToTheDefaultLimitRuns)
{
    Qz_Variant r;
    // d(190) calls itself down to d(0), so 191 calls of d stand inside main at the deepest point,
    // under the default limits.
    ASSERT_EQ(RunMain(L"function d(n) { if (n == 0) return 0; return 1 + d(n - 1); }\nfunction main() { return d(190); }", r),
              0)
        << Narrow(in.GetErrorText());
    EXPECT_EQ(r.ToInteger(), 190);
    EXPECT_EQ(RunMain(L"function d(n) { return 1 + d(n + 1); }\nfunction main() { return d(0); }", r), QZ_SCRIPT_ERR_LIMIT);
}

TEST_F(InterpFixture, RecursionThroughDeepExpressionsStopsBeforeTheStackEnds)
{
    // Every call sits 90 parentheses deep in its caller's expression.
    std::wstring open(90, L'('), close(90, L')');
    // From d(199) down, each call adds its own 90 open parentheses before the next call starts, up
    // to 199 * 90 = 17910 levels. A limit on calls alone would not see that, so the room left on
    // the stack has to be watched too.
    std::wstring script = L"function d(n) { if (n == 0) return 0; return " + open + L"1 + d(n - 1)" + close +
                          L"; }\nfunction main() { return d(199); }";
    Qz_Variant r;
    EXPECT_EQ(RunMain(script.c_str(), r), QZ_SCRIPT_ERR_LIMIT);
    // The call depth limit answers the same code, so only the text shows which of the two stopped
    // the run.
    EXPECT_NE(Narrow(in.GetErrorText()).find("too deeply for the stack"), std::string::npos) << Narrow(in.GetErrorText());
    // Shallow calls of the same depth still run.
    ASSERT_EQ(RunMain(L"function d(n) { if (n == 0) return 0; return ((1 + d(n - 1))); }\nfunction main() { return d(190); }", r), 0)
        << Narrow(in.GetErrorText());
    EXPECT_EQ(r.ToInteger(), 190);
}

TEST_F(InterpFixture, DeeplyNestedStatementsStopTheRunInsteadOfTheProcess)
{
    // Each statement kind nested far beyond any stack; the run stops with
    // an error line and the interpreter still works afterwards.
    struct Nest {
        // `open` and `close` are repeated around one innermost statement. `close` is empty where
        // the body is a single statement and needs no end.
        const wchar_t* open;
        const wchar_t* close;
    } nests[] = {{L"{", L"}"},
                 {L"if (n) ", L""},
                 {L"if (!n) ; else ", L""},
                 {L"while (n) ", L""},
                 {L"for (;n;) ", L""},
                 {L"do ", L" while (0);"},
                 {L"switch (1) { case 1: ", L"}"}};
    for (const Nest& nest : nests) {
        std::wstring body;
        for (int i = 0; i < 100000; ++i) body += nest.open;
        body += L"n = 0;";
        for (int i = 0; i < 100000; ++i) body += nest.close;
        std::wstring script = L"var n = 1;\nfunction main() {\n" + body + L"\nreturn 1; }";
        Qz_Variant r;
        EXPECT_EQ(RunMain(script.c_str(), r), QZ_SCRIPT_ERR_LIMIT) << Narrow(Qz_WString(nest.open));
        EXPECT_EQ(in.GetErrorLine(), 3) << Narrow(Qz_WString(nest.open));
        EXPECT_NE(Narrow(in.GetErrorText()).find("nest too deeply"), std::string::npos) << Narrow(in.GetErrorText());
        EXPECT_EQ(in.IsRunning(), 0);
    }
    // Nesting a script really uses still runs.
    std::wstring body;
    // 150 pairs of if and while, 300 nested statements besides their blocks. The innermost n = 0
    // makes every while end after one round.
    for (int i = 0; i < 150; ++i) body += L"if (n) { while (n) { ";
    body += L"n = 0;";
    for (int i = 0; i < 150; ++i) body += L"} }";
    Qz_Variant r;
    ASSERT_EQ(RunMain((L"var n = 1;\nfunction main() {\n" + body + L"\nreturn 2; }").c_str(), r), 0)
        << Narrow(in.GetErrorText());
    EXPECT_EQ(r.ToInteger(), 2);
}

TEST_F(InterpFixture, IncludesRunFirstAndReportTheirOwnLines)
{
    // lib.js includes base.js itself, so includes nest. base must be set before lib adds 1 to it:
    // 10 + 1 = 11.
    host.files[L"lib.js"] = L"#include \"base.js\"\nvar fromLib = base + 1;\nfunction libf(x) {\n  return x + missing;\n}";
    host.files[L"base.js"] = L"var base = 10;\ntrace('base');";
    Qz_Variant r;
    ASSERT_EQ(RunMain(L"#include \"lib.js\"\ntrace('main');\nfunction main() { return fromLib; }", r), 0)
        << Narrow(in.GetErrorText());
    EXPECT_EQ(r.ToInteger(), 11);
    EXPECT_EQ(host.log, "base;main;");
    // Sources are listed innermost include first, so base.js is 0 and the form itself comes last.
    ASSERT_EQ(in.GetSourceCount(), 3);
    EXPECT_EQ(Narrow(in.GetSourceName(0)), "C:\\scripts\\base.js");
    EXPECT_EQ(Narrow(in.GetSourceName(2)), "C:\\forms\\Form1.xml");

    Qz_VariantList args;
    args.Add(Qz_Variant(1));
    EXPECT_LT(in.Call(L"libf", &args, &r), 0);
    EXPECT_EQ(Narrow(in.GetErrorSource()), "C:\\scripts\\lib.js");
    EXPECT_EQ(in.GetErrorLine(), 4);

    // The include fails in Load, before anything runs, and the error names the line of the
    // #include in the script that asked for it.
    EXPECT_EQ(in.Load(L"var a;\n#include \"gone.js\"\n", L"C:\\forms\\F.xml"), QZ_SCRIPT_ERR_INCLUDE);
    EXPECT_EQ(in.GetErrorLine(), 2);
    EXPECT_NE(Narrow(in.GetErrorText()).find("gone.js"), std::string::npos);
}

TEST_F(InterpFixture, AScriptWithoutAHostReadsNoIncludes)
{
    // Neither host nor context is set. Includes come only through the host's LoadInclude, so even
    // a full path is refused.
    Qz_Interpreter bare;
    EXPECT_EQ(bare.Load(L"#include \"C:\\\\windows\\\\win.ini\"\n", L"x.js"), QZ_SCRIPT_ERR_INCLUDE);
    // alert passes Load, since what needs a host fails only when it is called.
    EXPECT_EQ(bare.Load(L"function main() { alert('x'); }", L"x.js"), 0);
    EXPECT_EQ(bare.Call(L"main", nullptr, nullptr), QZ_EXPR_ERR_UNAVAILABLE);
    EXPECT_EQ(bare.Call(L"absent", nullptr, nullptr), QZ_SCRIPT_NO_FUNCTION);
}

TEST_F(InterpFixture, ARunningScriptShowsItsFramesVariablesAndWatches)
{
    std::string seen;
    // Acts while work stands at its return, when a and list are set and both frames are still
    // there. The lambda keeps references to locals of this test, so the host must not use it after
    // the test body ends. An ASSERT that fails in it leaves the lambda only, and the script goes
    // on.
    host.onStatement = [&](Qz_Interpreter* i, int line) {
        if (line != 3) return;
        Qz_WString fn, src;
        int l = 0;
        ASSERT_EQ(i->GetFrameCount(), 2);
        ASSERT_TRUE(i->GetFrame(0, fn, src, l));
        seen += Narrow(fn) + "@" + std::to_string(l) + " ";
        ASSERT_TRUE(i->GetFrame(1, fn, src, l));
        seen += Narrow(fn) + "@" + std::to_string(l) + " ";
        Qz_VariableList* vars = i->GetFrameVars(0);
        for (int k = 0; k < vars->Count(); ++k)
            seen += Narrow(vars->Id(k)) + "=" + Narrow(Qz_Interpreter::ValueText(*vars->GetItem(k))) + " ";
        Qz_Variant v;
        Qz_WString err;
        // With a = 4 and two items in list this is 4 * 10 + 2 = 42.
        EXPECT_EQ(i->EvalInFrame(0, L"a * 10 + list.length", v, err), 0) << Narrow(err);
        seen += "watch=" + Narrow(v.ToString());
        // A script function does not run in a watch, and a broken expression fails with a code;
        // neither may disturb the run, which still answers 5.
        EXPECT_LT(i->EvalInFrame(0, L"work(1)", v, err), 0);
        EXPECT_LT(i->EvalInFrame(0, L"zz +", v, err), 0);
    };
    in.SetStatementHook(1);
    Qz_Variant r;
    ASSERT_EQ(RunMain(L"function work(a) {\n  var list = [a, 'x'];\n  return a + 1;\n}\n"
                      L"function main() {\n  return work(4);\n}",
                      r),
              0)
        << Narrow(in.GetErrorText());
    EXPECT_EQ(r.ToInteger(), 5);
    EXPECT_EQ(seen, "work@3 main@6 a=4 list=4,x watch=42");
}
// A watch reads the program without changing it: calls that change data or
// end the program are refused there, with a text; reading goes on.
TEST_F(InterpFixture, WatchesRunWithoutSideEffects)
{
    // The first two read and must succeed: 3 rows + 7 = 10. The others would change data or act on
    // the outside, and each is refused with a text that says why.
    const struct {
        const wchar_t* expr;
        const char* got;  // the value, or a part of the error text
    } watches[] = {
        {L"dsSales.GetRowCount() + parseInt('7')", "10"},
        {L"dsSales.GetColumn(1, 'NAME') + Edit0.Text", "Lee"},
        {L"dsSales.ClearData()", "changes data"},
        {L"dsSales.SetColumn(0, 'AMT', 1)", "changes data"},
        {L"dsSales.AddRow()", "changes data"},
        {L"Exit()", "'Exit' does not run in a watch"},
        {L"SetTitle('x')", "'SetTitle' does not run in a watch"},
        {L"alert('x')", "'alert' cannot run"},
    };
    std::string log;
    host.onStatement = [&](Qz_Interpreter* i, int line) {
        if (line != 2) return;
        for (const auto& w : watches) {
            Qz_Variant v;
            Qz_WString err;
            int rc = i->EvalInFrame(0, w.expr, v, err);
            std::string got = rc == 0 ? Narrow(v.ToString()) : Narrow(err);
            EXPECT_NE(got.find(w.got), std::string::npos) << Narrow(w.expr) << ": " << got;
        }
    };
    in.SetStatementHook(1);
    Qz_Variant r;
    ASSERT_EQ(RunMain(L"function main() {\n  return dsSales.GetRowCount() + ':' + dsSales.GetColumn(0, 'AMT');\n}", r), 0)
        << Narrow(in.GetErrorText());
    EXPECT_EQ(Narrow(r.ToString()), "3:100") << "a watch changed the data";
    EXPECT_EQ(ctx.calls, "") << "a watch ran a container function";
    EXPECT_EQ(host.log, "") << "a watch reached the host";
}
// A function's body runs from a tree read once; a body the reader refuses
// anywhere runs from its text. The text twin of a script refuses nothing
// that runs: "if (0) { ) }", jumped over by the text run but refused by
// the tree, is put (after a ";") before the end of every top-level block and at the end
// of the script. Both run alike: the same result, error text (with its
// column), line and trace.
std::wstring TextTwin(const std::wstring& script)
{
    const std::wstring filler = L";if (0) { ) }";
    std::wstring out;
    // Depth of open braces; back at 0 the '}' closes a top-level block, and only there the filler
    // goes in, once per function and not per inner block.
    int depth = 0;
    for (size_t i = 0; i < script.size(); ++i) {
        wchar_t c = script[i];
        // Quoted texts are copied whole, so that a brace in one does not upset the depth. A text
        // that is never closed runs to the end of the script.
        if (c == L'\'' || c == L'"') {
            size_t end = script.find(c, i + 1);
            if (end == std::wstring::npos) end = script.size() - 1;
            out += script.substr(i, end - i + 1);
            i = end;
            continue;
        }
        if (c == L'{') ++depth;
        // Short-circuit: depth goes down only at a '}'. The filler comes before that brace and has
        // no line break, so the lines and columns of the code in front of it stay as they were.
        if (c == L'}' && --depth == 0) out += filler;
        out += c;
    }
    // The line break keeps the filler out of a // comment that ends the script. This last filler
    // makes the reader refuse the top level too.
    return out + L"\n" + filler;
}

struct Outcome {
    int rc;
    std::string result, error, trace;
    int line;
};

Outcome RunCase(const std::wstring& script, const Qz_DatasetList& datasets, int maxSteps)
{
    Qz_Interpreter fresh;
    RecordingHost h;
    FormCtx fc;
    fc.datasets = datasets;
    fresh.SetHost(&h);
    fresh.SetContext(&fc);
    // Calls may go 20 deep here, which ends the endless recursions of the tables quickly; both
    // forms have to stop at the same place.
    fresh.SetLimits(maxSteps, QZ_SCRIPT_IDLE_EVERY, 20);
    Qz_Variant result;
    int rc = fresh.Load(script.c_str(), L"C:\\forms\\Form1.xml");
    if (!rc) rc = fresh.Run();
    if (!rc) rc = fresh.Call(L"main", nullptr, &result);
    return Outcome{rc, Narrow(Qz_Interpreter::ValueText(result)), Narrow(fresh.GetErrorText()), h.log + fc.calls,
                   fresh.GetErrorLine()};
}

TEST_F(InterpFixture, TheTreeRunsAsTheTextRuns)
{
    std::vector<std::wstring> scripts;
    for (const ScriptCase& c : kScripts) scripts.push_back(c.script);
    for (const ErrorCase& c : kErrors) scripts.push_back(c.script);
    // No results are written down here, since only the agreement of the two runs is tested; a
    // script may succeed or fail as long as its twin does the same. In the first, a takes 'top'
    // from the top level, x = 'set' still writes to the top level, and var x = 5 starts a local
    // one.
    const wchar_t* more[] = {
        // A name used before its var is the top level's until the var runs.
        L"var x = 'top';\nfunction main() { var a = x; x = 'set'; var x = 5; x += 1; return a + x + X; }",
        L"function main() { if (0) { var v = 1; } return v; }",
        L"function main() { var Big = 1; big = big + 1; return BIG; }",
        L"function f(a, a) { return a; }\nfunction main() { return f(1, 2) + ':' + f(3); }",
        L"function f(a, b) { return b; }\nfunction main() { return f(1) + ':' + f(1, 2, trace('extra')); }",
        // Loops, switch and their flows.
        L"function main() { var s = ''; for (var i = 0; i < 6; i += 1) { if (i == 1) continue; if (i == 4) break; s += i; } return s; }",
        L"function main() { var n = 0, s = ''; do { n += 1; if (n == 2) continue; s += n; } while (n < 4); return s; }",
        L"function main() { var s = ''; var i = 0; while (1) { i += 1; if (i > 3) break; switch (i) { case 1: s += 'a'; case 2: s += 'b'; break; default: s += 'c'; } } return s; }",
        L"function main() { var s = ''; for (var i = 0; i < 3; i += 1) { switch (i) { default: s += 'd'; case 0: s += 'z'; continue; } s += '!'; } return s; }",
        L"function main() { switch ('5') { case 5: return 'num'; case '5': return 'text'; } }",
        L"function main() { for (;;) { return 'out'; } }",
        // Arrays, objects and the text methods.
        L"function main() { var a = [1, 'b', [2, 3]]; a[5] = 9; var b = a; b[0] = 7; return a + '|' + a.length + '|' + a[9] + '|' + a[2][1]; }",
        L"function mk() { return [4, 5]; }\nfunction main() { var a = mk(); return a[1] + a.length; }",
        L"function main() { var a = new Array(3); var b = new Array('x', 2); a[1] = b; return a.length + ':' + a[1][0] + ':' + b; }",
        L"function main() { var s = 'a,b'; var p = s.split(','); p[1] = p[1].toUpperCase(); return p + s.length; }",
        L"function main() { var t = ''; for (var i = 0; i < 3; i += 1) t = t + i + ',' + (i * 2); return t; }",
        L"function main() { var t = 'q'; var u = 'w'; t = t + u + t + 1.5; return t; }",
        // iif and decode read from the text, with calls inside.
        L"function g(v) { trace(v); return v * 2; }\nfunction main() { return iif(g(1) > 1, g(2), g(3)) + decode(g(2), 4, 'four', 'other'); }",
        L"function main() { var n = 0; var r = iif(n, 1 / n, 'zero'); return r + sum(AMT) + count(); }",
        // Arithmetic at the edges of integers, and conditions of texts.
        L"function main() { var a = 2147483647; a += 1; var b = -2147483647 - 1; var m = -3; return a + ':' + b * 2 + ':' + 7 % m + ':' + -7 / 2 + ':' + (b - 1) + ':' + b * b; }",
        L"function main() { var s = ''; if ('') s += 'e'; if ('0') s += 'z'; if (!null) s += 'n'; if (1.5 > 1 && '10' > '9') s += 'c'; return s + (2 == '2') + ('a' != 'a'); }",
        // Failures inside calls, loops and the statement budget.
        L"function f(n) { return n < 3 ? f(n + 1) : undefinedName; }\nfunction main() { trace('go'); return f(0); }",
        L"function d(n) { return d(n + 1); }\nfunction main() { return d(0); }",
        L"function main() { var i = 0; while (1) { i += 1; } }",
        L"function main() { var a = [1]; return a.nope; }",
        L"function main() { var a = [1]; a.x = 2; }",
        L"function main() { var a = 'x'; a[0] = 1; }",
        L"function main() { var a = [1]; a[-1] = 1; }",
        L"function main() { var s = 'a'; return -s; }",
        L"function main() { return Edit0.Text + Edit0.Size + dsSales.GetColumn('x', 'AMT'); }",
        L"function main() { dsSales.NoSuch(1); }",
        L"function main() {\n  return 1;\n}\nreturn 2;",
        L"function main() { var a = 1;\n  function inner() { }\n  return a; }",
        L"continue;\nfunction main() { return 1; }",
        // Names outside ASCII, and lines ending in CRLF.
        L"function main() {\r\n  var \xD569\xACC4 = 1;\r\n  \xD569\xACC4 += 2;\r\n  return \xD569\xACC4 + \xC5C6\xC74C;\r\n}",
    };
    for (const wchar_t* m : more) scripts.push_back(m);
    for (const std::wstring& s : scripts) {
        // The budget of 50 cuts longer scripts off in the middle. The tree must count statements
        // as the text does, or the two would stop at different lines or with different traces.
        for (int steps : {20000, 50}) {
            Outcome tree = RunCase(s, ctx.datasets, steps);
            Outcome text = RunCase(TextTwin(s), ctx.datasets, steps);
            std::string what = Narrow(Qz_WString(s.c_str())) + " (steps " + std::to_string(steps) + ")";
            EXPECT_EQ(tree.rc, text.rc) << what << "\n" << tree.error << "\n" << text.error;
            EXPECT_EQ(tree.result, text.result) << what;
            EXPECT_EQ(tree.error, text.error) << what;
            EXPECT_EQ(tree.line, text.line) << what;
            EXPECT_EQ(tree.trace, text.trace) << what;
        }
    }
}


// Bodies the tree reader refuses (here by ";if (0) { ) }") call and are
// called by bodies it reads: a text body goes on from its own place after
// the call, with its lines and errors as when every body runs as text.
TEST_F(InterpFixture, TextAndTreeBodiesCallEachOther)
{
    const wchar_t* refused = L";if (0) { ) }";
    // inner and each main carry the refused part and run as text, while mid runs as a tree, so one
    // call of main goes from text to tree to text and back. With n = 1 mid gives (1 + 1) * 2 = 4.
    const std::wstring inner = std::wstring(L"function inner(n) { return n + 1") + refused + L" }\n";
    const std::wstring mid = L"function mid(n) { return inner(n) * 2; }\n";
    // The calls to mid end their statement by a line break and not by ';', so after the return the
    // text body has to find its place again exactly. The first answers 4 + 1 = 5, the second must
    // report the unknown `nowhere`, and the third joins 2, 4 and 6 to 246.
    const std::wstring mains[] = {
        std::wstring(L"function main() {\n  var x = mid(1)\n  x = x + 1\n  return x") + refused + L"\n}",
        std::wstring(L"function main() {\n  var x = mid(1)\n  return x + nowhere") + refused + L"\n}",
        std::wstring(L"function main() {\n  var t = ''\n  for (var i = 0; i < 3; i += 1) t += mid(i)\n  trace(t)\n  return t") +
            refused + L"\n}",
    };
    for (const std::wstring& m : mains) {
        std::wstring script = inner + mid + m;
        Outcome mixed = RunCase(script, ctx.datasets, 20000);
        Outcome text = RunCase(TextTwin(script), ctx.datasets, 20000);
        std::string what = Narrow(Qz_WString(script.c_str()));
        EXPECT_EQ(mixed.rc, text.rc) << what << "\n" << mixed.error << "\n" << text.error;
        EXPECT_EQ(mixed.result, text.result) << what;
        EXPECT_EQ(mixed.error, text.error) << what;
        EXPECT_EQ(mixed.line, text.line) << what;
        EXPECT_EQ(mixed.trace, text.trace) << what;
    }
}

// A control whose methods come from its class, which it may change while
// the script runs (as a control of another kind loaded in its place):
// Go takes a text in class 0 and a row number in class 1.
class ClassChangingComp : public Qz_ExprObject {
 public:
  // Both tables list the same names at the same indexes and differ only in the usage text of Go.
  // Its parameter nRow is what makes the interpreter demand a number, so a usage text kept from
  // the other class would accept or refuse the wrong argument.
  ClassChangingComp()
  {
      for (int k = 0; k < 2; ++k) {
          _EXPR_OBJMETHOD_INFO* rows = k ? rows1 : rows0;
          wcscpy(rows[0].name, L"Become");
          rows[0].usage = L"Become(kind)";
          wcscpy(rows[1].name, L"Go");
          rows[1].usage = k ? L"Go(nRow)" : L"Go(text)";
      }
  }
  int GetObjMethodMapCount() override { return 2; }
  // Answers another array after Become, so a table pointer kept from an earlier call describes the
  // class the object had then.
  _EXPR_OBJMETHOD_INFO* GetObjMethodMap() override { return kind ? rows1 : rows0; }
  // Go gives back whatever it gets, in either class. A refusal of 'x' therefore can only come from
  // the interpreter's own check against the usage text.
  int CallMethod(const wchar_t* name, Qz_VariantList* args, Qz_Variant& result) override
  {
      if (!args || args->Count() != 1) return (int)QZ_ERR_ARGCOUNT;
      if (_wcsicmp(name, L"Become") == 0) kind = args->GetItem(0)->ToInteger();
      else if (_wcsicmp(name, L"Go") == 0) result = *args->GetItem(0);
      else return (int)QZ_ERR_UNKNOWN_NAME;
      return 0;
  }
  int kind = 0;
  _EXPR_OBJMETHOD_INFO rows0[2] = {}, rows1[2] = {};
};

class ClassCtx : public FormCtx {
 public:
  int ResolveName(const wchar_t* name, Qz_Variant& value, Qz_ExprObject*& obj) override
  {
      if (_wcsicmp(name, L"Ax0") == 0) obj = &ax0;
      else if (_wcsicmp(name, L"Ax1") == 0) obj = &ax1;
      else return FormCtx::ResolveName(name, value, obj);
      return 1;
  }
  ClassChangingComp ax0, ax1;
};

// In the first script the same call runs twice: round 0 finds class 0 and takes 'x', then
// Become(1) makes round 1 refuse it. In the second, the one call in go meets two objects of
// different classes. In the third the class changes right before each call, so 5 passes as a row
// number in class 1 and 'z' as a text in class 0, giving 5z.
TEST(InterpMethods, AMethodCallSeesTheClassItsObjectHasNow)
{
    struct Case {
        const wchar_t* script;
        const char* want;  // the result, or the error's start
    } cases[] = {
        {L"function main() { var s = ''; for (var i = 0; i < 2; i += 1) { s += Ax0.Go('x'); Ax0.Become(1); } return s; }",
         "The row argument nRow of 'Go' is not a number: 'x'"},
        {L"function go(o) { return o.Go('y'); }\nfunction main() { Ax1.Become(1); return go(Ax0) + go(Ax1); }",
         "The row argument nRow of 'Go' is not a number: 'y'"},
        {L"function main() { var s = ''; Ax0.Become(1); for (var i = 0; i < 2; i += 1) { Ax0.Become(i == 1 ? 0 : 1); s += Ax0.Go(i == 1 ? 'z' : 5); } return s; }",
         "5z"},
    };
    for (const Case& c : cases) {
        for (bool asText : {false, true}) {
            Qz_Interpreter in;
            ClassCtx ctx;
            in.SetContext(&ctx);
            std::wstring script = asText ? TextTwin(c.script) : std::wstring(c.script);
            Qz_Variant result;
            int rc = in.Load(script.c_str(), L"Form1.xml");
            if (!rc) rc = in.Run();
            if (!rc) rc = in.Call(L"main", nullptr, &result);
            std::string got = rc ? Narrow(in.GetErrorText()) : Narrow(Qz_Interpreter::ValueText(result));
            EXPECT_EQ(got.substr(0, strlen(c.want)), c.want) << Narrow(Qz_WString(c.script)) << (asText ? " (text)" : "");
        }
    }
}

}  // namespace

// Expressions over the fixture form: components and datasets by Id, members
// of containers, the form's and the project's variables, the order in which
// names are found, and the functions that do not run in an expression.
#include "model_test_support.h"

#include <gtest/gtest.h>

using namespace qztest;

namespace {
// Turns every character from 0x80 up into '?', so gtest can print and compare plain narrow text.
// Two texts that differ only in such characters compare as equal, so expected values should stay
// ASCII.
std::string Narrow(const Qz_WString& s)
{
    std::string out;
    for (const wchar_t* p = s.GetString(); *p; ++p) out += *p < 0x80 ? (char)*p : '?';
    return out;
}

// The field want counts only when the expression succeeds; rows that expect an error leave it
// empty.
struct Case {
    const wchar_t* text;
    int rc;
    const char* want;
};

class FormExpr : public ::testing::Test {
 protected:
  // The component folder is set before the form text is loaded, because loading creates components
  // from the modules there. Design mode is on from the start, and DataChangesRunOnlyAtRunTime
  // relies on that. A failed ASSERT here keeps the test body from running.
  void SetUp() override
  {
      GetPlatformGlobalMng()->Init(TestComponentFolder().c_str());
      form.Init(&global, nullptr);
      form.SetDesign(1);
      RECT r = {0, 0, 640, 400};
      ASSERT_EQ(form.Create(host.Get(), r, 100, 0), 0);
      Qz_WString cache;
      ASSERT_EQ(form.LoadFormText(ReadTextFile(FixturePath(L"forms\\main.xml")).c_str(), cache), 0);
      Qz_ExprDataset* orders = form.GetDataset(L"dsOrders");
      ASSERT_NE(orders, nullptr);
      dataset = orders->GetDataset();
  }
  // Every case evaluated in ctx; the value's text is compared on success.
  void Run(Qz_ScriptContext* ctx, const Case* cases, int n)
  {
      // Each row gets a fresh Qz_Expr, so no message is carried over from the row before. The
      // context is shared, so a row that changes data is seen by the rows after it.
      for (int i = 0; i < n; ++i) {
          Qz_Expr e;
          e.SetExpr(cases[i].text);
          Qz_Variant out;
          int rc = e.ExecExpr(ctx, out);
          std::string at = Narrow(cases[i].text);
          EXPECT_EQ(rc, cases[i].rc) << at << ": " << Narrow(e.GetLastErrorMsg());
          // Branches on the actual result, not the expected one: a row that should fail but
          // succeeds is reported for its code and has its value compared as well.
          if (rc == QZ_EXPR_OK) EXPECT_EQ(Narrow(out.ToString()), cases[i].want) << at;
          else EXPECT_FALSE(e.GetLastErrorMsg().IsEmpty()) << at;
      }
  }
  // Passes null through, so calls can be nested for a path such as Div0, then Div1. A missing
  // level or a component that is no container gives null, and the caller needs only one check at
  // the end.
  Qz_Container* Child(Qz_Container* c, const wchar_t* id)
  {
      Qz_ComponentWrapper* w = c ? c->FindComponent(id) : nullptr;
      return w ? dynamic_cast<Qz_Container*>(w->GetComponent()) : nullptr;
  }

  // Members are destroyed in reverse order, so the form goes first, while the global it was
  // initialised with and its host window still exist. Keep form below both.
  HostWindow host{660, 420};
  FixtureGlobal global;
  RecordingForm form;
  Qz_Dataset* dataset = nullptr;
};
}  // namespace

TEST_F(FormExpr, ComponentsDatasetsAndVariablesOfTheForm)
{
    // Stored as text, so the operator decides: vCount * 2 gives 6, while vCount + 1 joins to 31.
    form.GetVariableList()->AddStr(L"vCount", L"3");
    form.GetVariableList()->AddStr(L"Edit0", L"a form variable comes before the component");
    global.AddVariable(L"gUser", L"admin", 1);
    global.AddVariable(L"vCount", L"the form's variable comes first", 1);
    Qz_DatasetCtx ctx(&form, form.GetScript(), dataset);
    // Puts the context on the second row. A bare ITEM then reads Ink, while GetColumn(0, 'ITEM')
    // still reads Pen from the first row.
    ctx.SetRowPosition(1, 1, 0, -1);
    // The error rows keep three codes apart: a name that is not found (Button0.Nope, or Edit1
    // without its Div0), an operation that does not fit the value (a member of a text, a component
    // times 2), and a function that is known but not offered here (SetTitle).
    const Case cases[] = {
        {L"Button0.Text", QZ_EXPR_OK, "OK"},
        {L"button0.text + '!'", QZ_EXPR_OK, "OK!"},
        {L"Static0.Text == 'Customer orders'", QZ_EXPR_OK, "1"},
        {L"this.Button0.Text", QZ_EXPR_OK, "OK"},
        {L"form.Title", QZ_EXPR_OK, "Sales"},
        {L"Div0.Edit1.Text", QZ_EXPR_OK, "nested"},
        {L"Div0.Div1.Button0.Text", QZ_EXPR_OK, "Inner"},
        {L"Div0.Div1.Button0.Text != Button0.Text", QZ_EXPR_OK, "1"},
        {L"dsOrders.GetRowCount()", QZ_EXPR_OK, "2"},
        {L"dsOrders.GetColumn(0, 'ITEM') + '/' + ITEM", QZ_EXPR_OK, "Pen/Ink"},
        {L"PRICE * 2", QZ_EXPR_OK, "14.5"},
        {L"sum(PRICE) == dsOrders.Sum('PRICE')", QZ_EXPR_OK, "1"},
        {L"iif(ID == 2, Button0.Text, 'no')", QZ_EXPR_OK, "OK"},
        {L"vCount * 2", QZ_EXPR_OK, "6"},
        {L"vCount + 1", QZ_EXPR_OK, "31"},  // the variable is a text
        {L"Edit0", QZ_EXPR_OK, "a form variable comes before the component"},
        {L"gUser", QZ_EXPR_OK, "admin"},
        {L"Button0.Nope", QZ_EXPR_ERR_NAME, ""},
        {L"Button0.Text.Length", QZ_EXPR_ERR_TYPE, ""},
        {L"Edit1.Text", QZ_EXPR_ERR_NAME, ""},
        {L"Button0 * 2", QZ_EXPR_ERR_TYPE, ""},
        {L"SetTitle('x')", QZ_EXPR_ERR_UNAVAILABLE, ""},
        {L"nosuch(1)", QZ_EXPR_ERR_NAME, ""},
    };
    Run(&ctx, cases, (int)(sizeof(cases) / sizeof(cases[0])));

    // A context variable comes before the form's.
    ctx.SetCtxVar(L"vCount", Qz_Variant(10));
    // This vCount is a number, so + adds: 10 + 1 is 11. The form's text would have given 31, so
    // the result also shows which variable was found.
    const Case shadowed[] = {{L"vCount + 1", QZ_EXPR_OK, "11"}};
    Run(&ctx, shadowed, 1);
}

TEST_F(FormExpr, InsideANestedContainerItsOwnComponentsComeFirst)
{
    Qz_Container* div1 = Child(Child(&form, L"Div0"), L"Div1");
    ASSERT_NE(div1, nullptr);
    // No dataset is given to this context, so the bare column ITEM is an unknown name. The dataset
    // dsOrders is still found by its Id from inside Div1, and its ID values 1 and 2 add up to 3.
    Qz_DatasetCtx ctx(div1);
    const Case cases[] = {
        {L"Button0.Text", QZ_EXPR_OK, "Inner"},
        {L"this.Button0.Text", QZ_EXPR_OK, "Inner"},
        {L"parent.Edit1.Text", QZ_EXPR_OK, "nested"},
        {L"Edit0.Text", QZ_EXPR_OK, "42"},
        {L"form.Title + ':' + form.Button0.Text", QZ_EXPR_OK, "Sales:OK"},
        {L"dsOrders.Sum('ID')", QZ_EXPR_OK, "3"},
        {L"ITEM", QZ_EXPR_ERR_NAME, ""},
    };
    Run(&ctx, cases, (int)(sizeof(cases) / sizeof(cases[0])));
}

TEST_F(FormExpr, FunctionsOfTheFormsScriptAreKnownButDoNotRun)
{
    form.GetScript()->Parse(L"function calc(a) {\n  return a * 2;\n}\n");
    Qz_DatasetCtx ctx(&form);
    ctx.SetScript(form.GetScript());
    // The two codes show that the function was looked up: calc is found but refused, Calc is not
    // found at all. Script function names are case-sensitive here, unlike component Ids, where
    // button0 finds Button0.
    const Case cases[] = {
        {L"calc(1)", QZ_EXPR_ERR_UNAVAILABLE, ""},
        {L"Calc(1)", QZ_EXPR_ERR_NAME, ""},
    };
    Run(&ctx, cases, 2);
    // The container's script is reached through the parent as well.
    Qz_DatasetCtx bare(&form);
    Run(&bare, cases, 2);
}

// A form being designed keeps its datasets as saved: the dataset methods
// that change data are refused there, and run once the form runs.
TEST_F(FormExpr, DataChangesRunOnlyAtRunTime)
{
    Qz_Container* div1 = Child(Child(&form, L"Div0"), L"Div1");
    ASSERT_NE(div1, nullptr);
    // One context serves both halves of the test. It is not rebuilt after SetDesign(0), so the
    // design state has to be read from the form when an expression runs.
    Qz_DatasetCtx ctx(QzContainerContext(div1), nullptr, dataset);
    const Case design[] = {
        {L"dsOrders.SetColumn(0, 'ITEM', 'x')", QZ_EXPR_ERR_UNAVAILABLE, ""},
        {L"dsOrders.AddRow()", QZ_EXPR_ERR_UNAVAILABLE, ""},
        {L"dsOrders.InsertRow(0)", QZ_EXPR_ERR_UNAVAILABLE, ""},
        {L"dsOrders.DeleteRow(0)", QZ_EXPR_ERR_UNAVAILABLE, ""},
        {L"dsOrders.ClearData()", QZ_EXPR_ERR_UNAVAILABLE, ""},
        {L"dsOrders.SetRowPos(1)", QZ_EXPR_ERR_UNAVAILABLE, ""},
        {L"dsOrders.GetRowCount() + ':' + dsOrders.GetColumn(0, 'ITEM')", QZ_EXPR_OK, "2:Pen"},
    };
    Run(&ctx, design, (int)(sizeof(design) / sizeof(design[0])));
    // Asks the dataset directly as well, so the check does not rest on the expression functions
    // alone.
    EXPECT_EQ(dataset->GetRowCount(), 2);

    form.SetDesign(0);
    // The rows depend on their order: the first sets the item and adds a row, the second reads
    // back 3 rows and the new item x. The first row checks only the sum of the two return values.
    const Case running[] = {
        {L"dsOrders.SetColumn(0, 'ITEM', 'x') + dsOrders.AddRow()", QZ_EXPR_OK, "3"},
        {L"dsOrders.GetRowCount() + ':' + dsOrders.GetColumn(0, 'ITEM')", QZ_EXPR_OK, "3:x"},
    };
    Run(&ctx, running, 2);
}

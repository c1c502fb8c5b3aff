/*
 * Tests call tracing. While a Trace::Scope is active, each call on a host object is recorded as
 * one line of the form "Interface#n.Method(args)". Objects are numbered in the order the trace
 * first meets them, whether they were created or passed as arguments. Trace::Pause stops both
 * recording and object counting, and nested scopes send calls to the innermost trace, then restore
 * the outer one. The expected text also shows how arguments are written: escaped strings, True and
 * False, doubles with a decimal point, objects by number, by-ref values by their target, arrays by
 * their size, and Empty.
 */
#include "qvs/hart/trace.hpp"

#include <gtest/gtest.h>

#include "qvs/hart/types.hpp"

namespace qvs::hart {
namespace {

TEST(TraceTest, RecordsCallsWithNumberedObjects) {
  Trace trace;
  auto older = New<IItemReference>();  // created before the trace: numbered when first seen
  {
    Trace::Scope scope(&trace);
    auto variable = New<IVariable>();  // #1, with its class flags #2 and ITypeSpec #3
    // The label mixes a quote, a backslash, a tab, CR LF, the control bytes 0x01 and 0x7f, and a
    // two-byte UTF-8 letter. The expected line escapes all of these except the UTF-8 bytes, which
    // pass through unchanged.
    variable->SetLabel("A \"quoted\" \\ label\twith\r\nbreaks\x01\x7f and UTF-8: \xc3\xa9");
    // older was made before the scope, so it is first met here and takes the next free number, #4,
    // after the three objects that New<IVariable> created.
    variable->SetReference(older);
    auto type = New<ITypeSpec>();
    variable->SetTypeSpec(type);
    type->SetScalingFactor(Variant::I2(1));
    type->SetMaxValue(0, Variant::R8(121.4));
    type->SetMinValue(0, Variant::R8(37.0));
    variable->SetHandling(1, true);
    variable->SetValidity(false);
    Ref<IEnumValue> entry;
    {
      Trace::Pause pause;
      EXPECT_EQ(Trace::Active(), nullptr);
      variable->SetHelp("not recorded");
      // Created while paused, entry is neither numbered nor counted. It becomes #6 only when
      // AddEnumValue passes it to the trace.
      entry = New<IEnumValue>();
    }
    type->AddEnumValue(240, entry);
    // AsItem hands back the same object under another interface. It keeps number 1, and the
    // chained call is traced as IDDItem#1.
    variable->AsItem()->AsVariable();
    auto locals = New<IGeneralCollection>();
    locals->Add(Variant::Obj(variable), "var");
    // A by-ref argument is traced as its target's value, "x", not as a reference.
    locals->Add(Variant::RefTo(std::make_shared<Variant>(Variant::Str("x"))), "");
    locals->Add(Variant::Array(NewVariantArray(2)), "ids");
    locals->Add(Variant(), "e");
  }
  EXPECT_EQ(Trace::Active(), nullptr);
  EXPECT_EQ(trace.Text(),
            "IVariable#1.SetLabel(\"A \\\"quoted\\\" \\\\ label\\twith\\r\\nbreaks\\x01\\x7f and UTF-8: \xc3\xa9\")\n"
            "IVariable#1.SetReference(IItemReference#4)\n"
            "IVariable#1.SetTypeSpec(ITypeSpec#5)\n"
            "ITypeSpec#5.SetScalingFactor(1)\n"
            "ITypeSpec#5.SetMaxValue(0, 121.4)\n"
            "ITypeSpec#5.SetMinValue(0, 37.0)\n"
            "IVariable#1.SetHandling(1, True)\n"
            "IVariable#1.SetValidity(False)\n"
            "ITypeSpec#5.AddEnumValue(240, IEnumValue#6)\n"
            "IVariable#1.AsItem()\n"
            "IDDItem#1.AsVariable()\n"
            "IGeneralCollection#7.Add(IVariable#1, \"var\")\n"
            "IGeneralCollection#7.Add(\"x\", \"\")\n"
            "IGeneralCollection#7.Add(Array(2), \"ids\")\n"
            "IGeneralCollection#7.Add(Empty, \"e\")\n");
  // The five counted objects are the variable, its class flags and its ITypeSpec, then type and
  // locals. older was created before the scope began, and entry was created during the pause.
  EXPECT_EQ(trace.ObjectsCreated(), 5u);  // the paused creation is not counted
}

// Each trace numbers the same flags object independently, so it is #1 in both traces. After the
// inner scope ends, CodesOn goes back to the outer trace.
TEST(TraceTest, ScopesNestAndRestore) {
  Trace outer, inner;
  auto flags = New<IClassFlags>();
  {
    Trace::Scope a(&outer);
    flags->SetClass(0, false);
    {
      Trace::Scope b(&inner);
      flags->SetClass(8, true);
    }
    flags->CodesOn();
  }
  EXPECT_EQ(outer.Text(), "IClassFlags#1.SetClass(0, False)\nIClassFlags#1.CodesOn()\n");
  EXPECT_EQ(inner.Text(), "IClassFlags#1.SetClass(8, True)\n");
}

}  // namespace
}  // namespace qvs::hart

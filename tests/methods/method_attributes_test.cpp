// Method attributes and validity through the driver's IDDDataModel: exactly the host calls made.
#include <gtest/gtest.h>

#include "hostkit/host.hpp"
#include "qvs/hart/trace.hpp"

namespace methods_test {
namespace {

namespace hart = qvs::hart;

// All tests share one host, opened once for the suite and released after it.
class MethodAttributes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { host_ = hostkit::Host::OpenDefault(); }
  static void TearDownTestSuite() { host_.reset(); }

  // The host calls ComputeMethodAttrs makes on a fresh IMethod.
  static std::vector<std::string> Attrs(const std::string& name, hart::Ref<hart::IMethod> method) {
    // The method is wrapped in a host object, and only the ComputeMethodAttrs call runs inside the
    // trace scope, so the returned lines are exactly the calls it made. The returned object must
    // be the very one passed in.
    hart::Object obj(method.shared());
    hart::Trace trace;
    hart::Trace::Scope scope(&trace);
    auto returned = host_->DataModel()->ComputeMethodAttrs(host_->AsKernel(), host_->AsComponentModel(), name, obj);
    EXPECT_EQ(returned.get(), obj.get());
    return trace.Lines();
  }
  static std::shared_ptr<hostkit::Host> host_;
};
std::shared_ptr<hostkit::Host> MethodAttributes::host_;

struct Label {
  const char* method;
  const char* label;
};
// Thirteen methods. Several labels are just the method's own name, and the bilingual ones are
// passed on verbatim, with no language picked out.
const Label kLabels[] = {
    {"abort_calibration", "ABORT CALIBRATION|049BEENDIGUNG KALIBRATION."},
    {"abort_countdown_TDT", "ABORT DYNAMIC|049BEENDIGUNG DYN."},
    {"calib_current_4ma", "VH738"},
    {"calib_current_20ma", "VH739"},
    {"send_lin_info", "send_lin_info"},
    {"send_automatic_info", "send_automatic_info"},
    {"send_info", "send_info"},
    {"send_info_vh30", "send_info_vh30"},
    {"sim_level", "SIM. LEVEL|049SIM. FUELLSTAND"},
    {"sim_volume", "SIM. VALUE|049SIM. MESSWERT"},
    {"sim_current", "SIM. CURRENT|049SIM. STROMAUSGANG"},
    {"tdt_watch", "AUTO.SUPPR.RANGE|049AUTOM.AUSBLENDUNG"},
    {"toggle_activate_variable", "toggle_activate_variable"},
};

TEST_F(MethodAttributes, ThirteenMethodsGetTheirLabelAndNothingElse) {
  for (const auto& [method, label] : kLabels) {
    // Each method gives exactly one trace line: the label is set on the first traced object, and
    // nothing else is touched.
    EXPECT_EQ(Attrs(method, hart::New<hart::IMethod>()),
              std::vector<std::string>{"IMethod#1.SetLabel(\"" + std::string(label) + "\")"})
        << method;
  }
}

TEST_F(MethodAttributes, ResetMethodGetsHelpAndOnlyClassNine) {
  auto method = hart::New<hart::IMethod>();
  // All eleven class codes, 0 to 10, are switched on first, so the trace shows whether the driver
  // clears them.
  for (int code = 0; code <= 10; ++code) method->ClassFlags()->SetClass(code, true);
  auto lines = Attrs("__QVS__ResetCCFMethod", method);
  // The 15 lines are: 3 for the label, the help and the ClassFlags() fetch; 11 for clearing codes
  // 0 to 10; and 1 for turning 9 back on.
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[0], "IMethod#1.SetLabel(\"|en|Clear Configuration Changed Flag|de|Löschen des Konfigurationsmerkers\")");
  EXPECT_EQ(lines[1],
            "IMethod#1.SetHelp(\"|en|Clear the Configuration Changed Flag of the device. It has to be cleared "
            "manually.|de|Zurücksetzen des Konfigurationsmerkers (Configuration Changed Flag). Es muss vom Anwender "
            "manuell zurückgesetzt werden.\")");
  EXPECT_EQ(lines[2], "IMethod#1.ClassFlags()");
  for (int code = 0; code <= 10; ++code)
    EXPECT_EQ(lines[3 + code], "IMethodClassFlags#2.SetClass(" + std::to_string(code) + ", False)");
  EXPECT_EQ(lines[14], "IMethodClassFlags#2.SetClass(9, True)");
  EXPECT_EQ(method->ClassFlags()->CodesOn(), std::vector<std::int32_t>{9});
}

TEST_F(MethodAttributes, UnknownNameLeavesTheObjectUntouched) {
  // The name differs from sim_level only in case, and no host call is made.
  EXPECT_TRUE(Attrs("Sim_Level", hart::New<hart::IMethod>()).empty());
}

// No method has a validity rule: the answer is whatever the host's object holds.
TEST_F(MethodAttributes, ValidityIsTheObjectsOwn) {
  auto names = host_->Names(hostkit::Kind::Method);
  // Fourteen known names plus one unknown name. For each of them and for both held values, the
  // answer equals what the object holds, and the only call made is one Validity() read.
  ASSERT_EQ(names.size(), 14u);
  names.push_back("no_such_method");
  for (bool held : {false, true}) {
    for (const auto& name : names) {
      auto method = hart::New<hart::IMethod>();
      method->SetValidity(held);
      hart::Object obj(method.shared());
      hart::Trace trace;
      bool valid;
      {
        hart::Trace::Scope scope(&trace);
        valid = host_->DataModel()->ComputeMethodValidity(host_->AsKernel(), host_->AsComponentModel(), name, obj);
      }
      EXPECT_EQ(valid, held) << name;
      EXPECT_EQ(trace.Lines(), std::vector<std::string>{"IMethod#1.Validity()"}) << name;
    }
  }
}

}  // namespace
}  // namespace methods_test

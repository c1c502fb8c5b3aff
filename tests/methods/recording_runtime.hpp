// A method runtime for tests: records every call in order, one line each, into a log shared by all
// runtimes of one run (an abort method's calls follow its MethodContext line), and answers from a
// script.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hostkit/host.hpp"

namespace methods_test {

namespace hart = qvs::hart;

struct Script {
  // IntegerValue / FloatValue answers: each read takes the front value, the last one stays.
  std::map<std::string, std::deque<double>> values;
  // Per command: the response code of each Send, in order (0 once used up).
  std::map<int, std::deque<int>> codes;
  // Per command: the value each Send stores into `reply_variable`, in order (none once used up).
  std::map<int, std::deque<double>> replies;
  std::string reply_variable;
  std::int32_t send_result = 0;
  // The user aborts during the n-th call of this operation ("GetDevVarValue", "DelayFor", "Send").
  std::string abort_on;
  int abort_at = 1;
  // Abort methods already queued when the method starts.
  std::vector<std::string> queued;
  // Runtimes handed to abort methods report Aborted from their start; so does the first one
  // when `aborted_from_start` is set.
  bool abort_methods_see_aborted = true;
  bool aborted_from_start = false;
};

struct Record {
  std::vector<std::string> lines;
  std::map<std::string, int> occurrences;
  hart::Ref<hart::IGeneralCollection> last_locals;
  hart::Ref<hart::IByteArray> last_status;
  hart::Ref<hart::IObject> first_obj;
  int runtimes = 0;
};

// The item id ItemId hands out for a variable: its position in this list plus 11.
inline const std::vector<std::string> kIdNames = {"vh97_simulation_level", "vh85_select_distance_unit",
                                                  "vh98_simulation_measured_parameter", "vha3_unit_after_lin",
                                                  "vh99_simulation_current", "vh31_auto_suppr_range"};

// Installs a factory of recording runtimes on `host`; they share `script` and `record`.
void InstallRecorder(hostkit::Host& host, std::shared_ptr<Script> script, std::shared_ptr<Record> record);

// Runs `name` through the driver's ExecuteMethodBody on the method's own host object and returns
// the calls made.
std::vector<std::string> RunMethod(hostkit::Host& host, const std::string& name, const Script& script,
                                   bool in_abort = false, std::shared_ptr<Record>* record_out = nullptr);

}  // namespace methods_test

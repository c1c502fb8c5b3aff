// ddhost as a technician uses it in the field: status in words, the monitor, one way of printing
// a value, language fall-back, and names that can be found.
#include <poll.h>
#include <pty.h>

#include <chrono>
#include <regex>

#include <nlohmann/json.hpp>

#include "ddhost_fixture.hpp"

namespace {

using FieldTool = hostkit::test::DdhostTest;
using hostkit::test::Result;

// Steps one past each hit, so overlapping hits count too: Count("aaa", "aa") is 2.
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(FieldTool, StatusNamesTheSetBitsWithTheirClasses) {
  Result quiet = Run("status");
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  // Before any write no status bits are set, and the summary reads ok.
  EXPECT_NE(quiet.out.find("Summary                 ok\n"), std::string::npos) << quiet.out;

  // Writing this operating mode sets the bits the lines below expect.
  ASSERT_EQ(Run("write vh80_operating_mode=7").status, 0);
  Result status = Run("status");
  EXPECT_EQ(status.status, 0) << status.err;  // warnings only
  // Each bit line gives its severity and text, then its classes in brackets; the summary reads
  // warning while the lines hold both info and warning bits.
  for (const char* line : {"Device status           0x50  info\n",
                           "  info    Field device has more status available",
                           "[misc, ignore in temporary master]\n",
                           "Status group 2          0x08  warning\n",
                           "  warning 613: Operating Mode Simulation Device Test",
                           "[mode]\n",
                           "Configuration           changed\n",
                           "Summary                 warning\n"})
    EXPECT_NE(status.out.find(line), std::string::npos) << line << "\n" << status.out;

  Result json = Run("status --json");
  ASSERT_EQ(json.status, 0) << json.err;
  auto doc = nlohmann::json::parse(json.out);
  EXPECT_EQ(doc["severity"], "warning");
  EXPECT_EQ(doc["device_status"]["value"], 0x50);
  // device_specific is indexed from zero, so [1] is the group printed as Status group 2.
  EXPECT_EQ(doc["device_specific"][1]["bits"][0]["text"], "613: Operating Mode Simulation Device Test");
  EXPECT_EQ(doc["device_specific"][1]["bits"][0]["classes"], nlohmann::json::array({"mode"}));
  EXPECT_EQ(doc["configuration_changed"], true);

  // --lang de changes the device texts and also the tool's own words, such as Konfiguration.
  Result german = Run("status --lang de");
  EXPECT_NE(german.out.find("613: Betriebsart Simulation Geraete_Test"), std::string::npos) << german.out;
  EXPECT_NE(german.out.find("Konfiguration           geändert\n"), std::string::npos) << german.out;
}

TEST_F(FieldTool, MonitorPrintsAlignedRowsAndWritesCsv) {
  std::string csv = (dir / "samples.csv").string();
  // --interval 0 skips waiting between the three samples; --frames logs requests to stderr for the
  // count below.
  Result r = Run("monitor --count 3 --interval 0 --frames --csv '" + csv + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string heading, row;
  std::getline(lines, heading);
  // rfind with position 0 returns 0 only when the heading starts with this text.
  EXPECT_EQ(heading.rfind("TIME          MEASURED VALUE  Percent Range  Current  STATUS", 0), 0u) << heading;
  std::size_t rows = 0;
  while (std::getline(lines, row)) {
    ++rows;
    // Row format: time to milliseconds, the value with two decimals and its unit, percent and
    // current with one decimal, then the status word.
    EXPECT_TRUE(std::regex_match(row, std::regex(R"(\d\d:\d\d:\d\d\.\d{3}  \d+\.\d\d m +\d+\.\d %  +\d+\.\d mA  ok)")))
        << row;
  }
  EXPECT_EQ(rows, 3u);
  // Per sample the two reads that carry the values; identification and the display format once.
  EXPECT_EQ(Count(r.err, "->"), 2 + 3 * 2u) << r.err;

  std::ifstream in(csv);
  std::string header, first;
  std::getline(in, header);
  std::getline(in, first);
  // The CSV keeps each value and its unit in separate columns, with the raw device status next to
  // the status word.
  EXPECT_EQ(header,
            "time,vh00_measured_parameter,vh00_measured_parameter_unit,percent_range,percent_range_unit,"
            "output_current,output_current_unit,device_status,status");
  // CSV time is ISO 8601 UTC with milliseconds, unlike the clock-only time on screen.
  EXPECT_TRUE(std::regex_match(first, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z,\d+\.\d\d,m,\d+\.\d,%,\d+\.\d,mA,0x00,ok)")))
      << first;

  // Variables can be given by label as well as by name; the heading shows the label, and the
  // enumeration shows entry text with its number.
  Result named = Run("monitor vh09_fill_height 'SELECT DIST. UNIT' --count 1 --interval 0");
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_NE(named.out.find("MEASURED LEVEL"), std::string::npos) << named.out;
  EXPECT_NE(named.out.find("METER (45)"), std::string::npos) << named.out;
  // A negative sample count is a usage error.
  EXPECT_EQ(Run("monitor --count -1").status, 2);
}

// read, show and tree print a value alike: display format, entry text with its number, unit.
TEST_F(FieldTool, EveryCommandPrintsAValueTheSameWay) {
  struct Case {
    const char* variable;
    const char* shown;
  };
  // Enumerations print their entry text with the number in brackets, and numbers print with their
  // display format and unit.
  for (const Case& c : {Case{"vh01_empty_calibration", "20.000 METER"}, Case{"vh85_select_distance_unit", "METER (45)"},
                        Case{"vh04_output_damping", "5 s"}}) {
    Result read = Run(std::string("read ") + c.variable);
    EXPECT_EQ(read.out, std::string(c.variable) + " = " + c.shown + "\n") << read.err;
    Result show = Run(std::string("show variable ") + c.variable);
    EXPECT_NE(show.out.find(std::string("value: ") + c.shown + "\n"), std::string::npos) << show.out;
    // The tree prints a value after two blanks; --wide puts '= ' before it.
    Result tree = Run("tree root_menu");
    EXPECT_NE(tree.out.find(std::string("  ") + c.shown + "\n"), std::string::npos) << c.shown;
    Result wide = Run("tree root_menu --wide");
    EXPECT_NE(wide.out.find(std::string("= ") + c.shown + "\n"), std::string::npos) << c.shown;
  }
  Result json = Run("read vh85_select_distance_unit vh01_empty_calibration --json");
  auto doc = nlohmann::json::parse(json.out);
  // In JSON the parts are split: value is the number, code is its string form, and an
  // enumeration's unit is empty.
  EXPECT_EQ(doc["vh85_select_distance_unit"],
            nlohmann::json::parse(R"({"value":45,"display":"METER","code":"45","unit":"","valid":true})"));
  EXPECT_EQ(doc["vh01_empty_calibration"]["display"], "20.000");
  EXPECT_EQ(doc["vh01_empty_calibration"]["unit"], "METER");
}

TEST_F(FieldTool, EnglishFallBackIsMarkedOncePerOutput) {
  Result french = Run("read vh85_select_distance_unit vh01_empty_calibration --lang fr");
  // Two values are read, but the fall-back note appears only once.
  EXPECT_EQ(Count(french.out, "(English: no French text)"), 1u) << french.out;
  Result german = Run("show variable vh04_output_damping --lang de");
  EXPECT_NE(german.out.find("label: \"INTEGRATIONSZEIT\""), std::string::npos) << german.out;
  Result english = Run("read vh85_select_distance_unit --lang en");
  // English needs no fall-back, so no note may appear.
  EXPECT_EQ(english.out.find("(English"), std::string::npos);
}

TEST_F(FieldTool, NamesCanBeFoundAndSlipsAreCorrected) {
  struct Case {
    const char* arguments;
    int status;
    const char* says;  // on stderr for a slip, on stdout otherwise
  };
  // Slips give a suggestion and status 2 on stderr; labels match in any case and in German as
  // well.
  for (const Case& c : {Case{"read vh01_empty_calib", 2, "did you mean 'vh01_empty_calibration'"},
                        Case{"read 'EMPTY CALIBRATION'", 0, "vh01_empty_calibration = 20.000 METER"},
                        Case{"read 'abgleich leer'", 0, "vh01_empty_calibration = 20.000 METER"},
                        Case{"wirte tag=X", 2, "unknown subcommand 'wirte' (did you mean 'write'?)"},
                        Case{"staus", 2, "did you mean 'status'"},
                        Case{"run sim_levl", 2, "did you mean 'sim_level'"}}) {
    Result r = Run(c.arguments);
    EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.err;
    EXPECT_NE((c.status ? r.err : r.out).find(c.says), std::string::npos) << c.arguments << "\n" << r.out << r.err;
  }
  // find runs offline, and each hit starts with its kind padded to one width.
  Result found = Run("find calib", false);
  ASSERT_EQ(found.status, 0) << found.err;
  for (const char* line : {"variable vh01_empty_calibration", "method   calib_current_4ma", "menu     "})
    EXPECT_NE(found.out.find(line), std::string::npos) << line << "\n" << found.out;
  // No hit gives status 1, not a usage error.
  EXPECT_EQ(Run("find zzzqqq", false).status, 1);

  Result version = Run("--version", false);
  EXPECT_EQ(version.status, 0);
  // The first line starts with 'ddhost ', and the output also names the loaded device description.
  EXPECT_EQ(version.out.rfind("ddhost ", 0), 0u) << version.out;
  EXPECT_NE(version.out.find("Raduvex I / KZT 13x"), std::string::npos) << version.out;
}

TEST_F(FieldTool, CompletionScriptsAreValidShell) {
  // Each script is saved to a file and parsed with bash -n, which reads it without running it.
  for (const char* shell : {"bash", "zsh"}) {
    Result r = Run(std::string("completion ") + shell, false);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("complete -F _ddhost ddhost"), std::string::npos);
    EXPECT_NE(r.out.find(" vh01_empty_calibration "), std::string::npos);
    EXPECT_NE(r.out.find("    monitor) options=\""), std::string::npos);
    std::string script = (dir / "completion.sh").string();
    std::ofstream(script) << r.out;
    EXPECT_EQ(std::system(("bash -n '" + script + "'").c_str()), 0) << shell;
  }
  // The bash script completes a name the way the shell asks it to.
  Result bash = Run("completion bash", false);
  std::string script = (dir / "completion.sh").string();
  std::ofstream(script) << bash.out;
  // Sets COMP_WORDS and COMP_CWORD as bash would for 'ddhost read vh01_empty_c' with the cursor on
  // the third word, then calls _ddhost and prints COMPREPLY.
  std::string probe = "bash -c 'source \"" + script +
                      "\"; COMP_WORDS=(ddhost read vh01_empty_c); COMP_CWORD=2; _ddhost; echo \"${COMPREPLY[*]}\"'";
  std::FILE* pipe = ::popen(probe.c_str(), "r");
  char buffer[256] = {};
  // Only the first output line is read; no output leaves got empty, and the check fails.
  std::string got = std::fgets(buffer, sizeof buffer, pipe) ? buffer : "";
  ::pclose(pipe);
  EXPECT_EQ(got, "vh01_empty_calibration\n");
  // fish gets no script and is a usage error.
  EXPECT_EQ(Run("completion fish", false).status, 2);
}

// On a terminal, "abort" typed during a display pause leaves the loop at once.
TEST_F(FieldTool, AbortTypedAtADisplayPauseEndsTheMethod) {
  std::string device = "sim:" + state;
  int terminal = -1;
  // forkpty gives the child a pseudo-terminal, so ddhost sees a terminal and offers the typed
  // abort; the parent talks to it through terminal.
  pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  // The child turns into ddhost; if exec fails, _exit leaves without running the forked copy's
  // exit handlers.
  if (pid == 0) {
    ::execl(DDHOST_EXECUTABLE, "ddhost", "run", "sim_level", "--device", device.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string seen;
  // Collects terminal output into seen until it holds what or the limit passes, polling 100 ms at
  // a time and stopping early on end of input or a read error.
  auto read_until = [&](const std::string& what, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (seen.find(what) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{terminal, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buffer[512];
      ssize_t n = ::read(terminal, buffer, sizeof buffer);
      if (n <= 0) break;
      seen.append(buffer, static_cast<std::size_t>(n));
    }
    return seen.find(what) != std::string::npos;
  };
  // Waiting for '(3 s)' makes sure the method is in its display pause before abort is typed.
  ASSERT_TRUE(read_until("(3 s)", std::chrono::seconds(20))) << seen;
  EXPECT_NE(seen.find("type abort or press Ctrl-C to leave the method"), std::string::npos) << seen;
  // Six bytes: the word plus the newline that ends the line.
  ASSERT_EQ(::write(terminal, "abort\n", 6), 6);
  EXPECT_TRUE(read_until("sim_level ended by abort", std::chrono::seconds(20))) << seen;
  // Reaps the child, so its exit status is known before it is checked.
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(terminal);
  // An abort counts as a normal end, so the exit status is 0.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
  EXPECT_NE(seen.find("sim_level aborted by the user"), std::string::npos) << seen;
}

}  // namespace

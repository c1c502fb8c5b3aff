// ddhost run as a user runs it, on a simulated transmitter kept in a scratch folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace hostkit::test {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out, err;
};

class DdhostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("ddhost-" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name());
    fs::remove_all(dir);  // left by a run that was killed
    fs::create_directories(dir);
    ::setenv("XDG_STATE_HOME", (dir / "xdg").c_str(), 1);  // never the user's own device
    state = (dir / "device.json").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  // `input` is all ddhost reads on stdin.
  Result Run(const std::string& arguments, bool with_device = true, const std::string& input = "") {
    std::string err_path = (dir / "stderr").string(), in_path = (dir / "stdin").string();
    std::ofstream(in_path) << input;
    std::string command = std::string("'") + DDHOST_EXECUTABLE + "' " + arguments +
                          (with_device ? " --device 'sim:" + state + "'" : "") + " <'" + in_path + "' 2>'" +
                          err_path + "'";
    Result r;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) r.out.append(buffer, n);
    int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err_path);
    std::stringstream s;
    s << in.rdbuf();
    r.err = s.str();
    return r;
  }

  fs::path dir;
  std::string state;
};

}  // namespace hostkit::test

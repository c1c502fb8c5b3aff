// ddhost: the command-line host of the Raduvex I / KZT 13x driver.
#include <iostream>

#include "ddhost.hpp"

int main(int argc, char** argv) {
  CLI::App app{"ddhost: the command-line host of the Raduvex I / KZT 13x level transmitter driver"};
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 done; 2 bad input (unknown name or option, a value its variable does not take, a bad\n"
      "file or device name: nothing sent); 1 the device refused or did not answer, or another failure.\n"
      "compare: 0 the same, 1 different, 2 trouble. Device commands and the upload format: docs/device.md.");
  ddhost::Global global;
  app.add_option("--driver", global.driver,
                 "driver library to load (default: the one built with ddhost, or $QVSMRW_DRIVER)");
  ddhost::Commands commands;
  ddhost::AddModelCommands(app, global, commands);
  ddhost::AddTreeCommand(app, global, commands);
  ddhost::AddDeviceCommands(app, global, commands);
  ddhost::AddRunCommand(app, global, commands);
  ddhost::AddServeCommand(app, global, commands);
  ddhost::AddPskCommands(app, commands);
  ddhost::AddLinkCommands(app, global, commands);
  ddhost::AddStatusCommands(app, global, commands);
  ddhost::AddNameCommands(app, global, commands);
  app.set_version_flag("--version", [] { return ddhost::VersionText(); }, "print ddhost's and the driver's version");
  // This runs before parse, so an unknown first word gets the suggestion message and exit 2
  // instead of CLI11's own error.
  if (auto wrong = ddhost::CheckSubcommand(app, argc, argv); !wrong.empty()) {
    std::cerr << "ddhost: " << wrong << "\n";
    return 2;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit prints the help, version or parse error. A zero result, as for --help or --version,
    // stays 0; anything else becomes 2.
    return app.exit(e) == 0 ? 0 : 2;
  }
  // Only the first parsed subcommand runs, and its return value is the exit status. UsageError is
  // caught before std::exception because it derives from it; in the other order, bad input would
  // exit 1.
  try {
    for (const auto& command : commands)
      if (command.app->parsed()) return command.run();
  } catch (const ddhost::UsageError& e) {
    std::cerr << "ddhost: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "ddhost: " << e.what() << "\n";
    return 1;
  }
  // Reached only when no registered subcommand reports being parsed.
  return 0;
}

// ddhost serve: the device in a browser. One device connection shared by every page, served
// until SIGINT or SIGTERM; the device link is closed cleanly then (the simulated device's state
// saved).
#include <pthread.h>
#include <signal.h>

#include <iostream>
#include <thread>

#include "ddhost.hpp"
#include "hostkit/link/byte_stream.hpp"
#include "hostkit/language.hpp"
#include "serve/web_server.hpp"

namespace ddhost {

namespace {

struct ServeOptions {
  DeviceChoice link;  // sim unless --device names another
  std::string http = "127.0.0.1:8080";
  std::string lang = "en";
  bool token = false;
};

int Serve(const Global& g, const ServeOptions& o) {
  auto language = hostkit::ParseLanguage(o.lang);
  if (!language) throw UsageError("--lang: unknown language '" + o.lang + "' (expected en, de, fr, it or ja)");
  auto listen = web::ParseListen(o.http);
  if (!listen) throw UsageError("--http: expected ADDRESS:PORT (127.0.0.1:8080, [::1]:8080, 0.0.0.0:8080), not '" + o.http + "'");

  // SIGINT and SIGTERM are taken by one thread that stops the server; every other thread of the
  // server inherits the blocked mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  auto host = OpenHost(g);
  auto connect = ToConnectOptions(o.link, 0);
  std::unique_ptr<web::WebDevice> device;
  try {
    device = std::make_unique<web::WebDevice>(host, connect);
  } catch (const hostkit::link::LinkError&) {
    throw;  // the device's side: exit 1
  } catch (const HostFailure& e) {
    throw UsageError(e.what());  // a bad device name or state file
  }

  web::ServeOptions options;
  options.listen = *listen;
  options.language = *language;
  if (!listen->loopback || o.token) options.token = web::NewToken();
  options.ready = [&](const std::string& url) {
    std::cout << "ddhost serve: " << device->Connection().DeviceTransport().Describe() << "\n";
    if (!listen->loopback)
      std::cout << "ddhost serve: listening on " << o.http
                << ", reachable from the network: the address below carries the access token\n";
    std::cout << "open " << url << "\n(Ctrl-C stops)" << std::endl;
  };

  web::WebServer server(*device);
  std::thread signals([&] {
    int signal = 0;
    sigwait(&stop_signals, &signal);
    server.Stop();
  });
  bool listened = server.Run(options);
  if (!listened) pthread_kill(signals.native_handle(), SIGTERM);  // ends the signal thread
  signals.join();
  server.Stop();
  device->Close();
  if (!listened) throw UsageError("--http: cannot listen on " + o.http);
  std::cout << "ddhost serve: stopped, device link closed" << std::endl;
  return 0;
}

}  // namespace

void AddServeCommand(CLI::App& app, const Global& g, Commands& out) {
  auto o = std::make_shared<ServeOptions>();
  auto* serve = app.add_subcommand(
      "serve", "the device in a browser: menus, editing, methods, live monitor, configuration, frames (docs/web.md)");
  AddDeviceChoice(serve, o->link, kLinkDeviceHelp);
  serve->add_option("--http", o->http,
                    "address and port to listen on (default 127.0.0.1:8080; any address other than loopback "
                    "requires the access token serve prints)");
  serve->add_flag("--token", o->token,
                  "require the access token on loopback too (other users of this machine reach loopback ports)");
  serve->add_option("--lang", o->lang, "the page's first language: en, de, fr, it, ja (default en)");
  out.push_back({serve, [&g, o] { return Serve(g, *o); }});
}

}  // namespace ddhost

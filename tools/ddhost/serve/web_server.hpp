// ddhost serve's HTTP side: the page's files, the JSON API (docs/web.md) and its rules: bound to
// loopback unless asked, a token for any other address, state changes only as POST with a JSON
// body from the page's own origin, bounded bodies, no request naming a file of the server.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "hostkit/language.hpp"
#include "web_device.hpp"

namespace ddhost::web {

struct Listen {
  std::string host;  // as given: "127.0.0.1", "0.0.0.0", "::1", "localhost"
  int port = 8080;   // 0: any free port
  bool loopback = true;
};
// "ADDR:PORT" or "[IPv6]:PORT"; nothing for anything else.
std::optional<Listen> ParseListen(const std::string& text);

struct ServeOptions {
  Listen listen;
  Language language = Language::English;  // the page's first language
  std::string token;                     // required when not on loopback; empty: none
  std::function<void(const std::string& url)> ready;  // called once listening, with the URL to open
};

class WebServer {
 public:
  explicit WebServer(WebDevice& device);
  ~WebServer();
  // Listens until Stop(); false when the address cannot be bound.
  bool Run(const ServeOptions& options);
  // From any thread (a signal's): aborts a running method, ends the event streams, stops.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// 32 random bytes as hex.
std::string NewToken();

}  // namespace ddhost::web

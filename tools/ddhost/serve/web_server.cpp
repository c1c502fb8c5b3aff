/*
 * Serves the page's embedded files and a JSON API over one shared WebDevice. Every request first
 * passes Guard, which sets security headers and refuses unknown Host names, a missing token,
 * methods other than GET and POST, and POSTs that are cross-origin or not JSON. Routes then run
 * through Api, which turns thrown exceptions into error JSON with a matching HTTP status. Routes
 * that read, write, build views or handle configuration first take a WebDevice::Session, waiting
 * up to three seconds for it. Impl owns the event hub that the method and monitor jobs publish to
 * and the event stream reads from. Run binds, reports the URL through `ready`, then blocks
 * listening; Stop runs once from any thread.
 */
#include "web_server.hpp"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <atomic>
#include <chrono>
#include <stdexcept>

#include "embedded_files.hpp"
#include "events.hpp"
#include "method_job.hpp"
#include "monitor_job.hpp"

namespace ddhost::web {

namespace {

using namespace std::chrono_literals;

// 1 << 20 is 1,048,576 bytes; a larger body gets httplib's 413, which the error handler below
// turns into bad-input JSON.
constexpr std::size_t kMaxBody = 1 << 20;            // a configuration file fits many times
// The "last" parameter of /api/frames is clamped to this, so a request never asks for more frames
// than the log keeps.
constexpr std::size_t kMaxFrames = WebDevice::kFrameLogSize;
constexpr auto kSessionWait = 3s;                    // a request waits this long for the device
constexpr const char* kTokenCookie = "ddhost_token";

// Any other extension falls back to octet-stream, which the nosniff header keeps the browser from
// running as a script or style.
const char* MimeType(std::string_view path) {
  if (path.ends_with(".html")) return "text/html; charset=utf-8";
  if (path.ends_with(".js")) return "text/javascript; charset=utf-8";
  if (path.ends_with(".css")) return "text/css; charset=utf-8";
  if (path.ends_with(".svg")) return "image/svg+xml";
  return "application/octet-stream";
}

// no-store keeps device values out of the browser cache, since the same route can answer
// differently on each call.
void SendJson(httplib::Response& res, const Json& body, int status = 200) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(body.dump(), "application/json");
}

void SendError(httplib::Response& res, Failure failure, const std::string& message) {
  SendJson(res, ErrorJson(failure, message), HttpStatus(failure));
}

// A length mismatch returns at once; equal lengths go through CRYPTO_memcmp, whose running time
// does not depend on where the bytes differ.
bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Splits the header on ';', drops leading spaces and returns the value of the first pair whose
// name matches exactly, e.g. "a=1; ddhost_token=ab" gives "ab"; an absent cookie gives an empty
// string.
std::string Cookie(const httplib::Request& req, const std::string& name) {
  std::string all = req.get_header_value("Cookie");
  std::size_t at = 0;
  while (at < all.size()) {
    std::size_t end = all.find(';', at);
    if (end == std::string::npos) end = all.size();
    std::string pair = all.substr(at, end - at);
    std::size_t first = pair.find_first_not_of(' ');
    if (first != std::string::npos) pair = pair.substr(first);
    if (pair.starts_with(name + "=")) return pair.substr(name.size() + 1);
    at = end + 1;
  }
  return {};
}

// An empty code, e.g. a request without ?lang=, gives the server's language; an unknown code is
// bad input rather than a silent fallback.
Language LanguageOf(const std::string& code, Language fallback) {
  if (code.empty()) return fallback;
  auto language = hostkit::ParseLanguage(code);
  if (!language) throw ApiError(Failure::BadInput, "unknown language '" + code + "' (expected en, de, fr, it or ja)");
  return *language;
}

// Only JSON strings pass: a missing field, a number or null is bad input, and nothing is
// converted.
std::string StringField(const Json& body, const char* name) {
  if (!body.contains(name) || !body[name].is_string())
    throw ApiError(Failure::BadInput, std::string("\"") + name + "\" must be a text");
  return body[name].get<std::string>();
}

}  // namespace

std::optional<Listen> ParseListen(const std::string& text) {
  Listen out;
  // Splitting at the last colon keeps IPv6 colons in the host: "[::1]:8080" gives host "[::1]" and
  // port 8080, then the brackets are stripped to "::1"; ":8080" is refused because the colon is
  // first.
  std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  out.host = text.substr(0, colon);
  std::string port = text.substr(colon + 1);
  // At most five digits keeps stoi in range before the 65535 check; "0" passes and means any free
  // port.
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  out.port = std::stoi(port);
  if (out.port > 65535) return std::nullopt;
  if (out.host.front() == '[') {
    if (out.host.back() != ']') return std::nullopt;
    out.host = out.host.substr(1, out.host.size() - 2);
  } else if (out.host.find(':') != std::string::npos) {
    return std::nullopt;
  }
  if (out.host.empty()) return std::nullopt;
  out.loopback = out.host == "localhost" || out.host == "::1" || out.host.starts_with("127.");
  return out;
}

// 32 bytes from OpenSSL's generator, each written high nibble first as two lowercase hex digits,
// so 64 characters; if the generator fails this throws instead of returning a token.
std::string NewToken() {
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes for the access token");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

struct WebServer::Impl {
  // events is declared before method and monitor, and members are built in declaration order, so
  // both jobs get an already-built hub.
  explicit Impl(WebDevice& d) : device(d), method(d, events), monitor(d, events) {}

  WebDevice& device;
  EventHub events;
  MethodJob method;
  MonitorJob monitor;
  httplib::Server server;
  ServeOptions options;
  // Set once by Stop; Run checks it after `ready` so a stop requested during that callback skips
  // listening.
  std::atomic<bool> stopping{false};

  // The Host header a page on this server sends, for the origin check.
  bool OwnOrigin(const httplib::Request& req) const {
    std::string origin = req.get_header_value("Origin");
    if (!origin.empty() && origin != "http://" + req.get_header_value("Host")) return false;
    std::string site = req.get_header_value("Sec-Fetch-Site");
    return site.empty() || site == "same-origin" || site == "none";
  }

  // On loopback only the loopback names reach the server: a page of another site that had its
  // name resolved to 127.0.0.1 is refused.
  bool KnownHost(const httplib::Request& req) const {
    if (!options.listen.loopback) return true;
    std::string host = req.get_header_value("Host");
    std::size_t colon = host.rfind(':');
    // Host "[::1]:8080" ends in '0', so the port is cut at the last colon and leaves "[::1]"; a
    // bare "[::1]" ends in ']' and is kept whole so its inner colons are not taken for a port.
    std::string name = colon == std::string::npos || host.back() == ']' ? host : host.substr(0, colon);
    return name == "localhost" || name == "127.0.0.1" || name == "[::1]" || name == options.listen.host;
  }

  httplib::Server::HandlerResponse Guard(const httplib::Request& req, httplib::Response& res) {
    // These headers are set before any check, so refusals carry them too.
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("X-Frame-Options", "DENY");
    res.set_header("Content-Security-Policy",
                   "default-src 'self'; img-src 'self' data: blob:; style-src 'self'; script-src 'self'; "
                   "connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'");
    if (!KnownHost(req)) {
      SendError(res, Failure::Forbidden, "unknown host name '" + req.get_header_value("Host") + "'");
      return httplib::Server::HandlerResponse::Handled;
    }
    // A cookie that does not match falls through to the URL token, which is accepted only on GET
    // /.
    if (!options.token.empty() && !SameText(Cookie(req, kTokenCookie), options.token)) {
      // The token given once in the URL becomes a cookie, and leaves the address bar.
      if (req.method == "GET" && req.path == "/" && SameText(req.get_param_value("token"), options.token)) {
        // HttpOnly keeps the token from page scripts, and SameSite=Strict keeps other sites'
        // requests from carrying it.
        res.set_header("Set-Cookie",
                       std::string(kTokenCookie) + "=" + options.token + "; Path=/; HttpOnly; SameSite=Strict");
        res.set_redirect("/", 303);
        return httplib::Server::HandlerResponse::Handled;
      }
      SendError(res, Failure::Forbidden, "an access token is needed: open the address ddhost serve printed");
      // SendError set 403 from Forbidden; overwriting afterwards keeps the forbidden JSON body
      // with the 401 status. The same pattern gives 405 and 415 below.
      res.status = 401;
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.method != "GET" && req.method != "POST") {
      SendError(res, Failure::NotFound, "only GET and POST are served");
      res.status = 405;
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.method == "POST") {
      if (!OwnOrigin(req)) {
        SendError(res, Failure::Forbidden, "state changes are accepted from this server's own page only");
        return httplib::Server::HandlerResponse::Handled;
      }
      std::string type = req.get_header_value("Content-Type");
      if (!type.starts_with("application/json")) {
        SendError(res, Failure::BadInput, "a POST carries a JSON body (Content-Type: application/json)");
        res.status = 415;
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    // Unhandled lets httplib go on to match the request against the routes.
    return httplib::Server::HandlerResponse::Unhandled;
  }

  // Runs a route; its failures become the documented error JSON.
  template <typename F>
  void Api(const httplib::Request& req, httplib::Response& res, F&& route) {
    // The first matching handler wins, so ApiError keeps its own failure, EntryRefused becomes bad
    // input, and any other std::exception is reported as a device failure.
    try {
      SendJson(res, route(req));
    } catch (const ApiError& e) {
      SendError(res, e.failure(), e.what());
    } catch (const hostkit::EntryRefused& e) {
      SendError(res, Failure::BadInput, e.what());
    } catch (const hostkit::DeviceError& e) {
      SendError(res, Failure::Device, e.what());
    } catch (const std::exception& e) {
      SendError(res, Failure::Device, e.what());
    }
  }
  void Get(const char* path, std::function<Json(const httplib::Request&)> route) {
    server.Get(path, [this, route](const httplib::Request& req, httplib::Response& res) { Api(req, res, route); });
  }
  void Post(const char* path, std::function<Json(const Json& body)> route) {
    server.Post(path, [this, route](const httplib::Request& req, httplib::Response& res) {
      Api(req, res, [&](const httplib::Request& r) {
        // Parsing without exceptions yields a discarded value on malformed text; arrays and
        // scalars are refused as well, so every route receives an object.
        Json body = Json::parse(r.body, nullptr, false);
        if (body.is_discarded() || !body.is_object())
          throw ApiError(Failure::BadInput, "the request body is not a JSON object");
        return route(body);
      });
    });
  }

  Language Lang(const httplib::Request& req) { return LanguageOf(req.get_param_value("lang"), options.language); }
  // A "lang" that is not a string is treated as absent and gives the server's language, not an
  // error.
  Language Lang(const Json& body) {
    return LanguageOf(body.contains("lang") && body["lang"].is_string() ? body["lang"].get<std::string>() : "",
                      options.language);
  }

  void Routes() {
    server.set_payload_max_length(kMaxBody);
    // Each connection runs on one of these 16 threads, and an open event stream keeps its thread
    // while it waits for events.
    server.new_task_queue = [] { return new httplib::ThreadPool(16); };
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) { return Guard(req, res); });
    // Bodies a route already wrote are left alone; only empty 413 and 404 replies get JSON, and
    // other statuses keep httplib's reply.
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
      if (!res.body.empty()) return;
      if (res.status == 413) {
        SendJson(res, ErrorJson(Failure::BadInput, "the request body is too large"), 413);
      } else if (res.status == 404) {
        SendJson(res, ErrorJson(Failure::NotFound, "no such page or route"), 404);
      }
    });

    // The page's files, from the binary only: a path names one of them or nothing.
    server.Get(R"(/[A-Za-z0-9_.-]*)", [](const httplib::Request& req, httplib::Response& res) {
      std::string path = req.path == "/" ? "/index.html" : req.path;
      for (const auto& file : EmbeddedFiles()) {
        if (file.path != path) continue;
        res.set_header("Cache-Control", "no-cache");
        res.set_content(std::string(file.content), MimeType(path));
        return;
      }
      SendError(res, Failure::NotFound, "no such page or route");
    });

    Get("/api/device", [this](const httplib::Request& req) {
      Language language = Lang(req);
      WebDevice::Session session(device, kSessionWait, "reading the device identity");
      Json out = device.Identity(language);
      // The method's state comes with the identity, so a freshly loaded page sees a method that is
      // already running.
      out["method"] = method.State();
      return out;
    });
    Get("/api/status", [this](const httplib::Request& req) {
      Language language = Lang(req);
      WebDevice::Session session(device, kSessionWait, "reading the device status");
      return device.Status(language);
    });
    Get("/api/menu", [this](const httplib::Request& req) {
      Language language = Lang(req);
      std::string name = req.has_param("name") ? req.get_param_value("name") : "root_menu";
      WebDevice::Session session(device, kSessionWait, "building a menu");
      return device.Menu(name, language);
    });
    Get("/api/variable", [this](const httplib::Request& req) {
      Language language = Lang(req);
      WebDevice::Session session(device, kSessionWait, "building a variable");
      // A missing name parameter reaches Variable as an empty string.
      return device.Variable(req.get_param_value("name"), language);
    });
    Post("/api/read", [this](const Json& body) {
      Language language = Lang(body);
      // An empty list, more than 300 names or a non-array is refused before any device work.
      if (!body.contains("names") || !body["names"].is_array() || body["names"].empty() || body["names"].size() > 300)
        throw ApiError(Failure::BadInput, "\"names\" must be a list of 1 to 300 variable names");
      std::vector<std::string> names;
      for (const auto& n : body["names"]) {
        if (!n.is_string()) throw ApiError(Failure::BadInput, "\"names\" must hold texts");
        names.push_back(n.get<std::string>());
      }
      // The session is taken only after the input is checked, so bad requests never wait for the
      // device.
      WebDevice::Session session(device, kSessionWait, "reading");
      return device.Read(names, language);
    });
    Post("/api/write", [this](const Json& body) {
      Language language = Lang(body);
      std::string name = StringField(body, "name");
      std::string value = StringField(body, "value");
      WebDevice::Session session(device, kSessionWait, "writing");
      return device.Write(name, value, language);
    });

    // Configuration: the file goes through the browser, never a path on the server.
    server.Get("/api/config/save", [this](const httplib::Request& req, httplib::Response& res) {
      // Api is called directly so the handler can reach `res`; Content-Disposition is set only
      // after Save returns, so a failure comes back as plain error JSON, not a download.
      Api(req, res, [this, &res](const httplib::Request&) {
        WebDevice::Session session(device, kSessionWait, "saving the configuration");
        Json document = device.Save();
        res.set_header("Content-Disposition", "attachment; filename=\"ddhost-configuration.json\"");
        return document;
      });
    });
    auto file_text = [](const Json& body) {
      // A missing or non-string "name" becomes an empty file name; only "text" is required.
      std::string name = body.contains("name") && body["name"].is_string() ? body["name"].get<std::string>() : "";
      return std::make_pair(name, StringField(body, "text"));
    };
    Post("/api/config/compare", [this, file_text](const Json& body) {
      auto file = file_text(body);
      Language language = Lang(body);
      WebDevice::Session session(device, kSessionWait, "comparing the configuration");
      return device.Compare(file.first, file.second, language);
    });
    Post("/api/config/preview", [this, file_text](const Json& body) {
      auto file = file_text(body);
      WebDevice::Session session(device, kSessionWait, "planning a restore");
      return device.RestorePreview(file.first, file.second);
    });
    Post("/api/config/restore", [this, file_text](const Json& body) {
      auto file = file_text(body);
      Language language = Lang(body);
      // The writes the user confirmed: each {"name", "after"} as the preview gave it.
      const Json& writes = body.contains("writes") ? body["writes"] : Json();
      // A missing "writes" is null and fails the array check; an empty array passes, and each item
      // must be an object holding "name" and "after".
      bool shaped = writes.is_array();
      for (const auto& w : writes) shaped = shaped && w.is_object() && w.contains("name") && w.contains("after");
      if (!shaped)
        throw ApiError(Failure::BadInput,
                       "\"writes\" must be the preview's writes, in order, each with its \"name\" and \"after\"");
      // Rebuilt with only "name" and "after", so extra fields from the page have no effect on what
      // Restore compares.
      Json previewed = Json::array();
      for (const auto& w : writes) previewed.push_back({{"name", w["name"]}, {"after", w["after"]}});
      WebDevice::Session session(device, kSessionWait, "restoring the configuration");
      return device.Restore(file.first, file.second, previewed, language);
    });

    // The method routes take no Session here; the method job's worker holds it for the whole run.
    Get("/api/method", [this](const httplib::Request&) { return method.State(); });
    Post("/api/method/start", [this](const Json& body) { return method.Start(StringField(body, "method"), Lang(body)); });
    Post("/api/method/answer", [this](const Json& body) {
      // is_number_unsigned refuses negative, fractional and text steps.
      if (!body.contains("step") || !body["step"].is_number_unsigned())
        throw ApiError(Failure::BadInput, "\"step\" must be the number of the prompt answered");
      return method.Answer(body["step"].get<std::uint64_t>(), StringField(body, "value"));
    });
    Post("/api/method/abort", [this](const Json&) { return method.Abort(); });

    Get("/api/frames", [this](const httplib::Request& req) {
      std::size_t last = 100;
      if (req.has_param("last")) {
        std::string text = req.get_param_value("last");
        // At most four digits keeps stoul far from overflow; e.g. "9999" is clamped to 500, and
        // "0" asks for no frames.
        if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
          throw ApiError(Failure::BadInput, "\"last\" must be a number of frames");
        last = std::min<std::size_t>(std::stoul(text), kMaxFrames);
      }
      // No Session is taken: the frame log has its own mutex, so frames stay readable while a
      // method holds the device.
      return device.Frames(last);
    });
    server.Get("/api/capture.pcap", [this](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Disposition", "attachment; filename=\"ddhost-frames.pcap\"");
      res.set_header("Cache-Control", "no-store");
      res.set_content(device.Capture(), "application/vnd.tcpdump.pcap");
    });

    // The monitor's kept samples: for the chart, and as CSV.
    Get("/api/monitor", [this](const httplib::Request& req) {
      Language language = Lang(req);
      WebDevice::Session session(device, kSessionWait, "preparing the monitor");
      return monitor.History(language);
    });
    server.Get("/api/monitor.csv", [this](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Disposition", "attachment; filename=\"ddhost-monitor.csv\"");
      res.set_header("Cache-Control", "no-store");
      res.set_content(monitor.Csv(), "text/csv; charset=utf-8");
    });

    // Events for an open page, in its language: method steps, and the monitor's samples while a
    // page listens.
    server.Get("/api/events", [this](const httplib::Request& req, httplib::Response& res) {
      // This route writes a stream rather than JSON, so it does not use Api, and a bad language is
      // reported here.
      Language language;
      try {
        language = Lang(req);
      } catch (const ApiError& e) {
        SendError(res, e.failure(), e.what());
        return;
      }
      auto subscriber = events.Subscribe(language);
      // An empty subscriber means the hub is full; the busy error goes out as 503.
      if (!subscriber) {
        SendError(res, Failure::Busy, "too many pages are open on this server");
        res.status = 503;
        return;
      }
      res.set_header("Cache-Control", "no-store");
      res.set_chunked_content_provider(
          "text/event-stream",
          [this, subscriber](std::size_t offset, httplib::DataSink& sink) {
            // The first call sends a 2-second reconnect delay and the current method state, so a
            // page that reconnects starts in step.
            if (offset == 0) {
              std::string hello = "retry: 2000\nevent: method\ndata: " + method.State().dump() + "\n\n";
              if (!sink.write(hello.data(), hello.size())) return false;
            }
            // No value means the hub was closed, which ends the stream; an empty string means 15
            // seconds passed without an event and is sent as an SSE comment to keep the connection
            // open.
            auto next = events.Next(subscriber, 15s);
            if (!next) return false;
            std::string chunk = next->empty() ? std::string(": keep-alive\n\n") : *next;
            return sink.write(chunk.data(), chunk.size());
          },
          [this, subscriber](bool) { events.Unsubscribe(subscriber); });
    });
  }
};

// Routes are registered once here, before Run can start listening.
WebServer::WebServer(WebDevice& device) : impl_(std::make_unique<Impl>(device)) { impl_->Routes(); }

WebServer::~WebServer() { Stop(); }

bool WebServer::Run(const ServeOptions& options) {
  // The options are stored before binding, because Guard reads the token and listen host from them
  // on every request.
  impl_->options = options;
  impl_->monitor.Start(options.language);
  auto& server = impl_->server;
  int port = options.listen.port;
  // With port 0 httplib picks a free port and returns it; that port is written back so KnownHost
  // and the printed URL use the real one.
  if (port == 0) {
    port = server.bind_to_any_port(options.listen.host);
    if (port < 0) return false;
  } else if (!server.bind_to_port(options.listen.host, port)) {
    return false;
  }
  impl_->options.listen.port = port;
  std::string host = options.listen.host.find(':') != std::string::npos ? "[" + options.listen.host + "]" : options.listen.host;
  std::string url = "http://" + host + ":" + std::to_string(port) + "/";
  if (!options.token.empty()) url += "?token=" + options.token;
  if (options.ready) options.ready(url);
  if (impl_->stopping) return true;
  server.listen_after_bind();
  return true;
}

void WebServer::Stop() {
  // exchange makes later calls, e.g. the destructor after a signal, do nothing; events close first
  // so streams waiting in Next return before the server stops.
  if (impl_->stopping.exchange(true)) return;
  impl_->events.Close();
  impl_->method.Shutdown();
  impl_->monitor.Shutdown();
  impl_->server.stop();
}

}  // namespace ddhost::web

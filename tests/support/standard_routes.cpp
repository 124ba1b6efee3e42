// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/standard_routes.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace quorlane::testing {

namespace {

// Loads a LocalHttpServer with fixed answers for the fetch tests and builds an address that
// carries the test login. AddStandardRoutes goes through the helpers Redirect, Text and Paced for
// the repeated kinds of answer and registers the odd cases inline. Each handler runs later, when a
// request arrives, so it owns copies of its strings. The ones that build absolute addresses hold
// the server by reference and ask it for the address at that time. Bodies sent in pieces keep
// their progress in a counter made anew for each request.
void Redirect(LocalHttpServer& server, const std::string& path, std::string header, std::string target) {
  server.Get(path, [&server, header = std::move(header), target = std::move(target)](const httplib::Request&,
                                                                                     httplib::Response& res) {
    res.status = 302;
    res.set_header(header.c_str(), server.Url(target));
    res.set_content("moved", "text/plain");
  });
}

void Text(LocalHttpServer& server, const std::string& path, std::string_view body) {
  server.Get(path, [body = std::string(body)](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "text/html");
  });
}

// A chunked body of length bytes of fill, piece bytes at a time with a pause before each piece.
void Paced(LocalHttpServer& server, const std::string& path, size_t length, size_t piece, char fill,
           std::chrono::milliseconds pause) {
  server.Get(path, [length, piece, fill, pause](const httplib::Request&, httplib::Response& res) {
    // The provider is called again and again after this handler has returned, and its captures are
    // const, so the count lives behind a shared pointer that the provider keeps alive.
    auto sent = std::make_shared<size_t>(0);
    res.set_chunked_content_provider("text/html", [=](size_t, httplib::DataSink& sink) {
      // Tested before the pause, so the call that only ends the body adds no delay.
      if (*sent >= length) {
        sink.done();
        return true;
      }
      std::this_thread::sleep_for(pause);
      // The last piece is cut to what is left, so the body never grows past length.
      const std::string chunk(std::min(piece, length - *sent), fill);
      *sent += chunk.size();
      return sink.write(chunk.data(), chunk.size());  // false once the client has gone
    });
  });
}

}  // namespace

void AddStandardRoutes(LocalHttpServer& server) {
  Text(server, "/feed.xml", kFeedBody);
  Text(server, "/empty.xml", "");
  Text(server, "/china/news/", "directory");
  Text(server, "/", "root");
  Redirect(server, "/redirect.htm", "Location", "/feed.xml");
  Redirect(server, "/redirect-twice.htm", "Location", "/redirect.htm");
  Redirect(server, "/redirect-lower.htm", "location", "/feed.xml");
  // Names itself as its target, so only a limit in the client ends the chase.
  Redirect(server, "/redirect-loop.htm", "Location", "/redirect-loop.htm");
  Redirect(server, "/private-redirect.htm", "Location", "/private.xml");
  server.Get("/content-location.htm", [&server](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    // Points at a page that answers 404, so a client that takes this line for Location ends with
    // kNotFoundBody and not kFeedBody.
    res.set_header("Content-Location", server.Url("/missing.htm"));
    res.set_header("Location", server.Url("/feed.xml"));
    res.set_content("moved", "text/plain");
  });
  Text(server, "/n", "dynamic");
  Text(server, "/spaced name.htm", "spaced");
  // 24 bytes in pieces of 2 make 12 pauses of 500 ms, about 6 s in all.
  Paced(server, "/trickle.htm", kTrickleLength, 2, 't', std::chrono::milliseconds(500));
  Paced(server, "/stream.htm", kStreamLength, 2048, 's', std::chrono::milliseconds(100));
  server.Get("/private.xml", [](const httplib::Request& req, httplib::Response& res) {
    // A request without the header yields an empty string here and so falls through to the 401.
    if (req.get_header_value("Authorization") == kBasicLogin) {
      res.set_content(std::string(kPrivateBody), "text/plain");
      return;
    }
    res.status = 401;
    res.set_header("WWW-Authenticate", "Basic realm=\"feeds\"");
    res.set_content("who are you", "text/plain");
  });
  server.Get("/long-header.htm", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("X-Padding", std::string(kLongHeaderLength, 'p'));
    res.set_content("long", "text/html");
  });
  server.Get("/missing.htm", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content(std::string(kNotFoundBody), "text/html");
  });
  server.Get("/drop.htm", [](const httplib::Request&, httplib::Response& res) {
    // The full length goes out in the headers first, so the client can tell that 1000 of 100000
    // bytes is a broken body.
    res.set_content_provider(kDroppedLength, "text/html", [](size_t, size_t, httplib::DataSink& sink) {
      const std::string part(1000, 'x');
      sink.write(part.data(), part.size());
      return false;  // ends the connection in the middle of the body
    });
  });
  server.Get("/huge.htm", [](const httplib::Request&, httplib::Response& res) {
    auto sent = std::make_shared<size_t>(0);
    // Not a text type, which the server would compress for a client that offers gzip: the body
    // is to arrive at its full size, and promptly.
    res.set_chunked_content_provider("application/octet-stream", [sent](size_t, httplib::DataSink& sink) {
      // Chunks of 64 KiB divide the 33 MiB evenly: 528 of them, then the call that ends the body.
      const std::string chunk(size_t{1} << 16, 'h');
      if (*sent >= kHugeLength) {
        sink.done();
        return true;
      }
      *sent += chunk.size();
      return sink.write(chunk.data(), chunk.size());
    });
  });
  server.Get("/nul.htm", [](const httplib::Request&, httplib::Response& res) {
    std::string body(kNulBodyLength, 'a');
    // The string carries its own length, so the 4989 bytes after the NUL are sent too.
    body[kNulAt] = '\0';
    res.set_content(body, "text/html");
  });
}

// Takes a finished address and holds no server, which is what lets the target be on another one.
void AddRedirectTo(LocalHttpServer& server, const std::string& path, std::string url) {
  server.Get(path, [url = std::move(url)](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", url);
    res.set_content("moved", "text/plain");
  });
}

// Nothing is escaped, and path must begin with a slash or it would run into the port number.
std::string LoginUrl(const LocalHttpServer& server, std::string_view path) {
  return "http://" + std::string(kUserName) + ":" + std::string(kPassword) +
         "@127.0.0.1:" + std::to_string(server.Port()) + std::string(path);
}

}  // namespace quorlane::testing

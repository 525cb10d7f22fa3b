/*
 * Parses a table of URL texts and checks each field, then checks that malformed ones throw. The
 * protocol passed to the constructor counts only when the text names no scheme, and a missing port
 * comes from the protocol in force. Each accepted text is also turned back into a string, which
 * shows what the parser filled in.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Files/Networking/WebSocketURL.h"

namespace {

TEST(WebSocketURLTest, ParsesSchemesPortsAndPaths) {
  struct Case {
    const char* text;
    WebSocketURL::Protocol given;
    WebSocketURL::Protocol protocol;
    const char* host;
    int port;
    const char* path;
    const char* shown;
  };
  const Case cases[] = {
      {"wss://h", WebSocketURL::WS, WebSocketURL::WSS, "h", 443, "/", "wss://h/"},
      {"ws://h:8080", WebSocketURL::WSS, WebSocketURL::WS, "h", 8080, "/", "ws://h:8080/"},
      {"ws://h/p?q=1", WebSocketURL::WS, WebSocketURL::WS, "h", 80, "/p?q=1", "ws://h/p?q=1"},
      {"h/x", WebSocketURL::WSS, WebSocketURL::WSS, "h", 443, "/x", "wss://h/x"},
      {"h", WebSocketURL::WS, WebSocketURL::WS, "h", 80, "/", "ws://h/"},
      {"ws://h:65535", WebSocketURL::WS, WebSocketURL::WS, "h", 65535, "/", "ws://h:65535/"},
      {"wss://h:80/a", WebSocketURL::WS, WebSocketURL::WSS, "h", 80, "/a", "wss://h:80/a"},
      {"ws:///h:443//p", WebSocketURL::WS, WebSocketURL::WS, "h", 443, "//p", "ws://h:443//p"},
      {"ws://h?q", WebSocketURL::WS, WebSocketURL::WS, "h?q", 80, "/",
       "ws://h?q/"},  // the host runs to ":" or "/"
      {"ws://127.0.0.1:9/", WebSocketURL::WS, WebSocketURL::WS, "127.0.0.1", 9, "/", "ws://127.0.0.1:9/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const WebSocketURL url(c.text, c.given);
    EXPECT_EQ(url.protocol, c.protocol);
    EXPECT_EQ(url.host, c.host);
    EXPECT_EQ(url.port, c.port);
    EXPECT_EQ(url.path, c.path);
    EXPECT_EQ(url.to_string(), c.shown);
  }
}

TEST(WebSocketURLTest, RefusesMalformedTexts) {
  for (const char* text : {"ws://h:", "ws://h:65536", "ws://h:80x", "http://h", "ws://", "ws:///", "", ":80",
                           "ws://:80/", "ws://h:99999999999999999999"}) {
    SCOPED_TRACE(text);
    try {
      WebSocketURL url(text, WebSocketURL::WS);
      ADD_FAILURE() << "parsed";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), std::string("Invalid WebSocket URL '") + text + "'");
    }
  }
}

}  // namespace

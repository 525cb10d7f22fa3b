// The link between a game run as a live wallpaper ("-wallpaper") and its
// host program on the same machine: one TCP connection, pinged every ten
// seconds of runner time and made anew by the ping after it was lost. The
// game publishes its settings definition, settings and feed subscriptions
// over it; the host sends "connected", "config_update", "config_reset" and
// "subscription_data" back. Everything runs on the main thread, from
// start-up and from the last phase of the step. Failures of the link are
// console lines: the game never sees them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Files/Wallpaper/WallpaperFrames.h"

class qjSocket;

namespace Wallpaper {

constexpr const char* kDefaultHost = "localhost";
constexpr int32_t kDefaultPort = 38183;
constexpr int64_t kPingIntervalMicroseconds = 10000000;
// Bytes taken from the socket by one read.
constexpr int32_t kReadSize = 65536;
// The environment setting that moves the link to another port (tests run
// hosts side by side); unset or not a port 1..65535 keeps kDefaultPort.
constexpr const char* kPortSetting = "RUNNER_WALLPAPER_PORT";
// The exact ping payload: 16 bytes, one space after the colon.
constexpr const char* kPingPayload = "{\"type\": \"ping\"}";

class NetworkManager {
 public:
  NetworkManager();
  ~NetworkManager();
  NetworkManager(const NetworkManager&) = delete;
  NetworkManager& operator=(const NetworkManager&) = delete;

  // A new link with the default host, the port setting and no socket (not
  // stored as the program's link).
  static NetworkManager* Create();

  // Starts a connection when the link has none; a failure is logged and
  // leaves none.
  void InitSocket();
  // One message: the bytes written (prefix included), or -1 without a
  // socket or when the write failed (logged).
  int Send(const uint8_t* payload, int length);
  int Send(const std::string& payload);
  // Pings (connecting first) once the interval has passed since the last
  // attempt; a failed write drops the socket.
  void SendPing();
  // The step's work: ping, then read and handle every complete message.
  void Process();
  // Parses one payload and acts on it; a payload that is not a JSON object
  // is dropped with a console line.
  void HandleMessage(const std::string& text);

  bool HasSocket() const { return m_socket != nullptr; }
  // Closes and frees the socket and forgets the bytes of an unfinished
  // message; the next ping connects anew.
  void DropSocket();

  std::string host = kDefaultHost;
  int32_t port = kDefaultPort;
  int64_t lastPingTime = 0;
  int64_t pingInterval = kPingIntervalMicroseconds;

 private:
  // Starts a connection to the next address not tried yet; false (logged,
  // no socket) when none is left.
  bool ConnectNext();
  void ReadMessages();

  std::unique_ptr<qjSocket> m_socket;
  std::vector<std::string> m_addresses;  // of the host, for this attempt
  size_t m_nextAddress = 0;
  FrameReader m_reader;
};

// The program's link, or null outside the wallpaper mode.
NetworkManager* GetNetworkManager();
// Start-up with "-wallpaper": makes, connects and stores the link and
// installs the step's wallpaper phase.
void InitNetworkManager();
// Frees the link and empties the step's wallpaper phase (shutdown, tests).
void Link_Reset();
// The port the link uses: the port setting when it holds a valid port.
int32_t ConfiguredPort();

}  // namespace Wallpaper

// A live-wallpaper host for tests, written from the wire format alone (a
// signed 32-bit little-endian length, then that many bytes of JSON): it
// shares no code with the runner's link. One connection at a time; a new
// one replaces the old, as a host that restarts would see it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wallpaper_host {

class Host {
 public:
  // port 0 takes a free port (Port() tells which).
  explicit Host(int port = 0);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Listens on 127.0.0.1 (again, after Stop); false when the port is taken.
  bool Start();
  // Closes the connection and stops listening, as a host that was killed.
  void Stop();
  int Port() const { return m_port; }

  // Accepts and reads what waits, for up to waitMs milliseconds or until
  // `count` messages in all have been received.
  void Pump(int waitMs = 0);
  bool WaitForMessages(size_t count, int waitMs = 3000);
  bool WaitForConnection(int connections, int waitMs = 3000);

  // Payloads received, in order, since the start or the last Take.
  const std::vector<std::string>& Received() const { return m_received; }
  std::vector<std::string> Take();
  // The exact bytes of every frame received (prefix included).
  const std::vector<std::vector<uint8_t>>& Frames() const { return m_frames; }
  // Connections accepted so far.
  int Connections() const { return m_connections; }
  bool Connected() const { return m_client >= 0; }
  // A framing fault of the runner's stream ("" while none).
  const std::string& Fault() const { return m_fault; }

  static std::vector<uint8_t> Frame(const std::string& payload);
  // Writes bytes as they are (one write); false without a connection.
  bool SendRaw(const std::vector<uint8_t>& bytes);
  bool Send(const std::string& payload) { return SendRaw(Frame(payload)); }
  // Several messages in one write.
  bool SendJoined(const std::vector<std::string>& payloads);
  void CloseConnection();
  // Closes with a reset: the runner's next write fails at once.
  void ResetConnection();

 private:
  void Accept();
  void Read();

  int m_port;
  int m_listener = -1;
  int m_client = -1;
  int m_connections = 0;
  std::vector<uint8_t> m_pending;
  std::vector<std::string> m_received;
  std::vector<std::vector<uint8_t>> m_frames;
  std::string m_fault;
};

}  // namespace wallpaper_host

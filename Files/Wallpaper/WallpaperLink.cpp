/*
 * Keeps one framed JSON connection to the host going and turns its messages into calls of the
 * config functions. InitNetworkManager connects and hooks ProcessLink into the step; from then on
 * a step pings when due, moves a pending connection along, flushes unsent bytes and then reads. A
 * null m_socket means there is no connection, and a failed connection or ping ends there so that a
 * later ping starts again. Handling a message can remove the socket, so the read loop checks it
 * again afterwards.
 */
#include "Files/Wallpaper/WallpaperLink.h"

#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/Setting.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Json/JsonDecode.h"
#include "Files/Networking/NetworkingPass.h"
#include "Files/Networking/Sockets/qjSocket.h"
#include "Files/Step/StepHooks.h"
#include "Files/Wallpaper/WallpaperConfig.h"
#include "Platform/Timing.h"

namespace Wallpaper {

namespace {

std::unique_ptr<NetworkManager> s_manager;

// Every address the host name stands for, as numeric text, in the
// resolver's order ("localhost" may be ::1 and 127.0.0.1, and a host
// listens on one of them).
std::vector<std::string> AddressesOf(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Limiting the answers to stream sockets avoids one entry for each socket type; the loop below
  // drops repeats that remain.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* answers = nullptr;
  std::vector<std::string> addresses;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &answers) != 0) return addresses;
  for (const addrinfo* answer = answers; answer != nullptr; answer = answer->ai_next) {
    char text[NI_MAXHOST];
    if (getnameinfo(answer->ai_addr, answer->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0)
      continue;
    bool seen = false;
    for (const std::string& known : addresses) seen = seen || known == text;
    if (!seen) addresses.emplace_back(text);
  }
  freeaddrinfo(answers);
  return addresses;
}

void ProcessLink() {
  if (s_manager != nullptr) s_manager->Process();
}

}  // namespace

int32_t ConfiguredPort() {
  const char* text = std::getenv(kPortSetting);
  if (text == nullptr || *text == '\0') return kDefaultPort;
  char* end = nullptr;
  const long port = std::strtol(text, &end, 10);
  // Text without digits, or with something after them, leaves end on a character, so "80x" is
  // refused; a number too large for long is clamped by strtol and fails the range test.
  if (*end != '\0' || port < 1 || port > 65535) {
    dbg_csol->Output("%s=%s is not a port; the wallpaper link uses %d\n", kPortSetting, text, kDefaultPort);
    return kDefaultPort;
  }
  return static_cast<int32_t>(port);
}

NetworkManager::NetworkManager() : port(ConfiguredPort()) {}

// Defined here, where qjSocket is a complete type, because the header only declares it and the
// unique_ptr has to delete it.
NetworkManager::~NetworkManager() = default;

NetworkManager* NetworkManager::Create() { return new NetworkManager(); }

bool NetworkManager::ConnectNext() {
  int result = -1;
  int error = 0;
  while (m_nextAddress < m_addresses.size()) {
    const std::string& address = m_addresses[m_nextAddress++];
    if (m_socket->sock < 0 && m_socket->CreateSocket() < 0) break;
    Setting<bool> async(g_network_async_connect, true);
    result = m_socket->Connect(address.c_str(), port);
    // errno is saved at once, before later calls can change it.
    error = errno;
    // Success may mean only that the attempt is under way; Process watches m_bSocketConnecting and
    // returns to this method if the attempt fails.
    if (result >= 0) return true;
  }
  dbg_csol->Output("Error connecting socket to %s:%i. Error code: %i, errno: %i!\n", host.c_str(), port,
                   result, error);
  m_socket.reset();
  return false;
}

void NetworkManager::InitSocket() {
  if (m_socket != nullptr) return;
  NetworkStartupOnce();
  m_socket = std::make_unique<qjSocket>(eSocketType_tcp);
  m_socket->AllocateBuffer(kReadSize);
  const int created = m_socket->CreateSocket();
  if (created < 0) {
    dbg_csol->Output("Error initializing socket. Error code: %i!\n", created);
    m_socket.reset();
    return;
  }
  dbg_csol->Output("Connecting to %s:%i...\n", host.c_str(), port);
  m_addresses = AddressesOf(host);
  m_nextAddress = 0;
  ConnectNext();
}

int NetworkManager::Send(const uint8_t* payload, int length) {
  if (m_socket == nullptr) return -1;
  if (length < 0) return -1;
  return Send(std::string(reinterpret_cast<const char*>(payload), static_cast<size_t>(length)));
}

int NetworkManager::Send(const std::string& payload) {
  if (m_socket == nullptr) return -1;
  // The host refuses longer messages as this link does; a message it cannot
  // read would only end the connection.
  if (payload.size() > static_cast<size_t>(kMaxMessageLength)) {
    dbg_csol->Output("Error sending packet. A message of %zu bytes is over the %i-byte limit!\n",
                     payload.size(), kMaxMessageLength);
    return -1;
  }
  const std::vector<uint8_t> framed = FrameMessage(payload);
  const int result = m_socket->Write(framed.data(), static_cast<int>(framed.size()));
  if (result < 0) dbg_csol->Output("Error sending packet. Error code: %i!\n", result);
  return result;
}

void NetworkManager::SendPing() {
  const int64_t now = Timing_Time();
  if (now - lastPingTime < pingInterval) return;
  // Set before the attempt, so a failed connection is tried again after a full interval and not on
  // every step.
  lastPingTime = now;
  InitSocket();
  if (m_socket == nullptr) return;
  if (Send(kPingPayload) < 0) DropSocket();
}

void NetworkManager::DropSocket() {
  m_socket.reset();
  m_reader.Clear();
}

void NetworkManager::Process() {
  SendPing();
  if (m_socket == nullptr) return;
  if (m_socket->m_bSocketConnecting) {
    const int state = m_socket->ProcessBackgroundConnect();
    if (state == 0) return;
    if (state < 0) {
      // Refused at this address: the host may listen at another one.
      m_socket->Close();
      m_reader.Clear();
      // ConnectNext frees the socket when no address is left, so m_socket is null after a false
      // result.
      if (!ConnectNext()) return;
      if (m_socket->m_bSocketConnecting && m_socket->ProcessBackgroundConnect() <= 0) return;
    }
    m_socket->m_bSocketConnecting = false;
  }
  // Messages sent while the connection was being made wait in the socket.
  if (!m_socket->FlushUnsent()) {
    dbg_csol->Output("Error sending packet. The host is gone!\n");
    DropSocket();
    return;
  }
  ReadMessages();
}

void NetworkManager::ReadMessages() {
  // A closed connection may have no bytes to peek at, so HungUp lets the read below run and report
  // the end with 0.
  if (m_socket->Peek() <= 0 && !m_socket->HungUp()) return;
  uint8_t* buffer = m_socket->m_pReceiveBuffer;
  std::string payload;
  for (;;) {
    const int read = m_socket->Read(buffer, kReadSize, 0);
    dbg_csol->Output("NetworkManager::Process, read %i bytes.\n", read);
    if (read == 0) {
      // The host closed its side: the next ping connects anew.
      dbg_csol->Output("NetworkManager::Process, the host closed the connection.\n");
      DropSocket();
      return;
    }
    // Nothing more is read in this step; the bytes of an unfinished message stay in m_reader for a
    // later one.
    if (read < 0) return;
    m_reader.Append(buffer, static_cast<size_t>(read));
    int32_t badLength = 0;
    for (;;) {
      const FrameReader::Result result = m_reader.Next(payload, badLength);
      if (result == FrameReader::Result::NeedMore) break;
      if (result == FrameReader::Result::BadLength) {
        dbg_csol->Output(
            "NetworkManager::Process, message length %i is outside 0 to %i; dropping the connection.\n",
            badLength, kMaxMessageLength);
        DropSocket();
        return;
      }
      dbg_csol->Output("NetworkManager::Process, processing message of %i bytes: %s.\n",
                       static_cast<int>(payload.size()), payload.c_str());
      HandleMessage(payload);
      // A message's events may have ended the link.
      if (m_socket == nullptr) return;
    }
  }
}

void NetworkManager::HandleMessage(const std::string& text) {
  RValue parsed;
  RValue_SetUndefined(&parsed);
  if (!JsonParse(&parsed, text.c_str())) {
    FREE_RValue(&parsed);
    dbg_csol->Output("JSON parse error of packet.\n");
    return;
  }
  if (parsed.Kind() != VALUE_OBJECT || parsed.pObj == nullptr) {
    FREE_RValue(&parsed);
    dbg_csol->Output("Unsupported structure of packet.\n");
    return;
  }
  const RValue* type = parsed.pObj->FindValue("type");
  const RValue* value = parsed.pObj->FindValue("value");
  if (value != nullptr && value->Kind() == VALUE_UNSET) value = nullptr;
  const char* name = type != nullptr && type->Kind() == VALUE_STRING ? RValue_StringText(type) : nullptr;
  // The value is copied out first: a handler may run events that collect.
  RValue held;
  RValue_SetUndefined(&held);
  if (value != nullptr) COPY_RValue(&held, value);
  // A missing or non-string type becomes the empty text, which matches no branch, so the message
  // is ignored.
  const std::string kind = name != nullptr ? name : "";
  FREE_RValue(&parsed);
  const ErrorSink sink = ErrorSink::Console;
  // From here value points into the object just released and must not be read; it only tells
  // whether the field was present, while held carries its content.
  if (kind == "config_update") {
    if (value != nullptr) WallpaperUpdateConfig(held, sink);
  } else if (kind == "config_reset") {
    WallpaperResetConfig(sink);
  } else if (kind == "connected") {
    // The update comes before the sends, so the config sent is the one that stands after it.
    if (value != nullptr) WallpaperUpdateConfig(held, sink);
    WallpaperSendCurrentConfigDefinition();
    WallpaperSendCurrentConfig();
    WallpaperSendCurrentSubscriptions();
  } else if (kind == "subscription_data") {
    if (value != nullptr) WallpaperUpdateSubscriptionData(held, sink);
  }
  FREE_RValue(&held);
}

NetworkManager* GetNetworkManager() { return s_manager.get(); }

void InitNetworkManager() {
  // A second call keeps the existing link and its connection.
  if (s_manager != nullptr) return;
  s_manager.reset(NetworkManager::Create());
  s_manager->InitSocket();
  Step_Hooks().wallpaper = ProcessLink;
}

void Link_Reset() {
  s_manager.reset();
  Step_Hooks().wallpaper = nullptr;
}

}  // namespace Wallpaper

// The network built-ins: registration, the errors they raise, what a bad id
// or size does, and name resolution.
#include <string>
#include <vector>

#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Code/RefTypes.h"
#include "Files/Function/Networking/NetworkBuiltins.h"
#include "Files/Networking/NetworkingPass.h"
#include "Files/Networking/SocketPool.h"
#include "Files/Networking/Sockets/qjSocket.h"
#include "Files/Networking/qjServer.h"
#include "Files/Step/StepHooks.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/Files/Function/Common/NameListSupport.h"
#include "tests/common/ConsoleCapture.h"

namespace {

// Drives the network built-ins by name, as a script would, and checks the returned value, the
// raised error text or the console line. The fixture registers the group before a test and shuts
// it down afterwards, with the loopback bind setting switched on in between. An id returned by a
// create call is also an index into g_SocketPool, which lets a test look at the server or socket
// behind it. The connect mode and timeout are plain globals that outlast a test, so TearDown has
// to restore them.
RValue Buffer(int index) {
  RValue value;
  RValue_SetRef(&value, REFTYPE_BUFFER, index);
  return value;
}

class NetworkBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    qjSocket::SetLoopbackBindForTest(true);
    HttpMutex_Create();
    InitNetworkingFunctions();
  }
  // Networking is shut down before the buffer table is emptied, and the base fixture goes last
  // because SetUp brought it up first. The connect mode needs the reset:
  // StartedConnectsLeaveTheConnectModeAsItWas ends with it set to true, and a later test would
  // inherit that.
  void TearDown() override {
    QuitNetworkingFunctions();
    HttpRequests_Clear(true);
    BufferTable_Reset();
    qjSocket::SetLoopbackBindForTest(false);
    g_network_async_connect = false;
    g_network_connect_timeout = kDefaultNetworkConnectTimeoutMs;
    Step_ResetHooks();
    BuiltinTest::TearDown();
  }
  std::string ErrorOfCall(const char* name, std::vector<RValue> args) {
    return ErrorOf([&] { Call(name, args); });
  }
};

TEST_F(NetworkBuiltins, RegistersTheListedNamesInOrderAndInstallsThePass) {
  // SetUp has already registered the group, so the table and the step hook are cleared first.
  // Otherwise the comparison would not see exactly one registration, and the hook could be left
  // over from SetUp.
  FINALIZE_Code_Function();
  Step_ResetHooks();
  InitNetworkingFunctions();
  EXPECT_EQ(RegisteredNames(), ReadNameList("networking_names.txt"));
  EXPECT_EQ(Step_Hooks().networking, &ProcessNetworking);
}

TEST_F(NetworkBuiltins, ErrorsTheyRaise) {
  const int buffer = CreateBuffer(16, eBuffer_Format_Fixed, 1);
  // A live type 0 socket lets the network_send_raw rows get past the socket lookup and fail on
  // their options instead.
  const int socket = static_cast<int>(Real("network_create_socket", {0}));
  struct Case {
    const char* name;
    std::vector<RValue> args;
    std::string error;
  };
  // Values sit just outside what is accepted where there is a range: 0 and 1015 clients. For
  // network_send_raw, option 3 is the binary and text options together, 4 is neither, and 2 is
  // text alone, which this socket cannot take because it is not a WebSocket.
  const Case cases[] = {
      {"network_create_server",
       {Number(0), Number(0), Number(1015)},
       "Maximum number of clients for server must be less than 1014 on this platform"},
      {"network_create_server",
       {Number(0), Number(0), Number(0)},
       "Maximum number of clients for server cannot be less than 1"},
      {"network_create_server", {Number(7), Number(0), Number(4)}, "Error: WSS not yet implemented"},
      {"network_create_server", {Number(2), Number(0), Number(4)}, "Error: Bluetooth not yet implemented"},
      {"network_create_socket", {Number(2)}, "Error: Bluetooth not yet implemented"},
      {"network_send_raw",
       {Number(socket), Buffer(buffer), Number(4), Number(3)},
       "network_send_raw() - Invalid combined use of network_send_binary and network_send_text"},
      {"network_send_raw",
       {Number(socket), Buffer(buffer), Number(4), Number(4)},
       "network_send_raw() - Invalid 'options' parameter"},
      {"network_send_raw",
       {Number(socket), Buffer(buffer), Number(4), Number(2)},
       "network_send_raw() - Invalid use of network_send_text option with non-WebSocket socket"},
      {"network_connect", {Number(-1), Text("127.0.0.1"), Number(80)}, "Illegal socket index"},
      {"network_connect", {Number(1024), Text("127.0.0.1"), Number(80)}, "Illegal socket index"},
      {"network_connect_raw", {Number(900), Text("127.0.0.1"), Number(80)}, "Illegal socket index"},
      {"network_connect", {Number(socket), Text("127.0.0.1")}, "Illegal argument count"},
      {"network_set_config", {Number(12), Number(socket)}, "network_set_config : unknown parameter"},
  };
  for (const Case& c : cases) {
    // The inner parentheses matter: " -> " has to join the std::string first, since adding two
    // character pointers does not compile.
    SCOPED_TRACE(c.name + (" -> " + c.error));
    EXPECT_EQ(ErrorOfCall(c.name, c.args), c.error);
  }
}

TEST_F(NetworkBuiltins, AServerOf1014ClientsIsMadeAndConfigRefusesServersWhereASocketIsNeeded) {
  const int server = static_cast<int>(Real("network_create_server", {0, 0, 1014}));
  // The id indexes the pool on the next line, so a negative result must end the test here.
  ASSERT_GE(server, 0);
  EXPECT_EQ(g_SocketPool[server].server->m_MaxClients, 1014);
  // Servers and sockets share one id space, so a server id is a valid index here and has to be
  // refused by what the slot holds.
  EXPECT_EQ(ErrorOfCall("network_set_config", {Number(2), Number(server)}),
            "unable to enable reliable UDP on a server it must be a socket");
  EXPECT_EQ(ErrorOfCall("network_set_config", {Number(5), Number(server), Text("chat")}),
            "unable to set WS Protocol on a server it must be a socket");
  Call("network_destroy", {Number(server)});
  // The slot itself stays in the pool after the destroy and can still be read; inUse is what marks
  // it as free.
  EXPECT_FALSE(g_SocketPool[server].inUse);
}

TEST_F(NetworkBuiltins, ASendLargerThanItsBufferSendsNothing) {
  // The capture has to exist before the calls whose lines it collects. Its text builds up over the
  // loop, but no row can match another row's line because each line starts with its own function
  // name.
  runner_test::ConsoleCapture console;
  const int buffer = CreateBuffer(8, eBuffer_Format_Fixed, 1);
  const int udp = static_cast<int>(Real("network_create_socket", {1}));
  const int tcp = static_cast<int>(Real("network_create_socket", {0}));
  struct Case {
    const char* name;
    std::vector<RValue> args;
    const char* line;
  };
  // The buffer holds 8 bytes, so 9 is the first size too large; -1 covers the lower side and
  // 100000 a size far beyond the end.
  const Case cases[] = {
      {"network_send_udp_raw",
       {Number(udp), Text("127.0.0.1"), Number(9), Buffer(buffer), Number(9)},
       "network_send_udp_raw - size 9 is outside the buffer's 8 bytes, nothing sent"},
      {"network_send_udp",
       {Number(udp), Text("127.0.0.1"), Number(9), Buffer(buffer), Number(-1)},
       "network_send_udp - size -1 is outside the buffer's 8 bytes, nothing sent"},
      {"network_send_packet",
       {Number(tcp), Buffer(buffer), Number(9)},
       "network_send_packet - size 9 is outside the buffer's 8 bytes, nothing sent"},
      {"network_send_raw",
       {Number(tcp), Buffer(buffer), Number(100000)},
       "network_send_raw - size 100000 is outside the buffer's 8 bytes, nothing sent"},
      {"network_send_broadcast",
       {Number(udp), Number(9), Buffer(buffer), Number(9)},
       "network_send_broadcast - size 9 is outside the buffer's 8 bytes, nothing sent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Call(c.name, c.args).val, -1);
    EXPECT_TRUE(console.Has(c.line)) << console.Text();
  }
  // Size 4 fits the 8 bytes, so this -1 comes from the unknown socket id and not from the size
  // check.
  EXPECT_EQ(Call("network_send_packet", {Number(999), Buffer(buffer), Number(4)}).val, -1);
}

TEST_F(NetworkBuiltins, StartedConnectsLeaveTheConnectModeAsItWas) {
  const int server = static_cast<int>(Real("network_create_server", {0, 0, 4}));
  // The server was created with port 0, so the port to connect to is read back from its listening
  // socket.
  const int port = g_SocketPool[server].server->m_pListenSocket->m_port;
  for (const bool mode : {false, true}) {
    SCOPED_TRACE(mode ? "option 1 on" : "option 1 off");
    g_network_async_connect = mode;
    // Two modes times two names make four connects, each on a new socket, which matches the
    // server's limit of 4 clients.
    for (const char* name : {"network_connect_async", "network_connect_raw_async"}) {
      const int socket = static_cast<int>(Real("network_create_socket", {0}));
      EXPECT_EQ(Call(name, {Number(socket), Text("127.0.0.1"), Number(port)}).val, socket) << name;
      // An async variant must not leave its own mode behind in the global: with option 1 off it
      // has to read false again after the call, and with it on, true.
      EXPECT_EQ(g_network_async_connect, mode) << name;
      EXPECT_TRUE(g_SocketPool[socket].socket->m_bSocketConnecting) << name;
    }
  }
}

TEST_F(NetworkBuiltins, ResolvingLocalhostGivesTheLoopbackAddress) {
  const RValue& result = Call("network_resolve", {Text("localhost")});
  // The text is read from the value next, which makes sense for a string result alone, hence the
  // fatal check.
  ASSERT_EQ(result.Kind(), VALUE_STRING);
  EXPECT_STREQ(RValue_StringText(&result), "127.0.0.1");
}

}  // namespace

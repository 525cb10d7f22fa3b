// The link against the test host over loopback, on the runner's clock: the
// ping's time and bytes, connecting and reconnecting, reading messages
// however the host's writes split or join them, and what bad input does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/Files/Wallpaper/WallpaperTestSupport.h"

namespace {

using namespace wallpaper_test;

// The runner's clock counts in microseconds.
constexpr int64_t kSecond = 1000000;
const std::string kPing = "{\"type\": \"ping\"}";

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa".
size_t Count(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

class WallpaperLink : public WallpaperFixture {
 protected:
  // The link made and connected, with settings {a: 2} defined.
  void Connect() {
    Wallpaper::InitNetworkManager();
    ASSERT_TRUE(m_host.WaitForConnection(1));
    RValue definition = Parse(R"([{"name":"a","value":2}])");
    Wallpaper::WallpaperSetConfig(definition);
    FREE_RValue(&definition);
    // Defining the settings sends the definition and the values. Both are taken away here so that
    // a test counts its own messages from zero.
    ASSERT_TRUE(m_host.WaitForMessages(2));
    m_host.Take();
  }
};

TEST_F(WallpaperLink, TheFirstPingLeavesAtTenSecondsOfRunnerTimeAsItsExactBytes) {
  Wallpaper::InitNetworkManager();
  ASSERT_NE(Step_Hooks().wallpaper, nullptr) << "the wallpaper phase is installed";
  ASSERT_TRUE(m_host.WaitForConnection(1)) << m_console.Text();
  // Stops one microsecond short of the ten seconds, so the single step after it must bring the
  // ping.
  StepUntil(10 * kSecond - 1);
  EXPECT_TRUE(m_host.Received().empty()) << "no ping before ten seconds";
  Step();
  // Frames() keeps the length prefix, which Received() leaves out, so the exact bytes can be
  // compared.
  ASSERT_EQ(m_host.Frames().size(), 1u);
  std::vector<uint8_t> expected = {16, 0, 0, 0};
  expected.insert(expected.end(), kPing.begin(), kPing.end());
  EXPECT_EQ(m_host.Frames()[0], expected);
  // The checks stand one step on either side of twenty seconds, which pins the second ping to that
  // moment.
  StepUntil(20 * kSecond - kStepMicroseconds);
  EXPECT_EQ(m_host.Received().size(), 1u);
  StepUntil(20 * kSecond + kStepMicroseconds);
  EXPECT_EQ(m_host.Received().size(), 2u) << "one ping every ten seconds";
}

TEST_F(WallpaperLink, WithoutAHostTheRunnerLogsEachAttemptAndRetriesEveryTenSeconds) {
  m_host.Stop();  // its port is now free and nobody listens
  Wallpaper::InitNetworkManager();
  const std::string connecting = "Connecting to localhost:" + std::to_string(m_host.Port()) + "...\n";
  const std::string refused = "Error connecting socket to localhost:" + std::to_string(m_host.Port()) + ".";
  // A refusal shows at the connect or, once the connect has started, at the
  // ping's write.
  const auto failures = [&] {
    // Counts both forms of failure together, since either one may report the same failed attempt.
    return Count(m_console.Text(), refused) + Count(m_console.Text(), "Error sending packet.");
  };
  EXPECT_EQ(Count(m_console.Text(), connecting), 1u) << m_console.Text();
  // The refusal may not have shown yet right after the connect, so none or one is accepted here.
  // After the next step it must be exactly one.
  EXPECT_LE(failures(), 1u);
  Step();
  EXPECT_EQ(failures(), 1u) << m_console.Text();
  StepUntil(10 * kSecond - 1);
  EXPECT_EQ(Count(m_console.Text(), connecting), 1u) << "no attempt between pings";
  Step();
  EXPECT_EQ(Count(m_console.Text(), connecting), 2u);
  EXPECT_EQ(failures(), 2u);
  StepUntil(20 * kSecond);
  Step();
  EXPECT_EQ(failures(), 3u);
  // The host comes up: the next ping connects and is its first message.
  ASSERT_TRUE(m_host.Start());
  StepUntil(30 * kSecond);
  Step();  // a ping written while the connect completes leaves with the next step
  ASSERT_TRUE(m_host.WaitForMessages(1));
  // Earlier attempts found nobody listening, so this is the first connection the host has seen.
  EXPECT_EQ(m_host.Connections(), 1);
  EXPECT_EQ(m_host.Received(), std::vector<std::string>{kPing});
}

TEST_F(WallpaperLink, MessagesAreHandledInOrderWhetherJoinedOrSplitAcrossSteps) {
  Connect();
  // Joined: the update is applied before "connected" sends the settings.
  ASSERT_TRUE(m_host.SendJoined({R"({"type":"config_update","value":{"a":5}})", R"({"type":"connected"})"}));
  // Lets the host's bytes cross the loopback before the runner's step reads them.
  m_host.Pump(20);
  Step();
  ASSERT_TRUE(m_host.WaitForMessages(2));
  // The definition still says 2.0 while the values say 5.0, because an update changes the values
  // and leaves the definition alone.
  EXPECT_EQ(m_host.Take(),
            (std::vector<std::string>{R"({"type":"config_definition","value":[{"name":"a","value":2.0}]})",
                                      R"({"type":"config","value":{"a":5.0}})"}));
  // Split into three reads, one step apart: handled once, when complete.
  const std::vector<uint8_t> whole =
      wallpaper_host::Host::Frame(R"({"type":"config_update","value":{"a":7}})");
  const std::vector<std::vector<uint8_t>> pieces = {{whole.begin(), whole.begin() + 2},
                                                    {whole.begin() + 2, whole.begin() + 20},
                                                    {whole.begin() + 20, whole.end()}};
  // The cuts at 2 and 20 fall inside the length prefix and inside the payload. The value has to
  // stay 5 after the first two pieces and become 7 with the third.
  for (size_t i = 0; i < pieces.size(); ++i) {
    ASSERT_TRUE(m_host.SendRaw(pieces[i]));
    m_host.Pump(20);
    Step();
    RValue values = ConfigValues();
    EXPECT_EQ(NumberAt(values, "a"), i + 1 < pieces.size() ? 5 : 7) << "after piece " << i;
    FREE_RValue(&values);
  }
  EXPECT_TRUE(m_host.Connected()) << "the stream stays in step";
}

TEST_F(WallpaperLink, ConnectedSendsWhatExistsAndChangesNothing) {
  struct Case {
    const char* name;
    bool config, subscriptions;
    size_t messages;
  };
  const Case cases[] = {
      {"nothing declared", false, false, 0},
      {"settings only", true, false, 2},
      {"settings and subscriptions", true, true, 3},
  };
  Wallpaper::InitNetworkManager();
  ASSERT_TRUE(m_host.WaitForConnection(1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one connection, so what the previous case declared is cleared first.
    Wallpaper::Config_Reset();
    if (c.config) {
      RValue definition = Parse(R"([{"name":"a","value":2}])");
      Wallpaper::WallpaperSetConfig(definition);
      FREE_RValue(&definition);
    }
    if (c.subscriptions) {
      RValue names = Parse(R"(["news"])");
      Wallpaper::WallpaperSetSubscriptions(names);
      FREE_RValue(&names);
    }
    // Declaring settings sends messages of its own. They are collected and thrown away, so what is
    // counted below is the answer to "connected" alone.
    m_host.Pump(30);
    m_host.Take();
    ASSERT_TRUE(m_host.Send(R"({"type":"connected"})"));
    m_host.Pump(20);
    Step();
    // Also needed when no message is expected, to give an unwanted one time to turn up.
    m_host.Pump(50);
    const std::vector<std::string> got = m_host.Take();
    EXPECT_EQ(got.size(), c.messages);
    if (c.subscriptions && got.size() == 3) {
      EXPECT_EQ(got[2].find(R"({"type":"subscriptions")"), 0u);
    }
    RValue values = ConfigValues();
    if (c.config) {
      EXPECT_EQ(NumberAt(values, "a"), 2) << "unchanged";
    }
    FREE_RValue(&values);
  }
  // "connected" with a value applies it first.
  ASSERT_TRUE(m_host.Send(R"({"type":"connected","value":{"a":4}})"));
  // The settings of the last case are still declared with a as 2, so the value sent along has
  // something to replace.
  m_host.Pump(20);
  Step();
  RValue values = ConfigValues();
  EXPECT_EQ(NumberAt(values, "a"), 4);
  FREE_RValue(&values);
}

TEST_F(WallpaperLink, AFailedPingWriteDropsTheSocketAndTheNextPingReconnects) {
  Connect();
  m_host.ResetConnection();
  // Straight to the ping: its write meets the reset connection.
  m_clock.Advance(10 * kSecond);
  // A whole step could read from the socket first and notice the reset there. Calling the phase
  // directly makes the write the place where it shows.
  Step_Hooks().wallpaper();
  EXPECT_TRUE(m_console.Has("Error sending packet. Error code: -1!\n")) << m_console.Text();
  ASSERT_NE(Wallpaper::GetNetworkManager(), nullptr);
  // The manager stays and only its socket is gone, so the next ping can open a new one.
  EXPECT_FALSE(Wallpaper::GetNetworkManager()->HasSocket());
  // No new connection is tried before the next ping is due at twenty seconds.
  StepUntil(20 * kSecond - kStepMicroseconds);
  EXPECT_EQ(m_host.Connections(), 1);
  StepUntil(20 * kSecond + kStepMicroseconds);
  ASSERT_TRUE(m_host.WaitForMessages(1));
  EXPECT_EQ(m_host.Connections(), 2);
  EXPECT_EQ(m_host.Received(), std::vector<std::string>{kPing});
}

TEST_F(WallpaperLink, AHostKilledAndStartedAgainIsReconnectedWithinOneInterval) {
  Connect();
  StepUntil(3 * kSecond);
  m_host.Stop();
  Step();  // the runner sees the closed connection
  ASSERT_TRUE(m_host.Start());
  // The host was stopped at three seconds. One full ping interval plus a step later, at whatever
  // point in the interval it stopped, a ping must have come round.
  StepUntil(3 * kSecond + 10 * kSecond + kStepMicroseconds);
  ASSERT_TRUE(m_host.WaitForMessages(1)) << m_console.Text();
  EXPECT_EQ(m_host.Connections(), 2);
  EXPECT_EQ(m_host.Received(), std::vector<std::string>{kPing});
}

TEST_F(WallpaperLink, BadInputFromTheHostIsLoggedAndDropped) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::string line;
    bool connectionDropped;
  };
  // Adds a correct length prefix, so these cases get past the stream reader and fail, if at all,
  // on their content. The last two cases are raw bytes with a bad prefix: 01 00 00 01 is 16777217,
  // one above the limit.
  auto framed = [](const std::string& text) { return wallpaper_host::Host::Frame(text); };
  const Case cases[] = {
      {framed("not json"), "JSON parse error of packet.\n", false},
      {framed("[1,2]"), "Unsupported structure of packet.\n", false},
      {framed("\"text\""), "Unsupported structure of packet.\n", false},
      {framed(R"({"type":"config_update","value":5})"),
       "Error in LiveWallpaper config update. Expected object as argument.\n", false},
      {framed(R"({"type":"subscription_data","value":[1]})"), "", false},  // no subscriptions: ignored
      {framed(R"({"value":{"a":9}})"), "", false},                         // no type: ignored
      {framed(R"({"type":7,"value":{"a":9}})"), "", false},
      {framed(R"({"type":"unknown","value":{"a":9}})"), "", false},
      {{0xFF, 0xFF, 0xFF, 0xFF, '{', '}'}, "message length -1 is outside 0 to 16777216", true},
      {{0x01, 0x00, 0x00, 0x01}, "message length 16777217 is outside 0 to 16777216", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A bad length costs the connection, since the start of the next message can no longer be
    // found. The case after it therefore needs a new link and fresh settings.
    if (!m_host.Connected()) {
      Wallpaper::Link_Reset();
      Wallpaper::Config_Reset();
      // A failed ASSERT inside Connect leaves only Connect itself, so this wrapper is what ends
      // the test.
      ASSERT_NO_FATAL_FAILURE(Connect());
    }
    m_console.Text();
    ASSERT_TRUE(m_host.SendRaw(c.bytes));
    m_host.Pump(20);
    // Errors caused by the host must end up on the console and not be thrown into the runner's
    // step.
    EXPECT_NO_THROW(Step());
    if (!c.line.empty()) {
      EXPECT_TRUE(m_console.Has(c.line)) << m_console.Text();
    }
    RValue values = ConfigValues();
    EXPECT_EQ(NumberAt(values, "a"), 2) << "settings unchanged";
    FREE_RValue(&values);
    ASSERT_NE(Wallpaper::GetNetworkManager(), nullptr);
    // Bad content leaves the socket open, because the stream is still cut at the right places.
    // Both ends are checked, the runner's here and the host's below.
    EXPECT_EQ(Wallpaper::GetNetworkManager()->HasSocket(), !c.connectionDropped);
    m_host.Pump(30);
    EXPECT_EQ(m_host.Connected(), !c.connectionDropped);
  }
}

TEST_F(WallpaperLink, FeedDataFromTheHostReachesTheVariable) {
  Connect();
  RValue names = Parse(R"(["weather","news"])");
  Wallpaper::WallpaperSetSubscriptions(names);
  FREE_RValue(&names);
  ASSERT_TRUE(m_host.Send(R"({"type":"subscription_data","value":{"weather":"rain"}})"));
  m_host.Pump(20);
  // The message takes effect when the step reads it, so the data is looked up after the step.
  Step();
  RValue data;
  RValue_SetUnset(&data);
  ASSERT_TRUE(Wallpaper::GetSubscriptionData(&data));
  const RValue* weather = MemberOf(data, "weather");
  ASSERT_NE(weather, nullptr);
  // The text belongs to data, so it is compared before data is freed.
  EXPECT_STREQ(RValue_StringText(weather), "rain");
  FREE_RValue(&data);
}

// Without the port setting the link uses its own port; this case holds the
// port under a lock and runs apart.
class WallpaperFixedPort : public ::testing::Test {};

TEST_F(WallpaperFixedPort, TheLinkConnectsToPort38183WithoutTheSetting) {
  // A setting left in the environment would hide the link's own port.
  unsetenv(Wallpaper::kPortSetting);
  EXPECT_EQ(Wallpaper::ConfiguredPort(), 38183);
  wallpaper_host::Host host(38183);
  ASSERT_TRUE(host.Start()) << "port 38183 is taken";
  Wallpaper::InitNetworkManager();
  EXPECT_TRUE(host.WaitForConnection(1));
  // Drops the link before the setting is changed. The checks that follow ask for the port alone
  // and connect to nothing.
  Wallpaper::Link_Reset();
  // A setting that is not a port is ignored.
  setenv(Wallpaper::kPortSetting, "70000", 1);
  // 70000 is above 65535, the highest port number, and "12x" below has a character that is not a
  // digit. Both fall back to 38183 instead of being cut down to some other port.
  EXPECT_EQ(Wallpaper::ConfiguredPort(), 38183);
  setenv(Wallpaper::kPortSetting, "12x", 1);
  EXPECT_EQ(Wallpaper::ConfiguredPort(), 38183);
  unsetenv(Wallpaper::kPortSetting);
}

}  // namespace

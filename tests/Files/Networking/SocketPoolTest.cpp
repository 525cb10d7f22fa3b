// The pool of socket ids and the poll set.
#include <gtest/gtest.h>

#include "Files/Networking/SocketPool.h"
#include "Files/Networking/Sockets/CFD_Sets.h"
#include "Files/Networking/Sockets/qjSocket.h"
#include "tests/common/ConsoleCapture.h"

namespace {

// The pool is one global array shared by the tests here, so TearDown frees every id. A slot left
// in use would make the next test's AllocSocket start at another id.
class SocketPoolTest : public ::testing::Test {
 protected:
  void SetUp() override { InitNetworking(); }
  void TearDown() override {
    for (int id = 0; id < kMaxSockets; ++id) FreeSocket(id);
  }
};

TEST_F(SocketPoolTest, HandsOutTheLowestFreeIdAndRefusesThe1025th) {
  for (int id = 0; id < kMaxSockets; ++id) ASSERT_EQ(AllocSocket(), id);
  EXPECT_EQ(AllocSocket(), -1);
  // With every id taken, 7 is the only one that can come back.
  FreeSocket(7);
  EXPECT_EQ(AllocSocket(), 7);
}

TEST_F(SocketPoolTest, FreeingDestroysTheSocketAndClearsTheSlot) {
  const int id = AllocSocket();
  auto* socket = new qjSocket(eSocketType_udp);
  ASSERT_EQ(socket->CreateSocket(), 0);
  g_SocketPool[id].socket = socket;
  EXPECT_EQ(GetSocketIndex(socket), id);
  EXPECT_EQ(FreeSocket(socket), id);  // ASan reports the socket if it leaked
  EXPECT_FALSE(g_SocketPool[id].inUse);
  EXPECT_EQ(g_SocketPool[id].socket, nullptr);
  // The slot was cleared by the call before, so the same pointer matches none now and -1 is the
  // answer.
  EXPECT_EQ(FreeSocket(socket), -1);
}

TEST_F(SocketPoolTest, AnIdPastThePoolIsOnlyLogged) {
  runner_test::ConsoleCapture console;
  // Ids run from 0 to 1023, so this is the first one past the end.
  FreeSocket(1024);
  EXPECT_EQ(console.Text(), "FreeSocket: Specified socket 1024 invalid\n");
}

TEST_F(SocketPoolTest, KindsWithoutAPlatformSocketAllocateButCannotCreateOrConnect) {
  runner_test::ConsoleCapture console;
  for (const eSocketType kind : {eSocketType_unnamed3, eSocketType_unnamed4, eSocketType_unnamed5}) {
    SCOPED_TRACE(kind);
    const int id = AllocSocket();
    ASSERT_GE(id, 0);
    auto* socket = new qjSocket(kind);
    g_SocketPool[id].socket = socket;
    EXPECT_EQ(socket->CreateSocket(), -1);
    EXPECT_EQ(socket->sock, -1);
    // No system socket exists for these kinds, so nothing has to listen on port 9.
    EXPECT_LT(socket->Connect("127.0.0.1", 9), 0);
    EXPECT_LT(socket->SendPacket("x", 1), 0);
  }
}

TEST(CFDSetsTest, RefusesThe1025thEntryAndFillsAGapWithTheLastEntry) {
  std::vector<std::unique_ptr<qjSocket>> sockets;
  auto sets = std::make_unique<CFD_Sets>();
  // The bound is inclusive and makes one socket more than the set holds; that last one is the
  // entry to be refused.
  for (int i = 0; i <= CFD_Sets::kMaxEntries; ++i)
    sockets.push_back(std::make_unique<qjSocket>(eSocketType_tcp));
  for (int i = 0; i < CFD_Sets::kMaxEntries; ++i)
    ASSERT_TRUE(sets->add(sockets[i].get(), true, false, false));
  EXPECT_FALSE(sets->add(sockets.back().get(), true, false, false));
  // Removal moves the last entry into the gap at 3 instead of shifting the rest, so an index found
  // earlier may not survive a remove.
  EXPECT_TRUE(sets->remove(sockets[3].get()));
  EXPECT_EQ(sets->count(), CFD_Sets::kMaxEntries - 1);
  EXPECT_EQ(sets->GetqjSocket(3), sockets[CFD_Sets::kMaxEntries - 1].get());
  EXPECT_EQ(sets->find_idx_by_qjSocket(sockets[3].get()), -1);
  EXPECT_FALSE(sets->remove(sockets[3].get()));
}

TEST(CFDSetsTest, ReportsReadinessPerSet) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  qjSocket quiet(eSocketType_tcp);
  qjSocket written(eSocketType_tcp);
  quiet.sock = pair[0];
  written.sock = pair[1];
  // The byte sent from pair[1] waits at pair[0], which makes quiet readable, while written still
  // has room to send.
  ASSERT_EQ(send(pair[1], "x", 1, 0), 1);
  CFD_Sets sets;
  sets.add(&quiet, true, false, false);
  sets.add(&written, false, true, false);
  ASSERT_EQ(sets.poll(0), 2);
  EXPECT_TRUE(sets.FDIsSet_by_qjSocket(&quiet, CFD_Sets::Read));
  // The descriptor could be written to, but quiet was added to the read set alone and is reported
  // only there.
  EXPECT_FALSE(sets.FDIsSet_by_qjSocket(&quiet, CFD_Sets::Write));
  EXPECT_TRUE(sets.FDIsSet_by_index(1, CFD_Sets::Write));
  EXPECT_FALSE(sets.FDIsSet_by_index(1, 7));  // not a set: tests nothing
}

}  // namespace

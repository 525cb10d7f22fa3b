// The match replay's rules without the runtime: the records' reading into
// marker chains and the replay's end, the skipping of malformed outside
// data, the query, and the key and autoplay machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/code/feedback/MatchRecords.h"

namespace {

using namespace game_code;

TEST(MatchRecords, RecordsBecomeChainsOfTheirPositionFields) {
  const std::string reply =
      "T_000000001*\nSIM*\ns1*M|10|20*ITP1|5|5*FPS|60|60*\ne2*morte*M|11|21*FPS|60|60*\nx9*M|0|0*"
      "[#][#]T_000000002*\nNAO*\ns3*M|1|2*M|3|4*FPS|60|60*";
  const MatchRecords read = ReadMatchRecords(reply);
  ASSERT_EQ(read.records.size(), 2u);
  EXPECT_EQ(read.records[0].playerId, "T_000000001");
  EXPECT_EQ(read.records[0].win, "SIM");
  ASSERT_EQ(read.records[0].markers.size(), 2u);
  EXPECT_EQ(read.records[0].markers[0].tipo, "ZarvPos");
  EXPECT_EQ(read.records[0].markers[0].x, 10);
  EXPECT_EQ(read.records[0].markers[0].y, 20);
  EXPECT_EQ(read.records[0].markers[1].tipo, "morte");
  EXPECT_EQ(read.records[0].markers[1].step, 2);
  ASSERT_EQ(read.records[1].markers.size(), 2u);
  EXPECT_EQ(read.records[1].markers[1].x, 3);
  EXPECT_EQ(read.records[1].win, "NAO");
  EXPECT_EQ(read.lastStep, 4);
}

// Only a step greater than the end so far moves it, to that step + 1.
TEST(MatchRecords, TheEndFollowsTheStepsGreaterThanIt) {
  const struct {
    const char* reply;
    double last;
  } cases[] = {
      {"a*\nb*\ns1*M|0|0*\ns2*M|0|0*\ns3*M|0|0*", 4},
      {"a*\nb*\ns5*M|0|0*\ns1*M|0|0*", 6},
      {"a*\nb*\ns7*FPS|1|1*", 8},  // a line without positions still counts
      {"a*\nb*\ne9*fim*", 10},
      {"", 0},
      {"[#][#]", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadMatchRecords(c.reply).lastStep, c.last) << c.reply;
}

// Outside data never fails the reading; what is short or not a number is
// skipped and the rest still read.
TEST(MatchRecords, MalformedRecordsLinesAndFieldsAreSkipped) {
  const struct {
    const char* reply;
    size_t records;
    size_t markers;  // of all records
    double last;
  } cases[] = {
      {"onlyid", 0, 0, 0},
      {"id*\n", 0, 0, 0},
      {"id*\nwin", 1, 0, 0},
      {"id*\nwin*\ns", 1, 0, 0},
      {"id*\nwin*\nsabc*M|1|2*", 1, 0, 0},
      {"id*\nwin*\nsnan*M|1|2*", 1, 0, 0},
      {"id*\nwin*\ns1e999*M|1|2*", 1, 0, 0},
      {"id*\nwin*\ne1", 1, 0, 0},
      {"id*\nwin*\ne1*", 1, 0, 0},
      {"id*\nwin*\ns1*M*M|1*M|x|2*M|1|y*M||*", 1, 0, 2},
      {"id*\nwin*\ns1*M|1|2|3*", 1, 1, 2},
      {"id*\nwin*\n*\n**\n|*\nq1*M|1|2*", 1, 0, 0},
      {"id*\nwin*\ns-3*M|-1.5|2e2*", 1, 1, 0},
  };
  for (const auto& c : cases) {
    const MatchRecords read = ReadMatchRecords(c.reply);
    size_t markers = 0;
    for (const MatchRecord& record : read.records) markers += record.markers.size();
    EXPECT_EQ(read.records.size(), c.records) << c.reply;
    EXPECT_EQ(markers, c.markers) << c.reply;
    EXPECT_EQ(read.lastStep, c.last) << c.reply;
  }
}

TEST(MatchRecords, TheQueryCarriesTheLevel) {
  EXPECT_EQ(
      MatchRecordsQuery(-1),
      "REZeDIDa/Quorimba/GetLogPartidasInPlaneta.php?versao=000.050.00x-INTERNO&win=SIM&loser=SIM&level=-1"
      "&b=any");
  EXPECT_EQ(MatchRecordsQuery(1).substr(MatchRecordsQuery(1).find("&level=")), "&level=1&b=any");
}

TEST(MatchRecords, SplittingDropsEmptyPieces) {
  const std::vector<std::string_view> pieces = SplitNonEmpty("*\n*\na*\nb*\n", "*\n");
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0], "a");
  EXPECT_EQ(pieces[1], "b");
  EXPECT_TRUE(SplitNonEmpty("", "[#]").empty());
}

// One frame each: the keys of the frame, then the advance.
TEST(ReplayMachine, KeysAndAutoplay) {
  const struct {
    const char* name;
    double autoplay, step, last;
    ReplayKeys keys;
    double wantAutoplay, wantStep;
  } cases[] = {
      {"plays forwards by the speed", 1, 1, 200, {}, 1, 3},
      {"right after left plays forwards", -1, 5, 200, {.left = true, .right = true}, 1, 7},
      {"right with space pauses forwards", -1, 5, 200, {.right = true, .space = true}, 2, 5},
      {"space resumes backwards", -2, 5, 200, {.space = true}, -1, 3},
      {"paused does not move", 2, 5, 200, {}, 2, 5},
      {"up jumps to the end while paused", 2, 5, 200, {.up = true}, 2, 200},
      {"down jumps to the start while paused", -2, 50, 200, {.down = true}, -2, 1},
      {"forwards wraps past the end + 10", 1, 209, 200, {}, 1, 1},
      {"forwards reaches the end + 10", 1, 208, 200, {}, 1, 210},
      {"backwards wraps at 0 to the end", -1, 2, 200, {}, -1, 200},
      {"backwards stops short of 0", -1, 3, 200, {}, -1, 1},
      {"space leaves other modes alone", 0, 5, 200, {.space = true}, 0, 5},
  };
  for (const auto& c : cases) {
    ReplayState state;
    state.autoplay = c.autoplay;
    state.step = c.step;
    state.lastStep = c.last;
    ReplayAdvance(state, c.keys);
    EXPECT_EQ(state.autoplay, c.wantAutoplay) << c.name;
    EXPECT_EQ(state.step, c.wantStep) << c.name;
  }
}

}  // namespace

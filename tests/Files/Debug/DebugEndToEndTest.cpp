// A debugger against a real runner process: the test's own client connects
// over loopback to the game started with "-debugger", pauses it, reads its
// instances, variables, output and a surface's pixels, steps it one frame and lets it
// run on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "Files/Debug/DebugCommands.h"
#include "Files/Debug/DebugState.h"
#include "tests/Files/Debug/game/DebugGame.h"
#include "tests/common/DebuggerClient.h"
#include "tests/common/RunnerProcess.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/ScriptWriter.h"
#include "tools/gamedata/SmallGame.h"

namespace {

namespace fs = std::filesystem;
using namespace debug_game;
using runner_test::DbgBytes;
using runner_test::DbgParse;
using runner_test::DbgReply;

// Single quotes keep spaces in the path whole for the shell that runs the command; the path itself
// must hold no single quote.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

gamedata::RoomInstanceSpec Placed(int id, int object, int x, int y) {
  gamedata::RoomInstanceSpec placed;
  placed.id = id;
  placed.objectIndex = object;
  placed.x = x;
  placed.y = y;
  return placed;
}

// Builds the game file in memory: one room with a world object and two things, whose events and
// creation codes are indexes into kCodeNames. The port goes into the header, and PlayDebugger
// starts connecting at the same number. CheckStructure expects this content section by section, so
// a change here needs the matching change there.
std::vector<uint8_t> WriteDebugGame(int port) {
  gamedata::GameDataWriter writer;
  gamedata::HeaderSpec header = gamedata::GameHeader("DebugGame", "Debug Game", 320, 240, 1);
  header.debuggerPort = static_cast<uint32_t>(port);
  gamedata::WriteHeader(writer, header);
  gamedata::WriteCompiledCodeNames(writer, kCodeNames);
  gamedata::ObjectSpec world;
  world.name = "obj_world";
  // Each entry is event type, subtype and code index. CheckStructure finds the same three types,
  // 0, 3 and 8, with one event each.
  world.events = {{0, 0, kWorldCreate}, {3, 0, kWorldStep}, {8, 0, kWorldDraw}};
  gamedata::ObjectSpec thing;
  thing.name = "obj_thing";
  gamedata::ObjectListSpec objects;
  objects.objects = {world, thing};
  gamedata::WriteObjects(writer, objects, 15);
  gamedata::RoomSpec room;
  room.name = "rm_debug";
  room.width = 320;
  room.height = 240;
  room.instances = {Placed(kWorldId, kWorld, 0, 0), Placed(kFirstThingId, kThing, kFirstThingX, kFirstThingY),
                    Placed(kSecondThingId, kThing, kSecondThingX, kSecondThingY)};
  // Index 1 is the first thing, so the order of the list above matters: the structure reply must
  // name kFirstThingId as the one instance with creation code.
  room.instances[1].creationCode = kThingCreate;
  room.creationCode = kRoomCreate;
  room.creationOrder = {kWorldId, kFirstThingId, kSecondThingId};
  room.layers = {gamedata::InstanceLayer(1, 100, {kWorldId, kFirstThingId, kSecondThingId})};
  gamedata::RoomListSpec rooms;
  rooms.rooms = {room};
  gamedata::WriteRooms(writer, rooms);
  gamedata::ScriptSpec unused;
  unused.present = false;
  gamedata::WriteScripts(writer, {unused});
  return gamedata::FinishGame(writer);
}

// What one instance record says: position and its own variables by name.
struct InstanceSeen {
  bool alive = false;
  float x = 0;
  float y = 0;
  std::map<std::string, double> variables;
};

// Payload size follows from the kind: eight bytes, a string, eight plus four for kind 6, four for
// kind 7, and nothing for kinds not listed. It has to match what was sent exactly, because the
// fields after the value have no marker to find them by.
void SkipValue(DbgParse& parse) {
  const uint32_t kind = parse.U32() & 0x0FFFFFFF;
  if (kind == 0 || kind == 13) parse.F64();
  if (kind == 1) parse.Str();
  if (kind == 2 || kind == 3 || kind == 10 || kind == 15) parse.U64();
  if (kind == 6) {
    parse.U64();
    parse.S32();
  }
  if (kind == 7) parse.S32();
}

// Once the structure has been read, variables the debugger was sent names for
// come by id only: the names from the structure's FUNC section.
std::map<int, std::string> g_variableNames;

void ReadVariableNames(const std::vector<uint8_t>& structure) {
  const std::string text(structure.begin(), structure.end());
  // Searches the reply for the tag instead of parsing the sections in front of it; the tag is FUNC
  // with its letters reversed.
  const size_t at = text.find("CNUF");
  if (at == std::string::npos) return;
  DbgParse parse(structure, at + 4);
  const uint32_t functions = parse.U32();
  for (uint32_t i = 0; i < functions && !parse.failed; ++i) parse.Str();
  const int32_t names = parse.S32();
  for (int32_t i = 0; i < names && !parse.failed; ++i) {
    const int32_t id = parse.S32();
    g_variableNames[id] = parse.Str();
  }
}

// Asks for the records of some instances and decodes them by id. When nothing arrives the map is
// empty, and callers that index it get a default record, whose variables read as 0.
std::map<int, InstanceSeen> Instances(runner_test::DebuggerClient& client, std::initializer_list<int> ids) {
  DbgBytes request;
  request.U32(static_cast<uint32_t>(ids.size()));
  for (const int id : ids) request.U32(static_cast<uint32_t>(id));
  std::map<int, InstanceSeen> seen;
  DbgReply reply;
  if (!client.Send(eDbgInstances, request) || !client.Receive(reply)) return seen;
  DbgParse parse = reply.Payload();
  const uint32_t count = parse.U32();
  for (uint32_t i = 0; i < count && !parse.failed; ++i) {
    const int id = static_cast<int>(parse.U32());
    InstanceSeen& instance = seen[id];
    instance.alive = parse.U32() == 1;
    if (!instance.alive) continue;
    parse.U32();
    parse.U32();
    instance.x = parse.F32();
    instance.y = parse.F32();
    // Four fixed fields, two skipped words and x and y, have been read, so the rest are skipped by
    // count, four bytes each.
    parse.Bytes((kDbgInstanceFixedFields - 4) * 4);
    SkipValue(parse);  // layer
    SkipValue(parse);  // sequence instance
    const uint32_t variables = parse.U32();
    for (uint32_t v = 0; v < variables && !parse.failed; ++v) {
      const int32_t slot = parse.S32();
      // Slot -1 means the name follows in the stream. Otherwise the slot is looked up as it
      // stands, with no 100000 added, and an id without a name shows as "#" and the number.
      // ReadVariableNames must have run first for names to be found.
      const std::string name = slot == -1                         ? parse.Str()
                               : g_variableNames.count(slot) != 0 ? g_variableNames[slot]
                                                                  : "#" + std::to_string(slot);
      const uint32_t kind = parse.U32() & 0x0FFFFFFF;
      // -12345 marks a kind not decoded here. The game's variables have to be of kinds 0, 7 or 15,
      // or carry no payload, for the next slot to be read from the right place.
      double value = -12345;
      if (kind == 0) value = parse.F64();
      if (kind == 7) value = parse.S32();
      if (kind == 15) value = static_cast<int32_t>(parse.U64() & 0xFFFFFFFF);  // a handle: its index
      instance.variables[name] = value;
    }
  }
  return seen;
}

// Every output text and tag the debugger was sent, in order of arrival.
struct TextSeen {
  std::string output;
  std::vector<std::pair<int, std::string>> tags;
};
// Shared by Ping, ProfilePing and the update in PlayDebugger. A text is sent once, in whichever
// reply comes next, so each of them has to add what it receives or the count of 1 in the test is
// lost.
TextSeen g_textSeen;

// The tags and output of a ping reply, from its tag count on.
void ReadTagsAndOutput(DbgParse& parse) {
  const uint16_t tags = parse.U16();
  for (uint16_t i = 0; i < tags && !parse.failed; ++i) {
    // Read in its own statement, because C++ does not fix the order in which call arguments are
    // evaluated and the kind comes before the text.
    const int kind = parse.U16();
    g_textSeen.tags.emplace_back(kind, parse.Str());
  }
  g_textSeen.output += parse.Str();
}

// A ping: whether the game is paused and how many frame-rate samples came.
struct PingSeen {
  bool answered = false;
  bool paused = false;
  uint32_t samples = 0;
};

PingSeen Ping(runner_test::DebuggerClient& client) {
  PingSeen seen;
  DbgReply reply;
  if (!client.Send(eDbgPing, DbgBytes().U32(1).S32(0)) || !client.Receive(reply)) return seen;
  DbgParse parse = reply.Payload();
  seen.paused = parse.U32() == 1;
  parse.U32();
  seen.samples = parse.U32();
  for (uint32_t i = 0; i < seen.samples && !parse.failed; ++i) parse.F32();
  parse.S32();
  parse.U32();
  parse.U64();
  ReadTagsAndOutput(parse);
  seen.answered = !parse.failed;
  return seen;
}

// The profile block at the end of a ping reply.
struct ProfileSeen {
  bool whole = false;
  int32_t frames = 0;
  int32_t nodes = 0;
  uint32_t stepCalls = 0;
};

ProfileSeen ProfilePing(runner_test::DebuggerClient& client) {
  ProfileSeen seen;
  DbgReply reply;
  // Flag 1 asks for the profile, which comes after the tags and output that Ping stops at.
  if (!client.Send(eDbgPing, DbgBytes().U32(1).S32(1)) || !client.Receive(reply)) return seen;
  DbgParse parse = reply.Payload();
  parse.U32();
  parse.U32();
  const uint32_t samples = parse.U32();
  for (uint32_t i = 0; i < samples; ++i) parse.F32();
  parse.S32();
  parse.U32();
  parse.U64();
  ReadTagsAndOutput(parse);
  seen.frames = parse.S32();
  if (seen.frames > 0) {
    parse.F32();
    parse.F32();
    parse.F32();
    seen.nodes = parse.S32();
    // Node records follow just when there are at least two nodes, five words each, with one more
    // word after the last.
    for (int32_t i = 0; seen.nodes >= 2 && i < seen.nodes; ++i) {
      const uint32_t id = parse.U32();
      const uint32_t calls = parse.U32();
      parse.U32();
      parse.S32();
      parse.S32();
      if (id == 600021) seen.stepCalls = calls;
    }
    if (seen.nodes >= 2) parse.U32();
  }
  // Nothing may be left over, so a field read at the wrong size shows up here even if no read
  // failed.
  seen.whole = !parse.failed && parse.Left() == 0;
  return seen;
}

// Filled while the game runs and checked after RunProgram returns, since PlayDebugger itself makes
// no assertions. The step counts start at -1, a value that remains if no login succeeds.
struct Session {
  bool loggedIn = false;
  bool paused = false;
  std::map<int, InstanceSeen> instances;
  std::map<int, int> listed;  // id -> object index from the update's list
  std::vector<uint8_t> surfaceReply;
  double stepsBefore = -1;
  double stepsAfterStep = -1;
  double stepsLater = -1;
  bool pausedAfterStep = false;
  uint32_t samplesAfterResume = 0;
  bool runningAfterResume = false;
  std::vector<uint8_t> structure;
  ProfileSeen profile;
};

// The order matters: pausing first freezes the step count, the structure must be read before the
// instances for its variable names, and the step is measured before the game resumes.
void PlayDebugger(int port, Session& session) {
  runner_test::DebuggerClient client;
  // Tries the port and the four after it, which is the block of five that the test's port formula
  // sets aside for one process.
  for (int candidate = port; candidate < port + 5 && !session.loggedIn; ++candidate) {
    session.loggedIn = client.Connect(candidate) && client.LogIn();
  }
  if (!session.loggedIn) return;
  client.Send(eDbgPause);
  for (int i = 0; i < 50 && !session.paused; ++i) session.paused = Ping(client).paused;

  DbgReply structure;
  if (client.Send(eDbgGameStructure) && client.Receive(structure)) session.structure = structure.whole;
  ReadVariableNames(session.structure);

  DbgReply update;
  if (client.Send(eDbgUpdate, DbgBytes().S32(kDbgStateInstances)) && client.Receive(update)) {
    DbgParse parse = update.Payload();
    parse.U32();  // paused
    parse.U32();  // memory
    parse.U64();  // free
    // The all-ones word must stand here for the rest to be read in this layout; otherwise listed
    // stays empty.
    if (parse.U64() == 0xFFFFFFFFFFFFFFFFull) {
      parse.U32();  // no globals asked for
      g_textSeen.output += parse.Str();
      for (int i = 0; i < 6; ++i) parse.U32();
      const uint32_t count = parse.U32();
      for (uint32_t i = 0; i < count && !parse.failed; ++i) {
        const int id = static_cast<int>(parse.U32());
        session.listed[id] = static_cast<int>(parse.U32());
      }
    }
  }
  session.instances = Instances(client, {kFirstThingId, kSecondThingId, kWorldId});
  const int surface = static_cast<int>(session.instances[kWorldId].variables["red_surface"]);
  DbgReply pixels;
  if (client.Send(eDbgTextures, DbgBytes().S32(1).U32(static_cast<uint32_t>(surface)).U32(0)) &&
      client.Receive(pixels)) {
    session.surfaceReply = pixels.whole;
  }

  session.stepsBefore = session.instances[kWorldId].variables["steps"];
  client.Send(eDbgSingleStep, DbgBytes().U32(0));
  // Sleeps 20 ms a turn, up to 100 turns, until the count has risen and the game is paused again;
  // either alone could be seen before the step is over.
  for (int i = 0; i < 100; ++i) {
    usleep(20000);
    session.stepsAfterStep = Instances(client, {kWorldId})[kWorldId].variables["steps"];
    const PingSeen ping = Ping(client);
    if (session.stepsAfterStep > session.stepsBefore && ping.paused) break;
  }
  // Another 200 ms would let further frames run if the step had not paused the game, and
  // stepsLater would then exceed stepsAfterStep.
  usleep(200000);
  session.pausedAfterStep = Ping(client).paused;
  session.stepsLater = Instances(client, {kWorldId})[kWorldId].variables["steps"];

  client.Send(eDbgResume);
  PingSeen ping;
  // A paused ping carries no samples, so the sum reaches 30 only when frames run. The limit is 200
  // turns, about 4 s of sleep.
  for (int i = 0; i < 200 && session.samplesAfterResume < 30; ++i) {
    usleep(20000);
    ping = Ping(client);
    session.samplesAfterResume += ping.samples;
  }
  session.runningAfterResume = ping.answered && !ping.paused;

  // Collecting from the next frame on; the ping after it carries the frames.
  ProfilePing(client);
  usleep(500000);
  session.profile = ProfilePing(client);
}

// Walks the structure reply of the debug game, checking every section.
void CheckStructure(const std::vector<uint8_t>& bytes) {
  // Reads the sections one after the other with no searching, so a wrong size in one makes the
  // following tag checks fail too.
  DbgParse parse(bytes);
  EXPECT_EQ(parse.U32(), 0xBE11C0DEu);
  EXPECT_EQ(parse.U32(), uint32_t(bytes.size()));
  EXPECT_EQ(parse.U32(), 2u);
  auto tag = [&](const char* reversed) {
    const std::vector<uint8_t> got = parse.Bytes(4);
    EXPECT_EQ(std::string(got.begin(), got.end()), reversed);
  };
  tag("_REV");
  EXPECT_EQ(parse.U32(), 21u);
  EXPECT_EQ(parse.U32(), 6u);  // Linux
  tag("EDOC");
  const uint32_t codes = parse.U32();
  EXPECT_EQ(codes, uint32_t(kCodeCount));
  std::map<std::string, uint32_t> codeIndex;
  for (uint32_t i = 0; i < codes; ++i) {
    const uint32_t index = parse.U32();
    codeIndex[parse.Str()] = index;
  }
  EXPECT_EQ(codeIndex[kCodeNames[kThingCreate]], uint32_t(kThingCreate));
  tag("_JBO");
  // The game's two objects, and the runner's internal object once it exists.
  const uint32_t objects = parse.U32();
  EXPECT_GE(objects, 2u);
  EXPECT_LE(objects, 3u);
  std::map<std::string, std::vector<uint32_t>> eventCounts;
  for (uint32_t o = 0; o < objects && !parse.failed; ++o) {
    parse.U32();                 // index
    parse.U32();                 // flags
    parse.U32();                 // sprite
    parse.U32();                 // mask
    parse.U32();                 // depth
    EXPECT_EQ(parse.S32(), -1);  // no parent
    const std::string name = parse.Str();
    std::vector<uint32_t>& counts = eventCounts[name];
    for (int type = 0; type < 15; ++type) {
      const uint32_t events = parse.U32();
      counts.push_back(events);
      for (uint32_t e = 0; e < events; ++e) {
        EXPECT_EQ(parse.U32(), 0u);  // subtype
        const uint32_t index = parse.U32();
        EXPECT_EQ(parse.U64(), 0u);  // compiled code: no bytecode
        // Event and code sections must agree: the name given with an event has to have the index
        // listed for it above.
        EXPECT_EQ(codeIndex[parse.Str()], index);
      }
    }
  }
  std::vector<uint32_t> worldCounts(15, 0);
  worldCounts[0] = worldCounts[3] = worldCounts[8] = 1;
  EXPECT_EQ(eventCounts["obj_world"], worldCounts);
  EXPECT_EQ(eventCounts["obj_thing"], std::vector<uint32_t>(15, 0));
  tag("TRCS");
  EXPECT_EQ(parse.U32(), 1u);
  EXPECT_EQ(parse.Bytes(17), DbgBytes().U32(0xFFFFFFFF).U32(9).Raw("<unused>", 9).bytes());
  tag("CNUF");
  const uint32_t functions = parse.U32();
  EXPECT_GT(functions, 100u);
  for (uint32_t i = 0; i < functions; ++i) parse.Str();
  const int32_t names = parse.S32();
  for (int32_t i = 0; i < names; ++i) {
    EXPECT_GE(parse.S32(), 100000);
    parse.Str();
  }
  tag("DOCC");
  EXPECT_EQ(parse.U32(), 1u);
  EXPECT_EQ(parse.Str(), "rm_debug");
  EXPECT_EQ(parse.U32(), uint32_t(kRoomCreate));
  EXPECT_EQ(parse.U64(), 0u);
  EXPECT_EQ(parse.U32(), 1u);
  // One instance has creation code, the first thing, and its id closes the record.
  EXPECT_EQ(parse.U32(), uint32_t(kThingCreate));
  EXPECT_EQ(parse.U64(), 0u);
  EXPECT_EQ(parse.Str(), "<null>");  // no debug-information file
  EXPECT_EQ(parse.U32(), uint32_t(kFirstThingId));
  tag("CCIU");
  EXPECT_EQ(parse.U32(), 0u);
  tag("NLMT");
  EXPECT_EQ(parse.U32(), 0u);
  // The failed flag covers a read past the end, Left() any bytes not read; both together mean that
  // the sections fill the reply exactly.
  EXPECT_FALSE(parse.failed);
  EXPECT_EQ(parse.Left(), 0u);
}

TEST(DebugEndToEnd, ADebuggerPausesStepsAndReadsARunningGame) {
  const fs::path dir = fs::temp_directory_path() / ("debug_game_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  // Ports go up in blocks of five: process 12345 gives 345 * 5 + 21000 = 22725. The highest is
  // 40995, so the four after it stay well below 65536.
  const int port = 21000 + static_cast<int>(getpid() % 4000) * 5;
  ASSERT_TRUE(gamedata::WriteFile((dir / "game.ios").string(), WriteDebugGame(port)));
  Session session;
  bool played = false;
  const runner_test::RunResult run = runner_test::RunProgram(
      "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME=" + Quoted(dir / "data") + " " +
          RUNNER_DEBUG_GAME_EXE + " -game " + Quoted(dir / "game.ios") + " -headless -debugger",
      "debug game ready", 120, 0, [&] {
        if (!played) PlayDebugger(port, session);
        played = true;
        return true;
      });
  ASSERT_TRUE(played) << run.output;
  EXPECT_NE(run.output.find("Creating Debugger server port:" + std::to_string(port)), std::string::npos);
  ASSERT_TRUE(session.loggedIn) << run.output;
  EXPECT_NE(run.output.find("Debugger connected"), std::string::npos);
  EXPECT_TRUE(session.paused);

  EXPECT_EQ(session.listed[kFirstThingId], kThing);
  EXPECT_EQ(session.listed[kSecondThingId], kThing);
  EXPECT_EQ(session.listed[kWorldId], kWorld);
  EXPECT_EQ(session.instances[kFirstThingId].x, float(kFirstThingX));
  EXPECT_EQ(session.instances[kFirstThingId].y, float(kFirstThingY));
  EXPECT_EQ(session.instances[kSecondThingId].x, float(kSecondThingX));
  EXPECT_EQ(session.instances[kSecondThingId].y, float(kSecondThingY));

  // Header 12, count 4, five words 20 and 8192 pixel bytes; the ASSERT keeps the reads below, and
  // the iterators into rgba, within the data.
  ASSERT_GE(session.surfaceReply.size(), 12u + 4u + 20u + 8192u);
  DbgParse pixels(session.surfaceReply, 12);
  EXPECT_EQ(pixels.U32(), 1u);
  pixels.S32();  // texture
  EXPECT_EQ(pixels.S32(), static_cast<int>(session.instances[kWorldId].variables["red_surface"]));
  EXPECT_EQ(pixels.U32(), uint32_t(kSurfaceWidth));
  EXPECT_EQ(pixels.U32(), uint32_t(kSurfaceHeight));
  ASSERT_EQ(pixels.U32(), 8192u);
  const std::vector<uint8_t> rgba = pixels.Bytes(8192);
  const std::vector<uint8_t> red = {0xFF, 0x00, 0x00, 0xFF};
  // Checks the first and the last pixel, four bytes each, so a buffer filled at one end only is
  // noticed.
  EXPECT_EQ(std::vector<uint8_t>(rgba.begin(), rgba.begin() + 4), red);
  EXPECT_EQ(std::vector<uint8_t>(rgba.end() - 4, rgba.end()), red);

  EXPECT_EQ(session.stepsAfterStep, session.stepsBefore + 1);
  EXPECT_TRUE(session.pausedAfterStep);
  EXPECT_EQ(session.stepsLater, session.stepsBefore + 1);
  EXPECT_GE(session.samplesAfterResume, 30u);
  EXPECT_TRUE(session.runningAfterResume);

  // The draw event's message reached the debugger once, as output and as a
  // kind-1 tag.
  const std::string ready = "debug game ready";
  size_t outputs = 0;
  // Searching again from at + 1 finds a second copy, so the count shows repeats as well as a
  // missing text.
  for (size_t at = g_textSeen.output.find(ready + "\n"); at != std::string::npos;
       at = g_textSeen.output.find(ready + "\n", at + 1)) {
    ++outputs;
  }
  EXPECT_EQ(outputs, 1u) << g_textSeen.output;
  EXPECT_EQ(std::count(g_textSeen.tags.begin(), g_textSeen.tags.end(), std::make_pair(1, ready)), 1);

  CheckStructure(session.structure);
  EXPECT_TRUE(session.profile.whole);
  EXPECT_GT(session.profile.frames, 1);
  EXPECT_GE(session.profile.nodes, 2);
  // The world's step runs once a frame, so its call count must equal the frames profiled.
  EXPECT_EQ(session.profile.stepCalls, uint32_t(session.profile.frames));
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace

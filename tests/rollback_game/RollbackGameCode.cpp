// The rollback test game's compiled code, in the compiled-script style: the
// controller defines the player object and the inputs and starts a
// two-player sync test with random inputs through the rollback built-ins;
// the game makes one mover per player, and each reads its own player's input
// record every frame with rollback_get_input().
//
// Every frame the sync test loads the previous frame and runs the update
// again; the run is good when no frame's state differs between the two runs
// (the session reports "does not match" on the error stream otherwise).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Files/Code/ErrorReport.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Function/Multiplayer/OnlineTestStart.h"
#include "Files/Function/Multiplayer/RollbackBuiltins.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/RollbackState.h"
#include "Files/Instance/Room.h"
#include "Files/Multiplayer/FrameStep.h"
#include "Files/Multiplayer/MultiplayerVars.h"
#include "Files/Runner/CompiledGameCode.h"
#include "tests/rollback_game/RollbackGame.h"

namespace {

using namespace rollback_game;

QJBuiltin s_show("show_debug_message");
QJBuiltin s_gameEnd("game_end");
QJBuiltin s_random("random");
QJBuiltin s_randomRange("random_range");
QJBuiltin s_instanceCreate("instance_create_layer");
QJBuiltin s_instanceDestroy("instance_destroy");
QJBuiltin s_roomGoto("room_goto");
QJBuiltin s_getTimer("get_timer");
QJBuiltin s_definePlayer("rollback_define_player");
QJBuiltin s_defineInput("rollback_define_input");
QJBuiltin s_randomInput("rollback_use_random_input");
QJBuiltin s_createGame("rollback_create_game");
QJBuiltin s_leaveGame("rollback_leave_game");
QJBuiltin s_getInput("rollback_get_input");
QJMemberName s_x("x");
QJMemberName s_y("y");
QJMemberName s_imageIndex("image_index");
QJMemberName s_xscale("image_xscale");
QJMemberName s_yscale("image_yscale");
QJMemberName s_player("player_id");
QJMemberName s_shared("shared");
QJMemberName s_hits("hits");
QJMemberName s_life("life");
QJMemberName s_noise("noise");

int s_frames = 0;
int s_warmup = 0;
double s_timingStart = 0;
bool s_leak = false;
bool s_ended = false;
int s_leaveAt = 0;
// The frame count when the controller left the game; -1 while playing.
long long s_leftAt = -1;
int s_framesAfterLeave = 0;
int s_bulletsDestroyed = 0;
CInstance* s_control = nullptr;
// Online through a relay (the command line names it), not a sync test.
bool s_online = false;
// The frame at which the online run, having printed its report, ends; 0 before.
long long s_endAtFrame = 0;
// The struct the first mover makes, until the second takes it too.
QJRValue s_sharedStruct;

double Member(QJObjectBase* object, QJMemberName& name) { return QJMemberGet(object, name.Id()).asReal(); }

void SetMember(QJObjectBase* object, QJMemberName& name, const RValue& value) {
  QJMemberSet(object, name.Id(), value);
}

double Call(QJBuiltin& builtin, CInstance* self, CInstance* other,
            std::initializer_list<RValue*> arguments = {}) {
  QJRValue result;
  builtin.Call(self, other, result, arguments);
  return result.isUndefined() ? 0 : result.asReal();
}

double Input(QJObjectBase* input, const char* label) {
  const RValue* value = input->FindValue(label);
  return value != nullptr ? value->val : 0;
}

double Wrap(double value, double size) { return value - size * std::floor(value / size); }

void ControlCreate(CInstance* self, CInstance* other) {
  QJStackFrame frame("ControlCreate");
  s_frames = int(Member(AsObject(self), s_x));
  s_warmup = int(Member(AsObject(self), s_y));
  s_leak = Member(AsObject(self), s_imageIndex) != 0;
  const bool singlePlayer = Member(AsObject(self), s_xscale) == 2;
  s_leaveAt = int(Member(AsObject(self), s_yscale));
  s_control = self;
  SetMember(AsObject(self), s_noise, QJRValue(0.0));
  QJRValue mover(static_cast<double>(kMover));
  Call(s_definePlayer, self, other, {&mover});
  // The arrow keys under the labels the movers read.
  QJObjectBase* keys = Rollback::AllocateGenericObject();
  keys->Add("left", 37, MEMBER_DEFAULT);
  keys->Add("right", 39, MEMBER_DEFAULT);
  keys->Add("up", 38, MEMBER_DEFAULT);
  keys->Add("down", 40, MEMBER_DEFAULT);
  RValue definition;
  RValue_SetObject(&definition, keys);
  QJRValue definitionValue(definition);
  Call(s_defineInput, self, other, {&definitionValue});
  // "relay_port=P relay_session=S player_token=T" on the command line: a
  // two-player online game through the relay at 127.0.0.1:P, started the
  // way test programs may (scripts cannot start online games here).
  const std::string relayPort = Rollback::GetParameterByKey("relay_port");
  if (!relayPort.empty()) {
    s_online = true;
    Rollback::OnlineTestStart start;
    start.relay_port = static_cast<unsigned short>(std::strtoul(relayPort.c_str(), nullptr, 10));
    start.relay_session_id =
        static_cast<unsigned>(std::strtoul(Rollback::GetParameterByKey("relay_session").c_str(), nullptr, 0));
    start.player_token = Rollback::GetParameterByKey("player_token");
    start.num_players = 2;
    // With a tenth of the datagrams lost on each hop, a handshake retry every
    // 2 s can stay unanswered longer than the default 5 s of silence.
    start.disconnect_timeout_ms = 9000;
    if (!Rollback::StartOnlineGameForTest(start)) {
      QJRValue text("rollback online start refused");
      Call(s_show, self, other, {&text});
      s_ended = true;
      Call(s_gameEnd, self, other);
    }
    return;
  }
  if (singlePlayer) {
    QJRValue one(1.0), off(false);
    Call(s_createGame, self, other, {&one, &off});
  } else {
    QJRValue on(true), two(2.0);
    Call(s_randomInput, self, other, {&on});
    Call(s_createGame, self, other, {&two});
  }
}

// The rollback start event: the players are known.
void ControlStarted(CInstance* self, CInstance* other) {
  QJStackFrame frame("ControlStarted");
  QJObjectBase* param = Rollback::multiplayerVars.event_param;
  const RValue* players = param != nullptr ? param->FindValue("num_players") : nullptr;
  const RValue* first = param != nullptr ? param->FindValue("first_start") : nullptr;
  char line[120];
  std::snprintf(line, sizeof line, "rollback start: num_players=%.0f first_start=%d",
                players != nullptr ? players->val : -1.0, first != nullptr && first->val != 0 ? 1 : 0);
  QJRValue text(line);
  Call(s_show, self, other, {&text});
}

// "moved=N": how many movers left (0, 0), where the game made them.
int MoversAway(int& count) {
  int moved = 0;
  count = 0;
  for (CInstance* instance = Run_Room->m_Active.first(); instance != nullptr;
       instance = instance->m_pRoomNext) {
    if (instance->i_objindex != kMover || instance->Is(INSTANCE_DESTROYED)) continue;
    ++count;
    if (instance->i_x != 0 || instance->i_y != 0) ++moved;
  }
  return moved;
}

// "rollback positions: frame=F p0=(x,y) p1=(x,y)", exact, for the online
// processes to compare.
void PrintPositions(CInstance* self, CInstance* other, long long advanced) {
  std::string line = "rollback positions: frame=" + std::to_string(advanced);
  for (int player = 0; player < Rollback::multiplayerVars.num_players; ++player) {
    for (CInstance* instance = Run_Room->m_Active.first(); instance != nullptr;
         instance = instance->m_pRoomNext) {
      if (instance->i_objindex != kMover || instance->Is(INSTANCE_DESTROYED)) continue;
      if (int(Member(AsObject(instance), s_player)) != player) continue;
      char piece[96];
      std::snprintf(piece, sizeof piece, " p%d=(%.17g,%.17g)", player, Member(AsObject(instance), s_x),
                    Member(AsObject(instance), s_y));
      line += piece;
    }
  }
  QJRValue text(line.c_str());
  Call(s_show, self, other, {&text});
}

// The draw phase draws from the runner's own random numbers.
void ControlDraw(CInstance* self, CInstance* other) {
  QJStackFrame frame("ControlDraw");
  if (s_leak) {
    QJRValue range(100.0);
    SetMember(AsObject(self), s_noise, QJRValue(Call(s_random, self, other, {&range})));
  }
  const long long advanced = Rollback::multiplayerVars.current_frame;
  // An online run plays on for a while after its report, so that the other
  // process still receives this one's last inputs.
  if (s_endAtFrame > 0) {
    if (!s_ended && advanced >= s_endAtFrame) {
      s_ended = true;
      Call(s_gameEnd, self, other);
    }
    return;
  }
  if (s_ended) return;
  if (s_leftAt >= 0) {
    // The frame after the leave tears the game down; the default step runs
    // from the one after.
    if (++s_framesAfterLeave == 1) {
      char line[160];
      std::snprintf(line, sizeof line, "rollback left at %lld: session %s, running %d, rollback flag %d",
                    s_leftAt, Rollback::multiplayer == nullptr ? "gone" : "kept",
                    Rollback::multiplayerVars.game_running, GetInRollbackMultiplayer());
      QJRValue text(line);
      Call(s_show, self, other, {&text});
    }
    if (s_framesAfterLeave < 5) return;
    s_ended = true;
    Call(s_gameEnd, self, other);
    return;
  }
  if (s_leaveAt > 0 && advanced == s_leaveAt) {
    s_leftAt = advanced;
    Call(s_leaveGame, self, other);
    return;
  }
  if (advanced == s_warmup && s_timingStart == 0) s_timingStart = Call(s_getTimer, self, other);
  if (advanced < s_frames) return;
  const double timed = advanced - s_warmup;
  const double perFrame =
      timed > 0 && s_timingStart > 0 ? (Call(s_getTimer, self, other) - s_timingStart) / timed : 0;
  // Both movers count into the one struct they share.
  double hits = 0;
  for (CInstance* instance = Run_Room->m_Active.first(); instance != nullptr;
       instance = instance->m_pRoomNext) {
    if (instance->i_objindex != kMover) continue;
    QJRValue shared = QJMemberGet(AsObject(instance), s_shared.Id());
    if (shared.Kind() == VALUE_OBJECT) hits = Member(shared.pObj, s_hits);
    break;
  }
  int movers = 0;
  const int moved = MoversAway(movers);
  char line[240];
  std::snprintf(line, sizeof line,
                "%s frames=%lld room=%d hits=%.0f bullets_destroyed=%d movers=%d moved=%d us_per_frame=%.1f",
                kReportPrefix, advanced, Current_Room, hits, s_bulletsDestroyed, movers, moved, perFrame);
  QJRValue text(line);
  Call(s_show, self, other, {&text});
  if (s_online) {
    // Ended 120 frames on, by the branch at the top.
    PrintPositions(self, other, advanced);
    s_endAtFrame = advanced + 120;
    return;
  }
  s_ended = true;
  Call(s_gameEnd, self, other);
}

// The game sets player_id before the Create event runs; the first player's
// mover makes the struct both count into, the second takes it.
void MoverCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("MoverCreate");
  const int player = int(Member(AsObject(self), s_player));
  if (player == 0) {
    QJObjectBase* shared = Rollback::AllocateGenericObject();
    shared->Add("hits", 0.0, MEMBER_DEFAULT);
    RValue value;
    RValue_SetObject(&value, shared);
    s_sharedStruct = QJRValue(value);
  }
  SetMember(AsObject(self), s_shared, s_sharedStruct);
  if (player == Rollback::multiplayerVars.num_players - 1) s_sharedStruct = QJRValue();
}

void MoverStep(CInstance* self, CInstance* other) {
  QJStackFrame frame("MoverStep");
  if (!Rollback::multiplayerVars.game_running) return;
  QJObjectBase* me = AsObject(self);
  const int player = int(Member(me, s_player));
  QJRValue inputValue;
  s_getInput.Call(self, other, inputValue, {});
  if (inputValue.Kind() != VALUE_OBJECT) return;
  QJObjectBase* input = inputValue.pObj;
  const double dx = Input(input, "right") - Input(input, "left");
  const double dy = Input(input, "down") - Input(input, "up");
  QJRValue low(-1.0), high(1.0);
  double x = Member(me, s_x) + dx * 3 + Call(s_randomRange, self, other, {&low, &high});
  double y = Member(me, s_y) + dy * 3 + Call(s_randomRange, self, other, {&low, &high});
  if (s_leak && s_control != nullptr) {
    x += Member(AsObject(s_control), s_noise);
    SetMember(AsObject(s_control), s_noise, QJRValue(0.0));
  }
  SetMember(me, s_x, QJRValue(Wrap(x, kRoomWidth)));
  SetMember(me, s_y, QJRValue(Wrap(y, kRoomHeight)));

  QJRValue shared = QJMemberGet(me, s_shared.Id());
  if (shared.Kind() == VALUE_OBJECT)
    SetMember(shared.pObj, s_hits, QJRValue(Member(shared.pObj, s_hits) + 1));

  const long long now = Rollback::multiplayerVars.current_frame;
  if (now % 10 == player * 5) {
    QJRValue bx(x), by(y), layer("Instances"), object(static_cast<double>(kBullet));
    QJRValue made;
    s_instanceCreate.Call(self, other, made, {&bx, &by, &layer, &object});
  }
  // The last mover to step asks, so that all have stepped in that frame.
  if (player == Rollback::multiplayerVars.num_players - 1 && Current_Room == kFirstRoom &&
      now >= kRoomChangeFrame) {
    QJRValue room(static_cast<double>(kSecondRoom));
    Call(s_roomGoto, self, other, {&room});
  }
}

void BulletCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("BulletCreate");
  SetMember(AsObject(self), s_life, QJRValue(double(kBulletLife)));
}

// A bullet dies in the frame its life runs out; the sync test's load of the
// frame before brings it back, and the update destroys it again.
void BulletStep(CInstance* self, CInstance* other) {
  QJStackFrame frame("BulletStep");
  QJObjectBase* me = AsObject(self);
  const double life = Member(me, s_life) - 1;
  SetMember(me, s_life, QJRValue(life));
  SetMember(me, s_y, QJRValue(Member(me, s_y) - 2));
  if (life <= 0) {
    ++s_bulletsDestroyed;
    Call(s_instanceDestroy, self, other);
  }
}

}  // namespace

EVENT_GAME_CODE_TABLES(CompiledEvent(kCodeNames[kControlCreate], ControlCreate),
                       CompiledEvent(kCodeNames[kControlDraw], ControlDraw),
                       CompiledEvent(kCodeNames[kControlStarted], ControlStarted),
                       CompiledEvent(kCodeNames[kMoverCreate], MoverCreate),
                       CompiledEvent(kCodeNames[kMoverStep], MoverStep),
                       CompiledEvent(kCodeNames[kBulletCreate], BulletCreate),
                       CompiledEvent(kCodeNames[kBulletStep], BulletStep));
static_assert(g_KZLFuncCount == kCodeCount, "one compiled function per code record");

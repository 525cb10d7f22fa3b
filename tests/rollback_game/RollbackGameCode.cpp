// The rollback test game's compiled code, in the compiled-script style, with
// what the rollback built-ins will give scripts taken from the engine side
// directly: the controller starts a two-player sync test with random inputs,
// the movers read their player's input record every frame.
//
// Every frame the sync test loads the previous frame and runs the update
// again; the run is good when no frame's state differs between the two runs
// (the session reports "does not match" on the error stream otherwise).
#include <cmath>
#include <cstdio>

#include "Files/Code/ErrorReport.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Multiplayer/FrameStep.h"
#include "Files/Multiplayer/InputPolling.h"
#include "Files/Multiplayer/MultiplayerVars.h"
#include "Files/Runner/CompiledGameCode.h"
#include "tests/Files/Multiplayer/LocalGame.h"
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
QJMemberName s_x("x");
QJMemberName s_y("y");
QJMemberName s_imageIndex("image_index");
QJMemberName s_xscale("image_xscale");
QJMemberName s_player("player");
QJMemberName s_shared("shared");
QJMemberName s_hits("hits");
QJMemberName s_life("life");
QJMemberName s_noise("noise");

int s_frames = 0;
int s_warmup = 0;
double s_timingStart = 0;
bool s_leak = false;
bool s_ended = false;
int s_nextPlayer = 0;
int s_bulletsDestroyed = 0;
CInstance* s_control = nullptr;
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

void ControlCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("ControlCreate");
  s_frames = int(Member(AsObject(self), s_x));
  s_warmup = int(Member(AsObject(self), s_y));
  s_leak = Member(AsObject(self), s_imageIndex) != 0;
  const bool singlePlayer = Member(AsObject(self), s_xscale) == 2;
  s_control = self;
  SetMember(AsObject(self), s_noise, QJRValue(0.0));
  if (singlePlayer) {
    rollback_test::StartRollbackGame(1, false);
  } else {
    rollback_test::StartRollbackGame(2, true, true);
  }
}

// The draw phase draws from the runner's own random numbers.
void ControlDraw(CInstance* self, CInstance* other) {
  QJStackFrame frame("ControlDraw");
  if (s_leak) {
    QJRValue range(100.0);
    SetMember(AsObject(self), s_noise, QJRValue(Call(s_random, self, other, {&range})));
  }
  const long long advanced = Rollback::multiplayerVars.current_frame;
  if (advanced == s_warmup && s_timingStart == 0) s_timingStart = Call(s_getTimer, self, other);
  if (s_ended || advanced < s_frames) return;
  const double timed = advanced - s_warmup;
  const double perFrame =
      timed > 0 && s_timingStart > 0 ? (Call(s_getTimer, self, other) - s_timingStart) / timed : 0;
  s_ended = true;
  // Both movers count into the one struct they share.
  double hits = 0;
  for (CInstance* instance = Run_Room->m_Active.first(); instance != nullptr;
       instance = instance->m_pRoomNext) {
    if (instance->i_objindex != kMover) continue;
    QJRValue shared = QJMemberGet(AsObject(instance), s_shared.Id());
    if (shared.Kind() == VALUE_OBJECT) hits = Member(shared.pObj, s_hits);
    break;
  }
  char line[200];
  std::snprintf(line, sizeof line, "%s frames=%lld room=%d hits=%.0f bullets_destroyed=%d us_per_frame=%.1f",
                kReportPrefix, advanced, Current_Room, hits, s_bulletsDestroyed, perFrame);
  QJRValue text(line);
  Call(s_show, self, other, {&text});
  Call(s_gameEnd, self, other);
}

void MoverCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("MoverCreate");
  const int player = s_nextPlayer++;
  SetMember(AsObject(self), s_player, QJRValue(double(player)));
  if (player == 0) {
    QJObjectBase* shared = Rollback::AllocateGenericObject();
    shared->Add("hits", 0.0, MEMBER_DEFAULT);
    RValue value;
    RValue_SetObject(&value, shared);
    s_sharedStruct = QJRValue(value);
  }
  SetMember(AsObject(self), s_shared, s_sharedStruct);
  if (player == 1) s_sharedStruct = QJRValue();
}

void MoverStep(CInstance* self, CInstance* other) {
  QJStackFrame frame("MoverStep");
  if (!Rollback::multiplayerVars.game_running) return;
  QJObjectBase* me = AsObject(self);
  const int player = int(Member(me, s_player));
  // In a one-player game both movers follow the one player.
  QJObjectBase* input = Rollback::CreateInputStruct(player % Rollback::multiplayerVars.num_players, true);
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
  // The last mover to step asks, so that both have stepped in that frame.
  if (player == 1 && Current_Room == kFirstRoom && now >= kRoomChangeFrame) {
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
                       CompiledEvent(kCodeNames[kMoverCreate], MoverCreate),
                       CompiledEvent(kCodeNames[kMoverStep], MoverStep),
                       CompiledEvent(kCodeNames[kBulletCreate], BulletCreate),
                       CompiledEvent(kCodeNames[kBulletStep], BulletStep));
static_assert(g_KZLFuncCount == kCodeCount, "one compiled function per code record");

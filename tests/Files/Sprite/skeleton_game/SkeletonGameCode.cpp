// The skeleton game's compiled code. The probe's Create event adds the
// bundled hero.json/hero.atlas pair; in the third step it traces what
// sprite_get_info says of the game's own skeleton sprite and of the added
// one, and the added one's size, then ends the game.
#include <cstdio>

#include "Files/Code/GameCodeApi.h"
#include "Files/Code/RefString.h"
#include "Files/Runner/CompiledGameCode.h"
#include "tests/Files/Sprite/skeleton_game/SkeletonGame.h"

namespace {

using namespace skeleton_game;

QJBuiltin s_spriteAdd("sprite_add");
QJBuiltin s_spriteInfo("sprite_get_info");
QJBuiltin s_spriteWidth("sprite_get_width");
QJBuiltin s_spriteHeight("sprite_get_height");
QJBuiltin s_stringify("json_stringify");
QJBuiltin s_gameEnd("game_end");

QJRValue Result(QJBuiltin& builtin, CInstance* self, CInstance* other,
                std::initializer_list<RValue*> arguments) {
  QJRValue result;
  builtin.Call(self, other, result, arguments);
  return result;
}

QJRValue s_added;
int s_step = 0;

void ProbeCreate(CInstance* self, CInstance* other) {
  QJStackFrame frame("ProbeCreate");
  QJRValue name("hero.json"), frames(0.0), no(false), x(0.0), y(0.0);
  s_added = Result(s_spriteAdd, self, other, {&name, &frames, &no, &no, &x, &y});
}

void Trace(CInstance* self, CInstance* other, const char* what, QJRValue sprite) {
  QJRValue info = Result(s_spriteInfo, self, other, {&sprite});
  QJRValue text = Result(s_stringify, self, other, {&info});
  std::printf("%s%s %s\n", kPrefix, what, text.Kind() == VALUE_STRING ? RValue_StringText(&text) : "?");
}

void ProbeStep(CInstance* self, CInstance* other) {
  QJStackFrame frame("ProbeStep");
  if (++s_step != kTraceStep) return;
  Trace(self, other, "data", QJRValue(0.0));
  Trace(self, other, "added", s_added);
  QJRValue added = s_added;
  std::printf("%sadded size %g x %g\n", kPrefix, Result(s_spriteWidth, self, other, {&added}).asReal(),
              Result(s_spriteHeight, self, other, {&added}).asReal());
  std::fflush(stdout);
  s_added = QJRValue();
  Result(s_gameEnd, self, other, {});
}

}  // namespace

EVENT_GAME_CODE_TABLES(CompiledEvent(kCodeNames[kProbeCreate], ProbeCreate),
                       CompiledEvent(kCodeNames[kProbeStep], ProbeStep));
static_assert(g_KZLFuncCount == kCodeCount, "one compiled function per code record");

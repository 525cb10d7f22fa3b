// obj_data_analytics_view: the match replay view. Create asks the endpoint
// for the level's match records, the Async HTTP event keeps them and
// rebuilds the markers, and Step moves the replay by the arrow keys and
// space (the machine is MatchRecords's ReplayAdvance). Without an endpoint
// setting the view says so on the console and asks nothing.
#include <cstdlib>
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/feedback/DataAnalytics.h"
#include "game/code/feedback/FeedbackForm.h"
#include "game/code/feedback/MatchRecords.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;
using namespace data_analytics;

namespace {

constexpr double kViewKeyLeft = 37, kViewKeyUp = 38, kViewKeyRight = 39, kViewKeyDown = 40,
                 kViewKeySpace = 32;
// Passed to ds_exists as the structure type: 1 is GameMaker's ds_type_map.
constexpr double kViewDsMap = 1;

QJBuiltin s_viewHttpGet("http_get");
QJBuiltin s_viewKeyPressed("keyboard_check_pressed");
QJBuiltin s_viewMapExists("ds_exists");
QJBuiltin s_viewMapFind("ds_map_find_value");
QJBuiltin s_viewArrayPush("array_push");
QJBuiltinVariable s_viewAsyncLoad("async_load");

QJMemberName s_viewLevelAtual("level_atual");
QJMemberName s_viewErrorNet("error_net_conexao");
QJMemberName s_viewCreatePartida("data_analytics_create_view_partida");

// keyboard_check_pressed is true only in the step in which the key goes down, so holding an arrow
// counts as one press.
bool ViewPressed(CInstance* self, CInstance* other, double key) {
  QJRValue code(key);
  return Call(s_viewKeyPressed, self, other, {&code}).asBool();
}

QJRValue ViewFind(CInstance* self, CInstance* other, QJRValue& map, const char* key) {
  QJRValue name(key);
  return Call(s_viewMapFind, self, other, {&map, &name});
}

}  // namespace

void kzl_Object_obj_data_analytics_view_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_data_analytics_view_Create_0", 1);
  // Both globals are reset before the request goes out, so the replay starts at step 1 with an
  // empty record list until a reply fills it.
  SetGlobal(kPlayerStep, QJRValue(1.0));
  SetGlobal(kViewArrayDados, NewArray(self, other, 0));
  frame.Line(2);
  const double level = CallGlobal(self, other, s_viewLevelAtual).asReal();
  const FeedbackUpload address =
      FeedbackAddressOf(std::getenv(kFeedbackEndpointVariable), MatchRecordsQuery(level));
  // -1 stands for "nothing asked". It is stored below either way, and the Async HTTP event drops
  // every reply while the stored number is negative.
  QJRValue request(-1.0);
  if (address.url.empty()) {
    DebugLine(self, other, "match replay: " + address.why);
  } else {
    QJRValue url = StringValue(address.url);
    request = Call(s_viewHttpGet, self, other, {&url});
  }
  QJMemberSet(AsObject(self), kViewRequest.Id(), request);
}

// Copies the replay globals into a ReplayState, lets ReplayAdvance work on that copy with this
// step's key presses, then stores the result.
void kzl_Object_obj_data_analytics_view_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_data_analytics_view_Step_0", 1);
  ReplayKeys keys;
  keys.left = ViewPressed(self, other, kViewKeyLeft);
  keys.right = ViewPressed(self, other, kViewKeyRight);
  keys.space = ViewPressed(self, other, kViewKeySpace);
  keys.up = ViewPressed(self, other, kViewKeyUp);
  keys.down = ViewPressed(self, other, kViewKeyDown);
  ReplayState state;
  state.autoplay = Global(kAutoplay).asReal();
  state.speed = Global(kAutoplaySpeed).asReal();
  state.step = Global(kPlayerStep).asReal();
  state.lastStep = Global(kPlayerLastStep).asReal();
  ReplayAdvance(state, keys);
  // Only autoplay and step go back to the globals. Speed and last step are inputs here, so a
  // change ReplayAdvance made to them would be lost.
  SetGlobal(kAutoplay, QJRValue(state.autoplay));
  SetGlobal(kPlayerStep, QJRValue(state.step));
}

// Only this view's own reply, complete and not a connection failure, is
// read; any other result leaves the markers as they are.
void kzl_Object_obj_data_analytics_view_Other_62(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_data_analytics_view_Other_62", 1);
  // GameMaker fills async_load only for the length of an async event, so the map is read here and
  // its handle is not kept.
  QJRValue map = s_viewAsyncLoad.Get(self), mapType(kViewDsMap);
  if (!Call(s_viewMapExists, self, other, {&map, &mapType}).asBool()) return;
  const QJRValue request = QJMemberGet(AsObject(self), kViewRequest.Id());
  const QJRValue id = ViewFind(self, other, map, "id");
  const QJRValue status = ViewFind(self, other, map, "status");
  // The event also fires for other HTTP requests of the game, hence the id test. Status 0 means
  // finished, 1 still downloading, and a negative value failed. With request 7 stored, id 7 with
  // status 1 is skipped, id 7 with status 0 is read, and id 8 is ignored.
  if (request.asReal() < 0 || id.asReal() != request.asReal() || status.asReal() != 0) return;
  if (CallGlobal(self, other, s_viewErrorNet).asBool()) return;
  frame.Line(2);
  const QJRValue reply = ViewFind(self, other, map, "result");
  // A result that is not a string counts as empty text instead of being converted. The text is a
  // named local so that it outlives the views the loop below takes of it.
  const std::string text = reply.Kind() == VALUE_STRING ? Text(self, other, reply) : "";
  QJRValue records = NewArray(self, other, 0);
  for (std::string_view piece : SplitNonEmpty(text, "[#]")) {
    QJRValue record = StringValue(std::string(piece));
    Call(s_viewArrayPush, self, other, {&records, &record});
  }
  // The marker script is called without arguments, so the new list has to be in the global before
  // it runs. It replaces the old list and is not added to it.
  SetGlobal(kViewArrayDados, records);
  CallGlobal(self, other, s_viewCreatePartida);
}

// obj_data_analytics: empties the match log at every room start. Its other
// events have no effect in this game and are not written.
#include "Files/Code/GameCodeApi.h"
#include "game/code/feedback/DataAnalytics.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

void kzl_Object_obj_data_analytics_Other_4(CInstance*, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_data_analytics_Other_4", 1);
  SetGlobal(data_analytics::kPartidaDados, QJRValue(""));
  SetGlobal(data_analytics::kPartidaStep, QJRValue(0.0));
}

// data_analytics_create_view_partida of scr_data_analytics: the replay
// view's markers, rebuilt from the match records the view keeps. The reading
// itself is MatchRecords's; outside data that it skips raises no error.
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Instance/Instance.h"
#include "game/code/feedback/DataAnalytics.h"
#include "game/code/feedback/MatchRecords.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;
using namespace data_analytics;

namespace {

// Stands in the previous-marker link of a record's first marker, which has no marker before it.
constexpr double kViewNoone = -4;

QJBuiltin s_viewAssetGetIndex("asset_get_index");
QJBuiltin s_viewInstanceDestroy("instance_destroy");
QJBuiltin s_viewInstanceCreateDepth("instance_create_depth");
QJBuiltinVariable s_viewDepth("depth");

}  // namespace

RValue& kzl_Script_data_analytics_create_view_partida(CInstance* self, CInstance* other, RValue& result, int,
                                                      RValue**) {
  QJStackFrame frame("kzl_Script_data_analytics_create_view_partida", 1);
  // Kept across calls, so the name is looked up once; a negative answer is not kept and the next
  // call asks again.
  static double markerObject = -1;
  if (markerObject < 0) {
    QJRValue name(kMarkerObject);
    markerObject = Call(s_viewAssetGetIndex, self, other, {&name}).asReal();
  }
  QJRValue object(markerObject);
  // Clears the markers of an earlier call first, or each rebuild would add a second set over them.
  Call(s_viewInstanceDestroy, self, other, {&object});
  SetGlobal(kPlayerLastStep, QJRValue(0.0));
  frame.Line(2);
  std::vector<std::string> texts;
  const QJRValue kept = Global(kViewArrayDados);
  for (int i = 0; i < Length(kept); ++i) {
    const RValue& record = kept.pRefArray->m_Array[i];
    // Entries that are not text are dropped, so positions in texts can differ from those in the
    // kept array.
    if (record.Kind() == VALUE_STRING) texts.push_back(Text(self, other, record));
  }
  const MatchRecords read = ReadMatchRecords(texts);
  // New markers take the calling instance's depth.
  QJRValue depth = s_viewDepth.Get(self);
  for (const MatchRecord& record : read.records) {
    // Starts afresh for each record, so no chain runs from one match into another: markers A, B, C
    // store -4, A, B.
    QJRValue previous(kViewNoone);
    const QJRValue id = StringValue(record.playerId), win = StringValue(record.win);
    for (const MatchMarker& marker : record.markers) {
      QJRValue x(marker.x), y(marker.y);
      QJRValue made = Call(s_viewInstanceCreateDepth, self, other, {&x, &y, &depth, &object});
      CInstance* instance = CInstance::Find(made.asInt32());
      // A marker that was not made leaves previous alone, so the next one links to the last that
      // was.
      if (instance == nullptr) continue;
      QJObjectBase* it = AsObject(instance);
      QJMemberSet(it, kTipo.Id(), StringValue(marker.tipo));
      QJMemberSet(it, kMeuStep.Id(), QJRValue(marker.step));
      QJMemberSet(it, kPlayerKltId.Id(), id);
      QJMemberSet(it, kPlayerWin.Id(), win);
      QJMemberSet(it, kInstAnterior.Id(), previous);
      previous = made;
    }
  }
  // Set even when no record was read, from the reader's own result.
  SetGlobal(kPlayerLastStep, QJRValue(read.lastStep));
  return ReturnUndefined(result);
}

// The feedback form's Async HTTP event over any async_load maps: each key of
// any kind ("id", "status", "http_status", "result" or another) with a
// value of any kind (reals, NaN and infinities included, 32- and 64-bit
// integers, bools, texts, undefined, arrays). The form has posted, so it
// keeps a request id; when a reply makes it resend, the harness stands in
// for the post of its alarm by giving it the next id.
//
// After every event: no script error; only a finished reply to the form's
// own request (a numeric id equal to it, status 0) changes anything; it
// closes the form (the form, its fields and in_ridizado_get gone) only with
// the marker in a text result that error_net_conexao does not call a
// connection failure; otherwise it resends at most kFeedbackMaxResends
// times in a row, each showing the error line and, with no frames to pack
// here, waiting for no archive, and then shows the error line alone; a
// failed transfer shows the error line; the event's map survives the
// event; an open form keeps its four fields and in_ridizado_get. Any other
// event leaves the form as it was.
//
// Input: the request id (byte), then events until the input ends: a byte of
// keys present (bit 0 id, 1 status, 2 http_status, 3 result, 4 another key,
// 5 the result holds the marker, 6 the id is the form's request, 7 the
// status is 0), then each present key's kind and value.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Files/DataStructures/DsPools.h"
#include "fuzz/function/BuiltinFuzzInput.h"
#include "fuzz/gamecode/FeedbackFormWorld.h"

namespace {

using namespace fuzz_feedback;
using namespace feedback_form;

QJRValue FormMember(CInstance* form, QJMemberName& name) { return QJMemberGet(AsObject(form), name.Id()); }

// A value of any kind; numbers near the request id are likely.
QJRValue AnyValue(Input& input, double request) {
  switch (input.Byte() % 8) {
    case 0:
      return QJRValue(request);
    case 1:
      return QJRValue(input.Number());
    case 2: {
      static const double kOdd[] = {0.0, -0.0, 1.0, -1.0, NAN, INFINITY, -INFINITY, 0.5, 1e300};
      return QJRValue(kOdd[input.Byte() % std::size(kOdd)]);
    }
    case 3:
      return QJRValue(int(int8_t(input.Byte())));
    case 4:
      return QJRValue(static_cast<long long>(int8_t(input.Byte())));
    case 5:
      return QJRValue(input.Byte() % 2 == 1);
    case 6:
      return QJRValue(input.Text().c_str());
    default: {
      if (input.Byte() % 2 == 0) return QJRValue();
      QJRValue array;
      for (int i = 0, n = input.Byte() % 3; i < n; ++i) QJArraySet(array, i, QJRValue(double(i)));
      return array;
    }
  }
}

bool Numeric(const RValue& value) {
  return value.Kind() == VALUE_REAL || value.Kind() == VALUE_INT32 || value.Kind() == VALUE_INT64 ||
         value.Kind() == VALUE_BOOL;
}

struct FormState {
  bool open;
  bool error;
  double resends, request;
};

FormState StateOf(CInstance* form) {
  if (Gone(form)) return {false, false, 0, 0};
  return {true, FormMember(form, kErroHttp).asBool(), FormMember(form, kResends).asReal(),
          FormMember(form, kRequest).asReal()};
}

bool ConnectionFailure() {
  QJRValue method = QJMemberGet(g_pGlobal, QJMemberName("error_net_conexao").Id()), answer;
  QJKZL_CallMethod(fuzz_world::Global(), fuzz_world::Global(), answer, 0, &method, nullptr);
  return answer.asBool();
}

// One event; false once the form is gone.
bool Deliver(CInstance* form, Input& input, double& nextRequest) {
  const FormState before = StateOf(form);
  const uint8_t keys = input.Byte();
  const QJRValue map = Builtin("ds_map_create");
  QJRValue id, status, result;
  auto add = [&](const char* key, const QJRValue& value) {
    Builtin("ds_map_add", {map, QJRValue(key), value});
  };
  if (keys & 1) add("id", id = (keys & 64) ? QJRValue(before.request) : AnyValue(input, before.request));
  if (keys & 2) add("status", status = (keys & 128) ? QJRValue(0.0) : AnyValue(input, before.request));
  if (keys & 4) add("http_status", AnyValue(input, 200));
  if (keys & 8) {
    result = (keys & 32) ? QJRValue((input.Text() + game_code::kFeedbackSuccessMarker + input.Text()).c_str())
                         : AnyValue(input, before.request);
    add("result", result);
  }
  if (keys & 16)
    Builtin("ds_map_add", {map, AnyValue(input, before.request), AnyValue(input, before.request)});

  g_HTTP_AsyncLoad = map.asInt32();
  const bool failure = ConnectionFailure();
  kzl_Object_obj_ridizado_get_Other_62(form, form);
  const bool mapSurvived = Builtin("ds_exists", {map, QJRValue(1.0)}).asBool();
  g_HTTP_AsyncLoad = -1;
  if (!mapSurvived) Fail("the event destroyed its map");
  Builtin("ds_map_destroy", {map});

  const FormState after = StateOf(form);
  const bool own = before.request >= 0 && Numeric(id) && id.asReal() == before.request;
  const double statusValue = Numeric(status) ? status.asReal() : -1;
  const bool finished = own && !(statusValue > 0);
  const bool marked =
      result.Kind() == VALUE_STRING &&
      std::string(RValue_StringText(&result)).find(game_code::kFeedbackSuccessMarker) != std::string::npos;
  if (after.open && (!InRidizadoGet() || Count(text_field::kFieldObject) != 4))
    Fail("the open form lost its fields or in_ridizado_get");
  if (!finished) {
    if (!after.open || after.error != before.error || after.resends != before.resends ||
        after.request != before.request)
      Fail("an event that is no finished reply to the form's request changed the form");
    return true;
  }
  if (statusValue == 0 && !failure && marked) {
    if (after.open || InRidizadoGet() || Count(text_field::kFieldObject) != 0)
      Fail("a success reply did not close the form");
    return false;
  }
  if (!after.open) Fail("a reply without success closed the form");
  if (!after.error) Fail("a reply without success showed no error");
  const bool resend = statusValue == 0 && !failure && before.resends < game_code::kFeedbackMaxResends;
  if (resend != (after.resends == before.resends + 1)) Fail("a resend was wrongly made or missed");
  if (after.resends > game_code::kFeedbackMaxResends) Fail("the resends passed their cap");
  if (resend) {
    if (after.request != -1) Fail("a resend kept the old request");
    if (!FormMember(form, kEnviando).asBool()) Fail("a resend is not sending");
    // This world has no frame ring, so no archive's save starts.
    if (FormMember(form, kZipStatus).asReal() == kZipPending)
      Fail("a resend waits for a save that never starts");
    QJMemberSet(AsObject(form), kRequest.Id(), QJRValue(nextRequest++));
  } else if (after.request != before.request) {
    Fail("an error reply changed the request");
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = StartWorld("fuzz_feedback_form_http");
  if (!ready || size < 1) return 0;
  Input input(data, size);
  double request = input.Byte() % 8;
  double nextRequest = request + 1;
  try {
    CInstance* form = OpenForm();
    if (form == nullptr || Gone(form)) Fail("the form was not made");
    QJMemberSet(AsObject(form), kRequest.Id(), QJRValue(request));
    QJMemberSet(AsObject(form), kEnviando.Id(), QJRValue(true));
    for (int event = 0; event < 32 && input.Byte() != 0; ++event)
      if (!Deliver(form, input, nextRequest)) break;
    CloseAll();
  } catch (const QJKZLException& error) {
    Fail(std::string(error.message()).c_str());  // the form's events raise nothing on any map
  }
  if (InRidizadoGet()) Fail("in_ridizado_get stayed true after the form closed");
  if (Count(text_field::kFieldObject) != 0 || Count(kFormObject) != 0) Fail("the form left instances behind");
  SweepUnreachableForTest();
  return 0;
}

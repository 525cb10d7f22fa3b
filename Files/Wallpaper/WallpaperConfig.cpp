/*
 * Holds a live wallpaper's settings and its subscription feed, and sends them to the link as JSON.
 * A definition array is built into a struct of values stored in s_config, next to two texts: the
 * definition itself and the initial values, which a reset parses again. Updates, given as values
 * or as JSON, end in ReplaceValue, which swaps the holder's "value" member and runs the matching
 * event. Until a definition or subscriptions have created the holder, updates change nothing and
 * the getters answer false.
 */
#include "Files/Wallpaper/WallpaperConfig.h"

#include <cstdio>
#include <optional>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/Collector.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Event/EventDispatch.h"
#include "Files/Json/JsonDecode.h"
#include "Files/Json/JsonEncode.h"
#include "Files/Object/Event.h"
#include "Files/Option/Option.h"
#include "Files/Wallpaper/WallpaperLink.h"

namespace Wallpaper {

namespace {

constexpr const char* kDefinitionError = "Error in LiveWallpaper config definition. ";
constexpr const char* kUpdateObjectError =
    "Error in LiveWallpaper config update. Expected object as argument.";
constexpr const char* kMembersObjectsError =
    "Error in LiveWallpaper config definition. Array members should be objects.";

// {"type": "config", "value": values} and {"type": "subscription_data",
// "value": data}; undefined while there is none.
RValue s_config = {{0}, 0, VALUE_UNDEFINED};
RValue s_feed = {{0}, 0, VALUE_UNDEFINED};
// Kept as text, not as values: later changes to the structs cannot alter them, the collector need
// not know of them, and they can be sent again as they are.
std::optional<std::string> s_definitionJson;
std::optional<std::string> s_initialJson;
std::optional<std::string> s_subscriptionsJson;

// Only the Script sink raises an error; any other leaves a line on the console.
void Report(ErrorSink sink, const std::string& text) {
  if (sink == ErrorSink::Script) {
    QJError("%s", text.c_str());
    return;
  }
  dbg_csol->Output("%s\n", text.c_str());
}

void NewStruct(RValue* value) {
  QJSetInstance(value);
  value->flags = 0;
  JS_GenericObjectConstructor(*value, nullptr, nullptr, 0, nullptr);
}

std::string Json(const RValue& value) {
  char* text = JSON_RValue(&value, false);
  // The returned string is a copy built before `owner` goes out of scope, so it does not depend on
  // the encoder's buffer. A null text becomes "null", which keeps the JSON around it well formed.
  QJScopedBlock owner(&text);
  return text != nullptr ? text : "null";
}

// A member that holds something (unset slots count as absent).
const RValue* Member(QJObjectBase* object, const char* name) {
  const RValue* cell = object->FindValue(name);
  return cell != nullptr && cell->Kind() != VALUE_UNSET ? cell : nullptr;
}

// Null also when the member is of another kind, so an entry whose name is a number counts as
// having no name.
const char* StringMember(QJObjectBase* object, const char* name) {
  const RValue* cell = Member(object, name);
  return cell != nullptr && cell->Kind() == VALUE_STRING ? RValue_StringText(cell) : nullptr;
}

// The kind alone is not enough: callers go straight on to use pObj.
bool IsStruct(const RValue& value) { return value.Kind() == VALUE_OBJECT && value.pObj != nullptr; }

// Adds the values of one definition entry to target: "" or the error.
std::string BuildEntry(QJObjectBase* entry, QJObjectBase* target, int depth) {
  const char* type = StringMember(entry, "type");
  const char* name = StringMember(entry, "name");
  const RValue* value = Member(entry, "value");
  const RValue* children = Member(entry, "children");
  const bool section = type != nullptr && std::string(type) == "section";
  // A section without children falls through to the plain case below, where a name and a value add
  // it like any property.
  if (section && children != nullptr) {
    if (children->Kind() != VALUE_ARRAY)
      return std::string(kDefinitionError) + "Expected array in children property in section.";
    // Top entries have depth 0, so with a limit of 3, say, depths 0, 1 and 2 pass and 3 is
    // refused. The limit also ends the recursion when a section contains itself.
    if (depth >= kMaxSectionDepth)
      return std::string(kDefinitionError) + "Sections nest deeper than " + std::to_string(kMaxSectionDepth) +
             " levels.";
    // A section needs a name to stand under; without one it adds nothing.
    if (name == nullptr) return "";
    // Children are gathered in a struct of their own, which joins the target only when all of them
    // are good. A section "sound" with the child {"name": "gain", "value": 5} adds "sound":
    // {"gain": 5}.
    RValue nested;
    NewStruct(&nested);
    const RefDynamicArrayOfRValue* array = children->pRefArray;
    const int32_t count = array != nullptr ? array->m_length : 0;
    for (int32_t i = 0; i < count; ++i) {
      const RValue& child = array->m_Array[i];
      std::string error =
          IsStruct(child) ? BuildEntry(child.pObj, nested.pObj, depth + 1) : kMembersObjectsError;
      if (!error.empty()) {
        FREE_RValue(&nested);
        return error;
      }
    }
    target->Add(name, nested, MEMBER_DEFAULT);
    FREE_RValue(&nested);
    return "";
  }
  // An entry lacking a name or a value is no error; it adds nothing.
  if (name == nullptr || value == nullptr) return "";
  switch (value->Kind()) {
    case VALUE_STRING:
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
      target->Add(name, *value, MEMBER_DEFAULT);
      return "";
    default:
      break;
  }
  char text[160];
  // A long name is cut: at most 160 bytes are written, the closing zero included.
  std::snprintf(text, sizeof text, "Unsupported value of property '%s' of kind '%i'.", name,
                static_cast<int>(value->Kind()));
  return std::string(kDefinitionError) + text;
}

RValue* ValueCell(RValue& holder) { return IsStruct(holder) ? holder.pObj->FindValue("value") : nullptr; }

// Reads the stored values at each call, so updates since the definition are included, as in
// {"type":"config","value":{"speed":2}}.
std::string ConfigJson() {
  const RValue* values = ValueCell(s_config);
  return std::string("{\"type\":\"config\",\"value\":") + (values != nullptr ? Json(*values) : "null") + "}";
}

void SendToLink(const std::string& text) {
  NetworkManager* link = GetNetworkManager();
  // Without a link the text is dropped, not queued; the WallpaperSendCurrent functions can send
  // the stored state later.
  if (g_bWallpaperMode && link != nullptr) link->Send(text);
}

// Replaces the "value" member of holder (config or feed) and runs the event.
void ReplaceValue(RValue& holder, const RValue& value, int event, ErrorSink sink) {
  if (!IsStruct(holder)) return;
  if (!IsStruct(value)) {
    Report(sink, kUpdateObjectError);
    return;
  }
  const RValue* cell = ValueCell(holder);
  // The new struct replaces the old one whole, with no merging: {"a":1,"b":2} updated with {"a":3}
  // leaves no "b". This comes before the event, so its handlers read the new values.
  if (cell != nullptr && IsStruct(*cell)) holder.pObj->Add("value", value, MEMBER_DEFAULT);
  Perform_Event_All(EVENT_OTHER, event);
}

// Parses text and replaces holder's value with it.
void ReplaceValueFromJson(RValue& holder, const char* text, int event, ErrorSink sink,
                          const char* parseError) {
  RValue parsed;
  RValue_SetUndefined(&parsed);
  if (!JsonParse(&parsed, text)) {
    FREE_RValue(&parsed);
    Report(sink, parseError);
    return;
  }
  // Text that parses to something other than an object, such as [1,2], gets this far and is turned
  // down by ReplaceValue.
  ReplaceValue(holder, parsed, event, sink);
  FREE_RValue(&parsed);
}

// The collector is given this function, not a pointer, so it finds whichever struct is stored now,
// or null when there is none.
QJObjectBase* ConfigRoot() { return IsStruct(s_config) ? s_config.pObj : nullptr; }
QJObjectBase* FeedRoot() { return IsStruct(s_feed) ? s_feed.pObj : nullptr; }

// holder becomes {"type": type, "value": value}.
void StoreHolder(RValue& holder, const char* type, const RValue& value) {
  // The old holder is freed first, so `value` must not be something that only this holder keeps
  // alive.
  FREE_RValue(&holder);
  RValue_SetUndefined(&holder);
  NewStruct(&holder);
  holder.pObj->Add("type", type, MEMBER_DEFAULT);
  holder.pObj->Add("value", value, MEMBER_DEFAULT);
}

}  // namespace

void WallpaperSetConfig(const RValue& definition) {
  if (definition.Kind() != VALUE_ARRAY) {
    QJError("%sExpected array.", kDefinitionError);
    return;
  }
  // Entries are built into a separate struct, and stored state changes only after the last one
  // passed. A bad entry therefore leaves the former config and its texts as they were.
  RValue values;
  NewStruct(&values);
  const RefDynamicArrayOfRValue* array = definition.pRefArray;
  const int32_t count = array != nullptr ? array->m_length : 0;
  for (int32_t i = 0; i < count; ++i) {
    const RValue& entry = array->m_Array[i];
    const std::string error = IsStruct(entry) ? BuildEntry(entry.pObj, values.pObj, 0) : kMembersObjectsError;
    if (!error.empty()) {
      FREE_RValue(&values);
      QJError("%s", error.c_str());
      QJError("Error parsing LiveWallpaper initial config.");
      return;
    }
  }
  s_definitionJson = "{\"type\":\"config_definition\",\"value\":" + Json(definition) + "}";
  StoreHolder(s_config, "config", values);
  // Taken before the event runs, so a handler that updates the config does not change what a reset
  // returns to.
  s_initialJson = Json(values);
  FREE_RValue(&values);
  // The event comes before the sending, so the config sent below already holds what its handlers
  // changed.
  Perform_Event_All(EVENT_OTHER, kConfigChangedEvent);
  if (!g_bWallpaperMode) return;
  WallpaperSendCurrentConfigDefinition();
  WallpaperSendCurrentConfig();
}

void WallpaperSetSubscriptions(const RValue& names) {
  // Outside wallpaper mode even a wrong argument passes without an error, and no feed is created.
  if (!g_bWallpaperMode) return;
  if (names.Kind() != VALUE_ARRAY) {
    QJError("Error in LiveWallpaper subscriptions definition. Expected array.");
    return;
  }
  const RefDynamicArrayOfRValue* array = names.pRefArray;
  const int32_t count = array != nullptr ? array->m_length : 0;
  RefDynamicArrayOfRValue* copy = ARRAY_RefAlloc(count);
  // The list holds the copy's one reference, so freeing the list releases the array on either way
  // out.
  copy->m_refCount = 1;
  RValue list;
  RValue_SetArray(&list, copy);
  for (int32_t i = 0; i < count; ++i) {
    if (array->m_Array[i].Kind() != VALUE_STRING) {
      FREE_RValue(&list);
      QJError("Error in LiveWallpaper subscriptions definition. Array members should be strings.");
      return;
    }
    COPY_RValue(&copy->m_Array[i], &array->m_Array[i]);
  }
  // For the names "a" and "b" this gives
  // {"type":"subscriptions","value":{"subscriber":"win_runner","subscriptions":["a","b"]}}.
  s_subscriptionsJson =
      "{\"type\":\"subscriptions\",\"value\":{\"subscriber\":\"win_runner\",\"subscriptions\":" + Json(list) +
      "}}";
  FREE_RValue(&list);
  // New subscriptions drop the data received so far. The feed starts as an empty struct, not
  // undefined, because ReplaceValue swaps only a value that is already a struct.
  RValue empty;
  NewStruct(&empty);
  StoreHolder(s_feed, "subscription_data", empty);
  FREE_RValue(&empty);
  WallpaperSendCurrentSubscriptions();
}

void WallpaperUpdateConfig(const RValue& values, ErrorSink sink) {
  ReplaceValue(s_config, values, kConfigChangedEvent, sink);
}

void WallpaperUpdateConfig(const char* json, ErrorSink sink) {
  ReplaceValueFromJson(s_config, json, kConfigChangedEvent, sink,
                       "JSON parse error of LiveWallpaper config update.");
}

void WallpaperResetConfig(ErrorSink sink) {
  if (!s_initialJson.has_value()) return;
  // A copy, so the text stays valid even if a handler run by the update defines a new config.
  const std::string initial = *s_initialJson;
  WallpaperUpdateConfig(initial.c_str(), sink);
  // A plain update is not sent back to the link; a reset is, with whatever the event's handlers
  // left in the values.
  if (g_bWallpaperMode && IsStruct(s_config)) SendToLink(ConfigJson());
}

void WallpaperUpdateSubscriptionData(const RValue& data, ErrorSink sink) {
  ReplaceValue(s_feed, data, kSubscriptionDataEvent, sink);
}

void WallpaperUpdateSubscriptionData(const char* json, ErrorSink sink) {
  ReplaceValueFromJson(s_feed, json, kSubscriptionDataEvent, sink,
                       "JSON parse error of LiveWallpaper update subscription data.");
}

void WallpaperSendCurrentConfigDefinition() {
  if (s_definitionJson.has_value()) SendToLink(*s_definitionJson);
}

void WallpaperSendCurrentConfig() {
  if (IsStruct(s_config)) SendToLink(ConfigJson());
}

void WallpaperSendCurrentSubscriptions() {
  if (s_subscriptionsJson.has_value()) SendToLink(*s_subscriptionsJson);
}

bool GetConfigValues(RValue* value) {
  const RValue* cell = ValueCell(s_config);
  // Checked before the free, so on false the caller's value is untouched.
  if (cell == nullptr) return false;
  FREE_RValue(value);
  COPY_RValue(value, cell);
  return true;
}

bool GetSubscriptionData(RValue* value) {
  const RValue* cell = ValueCell(s_feed);
  if (cell == nullptr) return false;
  FREE_RValue(value);
  COPY_RValue(value, cell);
  return true;
}

void Config_InstallRoots() {
  // Removing first keeps a repeated call from registering the same source twice.
  GC_RemoveDynamicRootSource(ConfigRoot);
  GC_RemoveDynamicRootSource(FeedRoot);
  GC_AddDynamicRootSource(ConfigRoot);
  GC_AddDynamicRootSource(FeedRoot);
}

void Config_Reset() {
  FREE_RValue(&s_config);
  FREE_RValue(&s_feed);
  // Undefined after the free, so the root functions answer null and the getters false.
  RValue_SetUndefined(&s_config);
  RValue_SetUndefined(&s_feed);
  s_definitionJson.reset();
  s_initialJson.reset();
  s_subscriptionsJson.reset();
}

}  // namespace Wallpaper

// These global functions report through the Script sink, so malformed JSON raises a script error.
void wallpaper_update_config(const char* json) {
  Wallpaper::WallpaperUpdateConfig(json, Wallpaper::ErrorSink::Script);
}
void wallpaper_reset_config() { Wallpaper::WallpaperResetConfig(Wallpaper::ErrorSink::Script); }
void wallpaper_update_subscription_data(const char* json) {
  Wallpaper::WallpaperUpdateSubscriptionData(json, Wallpaper::ErrorSink::Script);
}

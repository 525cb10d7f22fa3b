/*
 * Turns a script struct or JSON text into yoga styles and child nodes, and writes a yoga tree back
 * as a struct. Reading is one recursive walk: a member's name is looked up in a key table, the key
 * picks the yoga call, and child nodes are built after the node's own members. An unknown key does
 * not stop the walk but leaves its message in a shared string, which the next unknown key
 * overwrites. Writing recurses over the children too and leaves out styles that are undefined or
 * at their default. The name tables serve both directions.
 */
#include "Files/UILayer/FlexPanelStruct.h"

#include <json.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "Files/Base/Console.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/ArrayAccess.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Json/JsonDecode.h"
#include "Files/UILayer/KZYoga.h"
#include "Files/UILayer/UILayerElementStructs.h"
#include "Files/UILayer/UILayerTree.h"
#include "Files/Variable/VariableNames.h"

// The numbers are cast straight to YGAlign, so they must stay equal to yoga's own values. Two
// names share 4: a lookup by value stops at the first, so 4 is written as "stretch", while
// "initial" matters for reading alone.
const SFLEXPANEL_constant g_alignType[9] = {
    {"auto", 0},          {"stretch", 4},      {"center", 2},       {"flex-start", 1}, {"flex-end", 3},
    {"space-between", 6}, {"space-around", 7}, {"space-evenly", 8}, {"initial", 4},
};
const SFLEXPANEL_constant g_wrapType[4] = {{"initial", 0}, {"no-wrap", 0}, {"wrap", 1}, {"wrap-reverse", 2}};
const SFLEXPANEL_constant g_displayType[2] = {{"flex", 0}, {"none", 1}};
const SFLEXPANEL_constant g_flexDirectionType[4] = {
    {"row", 2}, {"row-reverse", 3}, {"column", 0}, {"column-reverse", 1}};
const SFLEXPANEL_constant g_justifyType[6] = {{"flex-start", 0},    {"flex-end", 2},     {"center", 1},
                                              {"space-between", 3}, {"space-around", 4}, {"space-evenly", 5}};
const SFLEXPANEL_constant g_directionType[3] = {{"ltr", 1}, {"rtl", 2}, {"inherit", 0}};
const SFLEXPANEL_constant g_positionType[3] = {{"static", 0}, {"relative", 1}, {"absolute", 2}};

// Compares whole names with case, in table order. A null or unmatched name gives -1, which no
// table here uses as a value, so callers can test for >= 0.
int32_t FLEXPANEL_StringToEnum(const SFLEXPANEL_constant* table, int count, const char* name) {
  if (name == nullptr) return -1;
  for (int i = 0; i < count; ++i)
    if (std::strcmp(table[i].name, name) == 0) return table[i].value;
  return -1;
}

const char* FLEXPANEL_EnumToString(const SFLEXPANEL_constant* table, int count, int32_t value) {
  for (int i = 0; i < count; ++i)
    if (table[i].value == value) return table[i].name;
  return nullptr;
}

namespace {

// Struct trees deeper than this are refused: a struct may hold itself in its
// own "nodes" and would otherwise be followed until the stack runs out.
constexpr int kMaxNesting = 256;

// The message of the last unknown key, shared by all walks. Nothing clears it, so after a walk
// that returned true it may still hold an older message.
std::string g_initError;

// Names that differ by edge alone share one value and carry the edge in KeyInfo. InitFromStruct
// switches over this, so a new value needs both a KeyTable entry and a case there.
enum class Key {
  AlignContent,
  AlignItems,
  AlignSelf,
  AspectRatio,
  Display,
  Flex,
  FlexGrow,
  FlexBasis,
  FlexShrink,
  FlexDirection,
  FlexWrap,
  GapColumn,
  GapRow,
  Gap,
  JustifyContent,
  Direction,
  Margin,  // edge in the table
  MarginInline,
  Padding,   // edge in the table
  Border,    // edge in the table
  Position,  // edge in the table
  PositionType,
  MinWidth,
  MaxWidth,
  MinHeight,
  MaxHeight,
  Width,
  Height,
  Nodes,
  Name,
  Data,
  LayerElements,
  ClipContent,
};

struct KeyInfo {
  Key key;
  YGEdge edge = YGEdgeAll;
};

// Built once, on the first call, and then shared. The views point at string literals, which live
// as long as the program. Some names are aliases: "rowGap" lands on the same key as "gapRow".
const std::unordered_map<std::string_view, KeyInfo>& KeyTable() {
  static const std::unordered_map<std::string_view, KeyInfo> table = {
      {"alignContent", {Key::AlignContent}},
      {"alignItems", {Key::AlignItems}},
      {"alignSelf", {Key::AlignSelf}},
      {"aspectRatio", {Key::AspectRatio}},
      {"display", {Key::Display}},
      {"flex", {Key::Flex}},
      {"flexGrow", {Key::FlexGrow}},
      {"flexBasis", {Key::FlexBasis}},
      {"flexShrink", {Key::FlexShrink}},
      {"flexDirection", {Key::FlexDirection}},
      {"flexWrap", {Key::FlexWrap}},
      {"gapColumn", {Key::GapColumn}},
      {"gapRow", {Key::GapRow}},
      {"rowGap", {Key::GapRow}},
      {"gap", {Key::Gap}},
      {"justifyContent", {Key::JustifyContent}},
      {"direction", {Key::Direction}},
      {"marginLeft", {Key::Margin, YGEdgeLeft}},
      {"marginTop", {Key::Margin, YGEdgeTop}},
      {"marginRight", {Key::Margin, YGEdgeRight}},
      {"marginBottom", {Key::Margin, YGEdgeBottom}},
      {"marginStart", {Key::Margin, YGEdgeStart}},
      {"marginEnd", {Key::Margin, YGEdgeEnd}},
      {"marginHorizontal", {Key::Margin, YGEdgeHorizontal}},
      {"marginVertical", {Key::Margin, YGEdgeVertical}},
      {"margin", {Key::Margin, YGEdgeAll}},
      {"marginInline", {Key::MarginInline}},
      {"paddingLeft", {Key::Padding, YGEdgeLeft}},
      {"paddingTop", {Key::Padding, YGEdgeTop}},
      {"paddingRight", {Key::Padding, YGEdgeRight}},
      {"paddingBottom", {Key::Padding, YGEdgeBottom}},
      {"paddingStart", {Key::Padding, YGEdgeStart}},
      {"paddingEnd", {Key::Padding, YGEdgeEnd}},
      {"paddingHorizontal", {Key::Padding, YGEdgeHorizontal}},
      {"paddingVertical", {Key::Padding, YGEdgeVertical}},
      {"padding", {Key::Padding, YGEdgeAll}},
      {"borderLeft", {Key::Border, YGEdgeLeft}},
      {"borderTop", {Key::Border, YGEdgeTop}},
      {"borderRight", {Key::Border, YGEdgeRight}},
      {"borderBottom", {Key::Border, YGEdgeBottom}},
      {"borderStart", {Key::Border, YGEdgeStart}},
      {"borderEnd", {Key::Border, YGEdgeEnd}},
      {"borderHorizontal", {Key::Border, YGEdgeHorizontal}},
      {"borderVertical", {Key::Border, YGEdgeVertical}},
      {"border", {Key::Border, YGEdgeAll}},
      {"borderWidth", {Key::Border, YGEdgeAll}},
      {"left", {Key::Position, YGEdgeLeft}},
      {"top", {Key::Position, YGEdgeTop}},
      {"right", {Key::Position, YGEdgeRight}},
      {"bottom", {Key::Position, YGEdgeBottom}},
      {"start", {Key::Position, YGEdgeStart}},
      {"end", {Key::Position, YGEdgeEnd}},
      {"horizontal", {Key::Position, YGEdgeHorizontal}},
      {"vertical", {Key::Position, YGEdgeVertical}},
      {"position", {Key::PositionType}},
      {"positionType", {Key::PositionType}},
      {"minWidth", {Key::MinWidth}},
      {"maxWidth", {Key::MaxWidth}},
      {"minHeight", {Key::MinHeight}},
      {"maxHeight", {Key::MaxHeight}},
      {"width", {Key::Width}},
      {"height", {Key::Height}},
      {"nodes", {Key::Nodes}},
      {"name", {Key::Name}},
      {"data", {Key::Data}},
      {"layerElements", {Key::LayerElements}},
      {"clipContent", {Key::ClipContent}},
  };
  return table;
}

// A length: text is "<number>%" (percent) or "<number>..." (points), with
// "auto..." meaning auto where allowed; any other kind is points.
struct Length {
  float value = 0.0f;
  YGUnit unit = YGUnitPoint;
};

// Reads "50%" as 50 percent, "12px" as 12 points and a real 12 as 12 points. Text with no leading
// number gives 0 points, and so does "auto" when the caller does not allow it.
Length ReadLength(RValue* value, bool allowAuto) {
  Length length;
  if (value->Kind() == VALUE_STRING) {
    const char* text = QJGetString(value, 0);
    if (text == nullptr) text = "";
    if (allowAuto && std::strncmp(text, "auto", 4) == 0) {
      length.unit = YGUnitAuto;
      return length;
    }
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    length.value = float(number);
    // strtod leaves end at the first character it did not use. The percent sign must follow the
    // number directly: "50 %" stops at the space and counts as 50 points.
    if (end != nullptr && *end == '%') length.unit = YGUnitPercent;
    return length;
  }
  length.value = float(QJGetReal(value, 0));
  return length;
}

float ReadNumber(RValue* value) { return float(QJGetReal(value, 0)); }

int32_t ReadName(RValue* value, const SFLEXPANEL_constant* table, int count) {
  return FLEXPANEL_StringToEnum(table, count, QJGetString(value, 0));
}

template <size_t N>
int32_t ReadName(RValue* value, const SFLEXPANEL_constant (&table)[N]) {
  return ReadName(value, table, int(N));
}

// A key other than Margin and Padding is taken as Position. There is no branch for auto, which
// would be set as a point length of 0, so callers must read the length with allowAuto false.
void SetEdgeLength(YGNodeRef node, Key key, YGEdge edge, Length l) {
  const bool percent = l.unit == YGUnitPercent;
  if (key == Key::Margin)
    percent ? YGNodeStyleSetMarginPercent(node, edge, l.value) : YGNodeStyleSetMargin(node, edge, l.value);
  else if (key == Key::Padding)
    percent ? YGNodeStyleSetPaddingPercent(node, edge, l.value) : YGNodeStyleSetPadding(node, edge, l.value);
  else
    percent ? YGNodeStyleSetPositionPercent(node, edge, l.value)
            : YGNodeStyleSetPosition(node, edge, l.value);
}

// The minimum and maximum sizes have no auto form here, so their lengths must be read with
// allowAuto false; width, height and flex basis accept auto.
void SetSize(YGNodeRef node, Key key, Length l) {
  const bool percent = l.unit == YGUnitPercent;
  switch (key) {
    case Key::MinWidth:
      percent ? YGNodeStyleSetMinWidthPercent(node, l.value) : YGNodeStyleSetMinWidth(node, l.value);
      break;
    case Key::MaxWidth:
      percent ? YGNodeStyleSetMaxWidthPercent(node, l.value) : YGNodeStyleSetMaxWidth(node, l.value);
      break;
    case Key::MinHeight:
      percent ? YGNodeStyleSetMinHeightPercent(node, l.value) : YGNodeStyleSetMinHeight(node, l.value);
      break;
    case Key::MaxHeight:
      percent ? YGNodeStyleSetMaxHeightPercent(node, l.value) : YGNodeStyleSetMaxHeight(node, l.value);
      break;
    case Key::Width:
      // Auto has to be tested first: percent is false for it, so the other branch would set a
      // fixed width of 0.
      if (l.unit == YGUnitAuto)
        YGNodeStyleSetWidthAuto(node);
      else
        percent ? YGNodeStyleSetWidthPercent(node, l.value) : YGNodeStyleSetWidth(node, l.value);
      break;
    case Key::Height:
      if (l.unit == YGUnitAuto)
        YGNodeStyleSetHeightAuto(node);
      else
        percent ? YGNodeStyleSetHeightPercent(node, l.value) : YGNodeStyleSetHeight(node, l.value);
      break;
    default:  // flex basis
      if (l.unit == YGUnitAuto)
        YGNodeStyleSetFlexBasisAuto(node);
      else
        percent ? YGNodeStyleSetFlexBasisPercent(node, l.value) : YGNodeStyleSetFlexBasis(node, l.value);
      break;
  }
}

void UnknownKey(int id) {
  const char* name = Code_Variable_Find_Name(nullptr, id);
  g_initError = std::string("unknown flexpanel style key ") + (name != nullptr ? name : "");
  dbg_csol->Output("%s\n", g_initError.c_str());
}

// Declared ahead because the two functions call each other: InitFromStruct builds children through
// BuildChildren, which calls it again with the depth one higher.
bool InitFromStruct(YGNodeRef node, RValue* value, int depth);

// Builds the node's children from the "nodes" array (already checked).
bool BuildChildren(YGNodeRef node, RValue* nodes, int depth) {
  bool ok = true;
  YGNodeRemoveAllChildren(node);
  const RefDynamicArrayOfRValue* array = nodes->pRefArray;
  // The count is taken once. If code run by an entry shortens the array, the remaining passes
  // still add a plain node; entries appended meanwhile are not visited.
  const int32_t count = array != nullptr ? array->m_length : 0;
  for (int32_t i = 0; i < count; ++i) {
    YGNodeRef child = FLEXPANEL_Create_Node(nullptr);
    if (child == nullptr) continue;
    // The node may have had a measure function; yoga refuses children then.
    YGNodeSetMeasureFunc(node, nullptr);
    // Inserting at the current child count appends, which keeps the array's order and leaves no
    // gap when an earlier creation failed.
    YGNodeInsertChild(node, child, YGNodeGetChildCount(node));
    // Re-read each time: applying an entry may run code that changes the array.
    RValue* entry = i < array->m_length ? &array->m_Array[i] : nullptr;
    if (entry != nullptr && !InitFromStruct(child, entry, depth + 1)) ok = false;
  }
  return ok;
}

bool InitFromStruct(YGNodeRef node, RValue* value, int depth) {
  // A value that is not a struct, or a struct without members, is nothing to apply and counts as
  // success. An entry like 5 in "nodes" therefore gives a node left as created.
  if (value->Kind() != VALUE_OBJECT || value->pObj == nullptr) return true;
  QJObjectBase* object = value->pObj;
  if (object->m_qjvarsMap == nullptr || object->m_qjvarsMap->count() == 0) return true;
  // The root has depth 0, so a struct at depth 256 is still applied and one at 257 is refused.
  if (depth > kMaxNesting) {
    QJError("flexpanel data nested more than %d levels deep", kMaxNesting);
    return false;
  }
  bool ok = true;
  // These three are collected in the loop and used after it, so the order of the members does not
  // matter: the panel needs clipContent when it is constructed, and the children come last.
  RValue* nodes = nullptr;
  RValue* layerElements = nullptr;
  bool clipContent = false;
  const auto& keys = KeyTable();
  for (int i = 0; i < object->m_qjvarsMap->count(); ++i) {
    const StructVarsMap::Element* member = object->m_qjvarsMap->NthOccupied(i);
    if (member == nullptr) break;
    RValue* cell = member->cell;
    const char* name = Code_Variable_Find_Name(nullptr, member->id);
    const auto found = name != nullptr ? keys.find(name) : keys.end();
    if (found == keys.end()) {
      UnknownKey(member->id);
      ok = false;
      continue;
    }
    const KeyInfo info = found->second;
    // Stays -1 in cases that do not read a name. An unmatched name also gives -1: the style keeps
    // its value and ok is not touched, unlike for an unknown key.
    int32_t named = -1;
    switch (info.key) {
      case Key::AlignContent:
        if ((named = ReadName(cell, g_alignType)) >= 0) YGNodeStyleSetAlignContent(node, YGAlign(named));
        break;
      case Key::AlignItems:
        if ((named = ReadName(cell, g_alignType)) >= 0) YGNodeStyleSetAlignItems(node, YGAlign(named));
        break;
      case Key::AlignSelf:
        if ((named = ReadName(cell, g_alignType)) >= 0) YGNodeStyleSetAlignSelf(node, YGAlign(named));
        break;
      case Key::AspectRatio:
        YGNodeStyleSetAspectRatio(node, ReadNumber(cell));
        break;
      case Key::Display:
        if ((named = ReadName(cell, g_displayType)) >= 0) YGNodeStyleSetDisplay(node, YGDisplay(named));
        break;
      case Key::Flex:
        YGNodeStyleSetFlex(node, ReadNumber(cell));
        break;
      case Key::FlexGrow:
        YGNodeStyleSetFlexGrow(node, ReadNumber(cell));
        break;
      case Key::FlexShrink:
        YGNodeStyleSetFlexShrink(node, ReadNumber(cell));
        break;
      case Key::FlexBasis:
        SetSize(node, Key::FlexBasis, ReadLength(cell, true));
        break;
      case Key::FlexDirection:
        if ((named = ReadName(cell, g_flexDirectionType)) >= 0)
          YGNodeStyleSetFlexDirection(node, YGFlexDirection(named));
        break;
      case Key::FlexWrap:
        if ((named = ReadName(cell, g_wrapType)) >= 0) YGNodeStyleSetFlexWrap(node, YGWrap(named));
        break;
      case Key::GapColumn:
        YGNodeStyleSetGap(node, YGGutterColumn, ReadNumber(cell));
        break;
      case Key::GapRow:
        YGNodeStyleSetGap(node, YGGutterRow, ReadNumber(cell));
        break;
      case Key::Gap:
        YGNodeStyleSetGap(node, YGGutterAll, ReadNumber(cell));
        break;
      case Key::JustifyContent:
        if ((named = ReadName(cell, g_justifyType)) >= 0)
          YGNodeStyleSetJustifyContent(node, YGJustify(named));
        break;
      case Key::Direction:
        if ((named = ReadName(cell, g_directionType)) >= 0) YGNodeStyleSetDirection(node, YGDirection(named));
        break;
      case Key::Margin:
      case Key::Padding:
      case Key::Position:
        SetEdgeLength(node, info.key, info.edge, ReadLength(cell, false));
        break;
      // Sets the same left and right edges as marginLeft and marginRight do. If a struct holds
      // both forms, the member visited later wins.
      case Key::MarginInline: {
        const Length l = ReadLength(cell, false);
        SetEdgeLength(node, Key::Margin, YGEdgeLeft, l);
        SetEdgeLength(node, Key::Margin, YGEdgeRight, l);
        break;
      }
      case Key::Border:
        YGNodeStyleSetBorder(node, info.edge, ReadNumber(cell));
        break;
      case Key::PositionType:
        if ((named = ReadName(cell, g_positionType)) >= 0)
          YGNodeStyleSetPositionType(node, YGPositionType(named));
        break;
      case Key::MinWidth:
      case Key::MaxWidth:
      case Key::MinHeight:
      case Key::MaxHeight:
        SetSize(node, info.key, ReadLength(cell, false));
        break;
      case Key::Width:
      case Key::Height:
        SetSize(node, info.key, ReadLength(cell, true));
        break;
      case Key::Name:
        FLEXPANEL_Set_Name(node, QJGetString(cell, 0));
        break;
      case Key::Data:
        // Wrong data ends the walk at once. Members already visited stay applied, while the
        // elements and child nodes, which are handled after the loop, are not reached.
        if (cell->Kind() != VALUE_OBJECT) {
          QJError("flexpanel data must be a struct");
          return false;
        }
        if (QJContext* context = FLEXPANEL_Get_Context(node)) context->SetData(cell->pObj);
        break;
      case Key::Nodes:
        nodes = cell;
        break;
      case Key::LayerElements:
        layerElements = cell;
        break;
      case Key::ClipContent:
        clipContent = QJGetBool(cell, 0);
        break;
    }
  }
  if (layerElements != nullptr) {
    if (layerElements->Kind() != VALUE_ARRAY) {
      QJError("'layerElements' property in flexpanel data must be an array");
      return false;
    }
    QJContext* context = FLEXPANEL_Get_Context(node);
    // A UI layer's own container stays; a panel the node had is replaced.
    if (context != nullptr && (context->pContainer == nullptr || !context->pContainer->is_ui_layer())) {
      // The context owns its container, so the old one is deleted before the pointer is replaced;
      // deleting null does nothing. The new panel is in place by the time its elements are added.
      auto* panel = new kz::uilayer::UILayerFlexPanel(node, clipContent);
      delete context->pContainer;
      context->pContainer = panel;
      panel->add_elements_from_array(layerElements);
    }
  }
  if (nodes != nullptr) {
    if (nodes->Kind() != VALUE_ARRAY) {
      QJError("'nodes' property in flexpanel data must be an array");
      return false;
    }
    if (!BuildChildren(node, nodes, depth)) ok = false;
  }
  return ok;
}

}  // namespace

bool FLEXPANEL_Init_From_Struct(YGNodeRef node, RValue* value) { return InitFromStruct(node, value, 0); }

// The reference is to the shared string, so its text changes with a later unknown key; copy it to
// keep it.
const std::string& FLEXPANEL_InitError() { return g_initError; }

void FLEXPANEL_Handle_Struct(YGNodeRef node, RValue* value) {
  if (value->Kind() == VALUE_OBJECT) {
    // The message goes in through "%s" because it contains a member name, whose percent signs
    // would otherwise be read as format codes.
    if (!FLEXPANEL_Init_From_Struct(node, value)) QJError("%s", g_initError.c_str());
    return;
  }
  const char* text = QJGetString(value, 0);
  json_tokener_error error = json_tokener_success;
  json_object* json = json_tokener_parse_verbose(text != nullptr ? text : "", &error);
  if (json == nullptr) {
    // JSON "null" parses to no object with success: nothing to apply.
    if (error != json_tokener_success) QJError("json parsing error - %s", json_tokener_error_desc(error));
    return;
  }
  RValue parsed;
  RValue_SetUndefined(&parsed);
  // The tree is converted to script values first; json_object_put then drops the reference held
  // here, so json must not be used below.
  json_parse_ext(&parsed, "", json);
  json_object_put(json);
  bool ok = true;
  // If the walk throws, parsed is freed before the exception goes on to the caller.
  try {
    ok = FLEXPANEL_Init_From_Struct(node, &parsed);
  } catch (...) {
    FREE_RValue(&parsed);
    throw;
  }
  FREE_RValue(&parsed);
  // Raised after parsed is freed, so leaving through the error cannot skip the release.
  if (!ok) QJError("%s", g_initError.c_str());
}

// Out must already hold a valid value, since it is freed first; a fresh RValue has to be set to
// undefined before the call. The result is the pointer held by out, to be used while out holds the
// struct.
QJObjectBase* FLEXPANEL_NewStruct(RValue* out) {
  FREE_RValue(out);
  QJSetInstance(out);
  out->flags = 0;
  JS_GenericObjectConstructor(*out, nullptr, nullptr, 0, nullptr);
  return out->pObj;
}

// Writes the unit as yoga's number, not as a name: 50 percent becomes value 50 and unit 2. An
// undefined length is written too, with unit 0, where FLEXPANEL_YGValue_ToStruct would add
// nothing.
void FLEXPANEL_CreateValueResult(RValue* out, YGValue value) {
  QJObjectBase* object = FLEXPANEL_NewStruct(out);
  object->Add("value", double(value.value), MEMBER_DEFAULT);
  RValue unit;
  RValue_SetInt32(&unit, int32_t(value.unit));
  object->Add("unit", unit, MEMBER_DEFAULT);
}

void FLEXPANEL_YGValue_ToStruct(QJObjectBase* object, const char* key, YGValue value) {
  switch (value.unit) {
    case YGUnitAuto:
      object->Add(key, "auto", MEMBER_DEFAULT);
      break;
    case YGUnitPercent: {
      char text[64];
      const double number = value.value;
      // Whole numbers are printed as integers: 50 gives "50%", and 1e10 gives all its digits where
      // %.10g would switch to "1e+10". The tests for finite and below 1e15 keep the cast to long
      // long in range. Other values keep ten significant digits, so 33.5 gives "33.5%".
      if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
        std::snprintf(text, sizeof text, "%lld%%", static_cast<long long>(number));
      else
        std::snprintf(text, sizeof text, "%.10g%%", number);
      object->Add(key, text, MEMBER_DEFAULT);
      break;
    }
    case YGUnitPoint:
      object->Add(key, double(value.value), MEMBER_DEFAULT);
      break;
    default:
      break;
  }
}

namespace {

// A style at its default is left out. The default passed in must be the value a fresh node has, or
// reading the struct back would give a different style. A number without a name is written as an
// empty text, which matches no entry on reading and leaves the style alone.
template <size_t N>
void AddEnum(QJObjectBase* object, const char* key, const SFLEXPANEL_constant (&table)[N], int32_t value,
             int32_t defaultValue) {
  if (value == defaultValue) return;
  const char* name = FLEXPANEL_EnumToString(table, int(N), value);
  object->Add(key, name != nullptr ? name : "", MEMBER_DEFAULT);
}

// Yoga marks an unset length with NaN, so the key is dropped before the unit is looked at.
void AddLength(QJObjectBase* object, const char* key, YGValue value) {
  if (!std::isnan(value.value)) FLEXPANEL_YGValue_ToStruct(object, key, value);
}

void AddNumber(QJObjectBase* object, const char* key, float value) {
  if (!std::isnan(value)) object->Add(key, double(value), MEMBER_DEFAULT);
}

// Writes the node's own styles first, then recurses into the children and stores their structs as
// "nodes". The previous value of out is freed by FLEXPANEL_NewStruct, so out must be initialised.
void WriteStruct(YGNodeRef node, RValue* out) {
  QJObjectBase* object = FLEXPANEL_NewStruct(out);
  const QJContext* context = FLEXPANEL_Get_Context(node);
  if (context != nullptr && context->pName != nullptr) object->Add("name", context->pName, MEMBER_DEFAULT);
  if (context != nullptr && context->pData != nullptr) object->Add("data", context->pData, MEMBER_DEFAULT);
  AddEnum(object, "alignContent", g_alignType, YGNodeStyleGetAlignContent(node), YGAlignFlexStart);
  AddEnum(object, "alignItems", g_alignType, YGNodeStyleGetAlignItems(node), YGAlignStretch);
  AddEnum(object, "alignSelf", g_alignType, YGNodeStyleGetAlignSelf(node), YGAlignAuto);
  AddNumber(object, "aspectRatio", YGNodeStyleGetAspectRatio(node));
  AddEnum(object, "display", g_displayType, YGNodeStyleGetDisplay(node), YGDisplayFlex);
  AddNumber(object, "flex", YGNodeStyleGetFlex(node));
  if (const float grow = YGNodeStyleGetFlexGrow(node); grow != 0.0f && !std::isnan(grow))
    object->Add("flexGrow", double(grow), MEMBER_DEFAULT);
  if (const float shrink = YGNodeStyleGetFlexShrink(node); shrink != 0.0f && !std::isnan(shrink))
    object->Add("flexShrink", double(shrink), MEMBER_DEFAULT);
  AddLength(object, "flexBasis", YGNodeStyleGetFlexBasis(node));
  AddEnum(object, "flexDirection", g_flexDirectionType, YGNodeStyleGetFlexDirection(node),
          YGFlexDirectionColumn);
  AddEnum(object, "flexWrap", g_wrapType, YGNodeStyleGetFlexWrap(node), YGWrapNoWrap);
  AddNumber(object, "gapColumn", YGNodeStyleGetGap(node, YGGutterColumn));
  AddNumber(object, "gapRow", YGNodeStyleGetGap(node, YGGutterRow));
  AddNumber(object, "gap", YGNodeStyleGetGap(node, YGGutterAll));
  AddEnum(object, "justifyContent", g_justifyType, YGNodeStyleGetJustifyContent(node), YGJustifyFlexStart);
  AddEnum(object, "direction", g_directionType, YGNodeStyleGetDirection(node), YGDirectionInherit);

  struct EdgeName {
    const char* suffix;
    YGEdge edge;
  };
  // The position and border loops below use this table by index too. The empty suffix gives the
  // plain key, such as "margin", for the value set on all edges.
  static const EdgeName kEdges[] = {{"Left", YGEdgeLeft},
                                    {"Right", YGEdgeRight},
                                    {"Bottom", YGEdgeBottom},
                                    {"Top", YGEdgeTop},
                                    {"Start", YGEdgeStart},
                                    {"End", YGEdgeEnd},
                                    {"Horizontal", YGEdgeHorizontal},
                                    {"Vertical", YGEdgeVertical},
                                    {"", YGEdgeAll}};
  for (const EdgeName& e : kEdges)
    AddLength(object, (std::string("margin") + e.suffix).c_str(), YGNodeStyleGetMargin(node, e.edge));
  for (const EdgeName& e : kEdges)
    AddLength(object, (std::string("padding") + e.suffix).c_str(), YGNodeStyleGetPadding(node, e.edge));
  // Position keys have no common prefix, so they are listed whole, in the order of kEdges: entry 3
  // is "top" and pairs with YGEdgeTop. Reordering one table alone would write lengths under the
  // wrong names.
  static const char* const kPositions[] = {"left", "right",      "bottom",   "top",     "start",
                                           "end",  "horizontal", "vertical", "position"};
  for (size_t i = 0; i < 9; ++i)
    AddLength(object, kPositions[i], YGNodeStyleGetPosition(node, kEdges[i].edge));
  for (size_t i = 0; i < 9; ++i)
    AddNumber(object, (std::string("border") + kEdges[i].suffix).c_str(),
              YGNodeStyleGetBorder(node, kEdges[i].edge));

  AddEnum(object, "positionType", g_positionType, YGNodeStyleGetPositionType(node), YGPositionTypeRelative);
  AddLength(object, "minWidth", YGNodeStyleGetMinWidth(node));
  AddLength(object, "maxWidth", YGNodeStyleGetMaxWidth(node));
  AddLength(object, "minHeight", YGNodeStyleGetMinHeight(node));
  AddLength(object, "maxHeight", YGNodeStyleGetMaxHeight(node));
  AddLength(object, "width", YGNodeStyleGetWidth(node));
  AddLength(object, "height", YGNodeStyleGetHeight(node));

  const size_t count = YGNodeGetChildCount(node);
  if (count > 0) {
    RValue nodes;
    RefDynamicArrayOfRValue* array = ARRAY_RefAlloc();
    // This one reference belongs to nodes; FREE_RValue gives it up once the object has been handed
    // the array.
    array->m_refCount = 1;
    RValue_SetArray(&nodes, array);
    // From the last child down, so the array is sized once.
    for (size_t i = count; i-- > 0;) {
      // With three children i runs 2, 1, 0. The loop's test comes before the decrement, so the
      // unsigned index does not wrap inside the body. FLEXPANEL_NewStruct frees what it is given,
      // so child starts as undefined.
      RValue child;
      RValue_SetUndefined(&child);
      WriteStruct(YGNodeGetChild(node, i), &child);
      SET_RValue_Array(&nodes, &child, nullptr, int(i));
      FREE_RValue(&child);
    }
    object->Add("nodes", nodes, MEMBER_DEFAULT);
    FREE_RValue(&nodes);
  }
  // Elements and clipContent are written together: InitFromStruct uses clipContent only when it
  // makes a panel for "layerElements".
  if (context != nullptr && context->pContainer != nullptr) {
    RValue elements;
    RValue_SetUndefined(&elements);
    context->pContainer->serialise_elements(&elements);
    object->Add("layerElements", elements, MEMBER_DEFAULT);
    FREE_RValue(&elements);
    object->Add("clipContent", context->pContainer->get_clip_content(), MEMBER_DEFAULT);
  }
}

}  // namespace

void FLEXPANEL_GetStruct(YGNodeRef node, RValue* out) { WriteStruct(node, out); }

// Out is freed and marked unset before the id is checked, so an id that fails gives a defined
// result instead of the caller's old value.
void FLEXPANEL_GetStructForNodeId(int32_t id, RValue* out) {
  FREE_RValue(out);
  RValue_SetUnset(out);
  if (id < 0 || id >= g_flexpanelCount || g_flexpanelArray[id] == nullptr) return;
  FLEXPANEL_GetStruct(g_flexpanelArray[id], out);
}

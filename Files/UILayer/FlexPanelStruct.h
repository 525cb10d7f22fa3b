// The struct form of flexbox trees: style keys with CSS-like names and
// values, a name, a user-data struct, child nodes under "nodes" and the UI
// layer elements of a node under "layerElements". Read from a script struct
// or from JSON text of the same shape, and written back in that form.
#pragma once

#include <yoga/Yoga.h>

#include <cstdint>
#include <string>

struct RValue;
class QJObjectBase;

// A name of an enumeration value in the struct form.
struct SFLEXPANEL_constant {
  const char* name;
  int32_t value;
};

extern const SFLEXPANEL_constant g_alignType[9];
extern const SFLEXPANEL_constant g_wrapType[4];
extern const SFLEXPANEL_constant g_displayType[2];
extern const SFLEXPANEL_constant g_flexDirectionType[4];
extern const SFLEXPANEL_constant g_justifyType[6];
extern const SFLEXPANEL_constant g_directionType[3];
extern const SFLEXPANEL_constant g_positionType[3];

// The value of the first entry named exactly `name`, or -1.
int32_t FLEXPANEL_StringToEnum(const SFLEXPANEL_constant* table, int count, const char* name);
// The name of the first entry with `value`, or null.
const char* FLEXPANEL_EnumToString(const SFLEXPANEL_constant* table, int count, int32_t value);

// Applies a struct to a node: style, name, data, child nodes (new ones,
// replacing the node's children in yoga) and elements. False when a key
// was unknown anywhere in the tree; the walk goes on and the last such
// message is kept in FLEXPANEL_InitError(). Values of the wrong kind raise
// script errors.
bool FLEXPANEL_Init_From_Struct(YGNodeRef node, RValue* value);
const std::string& FLEXPANEL_InitError();
// A struct applied as it is; any other value is parsed as JSON text first.
// Parse failures and unknown keys raise script errors.
void FLEXPANEL_Handle_Struct(YGNodeRef node, RValue* value);

// The node (and its subtree) written as a new struct into out.
void FLEXPANEL_GetStruct(YGNodeRef node, RValue* out);
// The struct of node `id`, or out left unset for an id that names none.
void FLEXPANEL_GetStructForNodeId(int32_t id, RValue* out);
// A new struct {value, unit} of a yoga value.
void FLEXPANEL_CreateValueResult(RValue* out, YGValue value);
// Adds one length under key: "auto", "<n>%", a real, or nothing when undefined.
void FLEXPANEL_YGValue_ToStruct(QJObjectBase* object, const char* key, YGValue value);

// A new empty plain struct held by out.
QJObjectBase* FLEXPANEL_NewStruct(RValue* out);

// The internal built-ins of the object model ("@@NewKZLObject@@", "@@new@@",
// "@@instanceof@@" and the rest), and their registration.
#pragma once

// Forward declarations are enough, since the functions below take these types only by pointer or
// reference.
class CInstance;
struct RValue;

// Argument 0 is a method value or a script id and the rest go to the constructor. The result is
// the new object, not what the constructor returns.
void F_JSNewKZLObject(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                      RValue* arguments);
void F_NewKZLArray(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_JSThis(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_JSGlobal(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_JSNew(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_JSDelete(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
// Expects the constructor first and the tested value second, the reverse of the written order.
void F_JSInstanceOf(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_JSNull(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_JSNullObject(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_JSOther(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_JSGetInstance(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_JSGlobalScope(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
// Takes alternating names and values.
void F_JSNewObject(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_JSNewProperty(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
// This and F_SetStatic act on the code being run and leave the result alone. F_CopyStatic makes
// the static struct if there is none, so F_SetStatic links something only after it has run for
// that code or the struct was made otherwise.
void F_CopyStatic(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_SetStatic(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);

// Registers the internal built-ins, in their fixed order.
void InitJavaScriptFunctions();

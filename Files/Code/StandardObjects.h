// Standard objects of the property model: the object prototype every plain
// struct inherits from, plain structs, native method objects, calling a
// method value, instanceof, static links and the text form of a struct. The
// internal "@@" built-ins that serve them are in Files/Function.
#pragma once

#include "Files/Code/QJObjectBase.h"

class CInstance;
class CScriptRef;

extern QJObjectBase* g_QJJSStandardBuiltInObjectPrototype;
// The member id of the static link; members with this id are never listed.
extern int g_staticSlotIndex;

// The standard object prototype, made on first use and kept.
QJObjectBase* Create_StandardBuiltInObjectPrototype();
// result becomes a plain struct (extra arguments are ignored); also the
// construct operation of constructor methods.
void JS_StandardBuiltInObjectConstructor(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                                         RValue* arguments);
// A new native method object of routine with a "length" member.
QJObjectBase* JS_SetupFunction(TRoutine routine, int argumentCount, bool constructor);
// 0: value is no object; 2: the method has no prototype to compare with;
// 1: that prototype is on value's chain.
int HasInstance(CScriptRef* method, RValue* value);
bool JS_IsCallable_Object(const QJObjectBase* object);
bool JS_IsCallable(const RValue* value);

// Calls a method object; 2 while an exception unwind runs, else 0.
int Call_ScriptRef_Direct(CInstance* self, CInstance* other, RValue& result, QJObjectBase* method,
                          int argumentCount, RValue* arguments);
// With the bound-self swap: a method bound to an object runs with that
// object as self and the given self as other.
int Call_ScriptRef(CInstance* self, CInstance* other, RValue& result, QJObjectBase* method, int argumentCount,
                   RValue* arguments);
// 1 (nothing called) unless callable holds a method; else as Call_ScriptRef.
int CALL_RValue(CInstance* self, CInstance* other, RValue& result, RValue& callable, int argumentCount,
                RValue* arguments);
// 1 unless callable holds a method; self is the bound self when there is
// one, other the given self.
int Call_RValue(QJObjectBase* self, RValue& result, RValue& callable, int argumentCount, RValue* arguments);

void QJKZL_CopyStatic(QJObjectBase* self, QJObjectBase* staticObject, QJObjectBase* parentStatic);

// The text form of a struct: "{ name : value, ... }".
void F_KZL_Object_prototype_toString(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                                     RValue* arguments);
void F_KZL_Method_toString(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                           RValue* arguments);

// Forgets the standard object prototype (it is freed with everything else);
// for a game restart and for tests.
void StandardObjects_Reset();

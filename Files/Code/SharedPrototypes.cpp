/*
 * Builds the prototype objects that structs and built-in objects share, and produces the text form
 * of a struct. Each prototype is made on first need, registered as a global object and kept in a
 * pointer, so later objects only link to it. The text form follows those same prototype links, and
 * it uses the visited list of the text module to stop at structs that contain themselves.
 */
#include "Files/Code/SharedPrototypes.h"

#include <string>

#include "Files/Code/Collector.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/ObjectConversions.h"
#include "Files/Code/PropertyModel.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/RefString.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Code/TextForm.h"
#include "Files/Variable/VariableNames.h"

namespace {
QJObjectBase* g_pStructPrototype = nullptr;
}

QJObjectBase* GetStructPrototype() {
  if (g_pStructPrototype != nullptr) return g_pStructPrototype;
  QJObjectBase* prototype = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_BUILTIN_PROTOTYPE, false);
  prototype->m_class = "___struct___";
  prototype->m_flags |= OBJECT_FLAG_EXTENSIBLE;
  prototype->m_getOwnProperty = JS_DefaultGetOwnProperty;
  QJObjectBase* toString = JS_SetupFunction(F_KZL_Object_prototype_toString, 0, false);
  prototype->Add("toString", toString, MEMBER_CONFIGURABLE | MEMBER_WRITABLE);
  AddGlobalObject(prototype);
  // The pointer is stored only once the prototype is fully set up, so the early return above hands
  // out a finished object.
  g_pStructPrototype = prototype;
  return prototype;
}

// The caller must already have put an object in result; this only fills it in and links it to the
// struct prototype.
void JS_GenericObjectConstructor(RValue& result, CInstance*, CInstance*, int, RValue*) {
  QJObjectBase* object = result.pObj;
  object->m_class = "Object";
  object->m_flags |= OBJECT_FLAG_EXTENSIBLE;
  JS_SetStandardHooks(object);
  object->m_pPrototype = GetStructPrototype();
  DeterminePotentialRoot(object, object->m_pPrototype);
}

// The prototype is built once for each cache pointer. Its class name and property list count only
// on that first call; later calls with the same filled cache ignore them. The finished chain runs
// from object to the cached prototype to the standard object prototype.
void JS_SharedPrototypeObjectConstructor(QJObjectBase* object, QJObjectBase** cache, const char* className,
                                         const char* prototypeClassName, PropListEntry* list, int count) {
  object->m_class = className;
  object->m_flags |= OBJECT_FLAG_EXTENSIBLE;
  JS_SetStandardHooks(object);
  // Without a cache the object keeps its class and hooks, and its prototype link is left as it
  // was.
  if (cache == nullptr) return;
  if (*cache == nullptr) {
    QJObjectBase* standard = Create_StandardBuiltInObjectPrototype();
    QJObjectBase* prototype = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_BUILTIN_PROTOTYPE, false);
    prototype->m_pPrototype = standard;
    prototype->m_class = prototypeClassName;
    prototype->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    prototype->m_getOwnProperty = JS_DefaultGetOwnProperty;
    for (int i = 0; i < count; ++i)
      prototype->SetProperty(list[i].name, true, list[i].getter, list[i].setter, 0);
    AddGlobalObject(prototype);
    *cache = prototype;
  }
  object->m_pPrototype = *cache;
  DeterminePotentialRoot(object, *cache);
}

// Forgets only the struct prototype, and the next GetStructPrototype builds a new one. Caches
// passed to JS_SharedPrototypeObjectConstructor belong to their callers and are not cleared here.
void SharedPrototypes_Reset() { g_pStructPrototype = nullptr; }

void F_Shared_prototype_toString(RValue& result, CInstance* self, CInstance*, int, RValue*) {
  auto* object = reinterpret_cast<QJObjectBase*>(self);
  std::string text = "{ ";
  bool first = true;
  // Marked before any member is turned into text, so a member that leads back to this struct
  // prints the warning instead of recursing without end.
  STRING_AddVisited(object);
  for (QJObjectBase* level = object; level != nullptr; level = level->m_pPrototype) {
    StructVarsMap* map = level->m_qjvarsMap;
    if (map == nullptr) continue;
    // The loop covers every slot of the hash map, not just the used ones, so members appear in
    // slot order. Hash 0 marks an empty slot.
    for (int i = 0; i < map->capacity(); ++i) {
      const StructVarsMap::Element& element = map->ElementAt(i);
      if (element.hash == 0 || element.cell->Kind() == VALUE_UNSET) continue;
      // The separator goes before every member but the first, giving "{ a : ..., b : ... }"; with
      // no members the text is just the two braces with two spaces between.
      if (!first) text += ", ";
      first = false;
      text += Code_Variable_Find_Name(level, element.id);
      text += " : ";
      const RValue* value = element.cell;
      if (value->Kind() == VALUE_UNDEFINED) {
        text += "undefined";
      } else if (value->Kind() == VALUE_OBJECT && value->pObj != nullptr &&
                 STRING_HasBeenVisited(value->pObj)) {
        text += "\"Warning: recursive struct found\"";
      } else {
        char* start = nullptr;
        char* position = nullptr;
        int capacity = 0;
        // STRING_RValue leaves its buffer in start. The text is copied out and the buffer freed
        // for each member, and a null buffer adds nothing.
        STRING_RValue(&position, &start, &capacity, value);
        text += start != nullptr ? start : "";
        QJFree(start);
      }
    }
  }
  // Unmarked again so that a struct reached twice side by side, not through itself, is written out
  // both times.
  STRING_RemoveVisited(object);
  text += " }";
  FREE_RValue(&result);
  result.flags = 0;
  QJSetString(&result, text.c_str());
}

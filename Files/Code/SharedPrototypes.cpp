#include "Files/Code/SharedPrototypes.h"

#include "Files/Code/CollectorStub.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/StandardObjectsStub.h"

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
  g_pStructPrototype = prototype;
  return prototype;
}

void JS_GenericObjectConstructor(RValue& result, CInstance*, CInstance*, int, RValue*) {
  QJObjectBase* object = result.pObj;
  object->m_class = "Object";
  object->m_flags |= OBJECT_FLAG_EXTENSIBLE;
  JS_SetStandardHooks(object);
  object->m_pPrototype = GetStructPrototype();
  DeterminePotentialRoot(object, object->m_pPrototype);
}

void JS_SharedPrototypeObjectConstructor(QJObjectBase* object, QJObjectBase** cache, const char* className,
                                         const char* prototypeClassName, PropListEntry* list, int count) {
  object->m_class = className;
  object->m_flags |= OBJECT_FLAG_EXTENSIBLE;
  JS_SetStandardHooks(object);
  if (cache == nullptr) return;
  if (*cache == nullptr) {
    QJObjectBase* standard = Create_StandardBuiltInObjectPrototype();
    QJObjectBase* prototype = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_BUILTIN_PROTOTYPE, false);
    prototype->m_pPrototype = standard;
    prototype->m_class = prototypeClassName;
    prototype->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    prototype->m_getOwnProperty = JS_DefaultGetOwnProperty;
    for (int i = 0; i < count; ++i) prototype->SetProperty(list[i].name, true, list[i].getter, list[i].setter, 0);
    AddGlobalObject(prototype);
    *cache = prototype;
  }
  object->m_pPrototype = *cache;
  DeterminePotentialRoot(object, *cache);
}

void SharedPrototypes_Reset() { g_pStructPrototype = nullptr; }

// Weak references, the global-object container and shared prototypes.
#include "Files/Code/ArrayAccess.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Code/WeakRef.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"
#include "tests/Files/Code/ObjectTestSupport.h"

namespace {

using WeakRefs = ObjectTest;

// "ref" read as scripts read it: through the member's property object.
QJRValue ReadRef(CWeakRef* weakRef) {
  QJRValue result;
  RValue* member = weakRef->FindValue("ref");
  EXPECT_NE(member, nullptr);
  // EXPECT_NE reports a missing member but does not stop the helper, so this test keeps a null
  // member from being read. The caller then gets the default value.
  if (member != nullptr) GET_RValue(&result, member, weakRef, ARRAY_INDEX_NO_INDEX, false, false);
  return result;
}

TEST_F(WeakRefs, AWeakReferenceReadsItsTargetAndUndefinedOnceTheTargetIsFreed) {
  QJObjectBase* target = NewStruct();
  CWeakRef* weakRef = WeakRef_Create(target);
  EXPECT_STREQ(weakRef->m_class, "WeakRef");
  EXPECT_EQ(weakRef->m_kind, OBJECT_KIND_WEAKREF);
  // The target keeps its own list of the weak references to it, which is how freeing it can reach
  // them.
  ASSERT_EQ(target->m_numWeakRefs, 1u);
  QJRValue seen = ReadRef(weakRef);
  ASSERT_EQ(seen.Kind(), VALUE_OBJECT);
  EXPECT_EQ(seen.pObj, target);

  // After this call target dangles and must not be used. The free has to clear m_pRef in each
  // listed weak reference, or the read below would follow a dead pointer.
  QJObjectBase::Free(target, false);  // what the collection that frees it does
  EXPECT_EQ(weakRef->m_pRef, nullptr);
  EXPECT_EQ(ReadRef(weakRef).Kind(), VALUE_UNDEFINED);
}

TEST_F(WeakRefs, RetargetingLeavesTheOldTargetsListWithTheOthersKept) {
  QJObjectBase* first = NewStruct();
  QJObjectBase* second = NewStruct();
  CWeakRef* a = WeakRef_Create(first);
  CWeakRef* b = WeakRef_Create(first);
  CWeakRef* c = WeakRef_Create(first);
  first->AddWeakReference(a);  // a second add keeps one entry
  ASSERT_EQ(first->m_numWeakRefs, 3u);

  // Moving a takes it out of first's list [a, b, c]. The last entry fills the gap, which gives [c,
  // b], so the order of the list is not kept.
  a->SetReference(second);
  second->AddWeakReference(a);
  ASSERT_EQ(first->m_numWeakRefs, 2u);
  // The last entry took a's place.
  EXPECT_EQ(first->m_pWeakRefs[0], c);
  EXPECT_EQ(first->m_pWeakRefs[1], b);
  EXPECT_EQ(ReadRef(a).pObj, second);
}

TEST_F(WeakRefs, FreeingAWeakReferenceRemovesItFromItsTarget) {
  QJObjectBase* target = NewStruct();
  CWeakRef* weakRef = WeakRef_Create(target);
  // The target outlives the weak reference here. An entry left in its list would point to freed
  // memory when the target is freed later.
  QJObjectBase::Free(weakRef, false);
  EXPECT_EQ(target->m_numWeakRefs, 0u);
}

// A getter that ignores its object and arguments and gives 1, the value the shared prototype test
// looks for.
void Fake(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_SetReal(&result, 1); }

TEST_F(WeakRefs, ReadingRefWithAnIndexIsAnError) {
  CWeakRef* weakRef = WeakRef_Create(NewStruct());
  QJRValue result;
  RValue* member = weakRef->FindValue("ref");
  // Index 0 is a real index. Only ARRAY_INDEX_NO_INDEX, as ReadRef passes it, means that none was
  // given.
  EXPECT_EQ(ScriptErrorOf([&] { GET_RValue_Property(&result, member, weakRef, 0); }),
            "trying to index a property which is not an array");
}

// Runs without the fixture, so nothing sweeps up afterwards and the test frees the container and
// all forty objects by hand.
TEST(GlobalObjects, TheContainerHoldsEachObjectOnceAndShrinksWhenEmptied) {
  auto* container = new GCObjectContainer();
  std::vector<QJObjectBase*> objects;
  for (int i = 0; i < 40; ++i)
    objects.push_back(QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false));
  container->AddObject(objects[0]);
  container->AddObject(objects[0]);
  EXPECT_EQ(container->Count(), 1);
  container->RemoveObject(objects[0]);
  EXPECT_EQ(container->Count(), 0);
  for (QJObjectBase* object : objects) container->AddObject(object);
  EXPECT_GE(container->Capacity(), 64);
  // Leaves two of the forty, objects[38] and objects[39]. The capacity must fall below 64 but not
  // under 8, and the entries that remain must still be found after the table has shrunk.
  for (int i = 0; i < 38; ++i) container->RemoveObject(objects[static_cast<size_t>(i)]);
  EXPECT_LT(container->Capacity(), 64);
  EXPECT_GE(container->Capacity(), 8);
  EXPECT_TRUE(container->Contains(objects[39]));
  // Two objects are still listed at this point. Freeing the container must leave them alive, since
  // the loop below frees every object once.
  QJObjectBase::Free(container, false);
  for (QJObjectBase* object : objects) QJObjectBase::Free(object, false);
}

TEST_F(WeakRefs, NativeObjectsOfOneFamilyShareOnePrototype) {
  // Starts as null, so the first constructor call makes the prototype and stores it here, and the
  // second finds it and makes none.
  QJObjectBase* cache = nullptr;
  PropListEntry entries[] = {{"value", Fake, nullptr}};
  QJObjectBase* first = NewStruct();
  QJObjectBase* second = NewStruct();
  JS_SharedPrototypeObjectConstructor(first, &cache, "Thing", "ThingPrototype", entries, 1);
  JS_SharedPrototypeObjectConstructor(second, &cache, "Thing", "ThingPrototype", entries, 1);
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(first->m_pPrototype, cache);
  EXPECT_EQ(second->m_pPrototype, cache);
  EXPECT_STREQ(cache->m_class, "ThingPrototype");
  EXPECT_EQ(cache->m_kind, OBJECT_KIND_BUILTIN_PROTOTYPE);
  // The cache is a plain pointer on the test's stack. Being in the global container is what keeps
  // the prototype from being collected.
  EXPECT_TRUE(g_pGCObjectContainer->Contains(cache));
  EXPECT_STREQ(first->m_class, "Thing");
  // The prototype's property reads through its getter for each object.
  RValue* cell = first->InternalGetQJVarRef(Code_Variable_FindAlloc_Slot_From_Name(nullptr, "value"));
  EXPECT_EQ(cell->val, 1.0);
}

}  // namespace

namespace {

// Calls the built-in directly with the object as self and no arguments, then takes the text out of
// the result.
std::string SharedText(QJObjectBase* object) {
  QJRValue result;
  F_Shared_prototype_toString(result, reinterpret_cast<CInstance*>(object), nullptr, 0, nullptr);
  return RValue_StringText(&result);
}

TEST_F(WeakRefs, TheSharedToStringListsOwnThenInheritedMembers) {
  QJObjectBase* prototype = NewStruct();
  prototype->Add("kind", "card", MEMBER_DEFAULT);
  QJObjectBase* object = NewStruct();
  object->m_pPrototype = prototype;
  object->Add("cost", 3, MEMBER_DEFAULT);
  EXPECT_EQ(SharedText(object), "{ cost : 3, kind : card }");

  QJObjectBase* loop = NewStruct();
  // The object is its own member. Without a check for structs already being written, the text
  // would never end.
  loop->Add("me", loop, MEMBER_DEFAULT);
  EXPECT_EQ(SharedText(loop), "{ me : \"Warning: recursive struct found\" }");

  QJObjectBase* empty = NewStruct();
  RValue undefined = {{0}, 0, VALUE_UNDEFINED};
  empty->Add("owner", undefined, MEMBER_DEFAULT);
  // Asking for the slot by name stores no value in it, and the text leaves it out. The member
  // owner is listed because undefined was stored in it explicitly.
  empty->InternalGetQJVar(Code_Variable_FindAlloc_Slot_From_Name(nullptr, "never_set"));
  EXPECT_EQ(SharedText(empty), "{ owner : undefined }");
}

}  // namespace

// The warning about references a rollback frame cannot keep.
#include <gtest/gtest.h>

#include "Files/Code/RefTypes.h"
#include "Files/Instance/Room.h"
#include "Files/Multiplayer/DeadRefs.h"
#include "tests/Files/Multiplayer/RollbackWorld.h"
#include "tests/Files/Multiplayer/TestValues.h"
#include "tests/common/ConsoleCapture.h"

namespace rollback_test {
namespace {

// The full console text of one warning, newline included, because the cases compare the captured
// output for equality. Two expected warnings are two of these joined.
std::string Warning(const char* name) {
  return std::string("Warning! Object referenced in variable '") + name +
         "' does not exist in the current room. Likely caused by creating the object in a different room. "
         "This "
         "reference will be replaced with 'undefined' in Rollback state.\n";
}

class DeadRefsTest : public RollbackWorld {};

// The instance called dead does exist in the room. It is made from kPlain where the living one is
// from kUnit, and that difference alone decides whether a reference to it warns.
TEST_F(DeadRefsTest, WarnsOnceForEachReferenceToAnInstanceNotAliveAmongTheManagedOnes) {
  struct Case {
    const char* what;
    int holder;  // the object of the instance holding the variable
    void (*fill)(CInstance* holder, int dead, int alive);
    std::string expected;
  };
  const Case cases[] = {
      {"variable of a persistent instance", kKeeper,
       [](CInstance* h, int dead, int) { Set(h, "target", Ref(REFTYPE_INSTANCE, dead)); }, Warning("target")},
      {"not persistent", kUnit,
       [](CInstance* h, int dead, int) { Set(h, "target", Ref(REFTYPE_INSTANCE, dead)); }, ""},
      {"a living managed instance", kKeeper,
       [](CInstance* h, int, int alive) { Set(h, "target", Ref(REFTYPE_INSTANCE, alive)); }, ""},
      {"a sprite asset", kKeeper, [](CInstance* h, int, int) { Set(h, "sprite", Ref(REFTYPE_SPRITE, 3)); },
       Warning("sprite")},
      {"inside an array, twice", kKeeper,
       [](CInstance* h, int dead, int) {
         RValue list = Array(3);
         // Slots 0 and 2 hold the same id, and two identical lines are expected: the check counts
         // references, not distinct instances, and names the variable that holds the array.
         RValue_SetRef(&list.pRefArray->m_Array[0], REFTYPE_INSTANCE, dead);
         RValue_SetRef(&list.pRefArray->m_Array[2], REFTYPE_INSTANCE, dead);
         Set(h, "lista", list);
       },
       Warning("lista") + Warning("lista")},
      {"inside a struct member", kKeeper,
       [](CInstance* h, int dead, int) {
         RValue s = Struct();
         // A reference in a struct is reported under the member that holds it, so the text names
         // alvo and not dados.
         Set(s.pObj, "alvo", Ref(REFTYPE_INSTANCE, dead));
         Set(h, "dados", s);
       },
       Warning("alvo")},
      {"self-containing struct and array", kKeeper,
       [](CInstance* h, int dead, int) {
         RValue s = Struct();
         // The struct is its own member, so a walk that did not remember what it had visited would
         // never end.
         Set(s.pObj, "eu", s);
         Set(s.pObj, "alvo", Ref(REFTYPE_INSTANCE, dead));
         RValue list = Array(2);
         // The array holds itself as well as the struct. The dead reference can be reached by
         // several ways, yet one warning is expected.
         RValue_Assign(&list.pRefArray->m_Array[0], &list);
         RValue_Assign(&list.pRefArray->m_Array[1], &s);
         Set(h, "lista", list);
       },
       Warning("alvo")},
      {"an instance held as an object", kKeeper,
       [](CInstance* h, int dead, int) {
         RValue held;
         // The same dead instance stored as an object value instead of a reference gives no
         // warning.
         RValue_SetObject(&held, CInstance::Find(dead));
         Set(h, "objeto", held);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CInstance* holder = Make(c.holder);
    CInstance* alive = Make(kUnit);
    CInstance* dead = Make(kPlain);
    c.fill(holder, dead->i_id, alive->i_id);
    // Capturing starts after the variables are filled, so the text compared comes from the check
    // alone.
    runner_test::ConsoleCapture console;
    Rollback::Check_Dead_Refs();
    EXPECT_EQ(console.Text(), c.expected);
    // Each case starts from an empty room (cycles are left to the collector).
    Run_Room->ClearInstances();
  }
}

}  // namespace
}  // namespace rollback_test

// Pre-create code of the camp rm_acampamento: which big-rock sprite (1 to
// 21) each placed obj_pedra_grande shows, and the camp's ground layer "Chao"
// following the texture-size setting (placed instance 32).
#include "Files/Code/GameCodeApi.h"
#include "game/code/world/PlacedInstanceCode.h"

using namespace game_code;

// The number in a function's name belongs to the placed instance, not to the sprite: instance 0
// gets 6. In the rock's Create, 6 - 1 = 5 picks list slot 5, which holds "spr_acamp_pedras_006".
void kzl_RoomCC_rm_acampamento_0_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_0_PreCreate", 1);
  // This write must come after the object's own Pre-Create, which puts 0 in meu_index. Run the
  // other way round, the 0 would win and Create would look up slot -1.
  SetPlacedReal(self, PlacedName::MeuIndex(), 6);
}

// Instances 1, 6, 10 and 31 all use 7. Numbers may repeat freely, since each rock builds its own
// sprite list and only reads one slot of it.
void kzl_RoomCC_rm_acampamento_1_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_1_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 7);
}

void kzl_RoomCC_rm_acampamento_2_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_2_PreCreate", 1);
  // The number is stored as a real. Create subtracts 1.0 and converts to a 32-bit integer, so 5.0
  // becomes slot 4 exactly; keep these values whole.
  SetPlacedReal(self, PlacedName::MeuIndex(), 5);
}

void kzl_RoomCC_rm_acampamento_3_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_3_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 6);
}

// Six rocks share 6: instances 0, 3, 4, 7, 13 and 15. Each has its own function, so editing one
// call changes one rock.
void kzl_RoomCC_rm_acampamento_4_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_4_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 6);
}

void kzl_RoomCC_rm_acampamento_5_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_5_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 5);
}

void kzl_RoomCC_rm_acampamento_6_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_6_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 7);
}

void kzl_RoomCC_rm_acampamento_7_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_7_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 6);
}

// Instances 8 and 11 are the two that use 4, which is slot 3 of the list.
void kzl_RoomCC_rm_acampamento_8_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_8_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 4);
}

void kzl_RoomCC_rm_acampamento_9_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_9_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 5);
}

void kzl_RoomCC_rm_acampamento_10_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_10_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 7);
}

void kzl_RoomCC_rm_acampamento_11_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_11_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 4);
}

// 1 is the lowest number that works: 1 - 1 = 0, the first slot, "spr_acamp_pedras_001".
void kzl_RoomCC_rm_acampamento_12_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_12_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 1);
}

void kzl_RoomCC_rm_acampamento_13_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_13_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 6);
}

// The sprite name is padded to three digits, so 19 reads slot 18 and gives "spr_acamp_pedras_019".
void kzl_RoomCC_rm_acampamento_14_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_14_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 19);
}

void kzl_RoomCC_rm_acampamento_15_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_15_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 6);
}

void kzl_RoomCC_rm_acampamento_16_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_16_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 20);
}

void kzl_RoomCC_rm_acampamento_17_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_17_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 18);
}

// Instance and sprite number agree here only by coincidence; instances 17, 26 and 29 use 18 too.
void kzl_RoomCC_rm_acampamento_18_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_18_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 18);
}

void kzl_RoomCC_rm_acampamento_19_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_19_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 15);
}

// Instances 20, 23 and 27 use 3, slot 2 of the list.
void kzl_RoomCC_rm_acampamento_20_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_20_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 3);
}

void kzl_RoomCC_rm_acampamento_21_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_21_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 13);
}

// 21 is the highest number that works: it reads slot 20, the last of the 21. A 22 would need a
// longer list in obj_pedra_grande first.
void kzl_RoomCC_rm_acampamento_22_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_22_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 21);
}

void kzl_RoomCC_rm_acampamento_23_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_23_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 3);
}

void kzl_RoomCC_rm_acampamento_24_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_24_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 11);
}

void kzl_RoomCC_rm_acampamento_25_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_25_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 1);
}

void kzl_RoomCC_rm_acampamento_26_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_26_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 18);
}

void kzl_RoomCC_rm_acampamento_27_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_27_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 3);
}

void kzl_RoomCC_rm_acampamento_28_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_28_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 20);
}

void kzl_RoomCC_rm_acampamento_29_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_29_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 18);
}

// No rock set here uses 2, 8, 9, 10, 12, 14 or 16, yet every rock's Create still puts those names
// in its list.
void kzl_RoomCC_rm_acampamento_30_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_30_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 17);
}

void kzl_RoomCC_rm_acampamento_31_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_31_PreCreate", 1);
  SetPlacedReal(self, PlacedName::MeuIndex(), 7);
}

// This instance is not a rock: the call fills layer_assets and leaves meu_index alone. A single
// name is still stored as an array, of length 1 with "Chao" in slot 0.
void kzl_RoomCC_rm_acampamento_32_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_acampamento_32_PreCreate", 1);
  SetPlacedLayers(self, {"Chao"});
}

// Helpers of the scenery tests (the test world's battle grounds): creating
// instances, reading their variables, calling the cells' methods, and
// doubles of the random and ground-patch built-ins.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"

namespace scenery_world {

QJRValue CreateOn(const char* layer, double x, double y, int object);
double Var(const QJRValue& id, const char* name);
void SetVar(const QJRValue& id, const char* name, double value);
QJRValue Value(const QJRValue& id, const char* name);
// id.method(), the method the instance holds.
QJRValue CallOwnMethod(const QJRValue& id, const char* method);
// The global function called with the instance as self.
QJRValue CallGlobalAs(const QJRValue& id, const char* function);
// celulas_mapa[column][row].
QJRValue CellAt(int column, int row);
// Whether the instance takes part in the game (created and not deactivated).
bool Active(const QJRValue& id);

// The camera's safety area, as the camera publishes it.
void SafetyArea(double left, double top, double right, double bottom);

// layer_sprite_create as recorded by RecordPatches: layer, x, y, sprite.
struct Patch {
  std::string layer;
  double x, y;
  int sprite;
};
// Replaces layer_sprite_create with a recorder for the running test.
void RecordPatches();
std::vector<Patch> TakePatches();

// Replaces random(1) with a fixed roll r, random_range(a, b) with the middle
// of the range and irandom_range(a, b) with a, for the running test.
void FixRolls(double r);

}  // namespace scenery_world

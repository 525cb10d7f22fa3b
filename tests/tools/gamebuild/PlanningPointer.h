// The pointer in room units, as mouse_x and mouse_y answer while one is
// alive: planning-screen tests place it where a widget's hover test reads it.
#pragma once

#include "Files/Function/Interaction/InputBuiltins.h"
#include "Files/Variable/BuiltInVariables.h"

namespace game_bundle_test {

class PlanningPointer {
 public:
  PlanningPointer() {
    Variable_BuiltIn_Replace("mouse_x", X, nullptr);
    Variable_BuiltIn_Replace("mouse_y", Y, nullptr);
  }
  ~PlanningPointer() { InputVariables_Install(); }
  PlanningPointer(const PlanningPointer&) = delete;
  PlanningPointer& operator=(const PlanningPointer&) = delete;

  static void At(double x, double y) {
    Where()[0] = x;
    Where()[1] = y;
  }

 private:
  static double* Where() {
    static double where[2] = {0, 0};
    return where;
  }
  static bool X(CInstance*, int, RValue* value) {
    RValue_SetReal(value, Where()[0]);
    return true;
  }
  static bool Y(CInstance*, int, RValue* value) {
    RValue_SetReal(value, Where()[1]);
    return true;
  }
};

}  // namespace game_bundle_test

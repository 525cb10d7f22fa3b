// The difference report of two saved rollback frames: where the bytes first
// differ, the frame numbers and lengths, then every member and variable of
// every managed instance that differs, down through arrays, structs,
// methods and animation curves. Both frames are read into instances of
// their own; the room is not touched.
#pragma once

#include <string>
#include <unordered_set>

#include "Files/Code/RValue.h"

class CAnimCurve;
class CAnimCurveChannel;
class CCurvePoint;
class CInstance;
class StructVarsMap;
struct RefDynamicArrayOfRValue;

namespace Rollback {

class DumpDiff {
 public:
  // A saved frame is u64 frame number, s32 room index, then the
  // managed-instance section and whatever follows it.
  void Show(unsigned char* base, int baseLength, unsigned char* rollback, int rollbackLength);
  // The report of a frame against itself with every compared value printed.
  void ShowAllValues(unsigned char* state, int length);

  void CheckAndPrintDiff(int position, const char* objectName, const char* label, unsigned int base,
                         unsigned int rollback);
  void CheckAndPrintDiff(int position, const char* objectName, const char* label, int base, int rollback);
  void CheckAndPrintDiff(int position, const char* objectName, const char* label, float base, float rollback);
  void CheckAndPrintDiff(int position, const char* objectName, const char* label, unsigned long long base,
                         unsigned long long rollback);
  void CheckAndPrintDiff(int position, const char* objectName, const char* label, const char* base,
                         const char* rollback);
  void CheckAndPrintDiff(int position, const char* objectName, const char* path, CAnimCurve* base,
                         CAnimCurve* rollback);
  void CheckAndPrintDiff(int position, const char* objectName, const char* path, CAnimCurveChannel* base,
                         CAnimCurveChannel* rollback);
  void CheckAndPrintDiff(int position, const char* objectName, const char* path, CCurvePoint* base,
                         CCurvePoint* rollback);
  void CheckAndPrintDiffInVariables(int position, const char* objectName, CInstance* base,
                                    CInstance* rollback);
  void CheckAndPrintDiffInHashMap(int position, const char* objectName, const char* path, StructVarsMap* base,
                                  StructVarsMap* rollback);
  void CheckAndPrintDiffInVariable(int position, const char* objectName, const char* path, int baseSlot,
                                   RValue* base, int rollbackSlot, RValue* rollback);
  void CheckAndPrintDiffInRVar(int position, const char* objectName, const char* path, RValue* base,
                               RValue* rollback);
  void CheckAndPrintDiffInArray(int position, const char* objectName, const char* path,
                                RefDynamicArrayOfRValue* base, RefDynamicArrayOfRValue* rollback);
  void CheckAndPrintDiffInObj(int position, const char* objectName, const char* path, RValue* base,
                              RValue* rollback);

 private:
  void CompareInstances(int position, CInstance* base, CInstance* rollback);

  std::unordered_set<const RValue*> m_seen;
  bool m_showAll = false;
};

}  // namespace Rollback

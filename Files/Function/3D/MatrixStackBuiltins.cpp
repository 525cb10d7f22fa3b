// The scripts' own matrix stack: 51 entries, the top from 0 to 50. Entry 0
// always holds a matrix (the base); the stack counts as empty while the top
// is 0. Nothing here touches the renderer's matrices.
#include "Files/Code/ScriptError.h"
#include "Files/Function/3D/ThreeDHandlers.h"
#include "Files/Function/Common/BuiltinResult.h"

namespace {

constexpr int kStackEntries = 51;

qjMatrix g_matstack[kStackEntries];
int g_matstacktop = 0;

void ResetBase() {
  g_matstacktop = 0;
  qjMatrix::SetIdentity(&g_matstack[0]);
}

}  // namespace

void MatrixStack_Reset() { ResetBase(); }

void F_D3DMatrixStackPush(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  if (g_matstacktop >= kStackEntries - 1) {
    QJError("matrix_stack_push() - stack is full");
    return;
  }
  if (count < 1) {
    g_matstack[g_matstacktop + 1] = g_matstack[g_matstacktop];
    ++g_matstacktop;
    return;
  }
  if (arguments[0].Kind() != VALUE_ARRAY) {
    QJError("matrix_stack_push() - argument must be matrix");
    return;
  }
  if (!IsMatrixArray(arguments[0])) {
    QJError("matrix_stack_push() - matrix not valid");
    return;
  }
  // The new matrix acts first, inside everything already on the stack.
  qjMatrix pushed;
  ReadMatrixArray(arguments[0], &pushed);
  qjMatrix::Multiply(&g_matstack[g_matstacktop + 1], &pushed, &g_matstack[g_matstacktop]);
  ++g_matstacktop;
}

void F_D3DMatrixStackPop(RValue&, CInstance*, CInstance*, int, RValue*) {
  if (g_matstacktop == 0) {
    ResetBase();
    return;
  }
  --g_matstacktop;
}

void F_D3DMatrixStackSet(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  if (count != 1 || arguments[0].Kind() != VALUE_ARRAY) {
    QJError("matrix_stack_set() - expects matrix");
    return;
  }
  if (!IsMatrixArray(arguments[0])) {
    QJError("matrix_stack_set() - Illegal matrix");
    return;
  }
  ReadMatrixArray(arguments[0], &g_matstack[g_matstacktop]);
}

void F_D3DMatrixStackClear(RValue&, CInstance*, CInstance*, int, RValue*) { ResetBase(); }

void F_D3DMatrixStackTop(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetMatrixResult(result, g_matstack[g_matstacktop]);
}

void F_D3DMatrixStackIsEmpty(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, g_matstacktop == 0 ? 1.0 : 0.0);
}

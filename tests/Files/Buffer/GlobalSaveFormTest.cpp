// The global variables' saved form through the runner's own byte buffer: the
// saved-form code is written against a buffer contract, and the other saved-form
// tests use a stand-in for it, so this is where the real buffer must agree.
#include <gtest/gtest.h>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Variable/GlobalSaveForm.h"
#include "tests/Files/Variable/VariableTestSupport.h"

namespace {

using GlobalSaveFormThroughIBuffer = VariableTest;

RValue* GlobalOf(int id) { return g_pGlobal->InternalReadQJVar(id); }

void SetGlobal(int id, QJRValue value) { Variable_Global_SetVar(id, ARRAY_INDEX_NO_INDEX, &value); }

TEST_F(GlobalSaveFormThroughIBuffer, RoundTrips) {
  const int name = Id("player_name");
  const int list = Id("inventory");
  const int big = Id("big_number");
  SetGlobal(0, QJRValue(1.5));
  SetGlobal(name, QJRValue("Ana"));
  RValue wide;
  RValue_SetInt64(&wide, int64_t(1) << 40);
  Variable_Global_SetVar(big, ARRAY_INDEX_NO_INDEX, &wide);
  for (int i = 0; i < 3; ++i) {
    QJRValue element(static_cast<double>(10 * i));
    Variable_Global_SetVar(list, i, &element);
  }
  Variable_Global_Declare(name);

  Buffer_Standard buffer(16, eBuffer_Format_Grow, 1);
  Variable_Global_Serialise(&buffer);
  const int written = buffer.Position();
  ASSERT_GT(written, 0);

  SetGlobal(0, QJRValue(-1.0));
  SetGlobal(name, QJRValue("Bea"));
  SetGlobal(list, QJRValue(0.0));
  SetGlobal(big, QJRValue(0.0));
  Variable_Global_ResizeDeclarations(0);
  buffer.Seek(eBuffer_Start, 0);
  ASSERT_TRUE(Variable_Global_DeSerialise(&buffer));
  EXPECT_EQ(buffer.Position(), written);  // every byte written is read back, no more
  EXPECT_EQ(GlobalOf(0)->val, 1.5);
  EXPECT_STREQ(RValue_StringText(GlobalOf(name)), "Ana");
  ASSERT_EQ(GlobalOf(big)->Kind(), VALUE_INT64);
  EXPECT_EQ(GlobalOf(big)->v64, int64_t(1) << 40);
  ASSERT_EQ(GlobalOf(list)->Kind(), VALUE_ARRAY);
  ASSERT_EQ(GlobalOf(list)->pRefArray->m_length, 3);
  EXPECT_EQ(GlobalOf(list)->pRefArray->m_Array[2].val, 20);
  EXPECT_TRUE(Variable_Global_Declared(name));
}

}  // namespace

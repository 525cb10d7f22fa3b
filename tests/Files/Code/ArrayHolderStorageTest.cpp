// Small arrays keep their record and elements in the collected holder: what
// scripts see must not change when the elements move out of it (growth),
// when a write copies the array, when it shrinks, and when the collector
// frees holders and their blocks are reused (the collector thread's side is
// in CollectorThreadTest.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/GCArrayThing.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/WeakRef.h"
#include "tests/Files/Code/CollectorTestSupport.h"

namespace {

using ArrayHolders = CollectorTest;

bool InHolder(const RValue& array) { return ARRAY_StorageInHolder(array.pRefArray); }

RValue Undefined() {
  RValue value;
  RValue_SetUndefined(&value);
  return value;
}

// Element i of a filled array: the shared text, the shared inner array or a number.
enum class Filler { kText, kInner, kNumber };
Filler FillerOf(int i) { return static_cast<Filler>(i % 3); }

TEST_F(ArrayHolders, ElementsKeepTheirValuesAndCountsWhereverTheStorageMoves) {
  constexpr int kIn = GCArrayThing::kInlineElements;
  struct Case {
    int made;           // QJNewArray's length
    int written;        // then the number 7 stored at this index
    bool holderAtMake;  // elements in the holder after making
    bool holderAtEnd;   // and after the write
  };
  const Case cases[] = {
      {1, 0, true, true},          {2, 1, true, true},         {kIn, kIn - 1, true, true},
      {2, kIn - 1, true, true},  // grows into the holder's spare cells
      {2, kIn, true, false},     // grows past them: the elements move out
      {kIn, 3 * kIn, true, false}, {kIn + 1, 0, false, false}, {kIn + 1, 2 * kIn, false, false},
      {0, 0, false, false},  // no storage at all, then an ordinary block
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "made " << c.made << ", written " << c.written);
    QJRValue text("shared text");
    QJRValue inner = QJNewArray(1);
    QJRValue array = QJNewArray(c.made);
    EXPECT_EQ(InHolder(array), c.holderAtMake);
    int texts = 0, inners = 0;
    for (int i = 0; i < c.made; ++i) {
      EXPECT_EQ(array[i].kind, VALUE_REAL);  // made as zero bits: the number 0
      EXPECT_EQ(array[i].val, 0.0);
      switch (FillerOf(i)) {
        case Filler::kText:
          QJArraySet(array, i, text), ++texts;
          break;
        case Filler::kInner:
          QJArraySet(array, i, inner), ++inners;
          break;
        case Filler::kNumber:
          QJArraySet(array, i, QJRValue(double(i)));
          break;
      }
    }
    RValue* cellsBefore = array.pRefArray->m_Array;
    QJArraySet(array, c.written, QJRValue(7.0));
    EXPECT_EQ(InHolder(array), c.holderAtEnd);
    if (c.holderAtMake && !c.holderAtEnd) {
      // The holder's cells keep nothing behind once the elements moved out.
      for (int i = 0; i < kIn; ++i) EXPECT_EQ(cellsBefore[i].v64, 0) << "cell " << i;
    }
    const int length = std::max(c.made, c.written + 1);
    ASSERT_EQ(array.pRefArray->m_length, length);
    for (int i = 0; i < length; ++i) {
      SCOPED_TRACE(i);
      if (i == c.written) {
        EXPECT_EQ(array[i].val, 7.0);
      } else if (i >= c.made) {
        EXPECT_EQ(array[i].kind, VALUE_REAL);
        EXPECT_EQ(array[i].val, 0.0);
      } else if (FillerOf(i) == Filler::kText) {
        EXPECT_EQ(array[i].pRefString, text.pRefString);
      } else if (FillerOf(i) == Filler::kInner) {
        EXPECT_EQ(array[i].pRefArray, inner.pRefArray);
      } else {
        EXPECT_EQ(array[i].val, double(i));
      }
    }
    // The move neither took nor gave a count; the write dropped the one it replaced.
    const int overwrittenText = c.written < c.made && FillerOf(c.written) == Filler::kText ? 1 : 0;
    const int overwrittenInner = c.written < c.made && FillerOf(c.written) == Filler::kInner ? 1 : 0;
    EXPECT_EQ(text.pRefString->m_refCount, 1 + texts - overwrittenText);
    EXPECT_EQ(inner.pRefArray->m_refCount, uint32_t(1 + inners - overwrittenInner));

    // Kept by the root, the array survives a collection intact; dropped, its
    // holder goes and the counts it held come back.
    root->Add("array", array, MEMBER_DEFAULT);
    QJObjectBase* holder = array.pRefArray->m_pOwner;
    const int slot = holder->m_slot;
    root->Add("inner", inner, MEMBER_DEFAULT);
    DoGenerationalGC(0);
    ASSERT_TRUE(Alive(holder, slot));
    EXPECT_EQ(array[c.written].val, 7.0);
    array = QJRValue();
    root->Add("array", Undefined(), MEMBER_DEFAULT);
    DoGenerationalGC(0);
    EXPECT_FALSE(Alive(holder, slot));
    EXPECT_EQ(text.pRefString->m_refCount, 1);
    root->Add("inner", Undefined(), MEMBER_DEFAULT);
  }
}

TEST_F(ArrayHolders, CopyOnWriteAndShrinkingKeepEachArrayToItsOwnCells) {
  g_CurrentArrayOwner = 1;
  QJRValue first = QJNewArray(2);
  QJArraySet(first, 0, QJRValue("a"));
  QJArraySet(first, 1, QJRValue(2.0));
  QJRValue second = first;
  ASSERT_EQ(second.pRefArray, first.pRefArray);
  g_CurrentArrayOwner = 2;
  QJArraySet(second, 0, QJRValue(9.0));
  ASSERT_NE(second.pRefArray, first.pRefArray);
  EXPECT_TRUE(InHolder(first));
  EXPECT_TRUE(InHolder(second));
  EXPECT_NE(second.pRefArray->m_Array, first.pRefArray->m_Array);
  EXPECT_EQ(second[0].val, 9.0);
  EXPECT_EQ(second[1].val, 2.0);
  EXPECT_EQ(std::string(first[0].pRefString->get()), "a");
  EXPECT_EQ(first.pRefArray->m_refCount, 1u);

  // Shrinking keeps the holder's cells; to nothing drops them, and growing
  // again takes an ordinary block.
  ASSERT_TRUE(ARRAY_ShrinkStorage(second.pRefArray, 1));
  second.pRefArray->m_length = 1;
  EXPECT_TRUE(InHolder(second));
  EXPECT_EQ(second[0].val, 9.0);
  ASSERT_TRUE(ARRAY_ShrinkStorage(second.pRefArray, 0));
  second.pRefArray->m_length = 0;
  EXPECT_EQ(second.pRefArray->m_Array, nullptr);
  EXPECT_EQ(second.pRefArray->m_capacity, 0);
  QJArraySet(second, 1, QJRValue(4.0));
  EXPECT_FALSE(InHolder(second));
  EXPECT_EQ(second[0].val, 0.0);
  EXPECT_EQ(second[1].val, 4.0);
  // The first array never moved.
  EXPECT_EQ(std::string(first[0].pRefString->get()), "a");
  EXPECT_EQ(first[1].val, 2.0);
  g_CurrentArrayOwner = 0;
}

// Many small arrays in struct members, half of them lost at a time: the kept
// ones read what was stored, new ones made in the freed blocks start as
// zeros, and a weak reference to a lost struct clears.
TEST_F(ArrayHolders, ReusedHolderBlocksNeverShowAnotherArraysElements) {
  constexpr int kStructs = 64;
  QJRValue text("element text");
  std::vector<QJObjectBase*> structs;
  for (int i = 0; i < kStructs; ++i) {
    QJObjectBase* member = NewStruct();
    QJRValue pair = QJNewArray(2);
    QJArraySet(pair, 0, QJRValue(double(i)));
    QJArraySet(pair, 1, text);
    member->Add("pair", pair, MEMBER_DEFAULT);
    root->Add(("s" + std::to_string(i)).c_str(), member, MEMBER_DEFAULT);
    structs.push_back(member);
  }
  CWeakRef* weak = WeakRef_Create(structs[1]);
  root->Add("weak", weak, MEMBER_DEFAULT);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // The odd structs (and their arrays) are lost.
    for (int i = 1; i < kStructs; i += 2)
      root->Add(("s" + std::to_string(i)).c_str(), Undefined(), MEMBER_DEFAULT);
    DoGenerationalGC(0);
    DoFullGC();
    if (round == 0) {
      EXPECT_EQ(weak->m_pRef, nullptr);
    }
    EXPECT_EQ(text.pRefString->m_refCount, 1 + kStructs / 2);
    // New arrays take the freed blocks first: each must start as zeros.
    for (int i = 1; i < kStructs; i += 2) {
      QJObjectBase* member = NewStruct();
      QJRValue fresh = QJNewArray(GCArrayThing::kInlineElements);
      for (int k = 0; k < GCArrayThing::kInlineElements; ++k) {
        EXPECT_EQ(fresh[k].kind, VALUE_REAL);
        EXPECT_EQ(fresh[k].val, 0.0);
      }
      QJArraySet(fresh, 0, QJRValue(double(i)));
      QJArraySet(fresh, 1, text);
      member->Add("pair", fresh, MEMBER_DEFAULT);
      root->Add(("s" + std::to_string(i)).c_str(), member, MEMBER_DEFAULT);
      structs[size_t(i)] = member;
    }
    for (int i = 0; i < kStructs; ++i) {
      const RValue* pair = structs[size_t(i)]->FindValue("pair");
      ASSERT_NE(pair, nullptr);
      ASSERT_EQ(pair->Kind(), VALUE_ARRAY);
      EXPECT_EQ(pair->pRefArray->m_Array[0].val, double(i));
      EXPECT_EQ(pair->pRefArray->m_Array[1].pRefString, text.pRefString);
    }
  }
  for (int i = 0; i < kStructs; ++i)
    root->Add(("s" + std::to_string(i)).c_str(), Undefined(), MEMBER_DEFAULT);
  DoFullGC();
  EXPECT_EQ(text.pRefString->m_refCount, 1);
}

}  // namespace

// The fixture of the data-structure tests: empty pools and the default
// precision before and after every test, and small value makers.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Files/Code/Compare.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsPools.h"
#include "tests/Files/Code/ObjectTestSupport.h"
#include "tests/Files/Code/ValueTestSupport.h"

class DsTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    DataStructures_Init();
    DataStructures_Reset();
    theprec = 1e-8;
  }
  void TearDown() override {
    DataStructures_Reset();
    theprec = 1e-8;
    ObjectTest::TearDown();
  }

  // A new list or map stored in the lowest free slot, as the built-ins do.
  static int NewList() {
    const int index = FindFreeDsListIndex();
    thelists.items[index] = new CDS_List();
    return index;
  }
  static int NewMap(int buckets = kDsMapDefaultBuckets) {
    const int index = FindFreeDsMapIndex();
    themaps.items[index] = new CDS_Map(buckets);
    return index;
  }
};

inline QJRValue Str(const char* text) {
  QJRValue value;
  QJCreateString(&value, text);
  return value;
}

inline QJRValue Num(double number) { return QJRValue(Number(number)); }

// A value with a nested mark, as the marking built-ins store it.
inline RValue Marked(double index, uint32_t mark) {
  RValue value = Number(index);
  value.kind |= mark;
  return value;
}

// The text of a string value or the shortest form of a number, for
// comparing orders.
inline std::string Shown(const RValue& value) {
  RValue plain = value;
  plain.kind &= KIND_MASK;
  if (plain.kind == VALUE_STRING) return RValue_StringText(&plain);
  return TextForm(plain);
}

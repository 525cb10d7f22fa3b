// The fixture of the data-structure tests: empty pools and the default
// precision before and after every test, and small value makers.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/Compare.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Support/Support_Stream.h"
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

// A record built field by field, rendered as the hex text the read routines take.
class HexRecord {
 public:
  HexRecord& Int(int32_t value) {
    m_stream.WriteInteger(value);
    return *this;
  }
  HexRecord& Int64(int64_t value) {
    m_stream.WriteInteger64(value);
    return *this;
  }
  HexRecord& Real(double value) {
    m_stream.WriteReal(value);
    return *this;
  }
  HexRecord& Text(const char* text) {
    m_stream.WriteString(text);
    return *this;
  }
  std::string Hex() const {
    char* text = nullptr;
    m_stream.ConvertToString(text);
    std::string hex = text != nullptr ? text : "";
    MemoryManager::Free(text);
    return hex;
  }

 private:
  CStream m_stream;
};

// A structure's text form as a std::string (the routine's block freed).
template <typename Structure>
std::string TextOf(const Structure& structure) {
  const char* text = nullptr;
  structure.WriteToString(text);
  std::string copy = text != nullptr ? text : "";
  MemoryManager::Free(const_cast<char*>(text));
  return copy;
}

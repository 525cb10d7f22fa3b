// The collected script object, reduced to what the value model reads of it:
// its object kind and class name. Replaced when the script object base lands
// (member maps, slots, generations and prototypes come with it).
#pragma once

#include <cstdint>

enum : int32_t {
  OBJECT_KIND_STRUCT = 0,
  OBJECT_KIND_INSTANCE = 1,
  OBJECT_KIND_ACCESSOR = 2,
  OBJECT_KIND_SCRIPTREF = 3,
  OBJECT_KIND_PROPERTY = 4,
  OBJECT_KIND_ARRAY_HOLDER = 5,
};

class QJObjectBase {
 public:
  explicit QJObjectBase(int32_t kind = OBJECT_KIND_STRUCT, const char* className = "Object")
      : m_class(className), m_kind(kind) {}
  virtual ~QJObjectBase() = default;

  const char* m_class;
  int32_t m_kind;
};

/*
 * Creates, fills and frees the archive object: the constructor sets the kind tag before the
 * generic object constructor runs, entries queue in call order, and ZipFileOf relies on that tag
 * to downcast a script value.
 */
#include "Files/Function/File/ZipFile.h"

#include "Files/Code/SharedPrototypes.h"

QJZipFile::QJZipFile(int level) : QJObjectBase(0, VALUE_UNSET), m_Level(level) {
  TakeSlot();
  m_kind = kZipFileObjectKind;
  RValue self;
  RValue_SetObject(&self, this);
  JS_GenericObjectConstructor(self, nullptr, nullptr, 0, nullptr);
}

void QJZipFile::AddFile(const char* path, const char* source, int level) {
  Entry entry;
  entry.path = path;
  entry.source = source;
  entry.level = level;
  m_Entries.push_back(std::move(entry));
}

void QJZipFile::Free(bool keepMap) {
  PreFree();
  FreeVars(this, keepMap, nullptr);
  delete this;
}

void QJZipFile::ThreadFree(bool keepMap, GCContext* context) {
  FreeVars(this, keepMap, context);
  delete this;
}

QJZipFile* ZipFileOf(const RValue& value) {
  // The null test precedes the kind test, which dereferences the pointer.
  if (value.Kind() != VALUE_OBJECT || value.pObj == nullptr || value.pObj->m_kind != kZipFileObjectKind)
    return nullptr;
  return static_cast<QJZipFile*>(value.pObj);
}

// The global-object container: keeps engine-held objects alive for as long
// as the engine wants them (it is a member of the global object, a root).
#pragma once

#include "Files/Base/CHashMap.h"
#include "Files/Code/QJObjectBase.h"

class GCObjectContainer : public QJObjectBase {
 public:
  GCObjectContainer();
  ~GCObjectContainer() override;

  void AddObject(QJObjectBase* object);
  void RemoveObject(QJObjectBase* object);
  bool Contains(QJObjectBase* object) const { return m_set->Contains(object); }
  int Count() const { return m_set->GetCount(); }
  int Capacity() const { return m_set->GetSize(); }

  bool Mark4GC(uint32_t* bitmap, int slotCount) override;
  void Free(bool keepMap) override;
  void ThreadFree(bool keepMap, GCContext* context) override;

 private:
  CHashMap<QJObjectBase*, QJObjectBase*, 3>* m_set;
};

// The one container of the game (made by the game data loader).
extern GCObjectContainer* g_pGCObjectContainer;
// Do nothing before the container exists.
void AddGlobalObject(QJObjectBase* object);
void RemoveGlobalObject(QJObjectBase* object);

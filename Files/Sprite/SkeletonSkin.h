// CSkeletonSkin: a skin combined at run time, held by scripts as an object.
// It lives while a script value refers to it or a skeleton instance shows
// it: each instance showing it holds a global reference (AddGlobalRef), which
// keeps it among the collector's global objects.
#pragma once

#include <memory>

#include "Files/Animation/SkelData.h"
#include "Files/Code/QJObjectBase.h"

constexpr int OBJECT_KIND_SKELETON_SKIN = 23;

class CSkeletonSkin : public QJObjectBase {
 public:
  // owns: the skin goes with the object (skins made by combining others).
  CSkeletonSkin(skel::Skin* skin, bool owns);

  void PreFree() override;
  void Free(bool keepMap) override;
  void ThreadFree(bool keepMap, GCContext* context) override;

  // The new count; the first reference registers the object as global.
  int AddGlobalRef();
  // The last reference unregisters it. Misuse (no reference held) asserts.
  void RemoveGlobalRef();

  skel::Skin* Skin() const { return m_skin; }
  int GlobalRefCount() const { return m_globalRefcount; }

 private:
  skel::Skin* m_skin;
  std::unique_ptr<skel::Skin> m_owned;
  int m_globalRefcount = 0;
};

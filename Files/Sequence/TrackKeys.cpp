#include "Files/Sequence/TrackKeys.h"

#include "Files/Code/CollectorMark.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/AnimCurveManager.h"

namespace {

QJObjectBase* g_pKeyframeDataPrototype = nullptr;
QJObjectBase* g_pGraphicKeyPrototype = nullptr;
QJObjectBase* g_pInstanceKeyPrototype = nullptr;
QJObjectBase* g_pParticleKeyPrototype = nullptr;
QJObjectBase* g_pSequenceKeyPrototype = nullptr;
QJObjectBase* g_pAudioKeyPrototype = nullptr;
QJObjectBase* g_pTextKeyPrototype = nullptr;
QJObjectBase* g_pSpriteFramesKeyPrototype = nullptr;
QJObjectBase* g_pBoolKeyPrototype = nullptr;
QJObjectBase* g_pStringKeyPrototype = nullptr;
QJObjectBase* g_pRealKeyPrototype = nullptr;
QJObjectBase* g_pColourKeyPrototype = nullptr;
QJObjectBase* g_pAudioEffectKeyPrototype = nullptr;
QJObjectBase* g_pMessageEventKeyPrototype = nullptr;

// The property lists come with the script view; until then the prototypes
// carry the class names only.
void Share(QJObjectBase* key, QJObjectBase** cache, const char* className, const char* prototypeName) {
  JS_SharedPrototypeObjectConstructor(key, cache, className, prototypeName, nullptr, 0);
}

}  // namespace

CTrackKeyBase::CTrackKeyBase() { m_kind = OBJECT_KIND_TRACK_KEY; }

void CTrackKeyBase::SetupObject() {
  Share(this, &g_pKeyframeDataPrototype, "SequenceKeyframeData", "SequenceKeyframeDataPrototype");
}

CGraphicTrackKey::CGraphicTrackKey() { SetupObject(); }
void CGraphicTrackKey::SetupObject() {
  Share(this, &g_pGraphicKeyPrototype, "SequenceGraphicKeyframeData", "SequenceGraphicKeyframeDataPrototype");
}

CInstanceTrackKey::CInstanceTrackKey() { SetupObject(); }
void CInstanceTrackKey::SetupObject() {
  Share(this, &g_pInstanceKeyPrototype, "SequenceInstanceKeyframeData",
        "SequenceInstanceKeyframeDataPrototype");
}

CParticleTrackKey::CParticleTrackKey() { SetupObject(); }
void CParticleTrackKey::SetupObject() {
  Share(this, &g_pParticleKeyPrototype, "SequenceParticleKeyframeData",
        "SequenceParticleKeyframeDataPrototype");
}

CSequenceTrackKey::CSequenceTrackKey() { SetupObject(); }
void CSequenceTrackKey::SetupObject() {
  Share(this, &g_pSequenceKeyPrototype, "SequenceSequenceKeyframeData",
        "SequenceSequenceKeyframeDataPrototype");
}

CAudioTrackKey::CAudioTrackKey() { SetupObject(); }
void CAudioTrackKey::SetupObject() {
  Share(this, &g_pAudioKeyPrototype, "SequenceAudioKeyframeData", "SequenceAudioKeyframeDataPrototype");
}

CTextTrackKey::CTextTrackKey() { SetupObject(); }
void CTextTrackKey::SetupObject() {
  Share(this, &g_pTextKeyPrototype, "SequenceTextKeyframeData", "SequenceTextKeyframeDataPrototype");
}

CSpriteFramesTrackKey::CSpriteFramesTrackKey() { SetupObject(); }
void CSpriteFramesTrackKey::SetupObject() {
  Share(this, &g_pSpriteFramesKeyPrototype, "SequenceSpriteFramesKeyframeData",
        "SequenceSpriteFramesKeyframeDataPrototype");
}

CBoolTrackKey::CBoolTrackKey() { SetupObject(); }
void CBoolTrackKey::SetupObject() {
  Share(this, &g_pBoolKeyPrototype, "SequenceBoolKeyframeData", "SequenceBoolKeyframeDataPrototype");
}

CStringTrackKey::CStringTrackKey() { SetupObject(); }
void CStringTrackKey::SetupObject() {
  Share(this, &g_pStringKeyPrototype, "SequenceStringKeyframeData", "SequenceStringKeyframeDataPrototype");
}

bool CCurveTrackKey::Mark4GC(uint32_t* bitmap, int slotCount) {
  if (!QJObjectBase::Mark4GC(bitmap, slotCount)) return false;
  if (embeddedCurve != nullptr) AddGCRefObj(embeddedCurve, false, this);
  return true;
}

CAnimCurve* CCurveTrackKey::Curve() const {
  if (embedded) return embeddedCurve;
  return g_AnimCurveManager.GetCurveFromID(curveId);
}

CRealTrackKey::CRealTrackKey() { SetupObject(); }
void CRealTrackKey::SetupObject() {
  Share(this, &g_pRealKeyPrototype, "SequenceRealKeyframeData", "SequenceRealKeyframeDataPrototype");
}

CColorTrackKey::CColorTrackKey() { SetupObject(); }
void CColorTrackKey::SetupObject() {
  Share(this, &g_pColourKeyPrototype, "SequenceColourKeyframeData", "SequenceColourKeyframeDataPrototype");
}

CAudioEffectTrackKey::CAudioEffectTrackKey() { SetupObject(); }
void CAudioEffectTrackKey::SetupObject() {
  Share(this, &g_pAudioEffectKeyPrototype, "SequenceAudioEffectKeyframeData",
        "SequenceAudioEffectKeyframeDataPrototype");
}

CMessageEventKey::CMessageEventKey() { SetupObject(); }
void CMessageEventKey::SetupObject() {
  Share(this, &g_pMessageEventKeyPrototype, "SequenceMessageEventKeyframeData",
        "SequenceMessageEventKeyframeDataPrototype");
}

CMomentEventKey::CMomentEventKey() {
  SetupObject();
  Add("event", -1.0, MEMBER_DEFAULT);
}

/*
 * Connects key objects to their script prototypes and finds the curve behind a parameter key. A
 * derived constructor calls SetupObject, which passes the object, its class's cache pointer and a
 * class id through Share to SequenceScript_Share. The caches are shared by all keys of the
 * process, one for each class id used here. Curve keys also report their embedded curve to the
 * collector and choose between that curve and the one in g_AnimCurveManager.
 */
#include "Files/Sequence/TrackKeys.h"

#include "Files/Code/CollectorMark.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/AnimCurveManager.h"
#include "Files/Sequence/SequenceProperties.h"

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

void Share(QJObjectBase* key, QJObjectBase** cache, SequenceScriptClassId id) {
  SequenceScript_Share(key, cache, id);
}

}  // namespace

// SetupObject is not called here because a virtual call in a constructor cannot reach an override
// of a class still to be built: the key would get the SEQ_CLASS_KEY prototype. A new key class
// must therefore call it in its own constructor.
CTrackKeyBase::CTrackKeyBase() { m_kind = OBJECT_KIND_TRACK_KEY; }

void CTrackKeyBase::SetupObject() { Share(this, &g_pKeyframeDataPrototype, SEQ_CLASS_KEY); }

CGraphicTrackKey::CGraphicTrackKey() { SetupObject(); }
void CGraphicTrackKey::SetupObject() { Share(this, &g_pGraphicKeyPrototype, SEQ_CLASS_GRAPHIC_KEY); }

CInstanceTrackKey::CInstanceTrackKey() { SetupObject(); }
void CInstanceTrackKey::SetupObject() { Share(this, &g_pInstanceKeyPrototype, SEQ_CLASS_INSTANCE_KEY); }

CParticleTrackKey::CParticleTrackKey() { SetupObject(); }
void CParticleTrackKey::SetupObject() { Share(this, &g_pParticleKeyPrototype, SEQ_CLASS_PARTICLE_KEY); }

CSequenceTrackKey::CSequenceTrackKey() { SetupObject(); }
void CSequenceTrackKey::SetupObject() { Share(this, &g_pSequenceKeyPrototype, SEQ_CLASS_SEQUENCE_KEY); }

CAudioTrackKey::CAudioTrackKey() { SetupObject(); }
void CAudioTrackKey::SetupObject() { Share(this, &g_pAudioKeyPrototype, SEQ_CLASS_AUDIO_KEY); }

CTextTrackKey::CTextTrackKey() { SetupObject(); }
void CTextTrackKey::SetupObject() { Share(this, &g_pTextKeyPrototype, SEQ_CLASS_TEXT_KEY); }

CSpriteFramesTrackKey::CSpriteFramesTrackKey() { SetupObject(); }
void CSpriteFramesTrackKey::SetupObject() {
  Share(this, &g_pSpriteFramesKeyPrototype, SEQ_CLASS_SPRITE_FRAMES_KEY);
}

CBoolTrackKey::CBoolTrackKey() { SetupObject(); }
void CBoolTrackKey::SetupObject() { Share(this, &g_pBoolKeyPrototype, SEQ_CLASS_BOOL_KEY); }

CStringTrackKey::CStringTrackKey() { SetupObject(); }
void CStringTrackKey::SetupObject() { Share(this, &g_pStringKeyPrototype, SEQ_CLASS_STRING_KEY); }

bool CCurveTrackKey::Mark4GC(uint32_t* bitmap, int slotCount) {
  // When the base returns false, the curve is not reported and the false is passed on.
  if (!QJObjectBase::Mark4GC(bitmap, slotCount)) return false;
  if (embeddedCurve != nullptr) AddGCRefObj(embeddedCurve, false, this);
  return true;
}

CAnimCurve* CCurveTrackKey::Curve() const {
  // The flag wins over the id: with embedded set and curveId 5 the result is embeddedCurve, even
  // if that is null, and the table is not asked.
  if (embedded) return embeddedCurve;
  return g_AnimCurveManager.GetCurveFromID(curveId);
}

CRealTrackKey::CRealTrackKey() { SetupObject(); }
void CRealTrackKey::SetupObject() { Share(this, &g_pRealKeyPrototype, SEQ_CLASS_REAL_KEY); }

CColorTrackKey::CColorTrackKey() { SetupObject(); }
void CColorTrackKey::SetupObject() { Share(this, &g_pColourKeyPrototype, SEQ_CLASS_COLOUR_KEY); }

CAudioEffectTrackKey::CAudioEffectTrackKey() { SetupObject(); }
void CAudioEffectTrackKey::SetupObject() {
  Share(this, &g_pAudioEffectKeyPrototype, SEQ_CLASS_AUDIO_EFFECT_KEY);
}

CMessageEventKey::CMessageEventKey() { SetupObject(); }
void CMessageEventKey::SetupObject() {
  Share(this, &g_pMessageEventKeyPrototype, SEQ_CLASS_MESSAGE_EVENT_KEY);
}

CMomentEventKey::CMomentEventKey() {
  // This class has no SetupObject of its own, so the call runs CTrackKeyBase's and the key uses
  // the SEQ_CLASS_KEY prototype.
  SetupObject();
  Add("event", -1.0, MEMBER_DEFAULT);
}

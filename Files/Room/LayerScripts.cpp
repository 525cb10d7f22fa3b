// Storing a layer's begin and end scripts and its effect. A method stored in a layer is
// reachable only through the layer, so the layer gets a proxy the collector
// marks, and the value is written with that proxy as the holder the write
// barrier records.
#include "Files/Camera/Camera.h"
#include "Files/Code/ContextStack.h"
#include "Files/Room/LayerGCProxy.h"
#include "Files/Room/LayerRecords.h"

namespace {

void StoreThroughProxy(CLayer* layer, RValue* slot, const RValue* value) {
  if (value->Kind() == VALUE_OBJECT && layer->m_pGCProxy == nullptr)
    layer->m_pGCProxy = new Layer_GCProxy(layer);
  if (layer->m_pGCProxy == nullptr) {
    RValue_Assign(slot, value);
    return;
  }
  ContextStackScope holder(layer->m_pGCProxy);
  RValue_Assign(slot, value);
}

bool StoreLayerScript(CLayer* layer, RValue* slot, const RValue* value, const char* name) {
  if (!ValidateValidScriptValue(value, name)) return false;
  StoreThroughProxy(layer, slot, value);
  return true;
}

}  // namespace

bool CLayer::SetBeginScript(const RValue* value) {
  return StoreLayerScript(this, &m_beginScript, value, "layer_script_begin");
}
bool CLayer::SetEndScript(const RValue* value) {
  return StoreLayerScript(this, &m_endScript, value, "layer_script_end");
}
void CLayer::SetEffect(const RValue* value) { StoreThroughProxy(this, &m_effect, value); }

#include "Files/UILayer/UILayerElementsStub.h"

#include "Files/Code/RValue.h"

namespace kz::uilayer {

void UILayerElementStandIn::serialise(RValue& out) const { RValue_SetUndefined(&out); }

std::unique_ptr<UILayerElement> UILayer_MakeElement(const ElementParams& params) {
  return std::make_unique<UILayerElementStandIn>(params);
}

}  // namespace kz::uilayer

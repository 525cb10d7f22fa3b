// obj_texture_size_layer_asset_controller: keeps the sprite elements of the
// room layers named in layer_assets at the variant of the texture size. The
// layers are taken to be authored at the size current at Create; each later
// change is followed once, in the next Draw. It draws nothing itself.
#include <array>

#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/presentation/SpriteVariants.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJMemberName s_layerControllerAssets("layer_assets");
QJMemberName s_layerControllerSize("layer_asset_size");

}  // namespace

// Definition defaults; a placed instance's creation code may name other layers.
void kzl_Object_obj_texture_size_layer_asset_controller_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_texture_size_layer_asset_controller_PreCreate_0", 1);
  QJRValue layers = NewArray(self, other, 1);
  QJArraySet(layers, 0, QJRValue("Fundo"));
  QJMemberSet(AsObject(self), s_layerControllerAssets.Id(), layers);
}

void kzl_Object_obj_texture_size_layer_asset_controller_Create_0(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_texture_size_layer_asset_controller_Create_0", 1);
  QJObjectBase* instance = AsObject(self);
  const int count = Length(QJMemberGet(instance, s_layerControllerAssets.Id()));
  QJMemberSet(instance, s_layerControllerSize.Id(), QJRValue(count));
  QJMemberSet(instance, SpriteVariantNames::TextureSizeAtual().Id(), TextureSizeIndex());
}

void kzl_Object_obj_texture_size_layer_asset_controller_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_texture_size_layer_asset_controller_Draw_0", 1);
  QJObjectBase* instance = AsObject(self);
  if (Equal(QJMemberGet(instance, SpriteVariantNames::TextureSizeAtual().Id()), TextureSizeIndex())) return;
  frame.Line(2);
  // The first call already records the size; the loop still covers every layer.
  const QJRValue layers = QJMemberGet(instance, s_layerControllerAssets.Id());
  const double count = QJMemberGet(instance, s_layerControllerSize.Id()).asReal();
  for (int i = 0; i < count; ++i) {
    QJRValue layer(layers[i]);
    QJRValue ignored;
    kzl_Script_texture_size_layer_assets_controller(self, other, ignored, 1,
                                                    std::array<RValue*, 1>{&layer}.data());
  }
}

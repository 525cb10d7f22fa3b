// Arbitrary bytes as a "UILR" chunk whose image is the chunk itself, so every
// node, record and text offset is checked against it; a chunk that loads is
// then given runner layers in a room and laid out in both passes.
#include <cstdint>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/CodeUnit.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerRecords.h"
#include "Files/UILayer/UILayerTree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  g_fInhibitDefaultOutput = true;
  static CRoom* room = [] {
    CLayerManager::Init();
    return new CRoom();
  }();
  Run_Room = room;
  // An exact-size copy: any read past the end is caught by the sanitizer.
  std::vector<uint8_t> image(data, data + size);
  Wad_SetImage(image.data(), uint32_t(size));
  if (UILayers_Load(image.data(), uint32_t(size), image.data())) {
    UILayers_Create();
    UILayers_Layout(kz::uilayer::Rect{0, 0, 640, 360}, kLayerTypeUIGui);
    UILayers_Layout(kz::uilayer::Rect{10, 20, 330, 200}, kLayerTypeUIView);
    for (auto& root : kz::uilayer::g_UILayers)
      if (CLayer* layer = static_cast<kz::uilayer::UILayer*>(root.get())->get_layer())
        CLayerManager::RemoveLayer(room, layer->m_id);
  }
  UILayers_ResetState();
  Code_FreeEntries();
  Wad_SetImage(nullptr, 0);
  Run_Room = nullptr;
  return 0;
}

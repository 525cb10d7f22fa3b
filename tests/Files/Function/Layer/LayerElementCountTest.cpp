// A wrong argument count on any background, sprite or legacy tile built-in:
// the exact text is raised, and with errors suppressed the built-in leaves
// its initial result and changes no element and no layer.
#include <cstring>
#include <sstream>
#include <vector>

#include "tests/Files/Function/Layer/LayerBuiltinsTestSupport.h"

namespace layer_builtins_test {
namespace {

using Ops = CLayerManager;

// Walks the function registry and calls each layer background, sprite and tile built-in with a
// wrong number of arguments. For each name it works out the expected error text and initial
// result, and takes a snapshot of the room's layers and of one element of each kind. It then calls
// twice, first with errors raised and then with them suppressed, and compares the snapshots. The
// small helpers match names and turn layers and records into values that can be compared.
bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}
bool EndsWith(const std::string& text, const char* suffix) {
  const size_t n = std::strlen(suffix);
  // The length test comes first, because the unsigned subtraction would wrap round for a text
  // shorter than the suffix.
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// The bytes of a record, to see that nothing in it was written.
template <typename Record>
std::vector<unsigned char> Bytes(const Record* record) {
  // Padding and pointer values are part of the bytes, so the result is fit for comparing one
  // object with itself at two moments, not two equal objects.
  const auto* bytes = reinterpret_cast<const unsigned char*>(record);
  return {bytes, bytes + sizeof(Record)};
}

// Lists ids in list order, so a layer 5 with elements 7 and 8 reads "5[7 8 ]". Adding, removing or
// reordering a layer or element changes the text.
std::string Signature(const CRoom* room) {
  std::ostringstream out;
  for (const CLayer* l = room->m_pLayersFirst; l != nullptr; l = l->m_pNext) {
    out << l->m_id << '[';
    for (const CLayerElementBase* e = l->m_elements.m_pFirst; e != nullptr; e = e->m_pNext)
      out << e->m_id << ' ';
    out << ']';
  }
  return out.str();
}

TEST_F(LayerBuiltinsTest, AWrongCountOnAnElementBuiltinRaisesItsTextAndDoesNothingElse) {
  CLayer* layer = Ops::AddLayer(Room(), 0, "l");
  auto* background = Ops::GetNewBackgroundElement();
  background->m_pBackground = new CBackKZ2();
  const int backgroundId = Ops::AddNewElement(Room(), layer, background, false);
  auto* sprite = Ops::GetNewSpriteElement();
  const int spriteId = Ops::AddNewElement(Room(), layer, sprite, false);
  auto* tile = Ops::GetNewTileElement();
  const int tileId = Ops::AddNewElement(Room(), layer, tile, false);

  int names = 0;
  for (int index = 0; index < the_numb; ++index) {
    const char* name = the_functions[index].f_name;
    const bool isBackground = StartsWith(name, "layer_background_");
    const bool isSprite = StartsWith(name, "layer_sprite_");
    const bool isTile = StartsWith(name, "layer_tile_");
    if (!isBackground && !isSprite && !isTile) continue;
    ++names;
    SCOPED_TRACE(name);
    const std::string text(name);
    std::string expected = text + "() - wrong number of arguments";
    if (text == "layer_background_change") expected = "layer_background_sprite() - wrong number of arguments";
    if (text == "layer_tile_exists") expected = "layer_tile_exists() - takes one or two parameters";
    const bool unquoted = text == "layer_tile_region" || text == "layer_tile_get_region" ||
                          text == "layer_tile_create" || text == "layer_tile_destroy" ||
                          text == "layer_tile_exists";
    // These tile built-ins put their name in quotes. Once the opening quote is in front, the name
    // ends at text.size() + 1, which is where the closing one goes.
    if (isTile && !unquoted) expected = "\"" + expected;
    if (isTile && !unquoted) expected.insert(text.size() + 1, "\"");
    const double initial = EndsWith(text, "_exists") || text == "layer_sprite_index" ? 0 : -1;

    const bool takesLayer =
        EndsWith(text, "_create") || EndsWith(text, "_get_id") || EndsWith(text, "_exists");
    const int id = isBackground ? backgroundId : isSprite ? spriteId : tileId;
    // One more than the registered count, so 2 becomes 3. A negative count means the registry sets
    // none, and three arguments are then wrong for the built-in's own check, as for
    // layer_tile_exists with its one or two.
    const int count = the_functions[index].f_argnumb >= 0 ? the_functions[index].f_argnumb + 1 : 3;
    // Builds a new list for each call, since Call takes the values over and the fixture frees them
    // later.
    const auto arguments = [&] {
      std::vector<RValue> args;
      for (int i = 0; i < count; ++i)
        args.push_back(i == 0 ? (takesLayer ? Str("l") : Number(id)) : Number(1));
      return args;
    };
    // Taken before both calls, so the raising call is held to the same rule as the suppressed one.
    const std::string layersBefore = Signature(Room());
    const auto backgroundBefore = Bytes(background->m_pBackground);
    const auto spriteBefore = Bytes(sprite);
    const auto tileBefore = Bytes(tile);

    EXPECT_EQ(ErrorOf(name, arguments()), expected);
    g_fSuppressErrors = true;
    const RValue& result = Call(name, arguments());
    // Switched back before the checks, so the next name's first call raises its error again.
    g_fSuppressErrors = false;
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    EXPECT_EQ(result.val, initial);

    EXPECT_EQ(Signature(Room()), layersBefore);
    EXPECT_EQ(Bytes(background->m_pBackground), backgroundBefore);
    EXPECT_EQ(Bytes(sprite), spriteBefore);
    EXPECT_EQ(Bytes(tile), tileBefore);
  }
  // Guards against a loop that matched nothing or too little. A built-in added to or taken from
  // these groups changes the total of 72.
  EXPECT_EQ(names, 24 + 27 + 21);
}

}  // namespace
}  // namespace layer_builtins_test

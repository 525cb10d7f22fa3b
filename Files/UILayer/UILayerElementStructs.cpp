/*
 * Turns a script struct into ElementParams and writes the shared flex members back.
 * ReadElementStruct wraps the struct in a StructReader, reads "type", then the flex keys, then the
 * keys of that kind. The reader records each key it finds, and CheckAllHandled compares that
 * record with the struct's members, so a misspelt key raises an error instead of silently taking
 * its default. A key added to the format must therefore be read, or ignored explicitly, through
 * the reader. The variables struct is copied and rooted last, after that check.
 */
#include "Files/UILayer/UILayerElementStructs.h"

#include <cstring>
#include <set>
#include <string>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Font/FontTable.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Variable/VariableNames.h"

namespace kz::uilayer {

// Values 0 to 8 run row by row, three to a row: 5 is row 1, column 2, "MiddleRight". The table
// serves both directions, name to value in StructReader::Anchor and value to name in
// SerialiseFlexProperties.
const EnumConstant g_originNames[10] = {
    {"TopLeft", 0},     {"TopCentre", 1},  {"TopRight", 2},     {"MiddleLeft", 3},  {"MiddleCentre", 4},
    {"MiddleRight", 5}, {"BottomLeft", 6}, {"BottomCentre", 7}, {"BottomRight", 8}, {"Custom", 9},
};

namespace {

// Gives the sequence lookup the bool (*)(int) form that RequiredRef takes.
bool SequenceExists(int id) { return g_SequenceManager.GetSequenceFromID(id) != nullptr; }

// Reads keys of one element struct, remembering each key it consumed.
class StructReader {
 public:
  // The object must not be null, as Take uses it unchecked; ReadElementStruct tests it beforehand.
  // The pointer is only borrowed for the time of the read.
  explicit StructReader(QJObjectBase* object) : m_object(object) {}

  // An unset value is treated like an absent key. The key is recorded only when a value is
  // returned.
  RValue* Take(const char* key, bool required) {
    RValue* value = m_object->FindValue(key);
    if (value == nullptr || value->Kind() == VALUE_UNSET) {
      if (required) QJError("Required key '%s' missing in flexpanel struct", key);
      return nullptr;
    }
    m_handled.insert(key);
    return value;
  }
  // The argument readers expect an array and a position, so a single member is passed as argument
  // 0 of an array of one. The other typed getters do the same.
  int32_t Int(const char* key, int32_t def) {
    RValue* v = Take(key, false);
    return v != nullptr ? QJGetInt32(v, 0) : def;
  }
  float Real(const char* key, float def) {
    RValue* v = Take(key, false);
    return v != nullptr ? float(QJGetReal(v, 0)) : def;
  }
  bool Bool(const char* key, bool def) {
    RValue* v = Take(key, false);
    return v != nullptr ? QJGetBool(v, 0) : def;
  }
  // Goes through a signed integer but keeps all 32 bits, so -1 becomes 0xFFFFFFFF. A missing
  // colour is 0.
  uint32_t Colour(const char* key) { return uint32_t(Int(key, 0)); }
  std::string RequiredText(const char* key) {
    RValue* v = Take(key, true);
    const char* text = v != nullptr ? QJGetString(v, 0) : nullptr;
    return text != nullptr ? text : "";
  }
  // The reference type and the exists test go to QJGetRef together, so each kind brings its own
  // pair. A missing key gives -1.
  int32_t RequiredRef(const char* key, uint32_t refType, bool (*exists)(int)) {
    RValue* v = Take(key, true);
    return v != nullptr ? QJGetRef(v, 0, refType, exists) : -1;
  }
  // Accepted and ignored.
  void Ignore(const char* key) { Take(key, false); }

  // Names must match exactly, case included. A missing key means 0, "TopLeft"; an unknown name
  // raises an error and also yields 0.
  int32_t Anchor(const char* key) {
    RValue* v = Take(key, false);
    if (v == nullptr) return 0;
    const char* text = QJGetString(v, 0);
    if (text == nullptr) text = "";
    for (const EnumConstant& entry : g_originNames)
      if (std::strcmp(entry.name, text) == 0) return entry.value;
    QJError("Invalid enum constant '%s' in flexpanel struct", text);
    return 0;
  }

  // Raises the error of the first member no reader took.
  void CheckAllHandled() const {
    // Without a variable map there are no members to check.
    const StructVarsMap* map = m_object->m_qjvarsMap;
    if (map == nullptr) return;
    for (int i = 0; i < map->count(); ++i) {
      const StructVarsMap::Element* member = map->NthOccupied(i);
      if (member == nullptr) break;
      // Members are stored by variable id while the reader recorded key names, so each id is
      // turned back into its name before the lookup.
      const char* name = Code_Variable_Find_Name(nullptr, member->id);
      if (name == nullptr) name = "";
      if (m_handled.count(name) == 0) {
        QJError("Unknown property '%s' in flexpanel element data", name);
        return;
      }
    }
  }

 private:
  QJObjectBase* m_object;
  // The names of the keys that were present and read, which CheckAllHandled relies on.
  std::set<std::string> m_handled;
};

InstanceFlexProperties ReadFlex(StructReader& r) {
  InstanceFlexProperties props;
  props.visible = r.Bool("flexVisible", true);
  props.anchor = r.Anchor("flexAnchor");
  props.stretchWidth = r.Bool("flexStretchWidth", false);
  props.stretchHeight = r.Bool("flexStretchHeight", false);
  props.tileHorizontal = r.Bool("flexTileHorizontal", false);
  props.tileVertical = r.Bool("flexTileVertical", false);
  props.stretchKeepAspect = r.Bool("flexStretchKeepAspect", false);
  return props;
}

void ReadInstance(StructReader& r, ElementParams& p, QJObjectBase*& variables) {
  p.kind = NodeType::Instance;
  p.creationOrder = r.Int("elementOrder", 0);
  InstanceRecord& rec = p.instance;
  rec.objectIndex = r.RequiredRef("instanceObjectIndex", REFTYPE_OBJECT, Object_Exists);
  // The ids in a struct are taken only so that CheckAllHandled accepts them. Their values are
  // dropped, and the record gets -1 as its instance id.
  r.Ignore("instanceId");
  rec.instanceId = -1;
  // Passed out as the caller's own struct, not yet copied or rooted; ReadElementStruct does both
  // once the whole struct has been checked.
  if (RValue* v = r.Take("instanceVariables", false)) variables = QJGetStruct(v, 0);
  r.Ignore("elementId");
  rec.x = r.Real("instanceOffsetX", 0);
  rec.y = r.Real("instanceOffsetY", 0);
  rec.xscale = r.Real("instanceScaleX", 1);
  rec.yscale = r.Real("instanceScaleY", 1);
  rec.imageSpeed = r.Real("instanceImageSpeed", 1);
  rec.imageIndex = r.Real("instanceImageIndex", 1);
  rec.colour = r.Colour("instanceColour");
  rec.angle = r.Real("instanceAngle", 0);
  // No key names creation code, so an instance made from a struct has neither script.
  rec.creationCode = -1;
  rec.preCreateCode = -1;
}

void ReadSequence(StructReader& r, ElementParams& p) {
  p.kind = NodeType::Sequence;
  p.creationOrder = r.Int("elementOrder", 0);
  AssetRecord& rec = p.asset;
  rec.index = r.RequiredRef("sequenceIndex", REFTYPE_SEQUENCE, SequenceExists);
  rec.x = r.Real("sequenceOffsetX", 0);
  rec.y = r.Real("sequenceOffsetY", 0);
  rec.xscale = r.Real("sequenceScaleX", 1);
  rec.yscale = r.Real("sequenceScaleY", 1);
  rec.colour = r.Colour("sequenceColour");
  rec.imageSpeed = r.Real("sequenceImageSpeed", 1);
  rec.speedType = r.Int("sequenceSpeedType", 0);
  // AssetRecord serves sequences and sprites alike: this field holds the head position here and
  // the image index in ReadSprite.
  rec.headOrFrame = r.Real("sequenceHeadPosition", 0);
  rec.angle = r.Real("sequenceAngle", 0);
  r.Ignore("elementId");
}

void ReadSprite(StructReader& r, ElementParams& p) {
  p.kind = NodeType::Sprite;
  p.creationOrder = r.Int("elementOrder", 0);
  AssetRecord& rec = p.asset;
  rec.index = r.RequiredRef("spriteIndex", REFTYPE_SPRITE, Sprite_Exists);
  rec.x = r.Real("spriteOffsetX", 0);
  rec.y = r.Real("spriteOffsetY", 0);
  rec.xscale = r.Real("spriteScaleX", 1);
  rec.yscale = r.Real("spriteScaleY", 1);
  rec.colour = r.Colour("spriteColour");
  rec.imageSpeed = r.Real("spriteImageSpeed", 1);
  rec.speedType = r.Int("spriteSpeedType", 0);
  rec.headOrFrame = r.Real("spriteImageIndex", 0);
  rec.angle = r.Real("spriteAngle", 0);
  r.Ignore("elementId");
}

void ReadText(StructReader& r, ElementParams& p) {
  p.kind = NodeType::Text;
  p.creationOrder = r.Int("elementOrder", 0);
  TextRecord& rec = p.text;
  rec.font = r.RequiredRef("textFontIndex", REFTYPE_FONT, Font_Exists);
  rec.x = r.Real("textOffsetX", 0);
  rec.y = r.Real("textOffsetY", 0);
  rec.xscale = r.Real("textScaleX", 1);
  rec.yscale = r.Real("textScaleY", 1);
  rec.angle = r.Real("textAngle", 0);
  rec.colour = r.Colour("textColour");
  rec.xorigin = r.Real("textOriginX", 0);
  rec.yorigin = r.Real("textOriginY", 0);
  // The key has to be there, while the remaining text keys apart from the font fall back to
  // defaults.
  rec.text = r.RequiredText("textText");
  rec.alignment = r.Int("textAlignment", 0);
  rec.charSpacing = r.Real("textCharacterSpacing", 0);
  rec.lineSpacing = r.Real("textLineSpacing", 0);
  rec.frameWidth = r.Real("textFrameWidth", 0);
  rec.frameHeight = r.Real("textFrameHeight", 0);
  rec.wrap = r.Bool("textWrap", false);
  r.Ignore("elementId");
}

}  // namespace

ElementParams ReadElementStruct(QJObjectBase* object) {
  ElementParams params;
  // Set before the first check, so even the parameters returned after an error are marked as
  // coming from a struct.
  params.fromStruct = true;
  if (object == nullptr) {
    QJError("flexpanel element data must be a struct");
    return params;
  }
  StructReader reader(object);
  // Read first because it decides which reader runs. Taking it also marks "type" as handled, which
  // CheckAllHandled needs.
  const std::string type = reader.RequiredText("type");
  QJObjectBase* variables = nullptr;
  // The name is tested before any other key is read, so a struct of unknown type is reported for
  // its type and not for a key further on. A new kind has to be added both here and in the chain
  // below.
  if (type == "Instance" || type == "Sequence" || type == "Sprite" || type == "Text") {
    params.props = ReadFlex(reader);
    if (type == "Instance")
      ReadInstance(reader, params, variables);
    else if (type == "Sequence")
      ReadSequence(reader, params);
    else if (type == "Sprite")
      ReadSprite(reader, params);
    else
      ReadText(reader, params);
  } else {
    QJError("Unknown layer element type '%s' in flexpanel element data", type.c_str());
    return params;
  }
  reader.CheckAllHandled();
  // Copied only once everything was read, so a refused struct keeps no root.
  if (variables != nullptr) {
    // The element gets an object of its own: a new struct is constructed and the members of the
    // given one are assigned to it.
    RValue copy;
    QJSetInstance(&copy);
    copy.flags = 0;
    JS_GenericObjectConstructor(copy, nullptr, nullptr, 0, nullptr);
    copy.pObj->AssignVars(variables, true);
    params.variables = copy.pObj;
    // Keeps the copy alive while only the parameters point to it. ~UILayerElement removes the
    // root, so the parameters must end up in an element or the root stays.
    AddGlobalObject(params.variables);
  }
  return params;
}

// Writes the same seven keys that ReadFlex reads, so the two must be changed together.
void SerialiseFlexProperties(QJObjectBase* object, const InstanceFlexProperties& props) {
  object->Add("flexVisible", props.visible, MEMBER_DEFAULT);
  const char* anchor = nullptr;
  for (const EnumConstant& entry : g_originNames)
    if (entry.value == props.anchor) anchor = entry.name;
  if (anchor == nullptr) {
    QJError("Unrecognised constant value");
    return;
  }
  // Stored as a name, not a number, because StructReader::Anchor looks the value up by name when
  // the struct is read again.
  object->Add("flexAnchor", anchor, MEMBER_DEFAULT);
  object->Add("flexStretchWidth", props.stretchWidth, MEMBER_DEFAULT);
  object->Add("flexStretchHeight", props.stretchHeight, MEMBER_DEFAULT);
  object->Add("flexTileHorizontal", props.tileHorizontal, MEMBER_DEFAULT);
  object->Add("flexTileVertical", props.tileVertical, MEMBER_DEFAULT);
  object->Add("flexStretchKeepAspect", props.stretchKeepAspect, MEMBER_DEFAULT);
}

}  // namespace kz::uilayer

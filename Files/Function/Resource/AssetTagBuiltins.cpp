// The asset tag built-ins: assets named by name, reference or index and
// kind; tags given as one string or an array of strings.
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/AssetLookup.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/ArrayResults.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Resource/ResourceHandlers.h"
#include "Files/Tags/TagManager.h"

namespace {

// The tag texts of the argument (pointing into its strings, valid for the
// call); false, with a console line, when it is neither a string nor an
// array of strings.
bool ParseTagsArray(const RValue* arguments, int position, const char* functionName,
                    std::vector<const char*>& tags) {
  const RValue& value = arguments[position];
  if (value.Kind() == VALUE_STRING) {
    tags.push_back(RValue_StringText(&value));
    return true;
  }
  if (value.Kind() != VALUE_ARRAY) {
    // Positions count from zero in the code, but the message numbers parameters from one.
    dbg_csol->Output("%s: parameter %d should be string or array of strings\n", functionName, position + 1);
    return false;
  }
  const RefDynamicArrayOfRValue* array = value.pRefArray;
  if (array == nullptr || array->m_Array == nullptr) {
    dbg_csol->Output("%s: array parameter %d invalid\n", functionName, position + 1);
    return false;
  }
  // Elements that are not strings are skipped without a message: ["a", 5, "b"] gives two tags. An
  // empty array, or one without strings, still returns true with no tags, so callers must cope
  // with a count of 0.
  for (int i = 0; i < array->m_length; ++i) {
    if (array->m_Array[i].Kind() == VALUE_STRING) tags.push_back(RValue_StringText(&array->m_Array[i]));
  }
  return true;
}

// Both fields stay -1 until a lookup or the script's arguments fill them in.
struct AssetId {
  int index = -1;
  int kind = -1;
};

// The (index, kind) pair of the asset argument (argument 0) and the optional
// kind argument; raises on a wrong argument count, on a bare number without
// a kind, and on a kind argument that contradicts a named or referenced asset.
AssetId IdentifyAsset(const char* name, RValue* arguments, int argumentCount, int kindPosition) {
  // The kind is the last argument and optional, so kindPosition is also the smallest valid count:
  // 2 allows two or three arguments, 1 allows one or two.
  if (argumentCount < kindPosition || argumentCount > kindPosition + 1)
    QJError("%s() - wrong number of arguments", name);
  const bool kindGiven = argumentCount > kindPosition;
  const RValue& asset = arguments[0];
  const bool named = asset.Kind() == VALUE_STRING;
  const bool referenced = asset.Kind() == VALUE_REF;
  if (!kindGiven && !named && !referenced)
    QJError("%s() - asset type argument is required for numeric asset indexes", name);
  AssetId id;
  bool identified = false;
  if (named) {
    id.index = ResourceGetTypeIndex(RValue_StringText(&asset), &id.kind);
    // A name counts as found by its index, a reference by its kind. An unknown name raises nothing
    // here; the pair goes back with a negative index.
    identified = id.index >= 0;
  } else if (referenced) {
    id.index = ResourceGetTypeIndex(asset, &id.kind);
    identified = id.kind >= 0;
  } else {
    // For a bare number the pair is taken as the script gave it, without checking that such an
    // asset exists.
    id.index = QJGetInt32(arguments, 0);
    id.kind = QJGetInt32(arguments, kindPosition);
  }
  // A numeric asset never gets here, because its kind came from this same argument and there is
  // nothing to compare. An unknown name is left out too, having no kind of its own to contradict.
  if (kindGiven && identified) {
    const int wanted = QJGetInt32(arguments, kindPosition);
    if (wanted != id.kind) {
      // The asset may have no name to show, hence the placeholder text in the message.
      const char* assetName = ResourceGetName(id.index, id.kind);
      QJError("%s() - asset '%s' is a %s, but optional asset type argument specified a %s", name,
              assetName != nullptr ? assetName : "<undefined>", ResourceGetTypeName(id.kind),
              ResourceGetTypeName(wanted));
    }
  }
  return id;
}

// add, remove, has all, has any: (asset, tags [, kind]) answering 1 or 0.
template <typename Ask>
void AskWithTags(RValue& result, RValue* arguments, int argumentCount, const char* name, const char* listName,
                 Ask ask) {
  // The 0 stands if the tags can't be read. The asset is identified before the tags are parsed, so
  // a problem with the asset is reported first.
  SetRealResult(result, 0);
  const AssetId id = IdentifyAsset(name, arguments, argumentCount, 2);
  std::vector<const char*> tags;
  // The console line uses listName, which can differ from the name in raised errors: both "has"
  // built-ins report as asset_has_tag.
  if (!ParseTagsArray(arguments, 1, listName, tags)) return;
  SetRealResult(result, ask(id, tags.data(), int(tags.size())) ? 1 : 0);
}

// The local string is released after the write, so this relies on the array keeping its own hold
// on the text.
void WriteString(RefDynamicArrayOfRValue* array, int index, const char* text) {
  RValue element;
  RValue_SetUndefined(&element);
  QJCreateString(&element, text);
  WriteArrayElement(array, index, &element);
  FREE_RValue(&element);
}

}  // namespace

// Answers references to the assets of one kind that match the tags. The array is made first, so
// unreadable tags give an empty array instead of a number.
void F_TagGetAssetIds(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  RefDynamicArrayOfRValue* array = NewResultArray(result);
  if (argumentCount != 2) QJError("tag_get_asset_ids() - wrong number of arguments");
  std::vector<const char*> tags;
  if (!ParseTagsArray(arguments, 0, "tag_get_asset_ids", tags)) return;
  const int kind = QJGetInt32(arguments, 1);
  int found = 0;
  int* ids = CTagManager::FindAssetsIds(tags.data(), kind, int(tags.size()), &found);
  SizeResultArray(array, found);
  for (int i = 0; i < found; ++i) {
    RValue element;
    // Built like the references of asset_get_ids: the kind combined with the asset group bits,
    // plus the index.
    RValue_SetRef(&element, uint32_t(kind) | REFTYPE_ASSET_GROUP, ids[i]);
    WriteArrayElement(array, i, &element);
  }
  // The id block belongs to this function once it is returned, and it may be null.
  if (ids != nullptr) QJ_MEM_FREE(ids);
}

// Like tag_get_asset_ids, but across kinds and answering names, which is why it takes no kind
// argument.
void F_TagGetAssets(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  RefDynamicArrayOfRValue* array = NewResultArray(result);
  if (argumentCount != 1) QJError("tag_get_assets() - wrong number of arguments");
  std::vector<const char*> tags;
  if (!ParseTagsArray(arguments, 0, "tag_get_assets", tags)) return;
  int found = 0;
  const char** names = CTagManager::FindAssetNames(tags.data(), int(tags.size()), &found);
  for (int i = 0; i < found; ++i) WriteString(array, i, names[i]);
  // Frees the block of pointers but not the names it points to, so the names must be copied into
  // the array before this and must not be freed here.
  if (names != nullptr) QJ_MEM_FREE(names);
}

void F_AssetGetTags(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  RefDynamicArrayOfRValue* array = NewResultArray(result);
  const AssetId id = IdentifyAsset("asset_get_tags", arguments, argumentCount, 1);
  // The list stays with the tag manager and is only read here. Null gives the script an empty
  // array.
  const STagList* list = CTagManager::GetTags(id.index, id.kind);
  if (list == nullptr) return;
  for (int i = 0; i < list->count; ++i) WriteString(array, i, list->tags[i]);
}

void F_AssetAddTags(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  AskWithTags(result, arguments, argumentCount, "asset_add_tags", "asset_add_tags",
              [](AssetId id, const char** tags, int count) {
                return CTagManager::AddTags(id.index, id.kind, tags, count);
              });
}

void F_AssetRemoveTags(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  AskWithTags(result, arguments, argumentCount, "asset_remove_tags", "asset_remove_tags",
              [](AssetId id, const char** tags, int count) {
                return CTagManager::RemoveTags(id.index, id.kind, tags, count);
              });
}

void F_AssetHasTags(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  AskWithTags(result, arguments, argumentCount, "asset_has_tags", "asset_has_tag",
              [](AssetId id, const char** tags, int count) {
                // The final true asks for all the given tags; asset_has_any_tag passes false to be
                // content with one.
                return CTagManager::AssetHasTags(id.index, id.kind, tags, count, true);
              });
}

void F_AssetHasAnyTag(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  AskWithTags(result, arguments, argumentCount, "asset_has_any_tag", "asset_has_tag",
              [](AssetId id, const char** tags, int count) {
                return CTagManager::AssetHasTags(id.index, id.kind, tags, count, false);
              });
}

void F_AssetClearTags(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, 0);
  // There is no tags argument, so the optional kind moves up to position 1.
  const AssetId id = IdentifyAsset("asset_clear_tags", arguments, argumentCount, 1);
  SetRealResult(result, CTagManager::RemoveAllTags(id.index, id.kind) ? 1 : 0);
}

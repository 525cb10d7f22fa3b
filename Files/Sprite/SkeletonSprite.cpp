// Building skeleton sprites from record payloads and file pairs, their page
// textures, and the queries about their data.
#include "Files/Sprite/SkeletonSprite.h"

#include <cstring>
#include <set>

#include "Files/Animation/SkelScramble.h"
#include "Files/Base/ByteOrder.h"
#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/RefString.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsService.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/IO/LoadSave.h"
#include "Files/Sprite/Sprite.h"

namespace {

constexpr uint32_t kPayloadHeaderWords = 4;  // format, reserved, JSON length, atlas length
constexpr uint32_t kPageRecordBytes = 12;    // width, height, byte size

struct SkeletonFileFree {
  void operator()(char* block) const { QJ_MEM_FREE(block); }
};
using SkeletonFile = std::unique_ptr<char, SkeletonFileFree>;

// A file of the save area, else of the bundle; null when in neither.
SkeletonFile ReadGameFile(const std::string& path, int& length) {
  length = 0;
  if (LoadSave::SaveFileExists(path.c_str()))
    return SkeletonFile(LoadSave::ReadSaveFile(path.c_str(), &length));
  if (LoadSave::BundleFileExists(path.c_str()))
    return SkeletonFile(LoadSave::ReadBundleFile(path.c_str(), &length));
  return nullptr;
}

// Each call builds its own value and releases it after Add, so the loops over names need no
// cleanup of their own.
void AddString(CDS_List* list, const std::string& text) {
  RValue value{};
  QJSetString(&value, text.c_str());
  list->Add(&value);
  FREE_RValue(&value);
}

}  // namespace

int SkeletonPageTexture_Id(const SkeletonPageTexture* record) {
  if (record == nullptr) return -1;
  if (record->entry != nullptr) return record->entry->tp;
  return record->textureId;
}

// Every length is checked against the game data image before the bytes behind it are read or
// pointed to. out is reset first, so a failed read leaves no pointers from an earlier one, though
// the header fields may already be filled in.
bool SkeletonPayload_Read(const uint8_t* at, SkeletonPayload& out) {
  out = SkeletonPayload{};
  if (!Wad_InImage(at, kPayloadHeaderWords * 4)) return false;
  out.format = ReadU32LE(at);
  out.jsonLength = ReadU32LE(at + 8);
  out.atlasLength = ReadU32LE(at + 12);
  // This counts as success, yet json and atlas stay null. The caller has to look at format before
  // using them, as LoadSkeletonPayload does.
  if (out.format >= kSkeletonFormatCount) return true;
  const uint8_t* cursor = at + kPayloadHeaderWords * 4;
  // Summed in 64 bits, because two 32-bit lengths can wrap: 0xFFFFFFFF + 1 would come out as 0 and
  // pass the range check.
  const uint64_t texts = uint64_t(out.jsonLength) + out.atlasLength;
  // Formats 0 and 1 hold three image words, then the JSON, the atlas and the image bytes. With
  // texts of 100 and 20 bytes the image starts 120 bytes after those words.
  if (out.format < 2) {
    if (!Wad_InImage(cursor, 12)) return false;
    out.imageSize = ReadU32LE(cursor);
    out.imageWidth = ReadU32LE(cursor + 4);
    out.imageHeight = ReadU32LE(cursor + 8);
    cursor += 12;
    if (!Wad_InImage(cursor, texts + out.imageSize)) return false;
    out.image = cursor + texts;
  } else {
    if (!Wad_InImage(cursor, 4)) return false;
    const uint32_t count = ReadU32LE(cursor);
    cursor += 4;
    // The page records follow the texts; their count is bounded by the file.
    if (!Wad_InImage(cursor, texts + uint64_t(count) * kPageRecordBytes)) return false;
    const uint8_t* records = cursor + texts;
    // The resize waits until the range check has passed, so a damaged count fails before memory is
    // taken for it. Three pages, for example, need 36 bytes after the texts.
    out.pages.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
      out.pages[i].width = ReadU32LE(records + i * kPageRecordBytes);
      out.pages[i].height = ReadU32LE(records + i * kPageRecordBytes + 4);
      out.pages[i].size = ReadU32LE(records + i * kPageRecordBytes + 8);
    }
  }
  // In both layouts cursor now stands just past the fixed words, where the JSON begins; the atlas
  // text follows it with no gap.
  out.json = cursor;
  out.atlas = cursor + out.jsonLength;
  return true;
}

// Makes each page's texture record while the atlas is read: from the pages a
// record announced, from the record's embedded image, or from the page's own
// image file. Frees the records it made when the atlas goes.
class CSkeletonSprite::PageHost : public skel::AtlasHost {
 public:
  // Chooses which of the fields below CreatePage reads. The pointers are borrowed: the code that
  // starts a parse sets them beforehand and clears them afterwards, since pages are created while
  // the atlas text is being read.
  enum class Source { Announced, Embedded, Files, Register };
  Source source = Source::Files;
  std::vector<PendingPage>* registered = nullptr;
  const std::vector<SkeletonAnnouncedPage>* announced = nullptr;
  size_t next = 0;
  const uint8_t* image = nullptr;
  uint32_t imageSize = 0;

  void CreatePage(skel::Atlas&, skel::AtlasPage& page, const std::string& path) override {
    switch (source) {
      case Source::Announced: {
        if (announced == nullptr || announced->empty()) return;
        // With two announced pages and three atlas pages, next runs 0, 1, 1, so the third page
        // shares the second's entry. Each page still gets a record of its own, which lets
        // DisposePage delete them one by one.
        const SkeletonAnnouncedPage& given = (*announced)[next];
        page.rendererObject = new SkeletonPageTexture{given.entry, -1, false};
        // Sizes are unsigned in the file; clamping before the cast keeps a huge one from turning
        // negative.
        page.width = int(std::min<uint32_t>(given.width, INT32_MAX));
        page.height = int(std::min<uint32_t>(given.height, INT32_MAX));
        // Pages past the announced ones keep using the last announced entry.
        if (next + 1 < announced->size()) ++next;
        return;
      }
      case Source::Embedded: {
        // One embedded image: the first page takes it.
        if (image == nullptr || page.index != 0) return;
        MakeTexture(page, image, imageSize);
        return;
      }
      case Source::Register:
        // The list keeps a bare pointer into the atlas, so a registered page may be used only as
        // long as that atlas lives.
        if (registered != nullptr) registered->push_back({&page, path});
        return;
      case Source::Files: {
        int length = 0;
        SkeletonFile bytes = ReadGameFile(path, length);
        // A missing or empty image file does not stop the atlas from loading; the page merely gets
        // no texture record here.
        if (bytes == nullptr || length <= 0) return;
        MakeTexture(page, reinterpret_cast<const uint8_t*>(bytes.get()), size_t(length));
        return;
      }
    }
  }

  void DisposePage(skel::Atlas&, skel::AtlasPage& page) override {
    auto* record = static_cast<SkeletonPageTexture*>(page.rendererObject);
    if (record == nullptr) return;
    // Records of announced pages carry textureId -1, so their shared texture page is left alone
    // and only the record goes. A texture made for this page is freed unless notOwned is set.
    if (record->textureId != -1 && !record->notOwned) GR_Texture_Free(record->textureId);
    delete record;
    page.rendererObject = nullptr;
  }

 private:
  // A picture that gives no texture leaves the page untouched. On success the decoded size
  // replaces the atlas's, except when it comes back as zero, as it does for the compressed kind.
  static void MakeTexture(skel::AtlasPage& page, const uint8_t* bytes, size_t length) {
    int width = 0, height = 0;
    const int texture = SkeletonPage_TextureFromImage(bytes, length, width, height);
    if (texture < 0) return;
    page.rendererObject = new SkeletonPageTexture{nullptr, texture, false};
    if (width > 0 && height > 0) page.width = width, page.height = height;
  }
};

void CSkeletonSprite::SimpleDecode(uint8_t* buffer, int length) {
  if (buffer != nullptr && length > 0) skel::SkelText_Descramble(buffer, size_t(length));
}

// Each stage is built on the one before: the loader is given the atlas, the reader the loader.
// m_host must have its source set before the call, because Atlas::Parse creates the pages through
// it. A JSON that does not read leaves m_data null and its message in m_error, so callers test
// HasData.
void CSkeletonSprite::Parse(const char* json, size_t jsonLength, const char* atlas, size_t atlasLength,
                            const std::string& directory) {
  m_atlas = skel::Atlas::Parse(atlas, atlasLength, directory, m_host.get(), nullptr);
  m_loader = std::make_unique<skel::AtlasAttachmentLoader>(m_atlas.get());
  m_json = std::make_unique<skel::SkeletonJson>(m_loader.get());
  m_data = m_json->ReadSkeletonData(json, jsonLength);
  if (m_data == nullptr) m_error = m_json->Error();
}

namespace {

// The texts are descrambled into copies: the loaded file stays as read, so
// loading the same record again gives the same sprite.
std::vector<char> Descrambled(const uint8_t* text, uint32_t length) {
  std::vector<char> copy(text, text + length);
  CSkeletonSprite::SimpleDecode(reinterpret_cast<uint8_t*>(copy.data()),
                                int(std::min<uint32_t>(length, INT32_MAX)));
  return copy;
}

}  // namespace

CSkeletonSprite::CSkeletonSprite(const uint8_t* json, uint32_t jsonLength, const uint8_t* atlas,
                                 uint32_t atlasLength, const uint8_t* image, uint32_t imageSize, uint32_t,
                                 uint32_t)
    : m_host(std::make_unique<PageHost>()) {
  m_host->source = PageHost::Source::Embedded;
  m_host->image = image;
  m_host->imageSize = imageSize;
  const std::vector<char> jsonText = Descrambled(json, jsonLength);
  const std::vector<char> atlasText = Descrambled(atlas, atlasLength);
  Parse(jsonText.data(), jsonText.size(), atlasText.data(), atlasText.size(), "");
  // The image belongs to the caller's payload and is needed only during Parse, so the host does
  // not hold on to it.
  m_host->image = nullptr;
}

CSkeletonSprite::CSkeletonSprite(const uint8_t* json, uint32_t jsonLength, const uint8_t* atlas,
                                 uint32_t atlasLength, const std::vector<SkeletonAnnouncedPage>& pages)
    : m_host(std::make_unique<PageHost>()) {
  m_host->source = PageHost::Source::Announced;
  m_host->announced = &pages;
  const std::vector<char> jsonText = Descrambled(json, jsonLength);
  const std::vector<char> atlasText = Descrambled(atlas, atlasLength);
  Parse(jsonText.data(), jsonText.size(), atlasText.data(), atlasText.size(), "");
  // pages is the caller's vector and may be gone once the constructor returns, so the pointer to
  // it is dropped.
  m_host->announced = nullptr;
}

CSkeletonSprite::CSkeletonSprite(const char* path, int requestId) : m_host(std::make_unique<PageHost>()) {
  if (path == nullptr) return;
  const std::string text = path;
  // Both kinds of separator are accepted, and the directory keeps its trailing one because
  // LoadFromFile joins the two parts without adding any. "dir/hero.v2.json" splits into "dir/" and
  // "hero.v2". The dot is looked for in the name alone, so dots in directory names do no harm.
  const size_t slash = text.find_last_of("/\\");
  const std::string directory = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  m_fileName = name;
  m_fileDirectory = directory;
  // The result is not reported from here; a failed load shows as HasData() being false.
  if (requestId < 0) LoadFromFile(name.c_str(), directory.c_str());
}

bool CSkeletonSprite::ParseForRequest(const char* json, size_t jsonLength, const char* atlas,
                                      size_t atlasLength) {
  m_host->source = PageHost::Source::Register;
  m_host->registered = &m_pendingPages;
  // The list must be empty before Parse, which appends one entry per atlas page. SetPageTexture's
  // index is therefore the order in which the atlas created its pages.
  m_pendingPages.clear();
  Parse(json, jsonLength, atlas, atlasLength, m_fileDirectory);
  m_host->registered = nullptr;
  if (m_data == nullptr) {
    dbg_csol->Output("Error: %s\n", m_error.c_str());
    // With the list empty, a later SetPageTexture for this failed parse finds no page and returns.
    m_pendingPages.clear();
    return false;
  }
  return true;
}

void CSkeletonSprite::SetPageTexture(size_t i, int textureId) {
  if (i >= m_pendingPages.size()) return;
  skel::AtlasPage& page = *m_pendingPages[i].page;
  delete static_cast<SkeletonPageTexture*>(page.rendererObject);
  // The new record owns its texture, so DisposePage frees it along with the atlas. A negative id
  // leaves the page with no record, and GetAtlasTextureID then answers -1 for it.
  page.rendererObject = textureId >= 0 ? new SkeletonPageTexture{nullptr, textureId, false} : nullptr;
}

CSkeletonSprite::~CSkeletonSprite() {
  // The data's attachments point into the atlas: it goes first.
  m_data.reset();
  // These go in the reverse of the order in which they were made, as the reader was given the
  // loader and the loader the atlas.
  m_json.reset();
  m_loader.reset();
  m_atlas.reset();
}

bool CSkeletonSprite::LoadFromFile(const char* name, const char* directory) {
  const std::string dir = directory != nullptr ? directory : "";
  const std::string base = dir + (name != nullptr ? name : "");
  int atlasLength = 0, jsonLength = 0;
  SkeletonFile atlas = ReadGameFile(base + ".atlas", atlasLength);
  SkeletonFile json = ReadGameFile(base + ".json", jsonLength);
  // Both files are read before any member changes, so if either is missing or empty the sprite
  // stays as it was.
  if (atlas == nullptr || json == nullptr || atlasLength <= 0 || jsonLength <= 0) return false;
  m_host->source = PageHost::Source::Files;
  // Page images are read inside this call, through the host's Files source. The atlas text is
  // needed no less than the JSON, so both buffers stay alive until the function ends.
  m_atlas = skel::Atlas::Parse(atlas.get(), size_t(atlasLength), dir, m_host.get(), nullptr);
  if (const skel::AtlasRegion* first = m_atlas->Region(0); first != nullptr)
    dbg_csol->Output("First region name: %s, x: %d, y: %d\n", first->name.c_str(), first->x, first->y);
  if (const skel::AtlasPage* page = m_atlas->Page(0); page != nullptr)
    dbg_csol->Output("First page name: %s, size: %d, %d\n", page->name.c_str(), page->width, page->height);
  m_loader = std::make_unique<skel::AtlasAttachmentLoader>(m_atlas.get());
  m_json = std::make_unique<skel::SkeletonJson>(m_loader.get());
  m_data = m_json->ReadSkeletonData(json.get(), size_t(jsonLength));
  // The atlas and its textures remain after this failure, but without m_data HasData() is false.
  // The destructor releases them.
  if (m_data == nullptr) {
    m_error = m_json->Error();
    dbg_csol->Output("Error: %s\n", m_error.c_str());
    return false;
  }
  const skel::Skin* skin = m_data->defaultSkin;
  dbg_csol->Output("Default skin name: %s\n", skin != nullptr ? skin->Name().c_str() : "");
  return true;
}

int CSkeletonSprite::GetNumAtlasTextures() const {
  return m_atlas != nullptr ? int(m_atlas->PageCount()) : 0;
}

int CSkeletonSprite::GetAtlasTextureID(int page) const {
  const int count = GetNumAtlasTextures();
  // Covers a missing atlas as well as one without pages, so m_atlas can be dereferenced and page 0
  // exists below.
  if (count == 0) return -1;
  if (page <= 0 || page >= count) page = 0;
  return SkeletonPageTexture_Id(
      static_cast<const SkeletonPageTexture*>(m_atlas->Page(size_t(page))->rendererObject));
}

void CSkeletonSprite::GetAnimationList(CDS_List* list) const {
  if (list == nullptr || m_data == nullptr) return;
  for (const auto& animation : m_data->animations) AddString(list, animation->name);
}

void CSkeletonSprite::GetSkinList(CDS_List* list) const {
  if (list == nullptr || m_data == nullptr) return;
  for (const auto& skin : m_data->skins) AddString(list, skin->Name());
}

void CSkeletonSprite::GetBoneList(CDS_List* list) const {
  if (list == nullptr || m_data == nullptr) return;
  for (const auto& bone : m_data->bones) AddString(list, bone->name);
}

void CSkeletonSprite::GetSlotList(CDS_List* list) const {
  if (list == nullptr || m_data == nullptr) return;
  for (const auto& slot : m_data->slots) AddString(list, slot->name);
}

void CSkeletonSprite::GetSlotData(CDS_List* list) const {
  if (list == nullptr || m_data == nullptr) return;
  for (const auto& slot : m_data->slots) {
    const char* attachment = slot->attachmentName.empty() ? "(none)" : slot->attachmentName.c_str();
    // The list receives the map's id as a real number. Nothing here destroys the maps, so whoever
    // receives the list has to deal with them.
    const int map = CreateDsMap(3, "name", 0.0, slot->name.c_str(), "bone", 0.0, slot->bone->name.c_str(),
                                "attachment", 0.0, attachment);
    RValue value{};
    RValue_SetReal(&value, double(map));
    list->Add(&value);
  }
}

std::vector<std::string> CSkeletonSprite::GetAttachmentsForSlot(const char* slotName) const {
  if (m_data == nullptr || slotName == nullptr) return {};
  const skel::SlotData* slot = m_data->FindSlot(slotName);
  if (slot == nullptr) return {};
  // Skins often hold the same name for one slot; the set folds these together. If two skins both
  // have "sword" for the slot, it is returned once.
  std::set<std::string> names;  // std::string orders byte by byte
  for (const auto& skin : m_data->skins)
    for (const skel::Skin::Entry& entry : skin->Entries())
      if (entry.slotIndex == slot->index) names.insert(entry.name);
  return {names.begin(), names.end()};
}

float Sprite_SkeletonFirstAnimationDuration(const CSprite* sprite) {
  // HasData also guards against a sprite whose load failed, where Data() would be null.
  if (sprite == nullptr || sprite->i_skeleton == nullptr || !sprite->i_skeleton->HasData()) return 0;
  const skel::SkeletonData* data = sprite->i_skeleton->Data();
  return data->animations.empty() ? 0 : data->animations[0]->duration;
}

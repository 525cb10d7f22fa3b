// CSkeletonSprite: the shared, read-only half of a skeleton sprite (sprite
// kind 2). It owns the atlas, the skeleton reader and the skeleton data read
// once per sprite; the pose of each instance lives in CSkeletonInstance.
//
// A skeleton sprite comes from the kind-2 payload of a sprite record (the two
// texts stored scrambled, see Files/Animation/SkelScramble.h) or from a
// ".json" and ".atlas" file pair. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Files/Animation/SkelAttachmentLoader.h"
#include "Files/Animation/SkelClipping.h"
#include "Files/Animation/SkelData.h"
#include "Files/Animation/SkelJson.h"
#include "Files/Graphics/TexturePageEntry.h"

class CDS_List;
class CSprite;

// The texture record hung on each atlas page (its rendererObject).
struct SkeletonPageTexture {
  QJTPageEntry* entry = nullptr;  // the page lies on a texture page of the game data
  int textureId = -1;             // else a texture of its own, or -1
  bool notOwned = false;          // someone else frees the texture
};

// The texture to draw a page with: its entry's page, else its own id; -1
// without a record.
int SkeletonPageTexture_Id(const SkeletonPageTexture* record);

// One page a record announces: the picture on a texture page and its size.
struct SkeletonAnnouncedPage {
  QJTPageEntry* entry = nullptr;
  uint32_t width = 0, height = 0, size = 0;
};

// The kind-2 payload of a sprite record, checked to lie in the game data
// file. The texts point into the file and are still scrambled.
struct SkeletonPayload {
  uint32_t format = 0;
  const uint8_t* json = nullptr;
  uint32_t jsonLength = 0;
  const uint8_t* atlas = nullptr;
  uint32_t atlasLength = 0;
  // Formats 0 and 1: the embedded image.
  const uint8_t* image = nullptr;
  uint32_t imageSize = 0, imageWidth = 0, imageHeight = 0;
  // Formats 2 and 3: the page records (entries filled from the sprite).
  std::vector<SkeletonAnnouncedPage> pages;
};

// The frame count of every skeleton sprite: its frames are its animation's.
constexpr int32_t kSkeletonFrameCount = 2147483647;

// Formats the record reader builds skeletons from; 4 and above are not skeletons.
constexpr uint32_t kSkeletonFormatCount = 4;

// Reads the payload at `at` (in the game data image). False when a length or
// the page count would leave the file; format >= 4 reads only the header.
bool SkeletonPayload_Read(const uint8_t* at, SkeletonPayload& out);

class CSkeletonSprite {
 public:
  // A format 0 or 1 payload: the page takes the embedded image.
  CSkeletonSprite(const uint8_t* json, uint32_t jsonLength, const uint8_t* atlas, uint32_t atlasLength,
                  const uint8_t* image, uint32_t imageSize, uint32_t imageWidth, uint32_t imageHeight);
  // A format 2 or 3 payload: page i is drawn from pages[i] (extra atlas pages
  // reuse the last one).
  CSkeletonSprite(const uint8_t* json, uint32_t jsonLength, const uint8_t* atlas, uint32_t atlasLength,
                  const std::vector<SkeletonAnnouncedPage>& pages);
  // A ".json" path ("dir/hero.json" or "dir/hero"): reads dir/hero.atlas and
  // dir/hero.json now when requestId < 0; otherwise only keeps the name and
  // directory for the load request, which reads the texts and then calls
  // ParseForRequest and SetPageTexture.
  CSkeletonSprite(const char* path, int requestId);
  ~CSkeletonSprite();
  CSkeletonSprite(const CSkeletonSprite&) = delete;
  CSkeletonSprite& operator=(const CSkeletonSprite&) = delete;

  // Synchronous file load: name and directory (with its separator).
  bool LoadFromFile(const char* name, const char* directory);

  bool HasData() const { return m_json != nullptr && m_data != nullptr && m_atlas != nullptr; }
  const std::string& LastError() const { return m_error; }

  // Descrambles in place (the skeleton text scrambler).
  static void SimpleDecode(uint8_t* buffer, int length);

  int GetNumAtlasTextures() const;
  // The page's texture; page <= 0 and pages past the last give page 0's; -1
  // without atlas, pages or record.
  int GetAtlasTextureID(int page) const;
  void SetPremultiplied(bool premultiplied) { m_premultiplied = premultiplied; }
  bool GetPremultiplied() const { return m_premultiplied; }

  // Append names in data order; nothing without list or data.
  void GetAnimationList(CDS_List* list) const;
  void GetSkinList(CDS_List* list) const;
  void GetBoneList(CDS_List* list) const;
  void GetSlotList(CDS_List* list) const;
  // Per slot a new ds map {"name", "bone", "attachment" (setup, or "(none)")}.
  void GetSlotData(CDS_List* list) const;
  // The distinct names any skin holds for the slot, in byte order; empty for
  // a missing slot.
  std::vector<std::string> GetAttachmentsForSlot(const char* slot) const;

  // The asynchronous road. The texts are parsed with the kept directory;
  // every atlas page is registered (page and image path) rather than loaded.
  // False, after "Error: %s\n" for a JSON that does not read, without data.
  bool ParseForRequest(const char* json, size_t jsonLength, const char* atlas, size_t atlasLength);
  struct PendingPage {
    skel::AtlasPage* page;
    std::string path;
  };
  const std::vector<PendingPage>& PendingPages() const { return m_pendingPages; }
  // Hangs a texture of its own (owned, -1 for none) on registered page i.
  void SetPageTexture(size_t i, int textureId);
  const std::string& FileName() const { return m_fileName; }
  const std::string& FileDirectory() const { return m_fileDirectory; }

  skel::SkeletonData* Data() const { return m_data.get(); }
  skel::Atlas* GetAtlas() const { return m_atlas.get(); }
  // The clipper every instance of the sprite draws with; made on first use.
  skel::SkeletonClipping* Clipper() const { return m_clipper.get(); }
  skel::SkeletonClipping& MakeClipper() {
    if (m_clipper == nullptr) m_clipper = std::make_unique<skel::SkeletonClipping>();
    return *m_clipper;
  }

 private:
  class PageHost;
  void Parse(const char* json, size_t jsonLength, const char* atlas, size_t atlasLength,
             const std::string& directory);

  std::unique_ptr<PageHost> m_host;  // outlives the atlas: it frees the page records
  std::unique_ptr<skel::Atlas> m_atlas;
  std::unique_ptr<skel::AtlasAttachmentLoader> m_loader;
  std::unique_ptr<skel::SkeletonJson> m_json;
  std::unique_ptr<skel::SkeletonData> m_data;
  std::string m_error;
  std::string m_fileName, m_fileDirectory;
  std::vector<PendingPage> m_pendingPages;
  std::unique_ptr<skel::SkeletonClipping> m_clipper;
  bool m_premultiplied = false;
};

// The duration (seconds) of the first animation of the sprite's skeleton; 0
// for a null sprite, one without skeleton data, or a skeleton without
// animations.
float Sprite_SkeletonFirstAnimationDuration(const CSprite* sprite);

// Decodes a page image by its first bytes (PNG, GIF, JPEG, the QOI variant,
// "RAW " pixels) into a new texture; -1 when it is none of those or does not
// decode. width and height receive the picture's size.
int SkeletonPage_TextureFromImage(const uint8_t* bytes, size_t length, int& width, int& height);

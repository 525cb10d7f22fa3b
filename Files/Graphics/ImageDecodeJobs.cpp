// Decoding on job workers: the pixels (a memory-manager block, null on
// failure) go to the caller's callback, which runs on the worker thread.
#include "Files/Graphics/ImageDecode.h"
#include "Files/Graphics/ImageMemory.h"
#include "Files/Graphics/PNGFile.h"
#include "Files/Run/JobManager.h"

namespace {

// The request for one decode, allocated by Queue and passed through the job manager as an integer
// address. Exactly one of the worker or AbortDecode should hand it to Finish, which deletes it.
// The encoded bytes are only pointed to, so they must stay valid until the callback has run.
struct DecodeJob {
  const void* data;
  int size;
  // Only the PNG worker reads this; the other three decode at full size whatever was asked.
  unsigned char applyScale;
  ImageDecodedCallback callback;
  long user;
};

DecodeJob* Record(int64_t userData) { return reinterpret_cast<DecodeJob*>(userData); }

// Ends a request: reports, then deletes the record, so a worker must not touch `job` afterwards.
// Without pixels the size is forced to -1, -1, whatever the decoder left in width and height.
void Finish(DecodeJob* job, unsigned char* pixels, int width, int height) {
  if (pixels)
    job->callback(reinterpret_cast<const char*>(pixels), width, height, job->user);
  else
    job->callback(nullptr, -1, -1, job->user);
  delete job;
}

// PNG decodes with a private state, so workers never touch g_pPNGFile, into
// a memory-manager block the callback can own.
void ReadPNGFileAsyncThreadFunc(int64_t userData) {
  DecodeJob* job = Record(userData);
  int width = -1;
  int height = -1;
  // The header is read first because the block has to be sized before the decode starts.
  if (!ReadPNGFileHeader(job->data, job->size, &width, &height, false)) {
    Finish(job, nullptr, -1, -1);
    return;
  }
  // Sized for the full image even when scaling applies, since the halving happens in place after
  // the decode. A 640 x 480 image takes 1,228,800 bytes, and the callback may then be told 320 x
  // 240.
  unsigned char* pixels = static_cast<unsigned char*>(ImageMemory::Alloc(size_t(width) * height * 4));
  qjPNGFile state;
  state.m_pImage = pixels;
  // Marks the block as not the state's own, so a failed decode forgets the pointer instead of
  // using delete[] on memory-manager memory.
  state.m_CallerImage = true;
  unsigned char* result =
      pixels ? ReadPNGFileCustomContext(&state, job->data, job->size, &width, &height, job->applyScale != 0)
             : nullptr;
  // Releases the libpng structures and the row table but leaves the pixels, which are about to
  // change owner.
  FreePNG(&state, false);
  // A failed decode leaves the block with this function, so it is freed here and the callback gets
  // null.
  if (!result) {
    ImageMemory::Free(pixels);
    pixels = nullptr;
  }
  Finish(job, pixels, width, height);
}

void ReadJPEGFileAsyncThreadFunc(int64_t userData) {
  DecodeJob* job = Record(userData);
  int width = -1, height = -1;
  unsigned char* pixels = ReadJPEGFile(job->data, job->size, &width, &height, false);
  Finish(job, pixels, width, height);
}

void ReadGIFFileAsyncThreadFunc(int64_t userData) {
  DecodeJob* job = Record(userData);
  int width = -1, height = -1;
  // The final true turns on bleed for every queued GIF.
  unsigned char* pixels = ReadGIFFile(job->data, job->size, &width, &height, false, true);
  Finish(job, pixels, width, height);
}

void ReadQOIFileAsyncThreadFunc(int64_t userData) {
  DecodeJob* job = Record(userData);
  int width = -1, height = -1;
  unsigned char* pixels = ReadQOIFFile(job->data, job->size, &width, &height, false);
  Finish(job, pixels, width, height);
}

// A decode that is removed or aborted at shutdown still reports, with no
// image, so its caller never waits for a callback that does not come.
void AbortDecode(int64_t userData) { Finish(Record(userData), nullptr, -1, -1); }

// Shared by the four public functions. A false return means the callback will not be called by a
// worker, so the caller must handle the failure itself.
bool Queue(JobFunction worker, const void* data, int size, ImageDecodedCallback callback, long user,
           int token, bool applyScale) {
  if (!data || size <= 0 || !callback || !g_pJobMan) return false;
  DecodeJob* job = new DecodeJob{data, size, static_cast<unsigned char>(applyScale), callback, user};
  int dependency = token;
  int64_t id = g_pJobMan->AddNewJob(worker, AbortDecode, reinterpret_cast<int64_t>(job), -1,
                                    token >= 0 ? &dependency : nullptr, token >= 0 ? 1 : 0, false);
  // A negative id means the job was not queued, so the record is still owned here and is deleted
  // without a report.
  if (id < 0) {
    delete job;
    return false;
  }
  return true;
}

}  // namespace

bool ReadPNGFileAsync(const void* data, int size, ImageDecodedCallback callback, long user, int token,
                      bool applyScale) {
  return Queue(ReadPNGFileAsyncThreadFunc, data, size, callback, user, token, applyScale);
}

bool ReadJPEGFileAsync(const void* data, int size, ImageDecodedCallback callback, long user, int token,
                       bool applyScale) {
  return Queue(ReadJPEGFileAsyncThreadFunc, data, size, callback, user, token, applyScale);
}

bool ReadGIFFileAsync(const void* data, int size, ImageDecodedCallback callback, long user, int token,
                      bool applyScale) {
  return Queue(ReadGIFFileAsyncThreadFunc, data, size, callback, user, token, applyScale);
}

bool ReadQOIFFileAsync(const void* data, int size, ImageDecodedCallback callback, long user, int token,
                       bool applyScale) {
  return Queue(ReadQOIFileAsyncThreadFunc, data, size, callback, user, token, applyScale);
}

/*
 * Queues image decodes on a JobManager and checks what their callbacks deliver. A test hands an
 * encoded buffer and a small user number to an asynchronous reader; Collect files the result under
 * that number and raises an atomic count, and the test waits on the count before it looks at the
 * slot. The fixture publishes its manager and results through globals, so both must be set before
 * a decode is queued and stay valid until the manager has terminated.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "DecodedPixels.h"
#include "Files/Graphics/ImageDecode.h"
#include "Files/Run/JobManager.h"
#include "ImageEncoders.h"

namespace {

struct Result {
  Bytes pixels;
  bool null = true;
  int width = 0, height = 0;
  std::thread::id thread;
};

// Collects callback results by user value.
struct Results {
  std::mutex lock;
  // Collect indexes these sixteen slots without a check, so user values must stay within 0 to 15.
  std::vector<Result> byUser = std::vector<Result>(16);
  std::atomic<int> count{0};
};
// Collect is a plain function with no captured state, so it finds the running test's results
// through this pointer.
Results* g_results;

void Collect(char const* pixels, int width, int height, long user) {
  Result r;
  r.null = pixels == nullptr;
  r.width = width;
  r.height = height;
  r.thread = std::this_thread::get_id();
  // The pixels are copied before the block is freed on the next line; swapping the two would read
  // released memory.
  if (pixels) r.pixels.assign(pixels, pixels + size_t(width) * height * 4);
  ImageMemory::Free(const_cast<char*>(pixels));  // the callback owns the block
  std::lock_guard<std::mutex> guard(g_results->lock);
  g_results->byUser[size_t(user)] = r;
  // Raised only after the slot is filled, so a thread that sees the new count also sees the
  // finished result.
  g_results->count.fetch_add(1);
}

// Polls until n callbacks have finished, and gives up after 20 seconds so that a lost callback
// fails the test instead of hanging it.
bool WaitForCount(int n) {
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (g_results->count.load() < n) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::yield();
  }
  return true;
}

class ImageDecodeJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    manager.Init(4);
    g_pJobMan = &manager;
    g_results = &results;
  }
  // Terminating can itself run callbacks for waiting decodes, so it comes first, while g_results
  // still points at live storage. The texture scale goes back to 1 because one test changes it.
  void TearDown() override {
    manager.Terminate();
    g_pJobMan = nullptr;
    g_TextureScale = 1;
  }
  JobManager manager;
  Results results;
};

TEST_F(ImageDecodeJobs, EachFormatDecodesOnAWorkerAsItDoesSynchronously) {
  std::mt19937 random(3);
  Image image = MakeVariedImage(13, 9, random);
  Bytes png = EncodeRGBAPNG(image);
  Bytes qoi = EncodeQOIF(image, random);
  Bytes qoiPacked = PackQOIF(qoi);
  Bytes grey(13 * 9);
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i * 3);
  Bytes jpeg = EncodeJPEG(13, 9, 1, grey, 85);
  // Three pixels in one row use palette entries 0, 1, 0, and entry 1 is the transparent one.
  GIFSpec gifSpec{3, 1, {0, 1, 0}, {1, 2, 3, 4, 5, 6}, 1};
  Bytes gif = EncodeGIF(gifSpec);

  ASSERT_TRUE(ReadPNGFileAsync(png.data(), int(png.size()), Collect, 0, -1, false));
  ASSERT_TRUE(ReadQOIFFileAsync(qoi.data(), int(qoi.size()), Collect, 1, -1, false));
  ASSERT_TRUE(ReadQOIFFileAsync(qoiPacked.data(), int(qoiPacked.size()), Collect, 2, -1, false));
  ASSERT_TRUE(ReadJPEGFileAsync(jpeg.data(), int(jpeg.size()), Collect, 3, -1, false));
  ASSERT_TRUE(ReadGIFFileAsync(gif.data(), int(gif.size()), Collect, 4, -1, false));
  ASSERT_TRUE(WaitForCount(5));

  for (int user : {0, 1, 2}) {
    const Result& r = results.byUser[user];
    ASSERT_FALSE(r.null) << user;
    EXPECT_EQ(r.width, 13);
    EXPECT_EQ(r.height, 9);
    EXPECT_EQ(r.pixels, image.rgba) << user;
    // A different thread id shows that the callback did not run on the queuing thread.
    EXPECT_NE(r.thread, std::this_thread::get_id());
  }
  int w, h;
  // JPEG is lossy, so the expected pixels come from the synchronous decoder, not from the grey
  // samples.
  Pixels jpegSync(ReadJPEGFile(jpeg.data(), int(jpeg.size()), &w, &h, false));
  EXPECT_EQ(results.byUser[3].pixels, Bytes(jpegSync.get(), jpegSync.get() + 13 * 9 * 4));
  // The asynchronous GIF decode bleeds: the transparent pixel takes its neighbours' colour.
  Pixels gifSync(ReadGIFFile(gif.data(), int(gif.size()), &w, &h, false, true));
  EXPECT_EQ(results.byUser[4].pixels, Bytes(gifSync.get(), gifSync.get() + 12));
  // Without bleeding the middle pixel would carry its own palette colour 4, 5, 6; it takes 1, 2, 3
  // and keeps alpha 0.
  EXPECT_EQ(results.byUser[4].pixels, Bytes({1, 2, 3, 255, 1, 2, 3, 0, 1, 2, 3, 255}));
}

TEST_F(ImageDecodeJobs, PNGAppliesTheTextureScaleOnlyWhenAsked) {
  g_TextureScale = 2;
  Image image{8, 4, Bytes(8 * 4 * 4, 60)};
  Bytes png = EncodeRGBAPNG(image);
  ASSERT_TRUE(ReadPNGFileAsync(png.data(), int(png.size()), Collect, 0, -1, true));
  ASSERT_TRUE(ReadPNGFileAsync(png.data(), int(png.size()), Collect, 1, -1, false));
  ASSERT_TRUE(WaitForCount(2));
  // A scale of 2 turns 8 x 4 into 4 x 2. The image is flat, so averaging neighbours still gives
  // 60.
  EXPECT_EQ(results.byUser[0].width, 4);
  EXPECT_EQ(results.byUser[0].height, 2);
  EXPECT_EQ(results.byUser[0].pixels, Bytes(4 * 2 * 4, 60));
  EXPECT_EQ(results.byUser[1].width, 8);
}

TEST_F(ImageDecodeJobs, FailuresStillCallBackWithNoImage) {
  Bytes junk(64, 0x5A);
  // Queuing succeeds even for junk: the bad content shows up later, as a null image with both
  // sizes -1.
  ASSERT_TRUE(ReadPNGFileAsync(junk.data(), int(junk.size()), Collect, 0, -1, false));
  ASSERT_TRUE(ReadJPEGFileAsync(junk.data(), int(junk.size()), Collect, 1, -1, false));
  ASSERT_TRUE(ReadGIFFileAsync(junk.data(), int(junk.size()), Collect, 2, -1, false));
  ASSERT_TRUE(ReadQOIFFileAsync(junk.data(), int(junk.size()), Collect, 3, -1, false));
  ASSERT_TRUE(WaitForCount(4));
  for (int user = 0; user < 4; ++user) {
    EXPECT_TRUE(results.byUser[user].null) << user;
    EXPECT_EQ(results.byUser[user].width, -1) << user;
    EXPECT_EQ(results.byUser[user].height, -1) << user;
  }
  // Null data, a zero length or a null callback is refused at the call itself, with false as the
  // result.
  EXPECT_FALSE(ReadPNGFileAsync(nullptr, 10, Collect, 0, -1, false));
  EXPECT_FALSE(ReadPNGFileAsync(junk.data(), 0, Collect, 0, -1, false));
  EXPECT_FALSE(ReadQOIFFileAsync(junk.data(), 10, nullptr, 0, -1, false));
}

TEST_F(ImageDecodeJobs, DecodeWaitsForItsTokenAndAbortsAtShutdown) {
  Image image{2, 2, Bytes(16, 9)};
  Bytes png = EncodeRGBAPNG(image);
  int token = manager.GenTaskToken();
  ASSERT_TRUE(ReadPNGFileAsync(png.data(), int(png.size()), Collect, 0, token, false));
  ASSERT_TRUE(ReadPNGFileAsync(png.data(), int(png.size()), Collect, 1, token, false));
  EXPECT_EQ(results.count.load(), 0);
  EXPECT_EQ(manager.GetNumTasks(), 2);
  manager.Terminate();  // still waiting: both are aborted and report no image
  EXPECT_EQ(results.count.load(), 2);
  EXPECT_TRUE(results.byUser[0].null);
  EXPECT_TRUE(results.byUser[1].null);

  // Starts the count afresh, so the wait below cannot be satisfied by the two aborted decodes.
  results.count = 0;
  ASSERT_TRUE(ReadPNGFileAsync(png.data(), int(png.size()), Collect, 2, token, false));
  manager.ReleaseTaskToken(token);
  ASSERT_TRUE(WaitForCount(1));
  EXPECT_EQ(results.byUser[2].pixels, image.rgba);
}

}  // namespace

/*
 * Checks the JPEG reader on files encoded in memory. Exact pixel comparisons use libjpeg's own
 * decode of the same file as reference, because the encoding loses detail; a flat colour is
 * compared with its source within a small tolerance. The remaining tests cover the size read from
 * the header, cut or damaged files that must give no image, and the one cut that is accepted: a
 * single-scan file without its end marker.
 */
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>

#include "DecodedPixels.h"
#include "Files/Graphics/ImageDecode.h"
#include "ImageEncoders.h"

namespace {

// Decodes with libjpeg's own memory source, as a reference.
Bytes ReferenceDecode(const Bytes& file, int* components) {
  // Leaves the output colour space at libjpeg's default, so the component count reported back
  // shows what the file holds.
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, file.data(), file.size());
  jpeg_read_header(&info, TRUE);
  // The output size and component count are filled in by this call, so the buffer can be sized
  // only after it.
  jpeg_start_decompress(&info);
  *components = info.output_components;
  Bytes out(size_t(info.output_width) * info.output_height * info.output_components);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.data() + size_t(info.output_scanline) * info.output_width * info.output_components;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return out;
}

TEST(JPEGDecoder, ConvertsGreyRGBAndFourComponentsExactly) {
  std::mt19937 random(5);
  const int width = 19, height = 11;
  for (int components : {1, 3, 4}) {
    Bytes samples(size_t(width) * height * components);
    // A ramp with a little noise; values wrap at 256 and so produce hard edges too.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t((i * 7 + random() % 16) & 0xFF);
    Bytes file = EncodeJPEG(width, height, components, samples, 90);
    int refComponents = 0;
    Bytes reference = ReferenceDecode(file, &refComponents);
    ASSERT_EQ(refComponents, components);

    int w = 0, h = 0;
    Pixels pixels(ReadJPEGFile(file.data(), int(file.size()), &w, &h, false));
    ASSERT_TRUE(pixels) << components;
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    for (int i = 0; i < width * height; ++i) {
      const unsigned char* px = pixels.get() + i * 4;
      const unsigned char* ref = reference.data() + i * components;
      // Grey is spread over the three colours and RGB gains alpha 255, while four-component data
      // passes through with its fourth channel in the alpha place.
      Bytes expected = components == 1   ? Bytes{ref[0], ref[0], ref[0], 255}
                       : components == 3 ? Bytes{ref[0], ref[1], ref[2], 255}
                                         : Bytes{ref[0], ref[1], ref[2], ref[3]};
      ASSERT_EQ(Bytes(px, px + 4), expected) << components << " components, pixel " << i;
    }
  }
}

TEST(JPEGDecoder, SolidColourSurvivesWithinRounding) {
  Bytes samples(16 * 16 * 3);
  for (size_t i = 0; i < samples.size(); i += 3) {
    samples[i] = 200;
    samples[i + 1] = 40;
    samples[i + 2] = 90;
  }
  Bytes file = EncodeJPEG(16, 16, 3, samples, 100);
  int w, h;
  Pixels pixels(ReadJPEGFile(file.data(), int(file.size()), &w, &h, false));
  ASSERT_TRUE(pixels);
  // Even at quality 100 the conversion to YCbCr and back rounds, hence the tolerance of 2. Alpha
  // is not stored in the file and must be exactly 255.
  EXPECT_NEAR(pixels.get()[0], 200, 2);
  EXPECT_NEAR(pixels.get()[1], 40, 2);
  EXPECT_NEAR(pixels.get()[2], 90, 2);
  EXPECT_EQ(pixels.get()[3], 255);
}

TEST(JPEGDecoder, HeaderGivesTheSize) {
  Bytes file = EncodeJPEG(33, 7, 1, Bytes(33 * 7, 128), 80);
  int w = 0, h = 0;
  EXPECT_TRUE(ReadJPEGFileHeader(file.data(), int(file.size()), &w, &h, false));
  EXPECT_EQ(w, 33);
  EXPECT_EQ(h, 7);
  // Twenty bytes cover just the start marker and the 18-byte JFIF segment, so the frame header
  // with the size is not reached.
  EXPECT_FALSE(ReadJPEGFileHeader(file.data(), 20, &w, &h, false));
  EXPECT_EQ(w, -1);
}

TEST(JPEGDecoder, TruncatedOrCorruptDataYieldsNoImage) {
  std::mt19937 random(9);
  Bytes samples(40 * 40 * 3);
  for (auto& s : samples) s = uint8_t(random());
  Bytes file = EncodeJPEG(40, 40, 3, samples, 75);
  int w = 0, h = 0;
  // The cuts run from an empty file, through the start marker alone, to a loss of three bytes: the
  // two of the end marker and the last one of the scan data.
  for (size_t cut : {size_t(0), size_t(2), size_t(100), file.size() / 2, file.size() - 3}) {
    Bytes part(file.begin(), file.begin() + cut);
    EXPECT_EQ(ReadJPEGFile(part.data(), int(part.size()), &w, &h, false), nullptr) << cut;
    EXPECT_EQ(w, -1);
  }
  Bytes noFrame = {0xFF, 0xD8, 0xFF, 0xD9};  // start and end of image only
  EXPECT_EQ(ReadJPEGFile(noFrame.data(), 4, &w, &h, false), nullptr);
  Bytes badMarker = file;
  badMarker[1] = 0x00;  // no start-of-image marker
  EXPECT_EQ(ReadJPEGFile(badMarker.data(), int(badMarker.size()), &w, &h, false), nullptr);
}

TEST(JPEGDecoder, AFileMissingOnlyItsEndMarkerDecodesWhole) {
  std::mt19937 random(11);
  Bytes samples(40 * 40 * 3);
  for (auto& s : samples) s = uint8_t(random());
  Bytes file = EncodeJPEG(40, 40, 3, samples, 75);
  // Confirms that the last two bytes are the end marker, so that cutting two bytes below removes
  // the marker and no scan data.
  ASSERT_EQ(file[file.size() - 2], 0xFF);
  ASSERT_EQ(file[file.size() - 1], 0xD9);
  int w = 0, h = 0;
  Pixels whole(ReadJPEGFile(file.data(), int(file.size()), &w, &h, false));
  ASSERT_TRUE(whole);
  Pixels cut(ReadJPEGFile(file.data(), int(file.size()) - 2, &w, &h, false));
  ASSERT_TRUE(cut) << "every line is there";
  EXPECT_EQ(w, 40);
  // Matching the full decode byte for byte shows that the last lines were really decoded and not
  // filled in.
  EXPECT_TRUE(std::equal(whole.get(), whole.get() + 40 * 40 * 4, cut.get()));

  // Several scans: a scan missing whole looks the same as the end, so the
  // missing marker is not forgiven there.
  Bytes progressive = EncodeJPEG(40, 40, 3, samples, 75, true);
  // The complete progressive file must decode first; otherwise the failure below could come from
  // the format and not from the cut.
  EXPECT_TRUE(Pixels(ReadJPEGFile(progressive.data(), int(progressive.size()), &w, &h, false)));
  EXPECT_EQ(ReadJPEGFile(progressive.data(), int(progressive.size()) - 2, &w, &h, false), nullptr);
}

}  // namespace

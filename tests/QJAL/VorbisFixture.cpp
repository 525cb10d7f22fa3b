/*
 * Builds Ogg Vorbis test data in memory and reads it back. A noisy sine goes through libvorbis
 * analysis, the packets it yields go into an ogg stream, and the finished pages are appended to a
 * byte vector. Decoding runs vorbisfile over such a vector through callbacks that share a small
 * cursor, so it needs no file. The page functions work on the encoded bytes: one finds pages by
 * their capture pattern, the other uses it to rewrite the last page in place.
 */
#include "VorbisFixture.h"

#include <ogg/ogg.h>
#include <unistd.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace qjal_test {

namespace {

void Append(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

struct Reader {
  const std::vector<uint8_t>* bytes;
  size_t at = 0;
};

// Returns bytes, which equals fread's item count when size is 1. The subtraction cannot wrap,
// since SeekFn keeps the cursor within 0..size; at the end it yields 0.
size_t ReadFn(void* to, size_t size, size_t count, void* source) {
  auto* r = static_cast<Reader*>(source);
  const size_t n = std::min(size * count, r->bytes->size() - r->at);
  std::memcpy(to, r->bytes->data() + r->at, n);
  r->at += n;
  return n;
}

// A target outside 0..size returns -1 and leaves the cursor where it was. The end itself is a
// valid target, because vorbisfile seeks there to learn the length.
int SeekFn(void* source, ogg_int64_t offset, int whence) {
  auto* r = static_cast<Reader*>(source);
  const int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<int64_t>(r->at)
                                            : static_cast<int64_t>(r->bytes->size());
  const int64_t to = base + offset;
  if (to < 0 || to > static_cast<int64_t>(r->bytes->size())) return -1;
  r->at = static_cast<size_t>(to);
  return 0;
}

long TellFn(void* source) { return static_cast<long>(static_cast<Reader*>(source)->at); }

}  // namespace

std::vector<int16_t> SinePcm(int frames, int channels, int rate, double hz) {
  std::vector<int16_t> pcm(static_cast<size_t>(frames) * channels);
  uint32_t noise = 12345;  // a little noise, so the encoder needs more than a page or two
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      noise = noise * 1664525u + 1013904223u;
      // The shifted noise has 24 bits, so its term stays in 0..0.1 and the sum between -0.5 and
      // 0.6. Scaled by 32767 it cannot overflow 16 bits.
      const double v = 0.5 * std::sin(2.0 * M_PI * hz * (c + 1) * f / rate) + 0.1 * (noise >> 8) / 16777216.0;
      pcm[static_cast<size_t>(f) * channels + c] = static_cast<int16_t>(std::lround(v * 32767.0));
    }
  }
  return pcm;
}

std::vector<uint8_t> EncodeVorbis(const std::vector<int16_t>& pcm, int channels, int rate, float quality) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  vorbis_encode_init_vbr(&vi, channels, rate, quality);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1234);

  std::vector<uint8_t> out;
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  // Flushing here closes the header pages, so audio starts on a page of its own, as Vorbis in Ogg
  // requires.
  ogg_page page;
  while (ogg_stream_flush(&os, &page)) Append(out, page);

  const size_t frames = pcm.size() / channels;
  constexpr size_t kChunk = 1024;
  // 2500 frames go in as 1024, 1024 and 452; the last chunk reaches the end and breaks below. The
  // <= lets empty input enter once, with n = 0, to mark the end of the stream.
  for (size_t at = 0; at <= frames; at += kChunk) {
    const size_t n = std::min(kChunk, frames - at);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t f = 0; f < n; ++f) {
        for (int c = 0; c < channels; ++c) buffer[c][f] = pcm[(at + f) * channels + c] / 32768.0f;
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      // Writing 0 frames tells the encoder that the input is over, so it emits the remaining
      // blocks and marks the last packet.
      if (at + n == frames) vorbis_analysis_wrote(&vd, 0);
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      // No packet is taken here, because the bitrate manager hands the packets out below.
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page)) Append(out, page);
      }
    }
    if (at + n == frames) break;
  }
  while (ogg_stream_flush(&os, &page)) Append(out, page);

  // The info goes last: the dsp state refers to it until cleared.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

std::vector<int16_t> DecodeVorbis(const std::vector<uint8_t>& bytes) {
  Reader reader{&bytes};
  OggVorbis_File file;
  // No close callback: the bytes belong to the caller.
  const ov_callbacks callbacks = {ReadFn, SeekFn, nullptr, TellFn};
  if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) return {};
  std::vector<int16_t> pcm;
  char chunk[4096];
  int section = 0;
  long got;
  // Asks for little-endian, 16-bit, signed samples. The result counts bytes, hence got / 2. Both 0
  // at the end and a negative code stop the loop, keeping what was decoded before.
  while ((got = ov_read(&file, chunk, sizeof chunk, 0, 2, 1, &section)) > 0) {
    const auto* samples = reinterpret_cast<const int16_t*>(chunk);
    pcm.insert(pcm.end(), samples, samples + got / 2);
  }
  ov_clear(&file);
  return pcm;
}

long PageOffset(const std::vector<uint8_t>& bytes, int n) {
  std::vector<long> pages;
  for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
    if (std::memcmp(&bytes[i], "OggS", 4) == 0) pages.push_back(static_cast<long>(i));
  }
  const long count = static_cast<long>(pages.size());
  const long index = n < 0 ? count + n : n;
  return index >= 0 && index < count ? pages[static_cast<size_t>(index)] : -1;
}

// Needs at least one complete page. The granule is stored little-endian at bytes 6 to 13, so 2^40
// sets byte 11 to 1 and clears the rest.
void SetLastGranule(std::vector<uint8_t>& bytes, int64_t granule) {
  const long at = PageOffset(bytes, -1);
  uint8_t* head = &bytes[static_cast<size_t>(at)];
  for (int i = 0; i < 8; ++i) head[6 + i] = static_cast<uint8_t>(static_cast<uint64_t>(granule) >> (8 * i));
  const int segments = head[26];
  // The body length is the sum of the lacing values after the 27-byte header. The checksum covers
  // header and body, and libogg drops a page whose checksum does not match.
  long bodyLength = 0;
  for (int i = 0; i < segments; ++i) bodyLength += head[27 + i];
  ogg_page page;
  page.header = head;
  page.header_len = 27 + segments;
  page.body = head + page.header_len;
  page.body_len = bodyLength;
  ogg_page_checksum_set(&page);
}

std::string WriteTempFile(const std::vector<uint8_t>& bytes, const char* name) {
  const char* dir = std::getenv("TMPDIR");
  // The process id keeps parallel runs apart; the same name within one process overwrites the
  // earlier file. The caller removes it.
  std::string path =
      std::string(dir && *dir ? dir : "/tmp") + "/qjal_" + std::to_string(getpid()) + "_" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

}  // namespace qjal_test

// The decoder-independent state of one compressed stream: where decoding
// stands, the loop section, the stream's metadata, its state and why it
// failed. A decoding task opens one and reads it block by block; the loader
// and the peeks use short-lived ones.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

class DecodingBuffer;

// What a peek or an opened stream knows of the decoded sound.
struct AssetMetadata {
  double duration = -1.0;  // seconds; -1 until known
  int32_t sampleRate = 0;
  int32_t channels = 0;
};

class CompressedAudioStream {
 public:
  enum State : int32_t { CLOSED = 0, OPENING = 1, OPEN = 2, DRAINED = 3, FAILED = 4 };

  CompressedAudioStream(const void* data, int64_t size) : m_data(data), m_size(size) {}
  virtual ~CompressedAudioStream() = default;
  CompressedAudioStream(const CompressedAudioStream&) = delete;
  CompressedAudioStream& operator=(const CompressedAudioStream&) = delete;

  // Opening may finish later (a file opened by the host); GetState tells.
  virtual void Open() = 0;
  virtual void CloseWithSuccess() = 0;
  virtual void CloseWithFailure(const std::string& text) = 0;
  // Decodes into the block until it is full, the data ends or decoding fails.
  virtual void Read(DecodingBuffer* block) = 0;
  virtual void TimeSeek(double seconds) = 0;

  // Each setter clamps to the decoded length and rechecks a drained stream.
  void SetLoopState(bool loop);
  void SetLoopStart(double seconds);
  void SetLoopEnd(double seconds);
  // A drained stream whose position has data ahead of it plays again.
  void CheckState();
  bool IsInLoopSection() const { return m_loopStart <= m_position && m_position < m_loopEnd; }
  bool IsOpen() const {
    const int32_t state = GetState();
    return state == OPEN || state == DRAINED;
  }
  int32_t GetState() const { return m_state.load(std::memory_order_acquire); }
  const std::string& GetError() const { return m_error; }
  const AssetMetadata& GetMetadata() const { return m_metadata; }
  int64_t GetLength() const { return m_length; }
  int64_t GetEncodedLength() const { return m_encodedLength; }
  int64_t GetPosition() const { return m_position; }
  int64_t GetLoopStart() const { return m_loopStart; }
  int64_t GetLoopEnd() const { return m_loopEnd; }
  bool GetLoop() const { return m_loop; }

 protected:
  void SetState(int32_t state) { m_state.store(state, std::memory_order_release); }
  // Seconds to frames at the stream's rate, truncated toward zero.
  int64_t FramesOf(double seconds) const;

  const void* m_data;  // memory: the compressed bytes (not owned); file: the open handle
  // Memory: bytes of data. The decoder's encoded length is kept apart: it can
  // stop short of the data (at the start of the last page), and bounding the
  // reads by it would fail seeks near the end with "Reached end of file".
  int64_t m_size;
  int64_t m_encodedLength = 0;
  int64_t m_length = 0;
  int64_t m_cursor = 0;  // memory: byte offset of the next read
  int64_t m_position = 0;
  int64_t m_loopStart = 0;
  int64_t m_loopEnd = 0;
  bool m_loop = false;
  AssetMetadata m_metadata;
  std::string m_error;

 private:
  // Written by the host's file callbacks, which may run on another thread.
  std::atomic<int32_t> m_state{CLOSED};
};

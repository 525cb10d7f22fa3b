// The work of feeding one streamed voice: its compressed stream, the buffer
// queue it shares with the voice's source, and the commands sent to it. A
// decoding thread owns the task from delegation until the game thread
// collects it finished or failed.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "QJAL/src/CompressedAudioStream.h"

class BufferQueue;
class CNoise;
class cAudio_Sound;

class DecodingTask {
 public:
  enum State : int32_t { NEW = 0, OPENING = 1, RUNNING = 2, FINISHED = 3, FAILED = 4 };

  struct Message {
    enum Type : int32_t { LOOP_STATE = 0, LOOP_START = 1, LOOP_END = 2, SEEK = 3, STOP = 4 };
    int32_t type = LOOP_STATE;
    bool flag = false;     // types 0 and 4
    double seconds = 0.0;  // types 1 to 3
  };

  // Game thread, as a streamed voice starts: takes a queue from the engine,
  // hands it to the voice's source and queues the voice's loop and start offset.
  DecodingTask(cAudio_Sound* sound, CNoise* voice);
  // A task over a stream and a queue it takes one reference of.
  DecodingTask(std::unique_ptr<CompressedAudioStream> stream, BufferQueue* queue, int32_t id);
  // Drops its queue reference and destroys the stream.
  ~DecodingTask();
  DecodingTask(DecodingTask&& other) noexcept;
  DecodingTask& operator=(DecodingTask&& other) noexcept;
  DecodingTask(const DecodingTask&) = delete;
  DecodingTask& operator=(const DecodingTask&) = delete;

  void Setup();
  void CheckSetup();
  // One pass of decoding into whatever blocks are free.
  void Run();
  // Applies queued messages while the stream stays open.
  void ProcessMessages();
  // The voice let go of its source's queue: nothing is left to decode for.
  void CheckQueueRefs();
  // Only the owning thread calls this.
  void PushMessage(const Message& message) { m_messages.push_back(message); }

  int32_t GetState() const { return m_state; }
  bool Finished() const { return m_state == FINISHED || m_state == FAILED; }
  const std::string& GetError() const;
  int32_t GetId() const { return m_id; }
  CompressedAudioStream* GetStream() const { return m_stream.get(); }
  BufferQueue* GetQueue() const { return m_queue; }
  // The memory the stream decodes from; null for a file.
  const void* GetMemory() const { return m_memory; }

 private:
  void Release();

  std::unique_ptr<CompressedAudioStream> m_stream;
  BufferQueue* m_queue = nullptr;
  int32_t m_state = NEW;
  std::deque<Message> m_messages;
  int32_t m_id = -1;
  const void* m_memory = nullptr;
};

/*
 * Moves decoded audio from a compressed stream into the free blocks of a buffer queue. A task
 * opens its stream with Setup, polls CheckSetup until the stream is open or has failed, and then
 * gets repeated Run calls, each of which applies messages, checks that the queue is still wanted
 * and fills blocks. The task holds one queue reference for its whole life and passes it on when
 * moved.
 */
#include "QJAL/src/DecodingTask.h"

#include <utility>

#include "QJAL/src/BufferQueue.h"
#include "QJAL/src/CheckAL.h"
#include "QJAL/src/Engine.h"
#include "QJAL/src/Noise.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "QJAL/src/Sound.h"
#include "QJAL/src/VorbisFileStream.h"
#include "QJAL/src/VorbisMemoryStream.h"

namespace {

std::unique_ptr<CompressedAudioStream> StreamFor(const cAudio_Sound* sound) {
  if (sound->m_streamed) return std::make_unique<VorbisFileStream>(sound->m_filepath);
  return std::make_unique<VorbisMemoryStream>(sound->m_memoryStream, sound->m_memoryStreamSize);
}

DecodingTask::Message Flag(int32_t type, bool flag) {
  DecodingTask::Message m;
  m.type = type;
  m.flag = flag;
  return m;
}

DecodingTask::Message Seconds(int32_t type, double seconds) {
  DecodingTask::Message m;
  m.type = type;
  m.seconds = seconds;
  return m;
}

}  // namespace

DecodingTask::DecodingTask(std::unique_ptr<CompressedAudioStream> stream, BufferQueue* queue, int32_t id)
    : m_stream(std::move(stream)), m_queue(queue), m_id(id) {
  if (m_queue) m_queue->AddRef();
}

DecodingTask::DecodingTask(cAudio_Sound* sound, CNoise* voice)
    : DecodingTask(StreamFor(sound), Engine::GetBufferQueue(), voice->m_handle) {
  // Kept so that DecodingThread::IsReading can tell whether this sound's memory is still being
  // decoded from.
  if (!sound->m_streamed) m_memory = sound->m_memoryStream;
  m_queue->SetName(sound->m_name.c_str());
  qjalSourcePtr(voice->SourceName(), AL_BUFFER_QUEUE, m_queue);
  QJAL_CHECK_AL("Setting source buffer queue");
  // These wait in the task until the stream is open, since ProcessMessages leaves the list alone
  // before that. The loop settings come first, so they are in place when the seek is applied.
  m_messages.push_back(Flag(Message::LOOP_STATE, voice->m_loop));
  m_messages.push_back(Seconds(Message::LOOP_START, voice->m_loopStart));
  m_messages.push_back(Seconds(Message::LOOP_END, voice->m_loopEnd));
  // An offset of -1 means the voice sets none, so the sound's own start offset applies: -1 with a
  // sound offset of 2.5 seeks to 2.5 s. A voice offset of 0 sends no seek, even if the sound has
  // an offset.
  if (voice->m_offset == -1.0f && sound->m_startOffset > 0.0f) {
    m_messages.push_back(Seconds(Message::SEEK, sound->m_startOffset));
  } else if (voice->m_offset > 0.0f) {
    m_messages.push_back(Seconds(Message::SEEK, voice->m_offset));
  }
}

DecodingTask::~DecodingTask() { Release(); }

void DecodingTask::Release() {
  if (m_queue) m_queue->DecRef();
  m_queue = nullptr;
  m_stream.reset();
}

DecodingTask::DecodingTask(DecodingTask&& other) noexcept
    : m_stream(std::move(other.m_stream)),
      m_queue(std::exchange(other.m_queue, nullptr)),
      m_state(other.m_state),
      m_messages(std::move(other.m_messages)),
      m_id(other.m_id),
      m_memory(other.m_memory) {}

DecodingTask& DecodingTask::operator=(DecodingTask&& other) noexcept {
  if (this == &other) return *this;
  // The old queue reference must go before the pointer is overwritten, or it could no longer be
  // dropped.
  Release();
  m_stream = std::move(other.m_stream);
  m_queue = std::exchange(other.m_queue, nullptr);
  m_state = other.m_state;
  m_messages = std::move(other.m_messages);
  m_id = other.m_id;
  m_memory = other.m_memory;
  return *this;
}

const std::string& DecodingTask::GetError() const {
  static const std::string kNone;
  return m_stream ? m_stream->GetError() : kNone;
}

void DecodingTask::Setup() {
  m_state = OPENING;
  m_stream->Open();
}

// A stream in neither state leaves the task OPENING, and the next pass asks again.
void DecodingTask::CheckSetup() {
  const int32_t state = m_stream->GetState();
  if (state == CompressedAudioStream::OPEN) m_state = RUNNING;
  if (state == CompressedAudioStream::FAILED) m_state = FAILED;
}

void DecodingTask::ProcessMessages() {
  // The open test repeats before each message, so once one of them closes the stream the rest stay
  // unapplied.
  while (!m_messages.empty() && m_stream->IsOpen()) {
    const Message m = m_messages.front();
    m_messages.pop_front();
    switch (m.type) {
      case Message::LOOP_STATE:
        m_stream->SetLoopState(m.flag);
        break;
      case Message::LOOP_START:
        m_stream->SetLoopStart(m.seconds);
        break;
      case Message::LOOP_END:
        m_stream->SetLoopEnd(m.seconds);
        break;
      case Message::SEEK:
        m_stream->TimeSeek(m.seconds);
        break;
      case Message::STOP:
        m_stream->CloseWithSuccess();
        break;
      default:
        break;
    }
  }
}

void DecodingTask::CheckQueueRefs() {
  if (m_stream->IsOpen() && m_queue->GetRefs() < BufferQueue::EXPECTED_REFS) m_stream->CloseWithSuccess();
}

void DecodingTask::Run() {
  ProcessMessages();
  CheckQueueRefs();
  switch (m_stream->GetState()) {
    case CompressedAudioStream::CLOSED:
      m_state = FINISHED;
      return;
    case CompressedAudioStream::FAILED:
      m_state = FAILED;
      return;
    case CompressedAudioStream::OPEN:
      break;
    default:
      return;
  }
  // Runs until the queue has no free block or the stream stops being open, so one pass can fill
  // several blocks.
  while (DecodingBuffer* block = m_queue->GetFreeBuffer()) {
    m_stream->Read(block);
    const int32_t state = m_stream->GetState();
    if (state == CompressedAudioStream::OPEN) {
      m_queue->ReturnFilledBuffer(block);
      continue;
    }
    // A failed read gives its block back as free, so whatever it wrote is not played. A stream
    // that ended still delivers a partly filled last block. In that case m_state stays RUNNING
    // here, and the next Run sees CLOSED and finishes the task.
    if (state == CompressedAudioStream::FAILED) {
      m_queue->ReturnFreeBuffer(block);
      m_state = FAILED;
    } else if (block->GetUsedSize() > 0) {
      m_queue->ReturnFilledBuffer(block);
    } else {
      m_queue->ReturnFreeBuffer(block);
    }
    return;
  }
}

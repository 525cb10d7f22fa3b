/*
 * Turns operations on a voice into messages for the task that decodes for it. The voice's handle
 * doubles as the task id, so it is the address for each message and also the way back from a
 * failed task to its voice.
 */
#include "QJAL/src/DecodingTasks.h"

#include <list>

#include "QJAL/src/CheckAL.h"
#include "QJAL/src/DecodingTask.h"
#include "QJAL/src/EndOfPlaybackManager.h"
#include "QJAL/src/Engine.h"
#include "QJAL/src/Log.h"
#include "QJAL/src/Noise.h"
#include "QJAL/src/QJAL.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"

namespace {

void Send(const CNoise* voice, int32_t type, bool flag, double seconds) {
  DecodingTask::Message message;
  message.type = type;
  message.flag = flag;
  message.seconds = seconds;
  Engine::PushDecodingTaskMessage(voice->m_handle, message);
}

void StopFailedVoice(int32_t handle) {
  CNoise* voice = Audio_GetNoise(handle);
  // The voice may no longer exist by the time its task is collected.
  if (!voice) return;
  if (EndOfPlaybackManager* manager = g_EndOfPlaybackManager.load())
    manager->RegisterStoppage(voice->m_sourceSlot);
  qjalSourceStop(voice->SourceName());
  QJAL_CHECK_AL("Stopping source");
  Audio_SetNoiseInactive(voice);
}

}  // namespace

bool DecodingTask_Start(cAudio_Sound* asset, CNoise* voice) {
  Engine::DelegateDecodingTask(DecodingTask(asset, voice));
  return true;
}

void DecodingTask_Stop(const CNoise* voice) { Send(voice, DecodingTask::Message::STOP, true, 0.0); }

void DecodingTask_Seek(const CNoise* voice, float seconds) {
  Send(voice, DecodingTask::Message::SEEK, false, seconds);
}

void DecodingTask_UpdateLoop(const CNoise* voice) {
  Send(voice, DecodingTask::Message::LOOP_STATE, voice->m_loop, 0.0);
  Send(voice, DecodingTask::Message::LOOP_START, false, voice->m_loopStart);
  Send(voice, DecodingTask::Message::LOOP_END, false, voice->m_loopEnd);
}

void DecodingTask_CollectCompleted() {
  DecodingThreadPool* pool = Engine::GetDecodingThreadPool();
  if (!pool) return;
  // The list is local, so returning from here destroys the tasks, which drops their queue
  // references and streams. Error texts live in the streams and have to be read before that.
  std::list<DecodingTask> done = pool->GetCompletedTasks();
  for (const DecodingTask& task : done) {
    // A task that finished normally leaves its voice alone, because the last blocks it filled may
    // still be waiting to play.
    if (task.GetState() != DecodingTask::FAILED) continue;
    qjal::log::print(QJAL_LOG_ERROR, "Error: %s", task.GetError().c_str());
    StopFailedVoice(task.GetId());
  }
}

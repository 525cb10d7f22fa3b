// The front end's state, the result policy and the guard.
#include <string>

#include "Files/Base/Console.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ScriptError.h"
#include "Files/Sound/AudioGuard.h"
#include "Files/Sound/AudioStructs.h"

// Keeps the flags that decide whether audio calls may run and how their errors surface.
// Audio_Guard reads them before a library call, and CheckQJAL sorts the result code afterwards.
// Until the state is set to initialised, the guard turns callers away.
bool g_fNoAudio = false;

namespace {
constexpr bool kDefaultThrowOnError = true;
int32_t g_AudioInitState = AUDIO_STATE_UNINITIALISED;
bool g_fAudioThrowOnError = kDefaultThrowOnError;

constexpr const char* kUnknownError = "Unknown qjal error - please report this as a bug!\n";

// Library texts are data: they may hold '%'.
void Report(const char* text, bool mayRaise) {
  if (mayRaise && g_fAudioThrowOnError) {
    QJError("%s", text);
    return;
  }
  dbg_csol->Output("Error: %s", text);
}
}  // namespace

int32_t Audio_InitState() { return g_AudioInitState; }
void Audio_SetInitState(int32_t state) { g_AudioInitState = state; }
void Audio_ThrowOnError(bool raise) { g_fAudioThrowOnError = raise; }
bool Audio_ThrowsOnError() { return g_fAudioThrowOnError; }

std::set<int32_t>& Audio_CheckedFiles() {
  static std::set<int32_t> checked;
  return checked;
}

void Audio_Reset() {
  g_fNoAudio = false;
  g_AudioInitState = AUDIO_STATE_UNINITIALISED;
  g_fAudioThrowOnError = kDefaultThrowOnError;
  Audio_CheckedFiles().clear();
  AudioGroupFiles_Reset();
  AudioBusStructManager::Reset();
}

// Returns the code unchanged, so callers can still compare it with QJAL_OK. The first error group
// is only logged, even when throwing is on; the request, index and value errors and unknown codes
// raise a script error if the flag allows.
qjal_result_t CheckQJAL(qjal_result_t code) {
  switch (code) {
    case QJAL_OK:
    case QJAL_NOTHING_PENDING:
      break;
    case QJAL_ERR_FAILED:
    case QJAL_ERR_NOT_INITIALISED:
    case QJAL_ERR_NULL_PARAMETER:
    case QJAL_ERR_INVALID_INSTANCE:
      Report(QJAL_GetErrorMsg(), false);
      break;
    case QJAL_ERR_INVALID_REQUEST:
    case QJAL_ERR_INVALID_INDEX:
    case QJAL_ERR_INVALID_VALUE: {
      // Copied: raising may run code that calls the library again.
      const std::string text = QJAL_GetErrorMsg();
      Report(text.c_str(), true);
      break;
    }
    default:
      Report(kUnknownError, true);
      break;
  }
  return code;
}

// Disabled audio is refused silently; a library not yet started, or already quit, is refused with
// a warning naming the caller.
bool Audio_Guard(const char* name) {
  if (g_fNoAudio) return false;
  if (g_AudioInitState == AUDIO_STATE_INITIALISED) return true;
  dbg_csol->Output("Warning: Prevented call into an uninitialised qjal from %s\n", name);
  return false;
}

void Audio_TakeBufferUse(IBuffer* buffer) {
  ++buffer->m_RefCount;
  ++buffer->m_PinCount;
}

// Undoes Audio_TakeBufferUse. Neither count goes below zero: a release at a reference count of 0
// logs a message and leaves it at 0.
void Audio_ReleaseBufferUse(IBuffer* buffer) {
  if (buffer->m_PinCount > 0) --buffer->m_PinCount;
  if (buffer->m_RefCount <= 0) {
    dbg_csol->Output("Decrementing buffer ref count to less than zero\n");
    buffer->m_RefCount = 0;
    return;
  }
  --buffer->m_RefCount;
}

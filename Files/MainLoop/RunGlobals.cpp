/*
 * Holds the run-wide state behind the built-in variables and the start-up and exit code around it.
 * The two INITIALIZE functions bring the globals and the pending-change lists to their start
 * values, and the two FINALIZE functions release what is owned here: the caption strings and the
 * array of carried instances. Under garbage collection FINALIZE_Run_Main only detaches those
 * instances, so it has to run while their objects still exist.
 */
#include "Files/MainLoop/RunGlobals.h"

#include <cstring>

#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/Collector.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/IO/WorkingDirectory.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/AsyncPhase.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Step/Step.h"
#include "Files/Variable/GlobalVariables.h"

bool Run_Running = false;
bool Run_Paused = false;
bool Run_Exit = false;
int32_t Transition_Kind = 0;
int32_t Score = 0;
bool Score_ShowCaption = true;
bool Score_ShowCaptionSet = false;
RefString* Score_Caption = nullptr;
int32_t Lives = -1;
bool Lives_ShowCaption = false;
RefString* Lives_Caption = nullptr;
double Health = 100.0;
bool Health_ShowCaption = false;
RefString* Health_Caption = nullptr;
bool Secure_Mode = false;
int32_t Cursor_Sprite = -1;
int32_t g_ApplicationSurface = kNoApplicationSurface;
bool g_Application_Surface_Autodraw = true;
int32_t g_NewApplicationWidth = -1;
int32_t g_NewApplicationHeight = -1;
bool g_NewApplicationSize = false;
void* g_CurrViewSurfaceTexture = nullptr;
int32_t g_MouseTimer = -1;

namespace {

// Gives up this module's reference and nulls the pointer, so a second drop of the same caption
// does nothing.
void DropCaption(RefString*& caption) {
  if (caption != nullptr) caption->dec();
  caption = nullptr;
}

void ResetApplicationSurface() {
  g_ApplicationSurface = kNoApplicationSurface;
  g_ApplicationWidth = g_ApplicationHeight = -1;
  g_Application_Surface_Autodraw = true;
  g_NewApplicationWidth = g_NewApplicationHeight = -1;
  g_NewApplicationSize = false;
  g_CurrViewSurfaceTexture = nullptr;
  g_MouseTimer = -1;
}

}  // namespace

void INITIALIZE_Run_Global() {
  Run_Running = Run_Paused = Run_Exit = false;
  Transition_Kind = 0;
  Score = 0;
  Score_ShowCaption = true;
  Score_ShowCaptionSet = false;
  DropCaption(Score_Caption);
  Lives = -1;
  Lives_ShowCaption = false;
  DropCaption(Lives_Caption);
  Health = 100.0;
  Health_ShowCaption = false;
  DropCaption(Health_Caption);
  // The old caption was dropped just before, so running start-up again leaks no string; the new
  // one is owned here until the next DropCaption.
  Health_Caption = RefString::CreateCopy("Health: ");
  Current_View = 0;
  Secure_Mode = false;
  Cursor_Sprite = -1;
  Cursor_Subimage = 0;
  Draw_Automatic = true;
  Game_Id = 0;
  ResetApplicationSurface();
}

void FINALIZE_Run_Global() {
  DropCaption(Score_Caption);
  DropCaption(Lives_Caption);
  DropCaption(Health_Caption);
  g_pWorkingDirectory.clear();
  Game_Id = 0;
  std::memset(Game_GUID, 0, sizeof Game_GUID);
  ResetApplicationSurface();
  // Cleared before DoFullGC, so the collection cannot reach anything through these two pointers.
  g_pGlobal = nullptr;
  g_pGCObjectContainer = nullptr;
  DoFullGC();
  QJObjectBase::FreeAll();
}

void INITIALIZE_Main() {
  g_InstanceChangeArray.Clear();
  g_InstanceChangeDepth.Clear();
  HttpMutex_Create();
  AsyncPhase_Install();
}

void FINALIZE_Run_Main() {
  for (int i = 0; i < persnumb; ++i) {
    CInstance* carried = persinst[i];
    if (carried == nullptr) continue;
    if (!g_fGarbageCollection) {
      // An instance whose slot is -1 is not deleted, though its entry is still nulled below.
      if (carried->m_slot != -1) delete carried;
    } else if (carried->m_pObject != nullptr) {
      // The collector frees it at the last collection, after the objects are
      // gone: it leaves its object's lists while the object still exists.
      carried->m_pObject->RemoveInstance(carried);
      carried->m_pObject = nullptr;
    }
    persinst[i] = nullptr;
  }
  // Pointer and count are reset together, so a later walk over persnumb entries does not index the
  // freed array.
  QJ_MEM_FREE(persinst);
  persinst = nullptr;
  persnumb = 0;
}

void Run_Room_Set(CRoom* room) { Run_Room = room; }

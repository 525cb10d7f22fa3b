/*
 * Fetches the OpenGL strings before taking the data-structure lock, so that only the creation of
 * the map runs under it.
 */
#include "Files/Function/Quja/OsInfo.h"

#include "Files/DataStructures/DsMutex.h"
#include "Files/DataStructures/DsService.h"
#include "Files/IO/GLStrings.h"

int Os_Get_Info() {
  OsInfoEntry entries[3];
  OsInfo_GLEntries(entries);
  DS_AutoMutex lock;
  return CreateDsMap(3, entries[0].key, 0.0, entries[0].value.c_str(), entries[1].key, 0.0,
                     entries[1].value.c_str(), entries[2].key, 0.0, entries[2].value.c_str());
}

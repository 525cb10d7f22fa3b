// The debugger's queries by handle or address: instances, script objects,
// flex-panel nodes, arrays, data structures (paged), buffers (1024-byte
// pages), textures and surfaces, and the one write into a data structure.
// Each answers an entry it cannot resolve with that entry's short form, and
// checks addresses the peer sends back against the live objects first. Each
// stops at the last whole entry when the request ends early (false then).
#pragma once

#include <cstdint>

#include "Files/Debug/DebugWire.h"

// Data-structure kinds of requests.
enum : uint32_t {
  kDbgDsList = 0,
  kDbgDsMap = 1,
  kDbgDsStack = 2,
  kDbgDsQueue = 3,
  kDbgDsPriority = 4,
  kDbgDsGrid = 5,
};

constexpr int kDbgDsPage = 50;
constexpr int kDbgGridCells = 400;
constexpr int kDbgBufferPage = 1024;

bool Debug_GetInstances(DbgReader& in, DbgWriter& out);
bool Debug_GetJSInstances(DbgReader& in, DbgWriter& out);
bool Debug_GetFlexPanelNodeData(DbgReader& in, DbgWriter& out);
bool Debug_GetArrays(DbgReader& in, DbgWriter& out);
bool Debug_GetStructures(DbgReader& in, DbgWriter& out);
bool Debug_GetBuffers(DbgReader& in, DbgWriter& out);
bool Debug_PokeStructure(DbgReader& in, DbgWriter& out);
bool Debug_GetTextures(DbgReader& in, DbgWriter& out);

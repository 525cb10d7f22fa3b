/*
 * Keeps a growable array of object pointers as a stack, with a guard that records the depth on
 * entry and returns to it on exit.
 */
#include "Files/Code/ContextStack.h"

#include "Files/Code/Collector.h"
#include "Files/Code/QJMemory.h"

QJObjectBase** g_ContextStack = nullptr;
int g_ContextStackTop = 0;
int g_ContextStackMax = 0;

void PushContextStack(QJObjectBase* object) {
  if (!g_fGarbageCollection) return;
  if (g_ContextStackTop == g_ContextStackMax) {
    g_ContextStackMax = g_ContextStackMax == 0 ? 1 : g_ContextStackMax * 2;
    g_ContextStack = static_cast<QJObjectBase**>(
        QJRealloc(g_ContextStack, sizeof(QJObjectBase*) * static_cast<size_t>(g_ContextStackMax)));
  }
  g_ContextStack[g_ContextStackTop++] = object;
}

void PopContextStack(int count) {
  g_ContextStackTop -= count;
  if (g_ContextStackTop < 0) g_ContextStackTop = 0;
}

QJObjectBase* GetContextStackTop() {
  return g_ContextStackTop > 0 ? g_ContextStack[g_ContextStackTop - 1] : nullptr;
}

int GetContextStackDepth() { return g_ContextStackTop; }

ContextStackScope::ContextStackScope(QJObjectBase* object) : m_depth(g_ContextStackTop) {
  PushContextStack(object);
}

ContextStackScope::~ContextStackScope() {
  // Comparing depths keeps the guard balanced when its push did nothing because collection was
  // off, and also drops entries that code inside the scope pushed and did not pop.
  if (g_ContextStackTop > m_depth) PopContextStack(g_ContextStackTop - m_depth);
}

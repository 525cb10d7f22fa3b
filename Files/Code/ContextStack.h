// The context stack: the objects the running code is storing into. Its top
// is the holder the write barrier is given when a value is copied into a
// member or an element. Main thread only.
#pragma once

class QJObjectBase;

// Does nothing while collection is off.
void PushContextStack(QJObjectBase* object);
// Lowers the top by count, never below empty.
void PopContextStack(int count);
// The top object, null when the stack is empty.
QJObjectBase* GetContextStackTop();
int GetContextStackDepth();

// Pushes for the lifetime of the guard (pops even when a script error passes).
class ContextStackScope {
 public:
  explicit ContextStackScope(QJObjectBase* object);
  ~ContextStackScope();
  ContextStackScope(const ContextStackScope&) = delete;
  ContextStackScope& operator=(const ContextStackScope&) = delete;

 private:
  int m_depth;
};

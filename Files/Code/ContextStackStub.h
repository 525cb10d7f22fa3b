// The context stack (objects being stored into) and callable tests of the
// call layer.
#pragma once

struct RValue;
class QJObjectBase;
class CInstance;

QJObjectBase* GetContextStackTop();
void PushContextStack(QJObjectBase* object);
void PopContextStack(int count);

bool RValue_IsCallable(const RValue* value);
// The "method" built-in: result becomes a method bound to argument 0.
void F_Method(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);

// What the call layer reads of instances.
#pragma once

class QJObjectBase;

// The instance id of an instance object.
int Instance_GetId(QJObjectBase* instance);

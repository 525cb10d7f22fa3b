// Making, changing and destroying instances in the current room, with the
// events that go with each: Pre-Create, then Create (the create flag 0x4 set
// between them); Destroy, then Clean Up (once: the destroyed flag 0x80
// guards). Destroying only marks an instance; the room takes it out later
// (CRoom::RemoveMarked). Errors are script errors; with errors suppressed the
// commands give null or do nothing further.
#pragma once

class CInstance;
class QJObjectBase;
enum class CollisionDomain : int;

// Null without a room or for an object that does not exist ("Creating
// instance for non-existing object: <index>").
CInstance* Command_Create(int objectIndex, float x, float y);
// The initial values (a struct, may be null) are copied in between
// Pre-Create and Create. The sequence stays null until sequences make
// instances.
CInstance* Command_Create_Depth(int objectIndex, float x, float y, int depth, QJObjectBase* sequence,
                                QJObjectBase* initialValues);
// A missing layer raises "instance_create_layer :: specified layer (%d) does
// not exist" (or the name's form) and creates nothing. Create runs only when
// Pre-Create was dispatched.
CInstance* Command_Create_Layer(int objectIndex, float x, float y, int layerId, QJObjectBase* sequence,
                                QJObjectBase* initialValues);
CInstance* Command_Create_Layer(int objectIndex, float x, float y, const char* layerName,
                                QJObjectBase* sequence, QJObjectBase* initialValues);
// Sets every variable of source on destination (values shared, not deep
// copied). A method the source struct binds to itself is copied bound to
// the destination; the struct keeps its own method as it was.
void ShallowCopyVars(QJObjectBase* destination, QJObjectBase* source);
void Command_Destroy(QJObjectBase* instance);
// Into another object: with events, Destroy and Clean Up under the old
// object (unless already destroyed), then Pre-Create and Create under the new.
void Command_Change(QJObjectBase* instance, int objectIndex, bool performEvents);
// Every active instance precisely containing the point, in list order.
void Command_DestroyAt(float x, float y);
void Command_ChangeAt(float x, float y, int objectIndex, bool performEvents);
// A live instance of the target and domain contains the point.
bool Command_ObjectAt(float x, float y, CollisionDomain domain, int target);
// "Setting instance to non-existing sprite: <index>" for a missing sprite.
void Command_SetSprite(CInstance* instance, int spriteIndex);

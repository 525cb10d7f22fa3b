/*
 * Writes a readable listing of one instance to a console: first its built-in fields, one per line,
 * then its alarms, then its user variables from the hash map. Nothing on the instance is assigned
 * or recomputed here, so the listing shows the fields as they are stored. The variables come last
 * because an instance without a variable map ends the listing early.
 */
#include "Files/Base/Console.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Instance/Instance.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Variable/VariableNames.h"

void CInstance::Dump(tagIConsole& console) {
  console.Output("i_id                   = %d\n", i_id);
  console.Output("i_spriteindex          = %d(%s)\n", i_spriteindex, Sprite_Name(i_spriteindex));
  console.Output("i_imageindex           = %f\n", double(i_imageindex));
  console.Output("i_imagespeed           = %f\n", double(i_imagespeed));
  console.Output("i_imagescalex          = %f\n", double(i_imagescalex));
  console.Output("i_imagescaley          = %f\n", double(i_imagescaley));
  console.Output("i_imageangle           = %f\n", double(i_imageangle));
  console.Output("i_imagealpha           = %f\n", double(i_imagealpha));
  // Printed in decimal, so a blend of 0xFFFFFF shows as 16777215.
  console.Output("i_imageblend           = %d\n", int(i_imageblend));
  console.Output("i_maskindex            = %d\n", i_maskindex);
  console.Output("i_depth                = %f\n", double(i_depth));
  console.Output("i_x                    = %f\n", double(i_x));
  console.Output("i_y                    = %f\n", double(i_y));
  console.Output("i_xstart               = %f\n", double(i_xstart));
  console.Output("i_ystart               = %f\n", double(i_ystart));
  console.Output("i_xprevious            = %f\n", double(i_xprevious));
  console.Output("i_yprevious            = %f\n", double(i_yprevious));
  console.Output("i_direction            = %f\n", double(i_direction));
  console.Output("i_speed                = %f\n", double(i_speed));
  console.Output("i_friction             = %f\n", double(i_friction));
  console.Output("i_gravitydir           = %f\n", double(i_gravitydir));
  console.Output("i_gravity              = %f\n", double(i_gravity));
  console.Output("i_hspeed               = %f\n", double(i_hspeed));
  console.Output("i_vspeed               = %f\n", double(i_vspeed));
  // The edges are floats cut toward zero by the cast, so 10.9 prints as 10 and -0.5 as 0. Unlike
  // Serialise, this does not call Compute_BoundingBox first, so after a move the edges can still
  // be the earlier ones.
  console.Output("i_bbox.left            = %d\n", int(i_bbox.left));
  console.Output("i_bbox.right           = %d\n", int(i_bbox.right));
  console.Output("i_bbox.top             = %d\n", int(i_bbox.top));
  console.Output("i_bbox.bottom          = %d\n", int(i_bbox.bottom));
  console.Output("i_objindex             = %d\n", i_objindex);
  for (int k = 0; k < kInstanceAlarmCount; ++k) console.Output("i_timer[%d]           = %d\n", k, i_timer[k]);
  if (m_qjvarsMap == nullptr) return;
  // Walks the table's slots up to capacity, not count, since used slots may lie anywhere among the
  // empty ones. Variables therefore appear in slot order.
  for (int i = 0; i < m_qjvarsMap->capacity(); ++i) {
    const StructVarsMap::Element& element = m_qjvarsMap->ElementAt(i);
    // Hash 0 marks an empty slot, so it is tested before the cell is touched.
    if (element.hash == 0 || element.cell->Kind() == VALUE_UNSET) continue;
    // The map is keyed by member id, which already carries the user-variable base.
    console.Output("%s = ", Code_Variable_Find_Name(this, element.id));
    OutputValue(&console, element.cell);
    console.Output("\n");
  }
}

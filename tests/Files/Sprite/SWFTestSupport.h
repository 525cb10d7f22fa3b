// Shapes for the SWF and vector suites, written by tools/gamedata.
#pragma once

#include "tools/gamedata/SWFWriter.h"

namespace swf_test {

// A square of `side` units (twips or pixels) of two triangles, filled with fill style 0.
inline gamedata::SWFSubShapeSpec Square(float side) {
  gamedata::SWFSubShapeSpec s;
  s.fillStyle = 0;
  s.fillVerts = {0, 0, side, 0, side, side, 0, side};
  s.fillTris = {0, 1, 2, 0, 2, 3};
  return s;
}

// An object placing dictionary item `item` at `depth`; clipDepth above 0 makes it a clip.
inline gamedata::SWFObjectSpec Place(int item, int depth, int clipDepth = 0) {
  gamedata::SWFObjectSpec o;
  o.itemIndex = item;
  o.depth = depth;
  o.clipDepth = clipDepth;
  return o;
}

// A rectangle of (x1, y1)-(x2, y2) pixels in twips, filled with fill 0.
inline gamedata::SWFSubShapeSpec Rect(float x1, float y1, float x2, float y2) {
  gamedata::SWFSubShapeSpec s;
  s.fillStyle = 0;
  s.fillVerts = {x1 * 20, y1 * 20, x2 * 20, y1 * 20, x2 * 20, y2 * 20, x1 * 20, y2 * 20};
  s.fillTris = {0, 1, 2, 0, 2, 3};
  return s;
}

// A shape item of one style group: one fill and one subshape.
inline gamedata::SWFItemSpec Shape(int id, const gamedata::SWFFillSpec& fill,
                                   const gamedata::SWFSubShapeSpec& part) {
  gamedata::SWFItemSpec item;
  item.kind = 1;
  item.id = id;
  item.shape.groups.resize(1);
  item.shape.groups[0].fills = {fill};
  item.shape.groups[0].subshapes = {part};
  return item;
}

}  // namespace swf_test

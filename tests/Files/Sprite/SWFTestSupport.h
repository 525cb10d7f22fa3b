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

}  // namespace swf_test

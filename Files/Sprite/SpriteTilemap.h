// One tile of a tilemap as the tilemap collision tests see it: its quad in
// the room and the tileset-image pixels its corners show (after mirror, flip
// and rotation), corners in the order top-left, top-right, bottom-right,
// bottom-left. The callers fill both axis-aligned in the room.
#pragma once

struct ColVertPos {
  float xa, ya, xb, yb, xc, yc, xd, yd;
};

struct ColVertTex {
  float ua, va, ub, vb, uc, vc, ud, vd;
};

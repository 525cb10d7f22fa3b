/*
 * Supplies the skeleton tests with one shared input: an atlas text and a skeleton JSON that refers
 * to it. The atlas has to be parsed first, because the attachments in the JSON find their regions
 * in it by path, or by name where no path is given. Tests address bones and slots by their
 * position in the lists, so reordering or inserting entries changes what they check. The constants
 * are inline so that several test files can include them.
 */
#pragma once

// A small hand-written skeleton and its atlas: a root, a child turned a
// quarter, two slots with region attachments, a weighted mesh, a bounding
// box, a clipping polygon, two skins beside the default one, an event and one
// animation with a timeline of each kind.

namespace skel::fixture {

// The tests work out texture coordinates from these numbers. The cape covers 16 to 32 across and
// 20 to 36 down, so on the 64 x 64 page its far corner is (32 / 64, 36 / 64).
inline const char* const kAtlas =
    "hero.png\n"
    "size: 64,64\n"
    "body\n"
    "  bounds: 0,0,40,20\n"
    "sword\n"
    "  bounds: 0,20,8,32\n"
    "sword2\n"
    "  bounds: 8,20,8,32\n"
    "cape\n"
    "  bounds: 16,20,16,16\n";

// The cape's vertices are weighted: each starts with its bone count, followed by bone, x, y and
// weight for each bone. Its second vertex, "2, 0, 10, 0, 0.5, 1, 10, 0, 0.5", hangs half on the
// root and half on the arm. The knight's "sword" entry carries another name and path, which keeps
// the key a slot looks up apart from the attachment's own name. The slot "empty" names no
// attachment although the knight has a shield for it.
inline const char* const kJson = R"({
  "skeleton": {"hash": "h", "spine": "4.0.64", "x": -20, "y": -10, "width": 40, "height": 20},
  "bones": [
    {"name": "root"},
    {"name": "arm", "parent": "root", "x": 10, "rotation": 90, "length": 12},
    {"name": "tail", "parent": "root", "x": -5, "y": 2, "scaleX": 2, "shearY": 3, "transform": "onlyTranslation"}
  ],
  "slots": [
    {"name": "body", "bone": "root", "attachment": "body", "color": "FF8000C0", "dark": "102030"},
    {"name": "hand", "bone": "arm", "attachment": "sword", "blend": "additive"},
    {"name": "cape", "bone": "root", "attachment": "cape"},
    {"name": "hitbox", "bone": "root", "attachment": "box"},
    {"name": "clip", "bone": "root", "attachment": "clipper"},
    {"name": "empty", "bone": "tail"}
  ],
  "ik": [{"name": "reach", "bones": ["arm"], "target": "tail"}],
  "skins": [
    {"name": "default", "attachments": {
      "body": {"body": {"width": 40, "height": 20}},
      "hand": {"sword": {"x": 4, "width": 8, "height": 32, "rotation": 0}},
      "cape": {"cape": {"type": "mesh", "uvs": [0,0, 1,0, 1,1], "triangles": [0,1,2],
                        "vertices": [1, 0, 0, 0, 1,  2, 0, 10, 0, 0.5, 1, 10, 0, 0.5,  1, 1, 0, 10, 1], "hull": 3}},
      "hitbox": {"box": {"type": "boundingbox", "vertexCount": 3, "vertices": [0,0, 10,0, 0,10]}},
      "clip": {"clipper": {"type": "clipping", "end": "cape", "vertexCount": 3, "vertices": [0,0, 5,0, 0,5]}}
    }},
    {"name": "knight", "attachments": {
      "hand": {"sword": {"name": "sword2", "path": "sword2", "width": 8, "height": 32}},
      "empty": {"shield": {"path": "cape", "width": 16, "height": 16}}
    }},
    {"name": "rogue", "attachments": {
      "hand": {"sword": {"width": 8, "height": 32}, "dagger": {"path": "sword", "width": 4, "height": 16}}
    }}
  ],
  "events": {"step": {"int": 3, "float": 0.5, "string": "left"}},
  "animations": {
    "walk": {
      "bones": {"arm": {"rotate": [{"value": 10}, {"time": 0.5, "value": 20, "curve": "stepped"}],
                        "translate": [{"time": 1.5, "x": 3, "curve": [0.25, 0, 0.75, 1, 0.25, 0, 0.75, 1]}]}},
      "slots": {"body": {"rgba": [{"color": "FFFFFF80"}], "attachment": [{"time": 0.25, "name": null}]}},
      "deform": {"default": {"cape": {"cape": [{"time": 0.5, "offset": 2, "vertices": [1, 1]}]}}},
      "drawOrder": [{"time": 1, "offsets": [{"slot": "body", "offset": 2}]}],
      "events": [{"time": 0.75, "name": "step", "string": "right"}],
      "ik": {"reach": [{"mix": 0}]}
    },
    "idle": {}
  }
})";

}  // namespace skel::fixture

// The built-in default font's record: glyphs 32 to 127 of a monospaced face
// on a 256 x 128 PNG atlas, made at build time (builtin/).
#pragma once

struct QJEmbeddedFont;

const QJEmbeddedFont* Font_BuiltinRecord();

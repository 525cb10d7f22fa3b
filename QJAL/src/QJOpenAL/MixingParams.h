#pragma once

// Per-slot gains (in the device's speaker-map slot order) and the Doppler
// pitch ratio of one render of a source.
struct SMixingParams {
  float gains[9];
  float pitch;
};

// Codes of the voice renderer: the OpenAL 1.1 values and its format
// extensions, plus the renderer's own.
#pragma once

#include <cstdint>

// Errors.
constexpr int AL_NO_ERROR = 0;
// qjalGetBufferi raises this for an unknown buffer id, while an upload to an unknown id raises
// AL_INVALID_VALUE.
constexpr int AL_INVALID_NAME = 0xA001;
// Raised for an upload format outside the accepted ranges and for a buffer parameter that has no
// answer.
constexpr int AL_INVALID_ENUM = 0xA002;
constexpr int AL_INVALID_VALUE = 0xA003;
constexpr int AL_INVALID_OPERATION = 0xA004;
constexpr int AL_OUT_OF_MEMORY = 0xA005;

// Formats.
constexpr int AL_FORMAT_MONO8 = 0x1100;
// IsUploadFormat accepts 0x1100 to 0x1103 as one range, so these four values must stay together.
constexpr int AL_FORMAT_MONO16 = 0x1101;
constexpr int AL_FORMAT_STEREO8 = 0x1102;
constexpr int AL_FORMAT_STEREO16 = 0x1103;
// From here to AL_FORMAT_QUAD16_LOKI the values lie between the two upload ranges, so StoreData
// refuses them.
constexpr int AL_FORMAT_QUAD8 = 0x1204;
constexpr int AL_FORMAT_QUAD16 = 0x1205;
constexpr int AL_FORMAT_QUAD32 = 0x1206;
constexpr int AL_FORMAT_REAR8 = 0x1207;
constexpr int AL_FORMAT_REAR16 = 0x1208;
constexpr int AL_FORMAT_REAR32 = 0x1209;
constexpr int AL_FORMAT_51CHN8 = 0x120A;
constexpr int AL_FORMAT_51CHN16 = 0x120B;
constexpr int AL_FORMAT_51CHN32 = 0x120C;
constexpr int AL_FORMAT_61CHN8 = 0x120D;
constexpr int AL_FORMAT_61CHN16 = 0x120E;
constexpr int AL_FORMAT_61CHN32 = 0x120F;
constexpr int AL_FORMAT_71CHN8 = 0x1210;
constexpr int AL_FORMAT_71CHN16 = 0x1211;
constexpr int AL_FORMAT_71CHN32 = 0x1212;
constexpr int AL_FORMAT_QUAD8_LOKI = 0x10004;
constexpr int AL_FORMAT_QUAD16_LOKI = 0x10005;
constexpr int AL_FORMAT_MONO_FLOAT32 = 0x10010;
// Second upload range, 0x10010 to 0x10013; a format added beyond it is refused until
// IsUploadFormat is widened.
constexpr int AL_FORMAT_STEREO_FLOAT32 = 0x10011;
constexpr int AL_FORMAT_MONO_DOUBLE = 0x10012;
constexpr int AL_FORMAT_STEREO_DOUBLE = 0x10013;

// Source and listener parameters.
constexpr int AL_SOURCE_RELATIVE = 0x202;
constexpr int AL_CONE_INNER_ANGLE = 0x1001;
constexpr int AL_CONE_OUTER_ANGLE = 0x1002;
constexpr int AL_PITCH = 0x1003;
constexpr int AL_POSITION = 0x1004;
// Same number as ALC_DEVICE_SPECIFIER, so source parameters and device queries cannot share one
// switch.
constexpr int AL_DIRECTION = 0x1005;
constexpr int AL_VELOCITY = 0x1006;
constexpr int AL_LOOPING = 0x1007;
constexpr int AL_BUFFER = 0x1009;
constexpr int AL_GAIN = 0x100A;
constexpr int AL_MIN_GAIN = 0x100D;
constexpr int AL_MAX_GAIN = 0x100E;
constexpr int AL_ORIENTATION = 0x100F;
constexpr int AL_SOURCE_STATE = 0x1010;
constexpr int AL_BUFFERS_QUEUED = 0x1015;
constexpr int AL_BUFFERS_PROCESSED = 0x1016;
constexpr int AL_LOOP_START = 0x1018;
constexpr int AL_LOOP_END = 0x1019;
constexpr int AL_PENDING_STATE = 0x101C;
constexpr int AL_REFERENCE_DISTANCE = 0x1020;
constexpr int AL_ROLLOFF_FACTOR = 0x1021;
constexpr int AL_CONE_OUTER_GAIN = 0x1022;
constexpr int AL_MAX_DISTANCE = 0x1023;
constexpr int AL_SEC_OFFSET = 0x1024;
constexpr int AL_SAMPLE_OFFSET = 0x1025;
constexpr int AL_BYTE_OFFSET = 0x1026;
constexpr int AL_SOURCE_TYPE = 0x1027;
constexpr int AL_BUS = 0x102A;
constexpr int AL_BUFFER_QUEUE = 0x102B;
constexpr int AL_SYNC_TO = 0x102C;
constexpr int AL_REPORT_RETURNED_BUFFERS = 0x102D;
constexpr int AL_DOPPLER_FACTOR = 0xC000;
constexpr int AL_DISTANCE_MODEL = 0xD000;
constexpr int AL_NO_SPATIALISATION = 0xE000;

// Buffer parameters.
constexpr int AL_FREQUENCY = 0x2001;
// Bits of one sample, not of a whole frame: 16-bit stereo answers 16.
constexpr int AL_BITS = 0x2002;
constexpr int AL_CHANNELS = 0x2003;
constexpr int AL_SIZE = 0x2004;

// Source states.
constexpr int AL_INITIAL = 0x1011;
constexpr int AL_PLAYING = 0x1012;
// aluAdvanceSource moves only AL_PLAYING sources on, so a paused or waiting one keeps its
// position.
constexpr int AL_PAUSED = 0x1013;
constexpr int AL_STOPPED = 0x1014;
constexpr int AL_WAITING = 0x101A;
// No longer advanced; aluAdvanceSource ends the source once its currentGain is exactly 0.
constexpr int AL_FADING = 0x101B;

// Source types.
constexpr int AL_STATIC = 0x1028;
// Only this type crosses into the next queued buffer; a source of another type ends with its
// buffer.
constexpr int AL_STREAMING = 0x1029;
constexpr int AL_UNDETERMINED = 0x1030;

// Distance models.
constexpr int AL_NONE = 0;
constexpr int AL_INVERSE_DISTANCE = 0xD001;
constexpr int AL_INVERSE_DISTANCE_CLAMPED = 0xD002;
constexpr int AL_LINEAR_DISTANCE = 0xD003;
constexpr int AL_LINEAR_DISTANCE_CLAMPED = 0xD004;
constexpr int AL_EXPONENT_DISTANCE = 0xD005;
constexpr int AL_EXPONENT_DISTANCE_CLAMPED = 0xD006;
constexpr int AL_INVERSE_DISTANCE_FADE = 0xD007;
constexpr int AL_EXPONENT_DISTANCE_FADE = 0xD008;

// Device queries.
constexpr int ALC_DEVICE_SPECIFIER = 0x1005;
constexpr int ALC_CAPTURE_DEVICE_SPECIFIER = 0x310;
constexpr int ALC_CAPTURE_SAMPLES = 0x312;

// Channels by index; every per-channel array has these nine entries.
enum Channel : int {
  FRONT_LEFT = 0,
  FRONT_RIGHT = 1,
  FRONT_CENTER = 2,
  LFE = 3,
  BACK_LEFT = 4,
  BACK_RIGHT = 5,
  BACK_CENTER = 6,
  SIDE_LEFT = 7,
  SIDE_RIGHT = 8,
  // An array size and not a speaker, so a new channel goes before it and raises it.
  MAXCHANNELS = 9,
};

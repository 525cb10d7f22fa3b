#pragma once

// Channel count and bytes per sample of a format code; 0 for unknown codes.
int channelsFromFormat(int format);
int bytesFromFormat(int format);

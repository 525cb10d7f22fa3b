/*
 * Converts decoded pictures to RGBA through one cached libswscale context, which Convert obtains
 * by calling Prepare for each picture.
 */
#include "Files/Video/AvRgbaConverter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

AvRgbaConverter::~AvRgbaConverter() { sws_freeContext(m_scaler); }

bool AvRgbaConverter::Prepare(const AVFrame& picture) {
  if (picture.width <= 0 || picture.height <= 0) return false;
  // Same size in and out: no scaling, only the change of colour space.
  m_scaler = sws_getCachedContext(m_scaler, picture.width, picture.height, AVPixelFormat(picture.format),
                                  picture.width, picture.height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr,
                                  nullptr, nullptr);
  return m_scaler != nullptr;
}

bool AvRgbaConverter::Convert(const AVFrame& picture, uint8_t* destination, int stride) {
  if (destination == nullptr || !Prepare(picture)) return false;
  // Packed RGBA fills a single plane.
  uint8_t* planes[4] = {destination, nullptr, nullptr, nullptr};
  const int strides[4] = {stride, 0, 0, 0};
  return sws_scale(m_scaler, picture.data, picture.linesize, 0, picture.height, planes, strides) ==
         picture.height;
}

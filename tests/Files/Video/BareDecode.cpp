/*
 * Reads a clip packet by packet, feeds the packets of its best video stream to a libavcodec
 * decoder and converts what comes out to RGBA. The caller's buffer is filled before each callback
 * and overwritten by the next picture, so a callback that wants to keep one must copy it.
 */
#include "tests/Files/Video/BareDecode.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace video_test {

bool BareDecode(const std::string& path, std::vector<uint8_t>& rgba,
                const std::function<void(int width, int height, double seconds)>& picture) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
  avformat_find_stream_info(format, nullptr);
  const AVCodec* decoder = nullptr;
  const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (stream < 0) {
    avformat_close_input(&format);
    return false;
  }
  AVCodecContext* codec = avcodec_alloc_context3(decoder);
  avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
  codec->thread_count = 1;  // as the back end decodes
  avcodec_open2(codec, decoder, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* scaler = nullptr;
  const double timeBase = av_q2d(format->streams[stream]->time_base);
  // Run after each packet and again after the flush. A packet may yield no picture or several, so
  // it receives until the decoder stops returning success.
  auto take = [&] {
    while (avcodec_receive_frame(codec, frame) == 0) {
      scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format),
                                    frame->width, frame->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr,
                                    nullptr, nullptr);
      rgba.resize(size_t(frame->width) * frame->height * 4);
      uint8_t* planes[4] = {rgba.data()};
      const int strides[4] = {frame->width * 4};
      sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
      // The timestamp counts time base units: 520 at a time base of 1/1000 is passed on as 0.52
      // seconds.
      picture(frame->width, frame->height, double(frame->best_effort_timestamp) * timeBase);
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == stream) {
      avcodec_send_packet(codec, packet);
      take();
    }
    av_packet_unref(packet);
  }
  // A null packet marks the end of input, so pictures the decoder still holds come out.
  avcodec_send_packet(codec, nullptr);
  take();
  sws_freeContext(scaler);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
  return true;
}

}  // namespace video_test

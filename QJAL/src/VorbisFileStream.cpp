/*
 * Connects libvorbisfile to the host's file hooks. Open only asks the host for the file; OnLoad or
 * OnError later finishes the job, and the decoder then reads through HOOK_CALLBACKS. The metadata
 * peek takes the same route with a short-lived decoder.
 */
#include "QJAL/src/VorbisFileStream.h"

#include "QJAL/src/File.h"
#include "QJAL/src/Log.h"
#include "QJAL/src/QJAL.h"

namespace {

size_t HookRead(void* destination, size_t size, size_t count, void* file) {
  return qjal::fread(destination, size, count, file);
}

int HookSeek(void* file, ogg_int64_t offset, int whence) {
  return qjal::fseek(file, static_cast<long>(offset), whence);
}

int HookClose(void* file) { return qjal::fclose(file); }

long HookTell(void* file) { return qjal::ftell(file); }

struct Peek {
  AssetMetadata* metadata;
  bool found = false;
};

void PeekLoad(void* file, void* user) {
  auto* peek = static_cast<Peek*>(user);
  OggVorbis_File decoder{};
  const int result = ov_open_callbacks(file, &decoder, nullptr, 0, VorbisFileStream::HOOK_CALLBACKS);
  if (result != 0) {
    // A failed ov_open_callbacks leaves the file with the caller, so it is closed here.
    qjal::fclose(file);
    qjal::log::print(QJAL_LOG_ERROR, "Error: Failed to open file stream: %s",
                     VorbisStream::TranslateCode(result));
    return;
  }
  peek->found = VorbisStream::ReadMetadata(&decoder, peek->metadata, nullptr);
  // Also closes the file, through HookClose.
  ov_clear(&decoder);
}

void PeekFail(void*) { qjal::log::print(QJAL_LOG_ERROR, "Error: Failed to open file stream\n"); }

}  // namespace

const ov_callbacks VorbisFileStream::HOOK_CALLBACKS = {HookRead, HookSeek, HookClose, HookTell};

void VorbisFileStream::Open() {
  // Set before the request, because the host may call back inside fopen and the callbacks set the
  // final state.
  SetState(OPENING);
  qjal::fopen(m_path.c_str(), this, OnLoad, OnError);
}

void VorbisFileStream::OnLoad(void* file, void* stream) {
  auto* s = static_cast<VorbisFileStream*>(stream);
  const int result = ov_open_callbacks(file, &s->m_file, nullptr, 0, HOOK_CALLBACKS);
  if (result != 0) {
    // The decoder has not taken the file over on failure; after a success it closes it itself.
    qjal::fclose(file);
    s->CloseWithFailure(TranslateCode(result));
    return;
  }
  s->m_data = file;
  s->Opened();
}

void VorbisFileStream::OnError(void* stream) {
  static_cast<VorbisFileStream*>(stream)->CloseWithFailure("Failed to open file stream");
}

bool VorbisFileStream::PeekMetadata(const std::string& path, AssetMetadata* metadata) {
  // Lives on this stack frame, so the callback has to run before fopen returns.
  Peek peek{metadata};
  qjal::fopen(path.c_str(), &peek, PeekLoad, PeekFail);
  return peek.found;
}

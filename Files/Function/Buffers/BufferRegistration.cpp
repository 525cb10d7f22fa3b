// Registers the buffer built-ins in their registry order and creates the
// buffer mutex the main loop holds around each step.
#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/Buffers/BufferArguments.h"
#include "Files/Function/Buffers/BufferBuiltins.h"
#include "Platform/Thread.h"

// Makes the buffer functions callable from scripts by adding each one to the function registry
// under its script name, together with the routine that runs it and the number of arguments it
// takes. The mutex is set up before the first function is added, so it exists by the time a script
// can reach a buffer routine. The routines themselves are spread over several files and share the
// registry entry layout used here. Where a routine pads its arguments, the count given here and
// the size of its PaddedArguments belong together: buffer_create has 3 in both places.
void InitBufferFunctions() {
  // The null test keeps a second call from replacing a mutex that other code may already hold or
  // point to.
  if (g_pBufferMutex == nullptr) g_pBufferMutex = new Mutex("g_pBufferMutex");
  Function_Add("buffer_create", F_BufferCreate, 3, true);
  Function_Add("buffer_delete", F_BufferDelete, 1, true);
  Function_Add("buffer_write", F_BufferWrite, 3, true);
  Function_Add("buffer_read", F_BufferRead, 2, true);
  Function_Add("buffer_poke", F_BufferPoke, 4, true);
  Function_Add("buffer_peek", F_BufferPeek, 3, true);
  Function_Add("buffer_seek", F_BufferSeek, 3, true);
  Function_Add("buffer_save", F_BufferSave, 2, true);
  Function_Add("buffer_save_ext", F_BufferSaveExt, 4, true);
  Function_Add("buffer_load", F_BufferLoad, 1, true);
  // This one and the partial variant load into a buffer the script passes in, whereas buffer_load
  // makes a new one.
  Function_Add("buffer_load_ext", F_BufferLoadExt, 3, true);
  Function_Add("buffer_load_partial", F_BufferLoadPartial, 5, true);
  Function_Add("buffer_save_async", F_BufferSaveAsync, 4, true);
  Function_Add("buffer_load_async", F_BufferLoadAsync, 4, true);
  Function_Add("buffer_async_group_begin", F_BufferAsyncGroupBegin, 1, true);
  // The only entry here without arguments.
  Function_Add("buffer_async_group_end", F_BufferAsyncGroupEnd, 0, true);
  Function_Add("buffer_async_group_option", F_BufferAsyncGroupOption, 2, true);
  Function_Add("buffer_copy", F_BufferCopy, 5, true);
  Function_Add("buffer_copy_stride", F_BufferCopyStride, 8, true);
  Function_Add("buffer_exists", F_BufferExists, 1, true);
  Function_Add("buffer_get_type", F_BufferGetType, 1, true);
  Function_Add("buffer_get_alignment", F_BufferGetAlignment, 1, true);
  Function_Add("buffer_fill", F_BufferFill, 5, true);
  Function_Add("buffer_get_size", F_BufferGetSize, 1, true);
  Function_Add("buffer_tell", F_BufferTell, 1, true);
  Function_Add("buffer_resize", F_BufferResize, 2, true);
  Function_Add("buffer_md5", F_BufferMD5, 3, true);
  Function_Add("buffer_sha1", F_BufferSHA1, 3, true);
  Function_Add("buffer_crc32", F_BufferCRC32, 3, true);
  Function_Add("buffer_base64_encode", F_BufferBase64Encode, 3, true);
  Function_Add("buffer_base64_decode", F_BufferBase64Decode, 1, true);
  // Decodes into an existing buffer, while buffer_base64_decode above creates one; hence the
  // different argument counts.
  Function_Add("buffer_base64_decode_ext", F_BufferBase64DecodeExt, 3, true);
  Function_Add("buffer_sizeof", F_BufferSizeof, 1, true);
  Function_Add("buffer_get_address", F_BufferGetAddress, 1, true);
  Function_Add("buffer_get_surface", F_BufferGetSurface, 3, true);
  Function_Add("buffer_get_surface_depth", F_BufferGetSurfaceDepth, 3, true);
  Function_Add("buffer_set_surface", F_BufferSetSurface, 3, true);
  Function_Add("buffer_set_surface_depth", F_BufferSetSurfaceDepth, 3, true);
  Function_Add("buffer_get_used_size", F_BufferGetUsedSize, 1, true);
  Function_Add("buffer_set_used_size", F_BufferSetUsedSize, 2, true);
  Function_Add("buffer_create_from_vertex_buffer", F_BufferCreateFromVertexBuffer, 3, true);
  Function_Add("buffer_create_from_vertex_buffer_ext", F_BufferCreateFromVertexBufferExt, 5, true);
  Function_Add("buffer_copy_from_vertex_buffer", F_BufferCopyFromVertexBuffer, 5, true);
  // Both compression entries return a new buffer and keep the source, so a script has two buffers
  // to delete afterwards.
  Function_Add("buffer_compress", F_BufferCompress, 3, true);
  Function_Add("buffer_decompress", F_BufferDecompress, 1, true);
}

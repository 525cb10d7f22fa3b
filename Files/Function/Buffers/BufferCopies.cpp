// Buffer built-ins that copy bytes from one buffer to another.
#include <algorithm>
#include <cstdint>

#include "Files/Function/Buffers/BufferArguments.h"
#include "Files/Function/Buffers/BufferBuiltins.h"
#include "Files/Function/Common/BuiltinArguments.h"

namespace {

// A negative offset counts back from the end of a buffer of `size` (> 0) bytes.
int NormaliseOffset(int offset, int size) {
  if (offset >= 0) return offset;
  return static_cast<int>((size + static_cast<int64_t>(offset) % size) % size);
}

// Where byte `position` of a stream lands in a buffer of `size` (> 0) bytes:
// wrapped for a wrap buffer, -1 past either end of any other.
int64_t Place(int64_t position, int64_t size, bool wrap) {
  if (position >= 0 && position < size) return position;
  if (!wrap) return -1;
  return (position % size + size) % size;
}

struct StrideCopy {
  int sourceOffset;
  int size;
  int sourceStride;
  int count;
  int destinationOffset;
  int destinationStride;
};

// Block by block, byte by byte; the first byte that falls outside a buffer
// that does not wrap ends the whole copy.
void CopyStrided(IBuffer& source, IBuffer& destination, const StrideCopy& copy) {
  const bool sourceWraps = source.Type() == eBuffer_Format_Wrap;
  const bool destinationWraps = destination.Type() == eBuffer_Format_Wrap;
  for (int64_t block = 0; block < copy.count; ++block) {
    const int64_t from = copy.sourceOffset + block * copy.sourceStride;
    const int64_t to = copy.destinationOffset + block * copy.destinationStride;
    for (int64_t i = 0; i < copy.size; ++i) {
      const int64_t s = Place(from + i, source.Size(), sourceWraps);
      const int64_t d = Place(to + i, destination.Size(), destinationWraps);
      if (s < 0 || d < 0) return;
      destination.Data()[d] = source.Data()[s];
      destination.RaiseUsedSize(d + 1);
    }
  }
}

}  // namespace

void F_BufferCopy(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<5> arguments(argumentCount, given);
  SetRealResult(result, 0);
  IBuffer* source = BufferArgument(arguments, 0, "Illegal Source Buffer Index %d");
  if (source == nullptr) return;
  IBuffer* destination = BufferArgument(arguments, 3, "Illegal Destination Buffer Index %d");
  if (destination == nullptr) return;
  if (source == destination) {
    QJError("Source and Destination buffers can't be the same");
    return;
  }
  const int sourceOffset = QJGetInt32(arguments, 1);
  const int size = QJGetInt32(arguments, 2);
  source->Copy(sourceOffset, size, destination, QJGetInt32(arguments, 4), true);
}

void F_BufferCopyStride(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<8> arguments(argumentCount, given);
  SetRealResult(result, 0);
  const int sourceHandle = QJGetInt32(arguments, 0);
  IBuffer* source = GetIBuffer(sourceHandle);
  if (source == nullptr) {
    QJError("Illegal Source Buffer Index %d", sourceHandle);
    return;
  }
  StrideCopy copy{};
  copy.sourceOffset = QJGetInt32(arguments, 1);
  copy.size = QJGetInt32(arguments, 2);
  copy.sourceStride = QJGetInt32(arguments, 3);
  copy.count = QJGetInt32(arguments, 4);
  const int destinationHandle = QJGetInt32(arguments, 5);
  copy.destinationOffset = QJGetInt32(arguments, 6);
  copy.destinationStride = QJGetInt32(arguments, 7);
  if (copy.size < 0) {
    QJError("Size cannot be a negative number");
    return;
  }
  if (copy.count < 0) {
    QJError("Count cannot be a negative number");
    return;
  }
  IBuffer* destination = GetIBuffer(destinationHandle);
  if (destination == nullptr) {
    QJError("Illegal Destination Buffer Index %d", destinationHandle);
    return;
  }
  if (source == destination) {
    QJError("Source and Destination buffers can't be the same");
    return;
  }
  if (copy.size == 0 || copy.count == 0) return;
  // An empty side copies nothing; the offsets are normalised modulo the sizes.
  if (source->Size() == 0 || destination->Size() == 0) return;
  copy.sourceOffset = NormaliseOffset(copy.sourceOffset, source->Size());
  copy.destinationOffset = NormaliseOffset(copy.destinationOffset, destination->Size());
  if (destination->Type() == eBuffer_Format_Grow) {
    const int64_t needed =
        copy.destinationOffset +
        std::max<int64_t>(0, static_cast<int64_t>(copy.destinationStride) * (copy.count - 1)) + copy.size;
    if (needed > destination->Size() && needed <= IBuffer::kMaxSize)
      destination->Resize(static_cast<int>(needed));
  }
  CopyStrided(*source, *destination, copy);
}

// Vertex buffers made from and filled with byte buffers made by the buffer
// built-ins, and vertices copied between vertex buffers.
#include <numeric>
#include <string>

#include "Files/Code/Conversions.h"
#include "Files/Support/Support_Various.h"
#include "tests/Files/Function/Common/VertexTestSupport.h"

namespace {

using VertexCopyBuiltins = VertexBuiltinTest;

// Moves vertex data between byte buffers and vertex buffers in both directions, and between two
// vertex buffers, then compares what Data and Record report with the expected bytes and state.
// Counting supplies the payload: byte i holds first + i, so a copied range shows the source offset
// it came from. Bytes 8 to 23 of Counting(40), for example, equal Counting(16, 8). Vertex counts
// follow from the block's size divided by the format's stride, and for that reason the tests note
// the stride beside the format.
std::vector<uint8_t> Counting(size_t count, uint8_t first = 0) {
  std::vector<uint8_t> bytes(count);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

// The three elements take 8 + 4 + 8 = 20 bytes, so 100 bytes make five vertices and 47 bytes make
// two with 7 bytes left over.
TEST_F(VertexCopyBuiltins, ABufferMadeFromBytesHoldsTheWholeVertices) {
  const RValue format = Format({"position", "colour", "texcoord"});
  const RValue bytes = ByteBuffer(Counting(100));
  const RValue made = Call("vertex_create_buffer_from_buffer", {bytes, format});
  // The result is used as a handle from here on, so a wrong kind has to stop the test rather than
  // only fail one check.
  ASSERT_EQ(made.Kind(), VALUE_REF);
  EXPECT_EQ(Call("vertex_get_number", {made}).val, 5);
  EXPECT_EQ(Call("vertex_get_buffer_size", {made}).val, 100);
  EXPECT_EQ(Data(made), Counting(100));
  // A buffer made from bytes is complete at once and needs no vertex_end.
  EXPECT_FALSE(Record(made).IsOpen());
  // Trailing bytes past the last whole vertex stay in the block.
  const RValue ragged = Call("vertex_create_buffer_from_buffer", {ByteBuffer(Counting(47)), format});
  EXPECT_EQ(Call("vertex_get_number", {ragged}).val, 2);
  EXPECT_EQ(Call("vertex_get_buffer_size", {ragged}).val, 47);

  EXPECT_EQ(Error("vertex_create_buffer_from_buffer", {bytes}),
            "vertex_create_buffer_from_buffer: Illegal argument count");
  // Error texts are compared in full, spelling included, so a reworded message fails here.
  EXPECT_EQ(Error("vertex_create_buffer_from_buffer", {Ref(REFTYPE_BUFFER, 40), format}),
            "vertex_create_buffer_from_buffer: specified buffer doesn't exists");
  EXPECT_EQ(Error("vertex_create_buffer_from_buffer", {bytes, Number(5)}),
            "vertex_create_buffer_from_buffer: specified vertex format doesn't exist");
}

TEST_F(VertexCopyBuiltins, TheExtendedCreationTakesARangeAndWrapsRoundAWrapBuffer) {
  const RValue format = Format({"position"});  // 8 bytes
  const RValue bytes = ByteBuffer(Counting(40));
  // Offset 8 is in bytes but the count of 2 is in vertices: 2 * 8 = 16 bytes are taken, from byte
  // 8 to byte 23.
  const RValue part = Call("vertex_create_buffer_from_buffer_ext", {bytes, format, Number(8), Number(2)});
  EXPECT_EQ(Call("vertex_get_number", {part}).val, 2);
  EXPECT_EQ(Data(part), Counting(16, 8));
  // From offset 0 a count of -1 takes 40 / 8 = 5 vertices.
  const RValue whole = Call("vertex_create_buffer_from_buffer_ext", {bytes, format, Number(0), Number(-1)});
  EXPECT_EQ(Call("vertex_get_number", {whole}).val, 5);
  // A negative count from an offset: the whole vertices after it.
  const RValue rest = Call("vertex_create_buffer_from_buffer_ext", {bytes, format, Number(20), Number(-1)});
  // 20 bytes remain after the offset, which is two vertices and 4 bytes over. Unlike the plain
  // creation, the range form drops the odd bytes: the block is 16 bytes long.
  EXPECT_EQ(Call("vertex_get_number", {rest}).val, 2);
  EXPECT_EQ(Data(rest), Counting(16, 20));
  // The second argument selects the wrapping kind of byte buffer. Eight bytes read from offset 8
  // of 12 run to byte 11 and go on at byte 0.
  const RValue wrap = ByteBuffer(Counting(12), 2);
  const RValue around = Call("vertex_create_buffer_from_buffer_ext", {wrap, format, Number(8), Number(1)});
  EXPECT_EQ(Data(around), (std::vector<uint8_t>{8, 9, 10, 11, 0, 1, 2, 3}));
  EXPECT_EQ(Error("vertex_create_buffer_from_buffer_ext", {bytes, format, Number(0)}),
            "vertex_create_buffer_from_buffer_ext: Illegal argument count");
}

TEST_F(VertexCopyBuiltins, UpdatesFromBytesGrowTheBlockAndCountTheVertices) {
  // The element has to be added between begin and end, and the end call hands back the finished
  // format.
  Call("vertex_format_begin");
  Call("vertex_format_add_custom", {Number(3), Number(1)});  // 12 bytes
  const RValue format = Call("vertex_format_end");
  const RValue buffer = NewBuffer(0);
  const RValue twelve = ByteBuffer(Counting(12, 1));
  // No format has been attached to the buffer yet, so there is nothing to check the offset against
  // and the update is refused.
  EXPECT_EQ(Error("vertex_update_buffer_from_buffer", {buffer, Number(252), twelve}),
            "vertex_update_buffer_from_buffer: unknown vertex buffer format");
  // A begin and end with no vertex between them is enough to attach the format.
  Call("vertex_begin", {buffer, format});
  Call("vertex_end", {buffer});
  Call("vertex_update_buffer_from_buffer", {buffer, Number(252), twelve});
  // The write ends at 252 + 12 = 264 bytes, and 264 / 12 = 22 vertices are counted although only
  // the last one was supplied.
  EXPECT_EQ(Call("vertex_get_buffer_size", {buffer}).val, 264);
  EXPECT_EQ(Call("vertex_get_number", {buffer}).val, 22);
  EXPECT_EQ(Data(buffer).size(), 264u);
  EXPECT_EQ(Data(buffer)[252], 1);

  // Arguments are the vertex buffer, destination offset, byte buffer, then optional source offset
  // and size. With a single 12-byte element, only multiples of 12 are element boundaries: offset 2
  // starts inside one, and offset 0 with size 6 ends inside one.
  const struct {
    std::vector<RValue> args;
    const char* message;
  } refusals[] = {
      {{buffer, Number(2), twelve},
       "vertex_update_buffer_from_buffer: destination offset must be aligned to a vertex element"},
      {{buffer, Number(0), twelve, Number(0), Number(6)},
       "vertex_update_buffer_from_buffer: destination size must be aligned to a vertex element"},
      {{buffer, Number(0)}, "vertex_update_buffer_from_buffer: Illegal argument count"},
      {{Number(20), Number(0), twelve},
       "vertex_update_buffer_from_buffer: Vertex Buffer index is out of range"},
      {{buffer, Number(-4), twelve},
       "vertex_update_buffer_from_buffer: destination offset must be a positive number"},
      {{buffer, Number(0), Ref(REFTYPE_BUFFER, 30)},
       "vertex_update_buffer_from_buffer: specified buffer doesn't exists"},
      {{buffer, Number(0), twelve, Number(-1)},
       "vertex_update_buffer_from_buffer: source offset must be a positive number"},
  };
  for (const auto& c : refusals) {
    // The message names the failing row, since the rows share the same two lines.
    SCOPED_TRACE(c.message);
    EXPECT_EQ(Error("vertex_update_buffer_from_buffer", c.args), c.message);
  }
  // A source offset past the used bytes gives a negative length: nothing.
  Call("vertex_update_buffer_from_buffer", {buffer, Number(0), twelve, Number(40)});
  EXPECT_EQ(Call("vertex_get_buffer_size", {buffer}).val, 264);
  // The payload starts with 1, so a 0 here shows that its first byte was not written.
  EXPECT_EQ(Data(buffer)[0], 0);
}

TEST_F(VertexCopyBuiltins, UpdatesCloseABufferThatWasOpen) {
  const RValue format = Format({"position", "colour"});  // 12 bytes
  const RValue buffer = NewBuffer();
  // The first pass writes one whole vertex; the second reopens the buffer and stops after the
  // position, leaving it open with a vertex half done.
  Call("vertex_begin", {buffer, format});
  Call("vertex_position", {buffer, Number(1), Number(2)});
  Call("vertex_colour", {buffer, Number(0), Number(1)});
  Call("vertex_end", {buffer});
  Call("vertex_begin", {buffer, format});
  Call("vertex_position", {buffer, Number(1), Number(2)});  // half a vertex
  // Offset 8 starts the colour; 8 + 4 ends the vertex.
  Call("vertex_update_buffer_from_buffer", {buffer, Number(8), ByteBuffer({1, 2, 3, 4})});
  EXPECT_FALSE(Record(buffer).IsOpen());
  // The record of elements written so far is cleared too, so the abandoned position cannot count
  // towards a later vertex.
  EXPECT_EQ(Record(buffer).m_WrittenBits, 0);
  // The update ends at byte 12, which is one vertex of 12 bytes.
  EXPECT_EQ(Call("vertex_get_number", {buffer}).val, 1);
  // Elements start at bytes 0 and 8 of each vertex, so 10 falls inside the colour.
  EXPECT_EQ(Error("vertex_update_buffer_from_buffer", {buffer, Number(10), ByteBuffer({1, 2})}),
            "vertex_update_buffer_from_buffer: destination offset must be aligned to a vertex element");
}

TEST_F(VertexCopyBuiltins, VerticesCopyBetweenBuffersOfEqualFormats) {
  const RValue format = Format({"position"});
  const RValue source = Call("vertex_create_buffer_from_buffer", {ByteBuffer(Counting(40)), format});
  // This buffer has no format of its own, which lets the first copy below give it one.
  const RValue destination = NewBuffer(0);
  EXPECT_EQ(Error("vertex_update_buffer_from_vertex", {source, Number(0), source}),
            "vertex_update_buffer_from_vertex: source and destination cannot be the same vertex buffer");
  // Count -1: every vertex from the source vertex on; the destination takes
  // the source's format.
  Call("vertex_update_buffer_from_vertex", {destination, Number(1), source, Number(2), Number(-1)});
  EXPECT_EQ(Record(destination).m_Format, RefIndexOf(format.v64));
  // Source vertices 2, 3 and 4 land at 1, 2 and 3, so the count is 4 with vertex 0 unwritten.
  EXPECT_EQ(Call("vertex_get_number", {destination}).val, 4);
  const std::vector<uint8_t> data = Data(destination);
  // The comparison skips the 8 bytes of vertex 0, which the copy did not fill. Source vertex 2
  // starts at byte 16, hence Counting(24, 16).
  EXPECT_EQ(std::vector<uint8_t>(data.begin() + 8, data.end()), Counting(24, 16));
  // With the last two arguments left out, the copy starts at source vertex 0 and takes every
  // vertex.
  Call("vertex_update_buffer_from_vertex", {destination, Number(0), source});
  EXPECT_EQ(Call("vertex_get_number", {destination}).val, 5);
  EXPECT_EQ(Data(destination), Counting(40));
  // A source vertex past the source's end copies nothing.
  Call("vertex_update_buffer_from_vertex", {destination, Number(9), source, Number(7)});
  // The source holds five vertices, so starting at 7 leaves none, and destination vertex 9 does
  // not grow the block.
  EXPECT_EQ(Call("vertex_get_number", {destination}).val, 5);

  const RValue other =
      Call("vertex_create_buffer_from_buffer", {ByteBuffer(Counting(12)), Format({"colour"})});
  // Here positions are counted in vertices, not bytes, so there is no alignment to refuse; the
  // rows cover formats, handles, signs and the argument count.
  const struct {
    std::vector<RValue> args;
    const char* message;
  } refusals[] = {
      {{destination, Number(0), other},
       "vertex_update_buffer_from_vertex: source and destination vertex buffers must use the same vertex "
       "format"},
      {{destination, Number(0)}, "vertex_update_buffer_from_vertex: Illegal argument count"},
      {{Number(25), Number(0), source},
       "vertex_update_buffer_from_vertex: destination vertex buffer index is out of range"},
      {{destination, Number(-1), source},
       "vertex_update_buffer_from_buffer: destination vertex must be a positive number"},
      {{destination, Number(0), Number(25)},
       "vertex_update_buffer_from_vertex: source vertex buffer index is out of range"},
      {{destination, Number(0), source, Number(-2)},
       "vertex_update_buffer_from_buffer: source vertex must be a positive number"},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(Error("vertex_update_buffer_from_vertex", c.args), c.message);
  }
  // The flag is set straight on the record and stays set, so these checks come after the copies
  // that need the source usable.
  GetBufferVertex(RefIndexOf(source.v64))->m_Frozen = true;
  EXPECT_EQ(Error("vertex_update_buffer_from_vertex", {destination, Number(0), source}),
            "vertex_update_buffer_from_vertex: source vertex buffer cannot be frozen");
  EXPECT_EQ(Error("vertex_update_buffer_from_vertex", {source, Number(0), destination}),
            "vertex_update_buffer_from_vertex: destination vertex buffer cannot be frozen");
  // One byte would not end on an element of this 8-byte format either, so the frozen check answers
  // before the alignment check.
  EXPECT_EQ(Error("vertex_update_buffer_from_buffer", {source, Number(0), ByteBuffer({1})}),
            "vertex_update_buffer_from_buffer: cannot update a frozen vertex buffer");
}

// Formats without elements have stride 0: the copies copy nothing rather
// than divide by it.
TEST_F(VertexCopyBuiltins, AFormatWithoutElementsCopiesNothing) {
  const RValue empty = Format({});
  const RValue made = Call("vertex_create_buffer_from_buffer", {ByteBuffer(Counting(10)), empty});
  EXPECT_EQ(Call("vertex_get_number", {made}).val, 0);
  Call("vertex_update_buffer_from_buffer", {made, Number(0), ByteBuffer(Counting(4))});
  const RValue other = Call("vertex_create_buffer_from_buffer", {ByteBuffer(Counting(10)), empty});
  Call("vertex_update_buffer_from_vertex", {made, Number(0), other});
  EXPECT_EQ(Call("vertex_get_number", {made}).val, 0);
  // The block keeps its ten bytes even though no vertex is counted in them.
  EXPECT_EQ(Data(made), Counting(10));
}

// Byte buffers hold vertices little-endian: a big-endian host turns each
// component on the way out and back in; this host copies bytes unchanged.
TEST_F(VertexCopyBuiltins, ABigEndianHostTurnsEachComponentBetweenVertexAndByteBuffers) {
  const RValue format = Format({"position", "colour"});  // 12 bytes
  const RValue vertices = NewBuffer();
  Call("vertex_begin", {vertices, format});
  Call("vertex_position", {vertices, Number(1), Number(2)});
  Call("vertex_colour", {vertices, Number(0x0A0B0C), Number(1)});
  Call("vertex_end", {vertices});
  // The colour's packing is taken from the buffer itself, so the test depends only on its four
  // bytes being reversed, not on their channel order.
  const std::vector<uint8_t> host = Data(vertices);
  ASSERT_EQ(host.size(), 12u);
  // The floats are written out: 1 is 0x3F800000 and 2 is 0x40000000, most significant byte first.
  // The colour turns as one 4-byte component.
  std::vector<uint8_t> turned = {0x3F, 0x80, 0, 0, 0x40, 0, 0, 0, host[11], host[10], host[9], host[8]};

  struct Case {
    int bigEndian;
    std::vector<uint8_t> bytes;
  };
  for (const Case& c : {Case{1, turned}, Case{0, host}}) {
    SCOPED_TRACE(c.bigEndian);
    Support_ForceBigEndian(c.bigEndian);
    for (const char* name : {"buffer_create_from_vertex_buffer", "buffer_create_from_vertex_buffer_ext"}) {
      SCOPED_TRACE(name);
      const bool ext = std::string(name).ends_with("_ext");
      std::vector<RValue> arguments = {vertices, Number(1), Number(1)};
      // The extended form adds a vertex range. Starting at 0 with a count of 1 covers the whole
      // buffer, so both names must give the same bytes.
      if (ext) arguments.insert(arguments.end(), {Number(0), Number(1)});
      const RValue bytes = Call(name, arguments);
      std::vector<uint8_t> peeked;
      // Reading one byte at a time keeps the comparison free of any byte turning that a wider read
      // could do.
      for (int i = 0; i < 12; ++i)
        peeked.push_back(uint8_t(INT32_RValue(&Call("buffer_peek", {bytes, Number(i), Number(1)}))));
      EXPECT_EQ(peeked, c.bytes);
      // And back: the vertex buffer holds the host's order again.
      const RValue back = Call("vertex_create_buffer_from_buffer", {bytes, format});
      // Turning twice restores the original order, so this holds for both cases.
      EXPECT_EQ(Data(back), host);
      const RValue backExt =
          Call("vertex_create_buffer_from_buffer_ext", {bytes, format, Number(0), Number(1)});
      EXPECT_EQ(Data(backExt), host);
    }
  }
  // The forced order is set through a free function, outside the fixture, so it is ended here for
  // later tests. An ASSERT added inside the loop would return before reaching this line.
  Support_ForceBigEndian(-1);
}

}  // namespace

// The peer message on the wire: lengths by type, the header and the input
// message in hex, the packed acknowledgement frames, and the refusal of
// datagrams too short for what they claim.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Files/Multiplayer/Session/UdpMsg.h"

namespace {

using namespace rollback_session;
using Bytes = std::vector<uint8_t>;

// The buffer is larger than the largest datagram and filled with 0xEE, so a byte that Write counts
// but does not set shows up in the hex comparisons. The result is cut to the length Write returns,
// which makes its size a check of that length too.
Bytes Written(const UdpMsg& msg) {
  Bytes out(UdpMsg::kMaxDatagramSize + 16, 0xEE);
  out.resize(size_t(msg.Write(out.data())));
  return out;
}

// The range is not checked: `at + count` must not exceed the size, so tests whose offsets depend
// on the length assert the size first.
Bytes Slice(const Bytes& bytes, size_t at, size_t count) {
  return Bytes(bytes.begin() + at, bytes.begin() + at + count);
}

TEST(UdpMsg, DatagramLengthsByType) {
  struct Row {
    UdpMsg::MsgType type;
    int num_bits;
    int length;
  };
  // An input message has 63 fixed bytes, and its bits are rounded up to whole bytes: 9 bits take 2
  // bytes and give 65, 4095 bits take 512 and give 575.
  const Row rows[] = {
      {UdpMsg::SyncRequest, 0, 19},  {UdpMsg::SyncReply, 0, 16}, {UdpMsg::QualityReport, 0, 18},
      {UdpMsg::QualityReply, 0, 16}, {UdpMsg::KeepAlive, 0, 12}, {UdpMsg::InputAck, 0, 20},
      {UdpMsg::Input, 0, 63},        {UdpMsg::Input, 1, 64},     {UdpMsg::Input, 8, 64},
      {UdpMsg::Input, 9, 65},        {UdpMsg::Input, 4095, 575},
  };
  for (const Row& row : rows) {
    UdpMsg msg(row.type);
    msg.input.num_bits = uint16_t(row.num_bits);
    // Read refuses bits that come with an input size of 0, so rows with bits need a valid size to
    // pass the read below.
    if (row.num_bits != 0) msg.input.input_size = 30;
    EXPECT_EQ(msg.Size(), row.length) << int(row.type) << "/" << row.num_bits;
    const Bytes bytes = Written(msg);
    EXPECT_EQ(int(bytes.size()), row.length);
    UdpMsg back;
    EXPECT_TRUE(UdpMsg::Read(bytes.data(), int(bytes.size()), back)) << int(row.type);
    EXPECT_EQ(back.hdr.type, row.type);
  }
  EXPECT_EQ(UdpMsg::kMaxDatagramSize, 575);
}

TEST(UdpMsg, HeaderBytes) {
  UdpMsg msg(UdpMsg::KeepAlive);
  msg.hdr.magic = 0xBEEF;
  msg.hdr.sequence = 0x1234;
  Bytes bytes = Written(msg);
  // Multi-byte fields go out low byte first: four bytes of session id, one of queue, two of magic,
  // two of sequence, then type, marker and a zero byte.
  EXPECT_EQ(bytes, (Bytes{0, 0, 0, 0, 0, 0xEF, 0xBE, 0x34, 0x12, 6, 1, 0}));
  // At transmission: the relay session id, and a spectator's queue 1003 as 235.
  UdpMsg::StampTransmission(bytes.data(), 0x01020304, 1003);
  // Stamping patches the written bytes in place and touches only the first five. The queue has a
  // single byte, so 1003 - 3 * 256 = 235 is also what the receiver reads back.
  EXPECT_EQ(bytes, (Bytes{4, 3, 2, 1, 235, 0xEF, 0xBE, 0x34, 0x12, 6, 1, 0}));
  UdpMsg back;
  ASSERT_TRUE(UdpMsg::Read(bytes.data(), int(bytes.size()), back));
  EXPECT_EQ(back.hdr.relay_session_id, 0x01020304u);
  EXPECT_EQ(back.hdr.queue, 235);
  EXPECT_EQ(back.hdr.magic, 0xBEEF);
  EXPECT_EQ(back.hdr.sequence, 0x1234);
  EXPECT_EQ(back.hdr.marker, 1);
}

TEST(UdpMsg, SmallPayloadsInHex) {
  UdpMsg request(UdpMsg::SyncRequest);
  request.sync_request.random_request = 0xBEEF;
  EXPECT_EQ(Slice(Written(request), 12, 7), (Bytes{0xEF, 0xBE, 0, 0, 0, 0, 0}));
  UdpMsg report(UdpMsg::QualityReport);
  report.quality_report.frame_rate = 60;
  report.quality_report.frame_delay = -2;
  report.quality_report.send_time = 0x11223344;
  const Bytes bytes = Written(report);
  EXPECT_EQ(Slice(bytes, 12, 6), (Bytes{60, 0xFE, 0x44, 0x33, 0x22, 0x11}));
  UdpMsg back;
  ASSERT_TRUE(UdpMsg::Read(bytes.data(), int(bytes.size()), back));
  // The delay travels as one signed byte: 0xFE must come back as -2, not 254.
  EXPECT_EQ(back.quality_report.frame_delay, -2);
  EXPECT_EQ(back.quality_report.send_time, 0x11223344u);
}

// An input message with no inputs still carries the connect-status table,
// the acknowledgement and the disconnect bit.
TEST(UdpMsg, AnEmptyInputMessageCarriesStatusAndAcknowledgement) {
  UdpMsg msg(UdpMsg::Input);
  // The fields are disconnected, generation and last frame. On the wire each entry takes 8 bytes,
  // with the disconnected flag in bit 0 of the generation word, so four entries fill bytes 12 to
  // 43.
  msg.input.peer_connect_status[0] = {false, 7, 120};
  msg.input.peer_connect_status[2] = {true, -3, -1};
  msg.input.ack_generation = 5;
  msg.input.ack_frame = -1;
  msg.input.disconnect_requested = false;
  Bytes bytes = Written(msg);
  ASSERT_EQ(bytes.size(), 63u);
  EXPECT_EQ(Slice(bytes, 12, 8), (Bytes{14, 0, 0, 0, 120, 0, 0, 0}));  // generation 7 << 1
  // -3 doubled is -6, and the disconnected flag makes it -5, which is 0xFFFFFFFB. The last frame
  // follows as a plain -1.
  EXPECT_EQ(Slice(bytes, 28, 8), (Bytes{0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));  // -3 << 1 | 1
  EXPECT_EQ(Slice(bytes, 44, 12), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0}));
  EXPECT_EQ(Slice(bytes, 56, 7), (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0}));  // ack -1; bits 0, size 0

  UdpMsg back;
  ASSERT_TRUE(UdpMsg::Read(bytes.data(), int(bytes.size()), back));
  EXPECT_EQ(back.input.ack_frame, -1);
  EXPECT_FALSE(back.input.disconnect_requested);
  EXPECT_EQ(back.input.peer_connect_status[0].generation, 7);
  EXPECT_EQ(back.input.peer_connect_status[0].last_frame, 120);
  EXPECT_TRUE(back.input.peer_connect_status[2].disconnected);
  EXPECT_EQ(back.input.peer_connect_status[2].generation, -3);
  EXPECT_EQ(back.input.peer_connect_status[2].last_frame, -1);

  msg.input.disconnect_requested = true;
  bytes = Written(msg);
  // The acknowledgement word was -2 with the bit clear. Setting bit 0 makes it all ones, and the
  // read must still split that into frame -1 and a disconnect request.
  EXPECT_EQ(Slice(bytes, 56, 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
  ASSERT_TRUE(UdpMsg::Read(bytes.data(), int(bytes.size()), back));
  EXPECT_TRUE(back.input.disconnect_requested);
  EXPECT_EQ(back.input.ack_frame, -1);
}

TEST(UdpMsg, AcknowledgedFramesPackIntoThirtyOneBits) {
  struct Row {
    int32_t frame;
    Bytes inputWord;  // bits 1 to 31, disconnect bit clear
    Bytes ackWord;    // bits 0 to 30
  };
  // The two messages keep the frame at opposite ends of the word. For 1000 the input word is 2000
  // (0x07D0) and the acknowledgement word is 1000 (0x03E8). Negative frames lose their top bit, so
  // a reader has to extend the sign from the 31-bit value; -1000 checks this beyond the all-ones
  // case.
  const Row rows[] = {
      {-1, {0xFE, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0x7F}},
      {0, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {1000, {0xD0, 0x07, 0, 0}, {0xE8, 0x03, 0, 0}},
      {-1000, {0x30, 0xF8, 0xFF, 0xFF}, {0x18, 0xFC, 0xFF, 0x7F}},
  };
  for (const Row& row : rows) {
    UdpMsg input(UdpMsg::Input);
    input.input.ack_frame = row.frame;
    UdpMsg ack(UdpMsg::InputAck);
    ack.input_ack.ack_generation = -1;
    ack.input_ack.ack_frame = row.frame;
    const Bytes inputBytes = Written(input);
    const Bytes ackBytes = Written(ack);
    EXPECT_EQ(Slice(inputBytes, 56, 4), row.inputWord) << row.frame;
    EXPECT_EQ(Slice(ackBytes, 16, 4), row.ackWord) << row.frame;
    UdpMsg back;
    ASSERT_TRUE(UdpMsg::Read(inputBytes.data(), int(inputBytes.size()), back));
    EXPECT_EQ(back.input.ack_frame, row.frame);
    ASSERT_TRUE(UdpMsg::Read(ackBytes.data(), int(ackBytes.size()), back));
    EXPECT_EQ(back.input_ack.ack_frame, row.frame);
    EXPECT_EQ(back.input_ack.ack_generation, -1);
  }
}

TEST(UdpMsg, InputBitsRoundTripWithTheTailCleared) {
  UdpMsg msg(UdpMsg::Input);
  msg.input.generation = 40;
  msg.input.start_frame = 41;
  msg.input.input_size = 2;
  msg.input.num_bits = 12;
  msg.input.bits[0] = 0xAB;
  msg.input.bits[1] = 0xFF;  // only its low 4 bits are meaningful
  msg.input.bits[2] = 0x77;  // past num_bits: not sent
  const Bytes bytes = Written(msg);
  ASSERT_EQ(bytes.size(), 65u);
  EXPECT_EQ(Slice(bytes, 44, 8), (Bytes{40, 0, 0, 0, 41, 0, 0, 0}));
  // Twelve bits need two bytes, so the third is left out, and 0xFF is masked to 0x0F. The count
  // takes two bytes, the input size one, and the bits start at byte 63.
  EXPECT_EQ(Slice(bytes, 60, 5), (Bytes{12, 0, 2, 0xAB, 0x0F}));
  UdpMsg back;
  ASSERT_TRUE(UdpMsg::Read(bytes.data(), int(bytes.size()), back));
  EXPECT_EQ(back.input.generation, 40);
  EXPECT_EQ(back.input.start_frame, 41);
  EXPECT_EQ(back.input.num_bits, 12);
  EXPECT_EQ(back.input.input_size, 2);
  EXPECT_EQ(back.input.bits[0], 0xAB);
  EXPECT_EQ(back.input.bits[1], 0x0F);
}

// Every cut of every type's datagram below its length is refused, and so
// are input messages whose claims do not hold; each read comes from a heap
// block of exactly the received length, so a read past it would show.
TEST(UdpMsg, MalformedDatagramsAreRefusedBeforeAnyFieldIsUsed) {
  for (int type = 1; type <= 7; ++type) {
    UdpMsg msg{UdpMsg::MsgType(type)};
    // Twenty bits add three bytes to the input message, 66 in all, so its cuts also fall inside
    // the bit data and not just inside the fixed fields.
    msg.input.num_bits = 20;
    msg.input.input_size = 3;
    const Bytes full = Written(msg);
    for (size_t cut = 0; cut < full.size(); ++cut) {
      const auto exact = std::make_unique<uint8_t[]>(cut + 1);
      std::copy(full.begin(), full.begin() + cut, exact.get());
      UdpMsg back;
      EXPECT_FALSE(UdpMsg::Read(exact.get(), int(cut), back)) << type << " cut at " << cut;
    }
  }

  UdpMsg msg(UdpMsg::Input);
  msg.input.num_bits = 16;
  msg.input.input_size = 2;
  Bytes good = Written(msg);
  UdpMsg back;
  // The unchanged message must be accepted first; otherwise the refusals below could come from
  // something other than the bytes each row patches.
  ASSERT_TRUE(UdpMsg::Read(good.data(), int(good.size()), back));
  struct Row {
    const char* what;
    size_t at;
    Bytes bytes;
    bool padded;  // a full receive buffer behind the message
  };
  // Byte 60 holds the bit count and byte 62 the input size. Seventeen bits need a third byte that
  // the 65-byte message lacks. The 4096-bit row needs 575 bytes and has 1200, so the length cannot
  // be the reason: the count itself is over the limit of 4095. Size 31 is likewise one above the
  // 30 accepted earlier.
  const Row rows[] = {
      {"bits claimed past the datagram", 60, {17, 0}, false},
      {"4096 bits", 60, {0x00, 0x10}, true},
      {"65535 bits", 60, {0xFF, 0xFF}, true},
      {"input size 0 with bits", 62, {0}, true},
      {"input size 31", 62, {31}, true},
  };
  for (const Row& row : rows) {
    Bytes bad = good;
    if (row.padded) bad.resize(1200, 0);
    std::copy(row.bytes.begin(), row.bytes.end(), bad.begin() + long(row.at));
    EXPECT_FALSE(UdpMsg::Read(bad.data(), int(bad.size()), back)) << row.what;
  }
  // No bits: the size byte means nothing (an empty message sends 0).
  UdpMsg empty(UdpMsg::Input);
  // 99 would be refused if there were any bits; the size is only checked when the bit count is not
  // 0.
  empty.input.input_size = 99;
  const Bytes emptyBytes = Written(empty);
  EXPECT_TRUE(UdpMsg::Read(emptyBytes.data(), int(emptyBytes.size()), back));
}

TEST(UdpMsg, OtherTypesReadTheHeaderOnly) {
  for (uint8_t type : {uint8_t(0), uint8_t(8), uint8_t(255)}) {
    // These twelve bytes are a bare header with the type at index 9. Types 0, 8 and 255 lie
    // outside the known 1 to 7, yet the read succeeds, so a true result does not mean that the
    // type is known.
    Bytes bytes = {1, 0, 0, 0, 2, 0x34, 0x12, 5, 0, type, 1, 0};
    UdpMsg back;
    ASSERT_TRUE(UdpMsg::Read(bytes.data(), int(bytes.size()), back)) << int(type);
    EXPECT_EQ(back.hdr.type, type);
    EXPECT_EQ(back.hdr.magic, 0x1234);
    EXPECT_EQ(back.hdr.sequence, 5);
    // Unknown types have no name, so a caller must check for null before it prints the result.
    EXPECT_EQ(UdpMsgTypeName(type), nullptr);
  }
  EXPECT_STREQ(UdpMsgTypeName(UdpMsg::Input), "game-compressed-input");
  EXPECT_STREQ(UdpMsgTypeName(UdpMsg::QualityReport), "quality report");
}

}  // namespace

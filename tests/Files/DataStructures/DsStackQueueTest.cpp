// Stacks, queues and priority queues: their exact storage (growth by 16, the
// queue's head compaction, the priority queue's slot order), copies, the
// collector proxy, and their text records.
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Files/DataStructures/DsGCProxy.h"
#include "Files/DataStructures/DsPriority.h"
#include "Files/DataStructures/DsQueue.h"
#include "Files/DataStructures/DsStack.h"
#include "tests/Files/DataStructures/DsTestSupport.h"

namespace {

using StructureTest = DsTest;

// Dequeues one value as the built-ins do: moved out, the slot left 0.
double TakeNumber(CDS_Queue& queue) {
  // The slot is read through the pointer after Dequeue returns, so the value must still be there
  // even when that call compacted the queue. An empty queue gives -1, which cannot be mistaken for
  // a value because these tests enqueue no negative numbers.
  RValue* slot = queue.Dequeue();
  if (slot == nullptr) return -1;
  const double number = slot->val;
  RValue_SetReal(slot, 0.0);
  return number;
}

// The range is half open: 0 to 20 enqueues the twenty values 0 .. 19, so in a fresh queue each
// value equals its slot index.
void EnqueueNumbers(CDS_Queue& queue, int from, int to) {
  for (int i = from; i < to; ++i) {
    const QJRValue value(static_cast<double>(i));
    queue.Enqueue(&value);
  }
}

// A dequeue compacts when the head it starts from is at least 16 and at least half the tail. With
// 20 values, old head 15 passes only the second test. Old head 16 passes both, and the 20 - 17 = 3
// values left move to slots 0 .. 2.
TEST_F(StructureTest, QueueCompactsOnceTheHeadPassesHalf) {
  CDS_Queue queue;
  EnqueueNumbers(queue, 0, 20);
  EXPECT_EQ(queue.Capacity(), 32);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(TakeNumber(queue), i);
  EXPECT_EQ(queue.HeadIndex(), 16) << "old head 15: no compaction yet";
  EXPECT_EQ(TakeNumber(queue), 16) << "the 17th dequeue still returns its value";
  EXPECT_EQ(queue.HeadIndex(), 0);
  EXPECT_EQ(queue.TailIndex(), 3);
  for (int i = 17; i < 20; ++i) EXPECT_EQ(TakeNumber(queue), i);
  EXPECT_TRUE(queue.Empty());

  CDS_Queue hundred;
  EnqueueNumbers(hundred, 0, 100);
  int compactedAt = -1;
  for (int i = 0; i < 60 && compactedAt < 0; ++i) {
    // The head is noted before the dequeue because compaction resets it to 0. Without compaction
    // each dequeue leaves the head at 1 or more, so a 0 afterwards marks the compacting call. The
    // limit of 60 ends the loop if none comes.
    const int head = hundred.HeadIndex();
    EXPECT_EQ(TakeNumber(hundred), i);
    if (hundred.HeadIndex() == 0) compactedAt = head;
  }
  // Half of 100 is 50, so the dequeue starting at head 50 compacts. It takes value 50 and leaves
  // 100 - 51 = 49 values, 51 .. 99.
  EXPECT_EQ(compactedAt, 50);
  EXPECT_EQ(hundred.TailIndex(), 49);
  EXPECT_EQ(hundred.Head()->val, 51);
  EXPECT_EQ(hundred.Tail()->val, 99);
}

// The slots a compaction vacates hold the number 0 in everything that shows
// them: the text form, a copy, and the slots themselves, also after the
// queue has grown past them again or been compacted a second time.
TEST_F(StructureTest, SlotsACompactionVacatesReadAsZeroWhereverTheyAreSeen) {
  // The record holds the tail before the head, then the slot count, then every slot with its kind,
  // including those outside the live range. A stale value in a vacated slot therefore changes the
  // text.
  const auto expectedText = [](int tail, int head, const std::vector<double>& slots) {
    HexRecord record;
    record.Int(203).Int(tail).Int(head).Int(static_cast<int>(slots.size()));
    for (double value : slots) record.Int(VALUE_REAL).Real(value);
    return record.Hex();
  };
  // Values start at 1 so that no live value looks like a vacated slot. The 51st dequeue starts at
  // head 50, half of tail 100, and compacts: 52 .. 100 end up in slots 0 .. 48. Each block below
  // calls this again because its own steps change the queue.
  const auto compacted = [] {
    auto queue = std::make_unique<CDS_Queue>();
    EnqueueNumbers(*queue, 1, 101);
    for (int i = 1; i <= 51; ++i) EXPECT_EQ(TakeNumber(*queue), i);
    EXPECT_EQ(queue->HeadIndex(), 0);
    EXPECT_EQ(queue->TailIndex(), 49);
    return queue;
  };
  // 100 values need seven growths of 16, and compaction keeps that capacity: 49 live slots and 63
  // zeros.
  std::vector<double> slots(112, 0.0);
  for (int i = 0; i < 49; ++i) slots[static_cast<size_t>(i)] = 52 + i;
  {
    SCOPED_TRACE("text form");
    EXPECT_EQ(TextOf(*compacted()), expectedText(49, 0, slots));
  }
  {
    SCOPED_TRACE("slots");
    const auto queue = compacted();
    for (int i = 49; i < queue->Capacity(); ++i) {
      EXPECT_EQ(queue->SlotAt(i).Kind(), VALUE_REAL) << i;
      EXPECT_EQ(queue->SlotAt(i).val, 0.0) << i;
    }
  }
  {
    SCOPED_TRACE("a copy");
    const auto queue = compacted();
    CDS_Queue copy;
    copy.Assign(queue.get());
    EXPECT_EQ(TextOf(copy), expectedText(49, 0, slots));
  }
  {
    SCOPED_TRACE("grown into part of them, then compacted again");
    const auto queue = compacted();
    EnqueueNumbers(*queue, 101, 111);  // slots 49 .. 58
    // The tail is now 59, whose half rounds down to 29. The 30th dequeue starts at head 29, takes
    // 52 + 29 = 81 and leaves 59 - 30 = 29 values, 82 .. 110.
    for (int i = 52; i <= 81; ++i) EXPECT_EQ(TakeNumber(*queue), i);
    EXPECT_EQ(queue->HeadIndex(), 0) << "the head reached half of 59";
    EXPECT_EQ(queue->TailIndex(), 29);
    std::vector<double> again(112, 0.0);
    for (int i = 0; i < 29; ++i) again[static_cast<size_t>(i)] = 82 + i;
    EXPECT_EQ(TextOf(*queue), expectedText(29, 0, again));
  }
  {
    SCOPED_TRACE("then a text enqueued over them");
    const auto queue = compacted();
    const QJRValue text = Str("late");
    queue->Enqueue(&text);
    // The text sits in slot 49 and the tail is 50, so the 26th dequeue, from head 25, compacts.
    // The 24 values left put the text in slot 23, and its old slot must read as a number again.
    for (int i = 52; i <= 77; ++i) EXPECT_EQ(TakeNumber(*queue), i);
    EXPECT_EQ(queue->HeadIndex(), 0) << "the head reached half of 50";
    ASSERT_EQ(queue->TailIndex(), 24);
    EXPECT_EQ(queue->Tail()->Kind(), VALUE_STRING);
    for (int i = 24; i < queue->Capacity(); ++i) EXPECT_EQ(queue->SlotAt(i).Kind(), VALUE_REAL) << i;
    // One reference belongs to the local value and one to the queue: moving the text between slots
    // neither adds nor loses a reference.
    EXPECT_EQ(text.pRefString->m_refCount, 2);
  }
}

// The queue's storage written out as the plain algorithm keeps it: a slot
// array grown by 16, and compaction moving each live value to slot i and
// leaving 0 where it was.
struct PlainQueue {
  std::vector<double> slots;
  int head = 0, tail = 0;

  void Enqueue(double value) {
    // Only the tail decides growth; free slots below the head are not reused until compaction.
    // Since the tail equals the size when the array is full, the size rises by exactly 16, for
    // example from 32 to 48.
    if (tail >= static_cast<int>(slots.size())) slots.resize(static_cast<size_t>(tail) + 16, 0.0);
    slots[static_cast<size_t>(tail++)] = value;
  }
  // There is no check for an empty queue, so the caller must make sure that head is below tail.
  double Dequeue() {
    const int h = head++;
    // The second condition also protects the value being taken. It means tail is at most 2h + 1,
    // so at most h values stay live and they land in slots 0 .. h - 1, never in slot h. For the
    // same reason sources and targets do not overlap, and zeroing a source cannot erase a value
    // already moved.
    if (h >= 16 && h >= tail / 2) {
      const int live = tail - head;
      for (int i = 0; i < live; ++i) {
        slots[static_cast<size_t>(i)] = slots[static_cast<size_t>(head + i)];
        slots[static_cast<size_t>(head + i)] = 0;
      }
      tail = live;
      head = 0;
    }
    // The old index h is used because head may just have been reset to 0.
    const double value = slots[static_cast<size_t>(h)];
    slots[static_cast<size_t>(h)] = 0;
    return value;
  }
  std::string Text() const {
    HexRecord record;
    record.Int(203).Int(tail).Int(head).Int(static_cast<int>(slots.size()));
    for (double value : slots) record.Int(VALUE_REAL).Real(value);
    return record.Hex();
  }
};

// Long runs of enqueues and dequeues in bursts (a queue that fills and
// drains, one that stays short, one that creeps up), from an empty queue, a
// read record whose spare slots hold only 0, and a read record with other
// values below the head and past the tail (which compaction leaves where they
// are). After every burst the queue's text, a copy's text and every slot must
// be what the plain algorithm gives.
TEST_F(StructureTest, QueueStorageFollowsThePlainAlgorithmThroughLongRuns) {
  struct Start {
    const char* name;
    int head, tail, slots;
    double spare;  // the value of slots outside head .. tail - 1
  };
  const Start starts[] = {{"empty", 0, 0, 0, 0},
                          {"read, spare slots 0", 5, 20, 32, 0},
                          {"read, spare slots 7.5", 5, 20, 32, 7.5}};
  for (const Start& start : starts) {
    SCOPED_TRACE(start.name);
    PlainQueue plain;
    // All slots get the spare value first, then the live range is overwritten, so the slots on
    // both sides of it keep the spare value.
    plain.slots.assign(static_cast<size_t>(start.slots), start.spare);
    for (int i = start.head; i < start.tail; ++i) plain.slots[static_cast<size_t>(i)] = 1000 + i;
    plain.head = start.head;
    plain.tail = start.tail;
    CDS_Queue queue;
    // The queue is loaded from the plain queue's own text, so both start with the same indices,
    // slot count and spare values.
    ASSERT_TRUE(queue.ReadFromString(plain.Text().c_str(), false));
    // The seed is fixed and the raw generator output is used, so every run goes through the same
    // bursts.
    std::mt19937 random(7);
    double next = 0;
    for (int burst = 0; burst < 300; ++burst) {
      const int shape = burst % 3;
      // The first burst drains what was read, compacting with spare slots
      // still as read.
      const int enqueues = burst == 0 ? 0 : static_cast<int>(random() % (shape == 0 ? 200 : 20));
      // For the read records this asks for 20 dequeues although only 15 values are live; the loop
      // below stops when the queue is empty. The dequeue from head 16 moves slots 17 .. 19 to 0 ..
      // 2, while slots 3, 4 and 20 .. 31 keep the spare value.
      const int dequeues = burst == 0 ? start.tail : static_cast<int>(random() % (shape == 2 ? 18 : 200));
      for (int i = 0; i < enqueues; ++i, ++next) {
        const QJRValue value(next);
        queue.Enqueue(&value);
        plain.Enqueue(next);
      }
      for (int i = 0; i < dequeues && plain.head < plain.tail; ++i)
        ASSERT_EQ(TakeNumber(queue), plain.Dequeue());
      ASSERT_EQ(queue.HeadIndex(), plain.head) << "burst " << burst;
      ASSERT_EQ(queue.TailIndex(), plain.tail) << "burst " << burst;
      // This must hold before the slots are compared, since the loop below uses the queue's
      // capacity to index the plain array.
      ASSERT_EQ(queue.Capacity(), static_cast<int>(plain.slots.size())) << "burst " << burst;
      for (int i = 0; i < queue.Capacity(); ++i)
        ASSERT_EQ(queue.SlotAt(i).val, plain.slots[static_cast<size_t>(i)])
            << "burst " << burst << " slot " << i;
      // The texts are compared every tenth burst. Ten is not a multiple of three, so these checks
      // fall on all three shapes in turn.
      if (burst % 10 == 0) {
        ASSERT_EQ(TextOf(queue), plain.Text()) << "burst " << burst;
        CDS_Queue copy;
        copy.Assign(&queue);
        ASSERT_EQ(TextOf(copy), plain.Text()) << "burst " << burst;
      }
    }
  }
}

// Clear gives up the storage as well as the values: capacity goes from 48 to 0, and the next
// enqueue starts again with 16 slots.
TEST_F(StructureTest, ClearedQueueGrowsAgainBySixteen) {
  CDS_Queue queue;
  EnqueueNumbers(queue, 0, 40);
  queue.Clear();
  EXPECT_EQ(queue.Capacity(), 0);
  EXPECT_EQ(queue.Head(), nullptr);
  EnqueueNumbers(queue, 0, 1);
  EXPECT_EQ(queue.Capacity(), 16);
  for (int i = 1; i < 16; ++i) EXPECT_EQ(queue.SlotAt(i).Kind(), VALUE_REAL) << "new slots hold 0";
}

TEST_F(StructureTest, AssignedQueueWritesTheSameText) {
  CDS_Queue source;
  EnqueueNumbers(source, 0, 5);
  const QJRValue text = Str("t");
  source.Enqueue(&text);
  TakeNumber(source);
  TakeNumber(source);
  CDS_Queue copy;
  EnqueueNumbers(copy, 0, 40);  // larger storage than the source's: it shrinks
  // The copy keeps the source's layout, not just its live values: the head stays at 2, with the
  // two emptied slots still in front of it.
  copy.Assign(&source);
  EXPECT_EQ(copy.HeadIndex(), 2);
  EXPECT_EQ(copy.Capacity(), 16);
  EXPECT_EQ(TextOf(copy), TextOf(source));

  CDS_Queue read;
  ASSERT_TRUE(read.ReadFromString(TextOf(source).c_str(), false));
  EXPECT_EQ(read.HeadIndex(), 2);
  EXPECT_EQ(read.TailIndex(), 6);
  EXPECT_EQ(read.Capacity(), 16);
  EXPECT_EQ(TextOf(read), TextOf(source));
  EXPECT_EQ(TakeNumber(read), 2);
}

// A queue record whose indices do not lie inside its slots is refused: later
// dequeues would index outside the storage.
TEST_F(StructureTest, QueueRecordsOutsideTheirSlotsAreRefused) {
  struct Case {
    const char* name;
    int tail, head, slots;
    bool accepted;
  };
  const Case cases[] = {
      {"consistent", 2, 1, 3, true},      {"empty", 0, 0, 0, true},
      {"head past tail", 1, 2, 3, false}, {"tail past slots", 4, 0, 3, false},
      {"negative head", 1, -1, 3, false}, {"slots beyond the bytes", 0, 0, 1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HexRecord record;
    record.Int(203).Int(c.tail).Int(c.head).Int(c.slots);
    // At most three slots are written, whatever count the record declares, so the case with 1000
    // slots runs out of data.
    for (int i = 0; i < c.slots && i < 3; ++i) record.Int(0).Real(i);
    CDS_Queue queue;
    // One known value is put in first, so that a refused record can be seen to leave the queue as
    // it was.
    EnqueueNumbers(queue, 7, 8);
    EXPECT_EQ(queue.ReadFromString(record.Hex().c_str(), false), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(queue.Size(), 1) << "left untouched";
      EXPECT_EQ(queue.Head()->val, 7);
    } else {
      EXPECT_EQ(queue.Size(), c.tail - c.head);
      EXPECT_EQ(queue.Capacity(), c.slots);
    }
  }
}

// A queue that never held a text skips releasing its slots; every way a
// text gets in must still see it released when compaction or the end of the
// queue drops it.
TEST_F(StructureTest, TextsAQueueHoldsAreReleasedHoweverTheyCameIn) {
  // This local value holds one reference throughout, which keeps the record readable after each
  // queue is gone. Every count below is therefore one more than the queues hold.
  const QJRValue text = Str("held");
  RefString* record = text.pRefString;
  ASSERT_EQ(record->m_refCount, 1);
  {
    SCOPED_TRACE("enqueued, then the queue ends");
    auto queue = std::make_unique<CDS_Queue>();
    EnqueueNumbers(*queue, 0, 3);
    queue->Enqueue(&text);
    EXPECT_EQ(record->m_refCount, 2);
    queue.reset();
    EXPECT_EQ(record->m_refCount, 1);
  }
  {
    SCOPED_TRACE("copied into a queue of numbers, then the copy ends");
    CDS_Queue source;
    source.Enqueue(&text);
    auto copy = std::make_unique<CDS_Queue>();
    EnqueueNumbers(*copy, 0, 3);
    copy->Assign(&source);
    EXPECT_EQ(record->m_refCount, 3);
    copy.reset();
    EXPECT_EQ(record->m_refCount, 2);
  }
  EXPECT_EQ(record->m_refCount, 1);
  {
    SCOPED_TRACE("read from a record with a text before the head, then compacted");
    HexRecord hex;
    // Tail 20 and head 16 make the very first dequeue compact. The values 17 .. 19 move to slots 0
    // .. 2, so the text in slot 0 is overwritten although it was never dequeued.
    hex.Int(203).Int(20).Int(16).Int(20).Int(1).Text("before the head");
    for (int i = 1; i < 20; ++i) hex.Int(0).Real(i);
    CDS_Queue queue;
    ASSERT_TRUE(queue.ReadFromString(hex.Hex().c_str(), false));
    ASSERT_EQ(queue.SlotAt(0).Kind(), VALUE_STRING);
    RefString* read = queue.SlotAt(0).pRefString;
    read->inc();  // kept alive to see the queue's count go
    EXPECT_EQ(TakeNumber(queue), 16);
    EXPECT_EQ(queue.HeadIndex(), 0) << "the dequeue compacted";
    EXPECT_EQ(read->m_refCount, 1) << "compaction released the text it moved over";
    read->dec();
  }
}

TEST_F(StructureTest, StackStorageAndProxy) {
  CDS_Stack stack;
  for (int i = 0; i < 17; ++i) {
    const QJRValue value(static_cast<double>(i));
    stack.Push(&value);
  }
  EXPECT_EQ(stack.Capacity(), 32);
  // Popping to empty keeps the 32 slots, unlike Clear further down, which returns the capacity to
  // 0.
  while (stack.Pop() != nullptr) {
  }
  for (int i = 0; i < 17; ++i) {
    const QJRValue value(1.0);
    stack.Push(&value);
  }
  EXPECT_EQ(stack.Capacity(), 32) << "popped slots are reused";
  EXPECT_EQ(stack.Proxy(), nullptr);

  const RValue structValue = ObjectValue(NewStruct());
  stack.Push(&structValue);
  // The proxy appears only once a struct is pushed; numbers alone made none. The pointer is kept
  // because Clear makes the stack forget its proxy, and the detached kind can then only be read
  // through it.
  DS_GCProxy* proxy = stack.Proxy();
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->m_dsKind, DS_KIND_STACK);
  stack.Clear();
  EXPECT_EQ(stack.Proxy(), nullptr);
  EXPECT_EQ(proxy->m_dsKind, DS_KIND_DETACHED);
  EXPECT_EQ(stack.Capacity(), 0);
  const QJRValue number(3.0);
  stack.Push(&number);
  EXPECT_EQ(stack.Proxy(), nullptr) << "a number after the clear makes none";
}

TEST_F(StructureTest, StackTextAndCopy) {
  CDS_Stack stack;
  const QJRValue values[] = {QJRValue(1.0), Str("two"), ArrayOf({QJRValue(3.0)})};
  for (const QJRValue& value : values) stack.Push(&value);
  const std::string text = TextOf(stack);
  EXPECT_EQ(text.substr(0, 16), HexRecord().Int(103).Int(3).Hex());
  CDS_Stack read;
  ASSERT_TRUE(read.ReadFromString(text.c_str(), false));
  EXPECT_EQ(read.Size(), 3);
  // Reading allocates exactly the three slots the record names, whereas the assigned copy below
  // has 16, like its source.
  EXPECT_EQ(read.Capacity(), 3);
  EXPECT_EQ(Shown(*read.Top()), TextForm(values[2]));
  EXPECT_NE(read.Proxy(), nullptr);
  // 203 opens a queue record, so the stack refuses it and keeps its three values.
  EXPECT_FALSE(read.ReadFromString(HexRecord().Int(203).Int(0).Hex().c_str(), false));
  EXPECT_EQ(read.Size(), 3);

  CDS_Stack copy;
  copy.Assign(&stack);
  EXPECT_EQ(copy.Capacity(), 16);
  EXPECT_NE(copy.Proxy(), nullptr);
  EXPECT_EQ(TextOf(copy), text);
}

// Lists entries by slot as "value:priority", which makes visible where a deletion moves the
// others.
std::vector<std::string> Entries(const CDS_Priority& queue) {
  std::vector<std::string> shown;
  for (int i = 0; i < queue.Size(); ++i)
    shown.push_back(Shown(queue.ValueAt(i)) + ":" + Shown(queue.PriorityAt(i)));
  return shown;
}

// y and z share the lowest priority, and y goes first because it is in the lower slot.
TEST_F(StructureTest, PriorityTiesFollowSlotOrder) {
  CDS_Priority queue;
  const QJRValue x = Str("x"), y = Str("y"), z = Str("z");
  const QJRValue three(3.0), one(1.0);
  queue.Add(&x, &three);
  queue.Add(&y, &one);
  queue.Add(&z, &one);
  QJRValue out;
  queue.DeleteMin(&out);
  EXPECT_EQ(Shown(out), "y");
  EXPECT_EQ(Entries(queue), (std::vector<std::string>{"x:3", "z:1"})) << "z moved into slot 1";
  EXPECT_EQ(Shown(*queue.FindMax()), "x");
  EXPECT_EQ(Shown(*queue.FindMin()), "z");

  CDS_Priority empty;
  QJRValue nothing;
  // Deleting from an empty queue still writes the result, as the number 0, while the Find calls
  // answer with a null pointer.
  empty.DeleteMax(&nothing);
  EXPECT_EQ(nothing.Kind(), VALUE_REAL);
  EXPECT_EQ(nothing.val, 0.0);
  EXPECT_EQ(empty.FindMin(), nullptr);
}

TEST_F(StructureTest, PriorityChangeFindAndDelete) {
  CDS_Priority queue;
  const QJRValue a = Str("a"), b = Str("b");
  const QJRValue p1(1.0), p2(2.0), p9(9.0);
  queue.Add(&a, &p1);
  queue.Add(&b, &p2);
  queue.Add(&a, &p2);
  queue.Change(&a, &p9);
  EXPECT_EQ(Entries(queue), (std::vector<std::string>{"a:9", "b:2", "a:2"})) << "only the first equal value";
  EXPECT_EQ(queue.Find(&a)->val, 9);
  const QJRValue missing = Str("c");
  EXPECT_EQ(queue.Find(&missing), nullptr);
  queue.Change(&missing, &p1);
  queue.Delete(&missing);
  // The first "a", in slot 0, is removed and the last entry takes its place, giving a:2, b:2.
  // Shifting the rest down would give b:2, a:2. The two calls with the missing value before it
  // changed nothing.
  queue.Delete(&a);
  EXPECT_EQ(Entries(queue), (std::vector<std::string>{"a:2", "b:2"}));

  CDS_Priority strings;
  const QJRValue ten = Str("10"), nine = Str("9");
  strings.Add(&nine, &nine);
  strings.Add(&ten, &ten);
  // As text "10" comes before "9" because '1' is the smaller byte; as numbers the answers would be
  // reversed.
  EXPECT_EQ(Shown(*strings.FindMin()), "10") << "text priorities compare by bytes";
  EXPECT_EQ(Shown(*strings.FindMax()), "9");
}

TEST_F(StructureTest, PriorityTextKeepsEntryOrder) {
  CDS_Priority queue;
  const QJRValue v1 = Str("first"), v2(2.0), v3 = Str("third");
  const QJRValue p1(5.0), p2 = Str("p"), p3(5.0);
  queue.Add(&v1, &p1);
  queue.Add(&v2, &p2);
  queue.Add(&v3, &p3);
  const std::string text = TextOf(queue);
  EXPECT_EQ(text.substr(0, 16), HexRecord().Int(503).Int(3).Hex());
  // The first 16 characters hold the record kind and the count. The next 24 are one number entry:
  // 8 for its kind and 16 for its value.
  EXPECT_EQ(text.substr(16, 24), HexRecord().Int(0).Real(5).Hex()) << "priorities first";
  CDS_Priority read;
  ASSERT_TRUE(read.ReadFromString(text.c_str(), false));
  EXPECT_EQ(Entries(read), Entries(queue));
  EXPECT_EQ(read.Capacity(), 3);

  CDS_Priority copy;
  copy.Assign(&queue);
  EXPECT_EQ(Entries(copy), Entries(queue));
  EXPECT_EQ(TextOf(copy), text);
  // The record promises 100 entries but holds none, so it is refused and the three entries read
  // earlier stay.
  EXPECT_FALSE(read.ReadFromString(HexRecord().Int(503).Int(100).Hex().c_str(), false));
  EXPECT_EQ(read.Size(), 3);
}

}  // namespace

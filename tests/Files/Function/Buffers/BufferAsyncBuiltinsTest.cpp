// Asynchronous buffer saves and loads through the built-ins, delivered by
// the real asynchronous pass: folders, snapshots, groups, buffer references,
// every error text, the group options and the callback form the archive
// code uses.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/AsyncEvent/AsyncPost.h"
#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/BufferAsync/AsyncSaveLoad.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/DataStructures/DsService.h"
#include "Files/IO/WhiteList.h"
#include "tests/Files/Function/Buffers/BufferTestSupport.h"
#include "tests/Files/Function/Common/EventMapSupport.h"

namespace {

using V = QJRValue;

// One row per delivered event. The numbers are copied out of the event map while the event runs,
// so a test can still check them after RunAsyncPhase has returned.
struct Delivered {
  int subtype;
  double id, status, error;
};
// Rows stand in delivery order, which lets a test pick out its first or second request by index.
// SetUp empties the list, because it outlives a single test.
std::vector<Delivered> s_delivered;

// A plain function with a file-level list behind it, so RunAsyncPhase can hand it to
// AsyncQueue_Deliver without captured state. It reads g_HTTP_AsyncLoad, so it is only meaningful
// while an event is being delivered.
void RecordEvent(int subtype) {
  s_delivered.push_back({subtype, EventMapNumber(g_HTTP_AsyncLoad, "id"),
                         EventMapNumber(g_HTTP_AsyncLoad, "status"),
                         EventMapNumber(g_HTTP_AsyncLoad, "error")});
}

// Requests, data structures, group state and the save whitelist are globals, so the fixture resets
// them around each test. Files live under root_, with the save area in its "save" folder.
class BufferAsync : public BufferBuiltins {
 protected:
  void SetUp() override {
    BufferBuiltins::SetUp();
    // Requests left queued go before the data structures are rebuilt, so the queue is empty when
    // the fresh maps come in.
    HttpRequests_Clear(true);
    DataStructures_Reset();
    DataStructures_Init();
    BufferAsync_Reset();
    s_delivered.clear();
  }
  void TearDown() override {
    // Teardown drops open groups and pending entries first, then queued requests, then the maps.
    // The base fixture goes last because it was set up first.
    BufferAsync_Reset();
    HttpRequests_Clear(true);
    DataStructures_Reset();
    // The option test passes a folder option, and whitelist entries would otherwise carry over
    // into the next test.
    g_pSaveWhitelist->Clear();
    BufferBuiltins::TearDown();
  }

  // The asynchronous phase of one step.
  static void RunAsyncPhase() { AsyncQueue_Deliver(RecordEvent); }

  // A grow buffer whose used part is the bytes.
  static int BufferHolding(const std::string& bytes) {
    // The buffer starts at exactly the length of the bytes, so Write fills it without growing it.
    // Going through Write, not Data(), is what raises the used size, and a save with size -1
    // depends on that.
    const int handle = CreateBuffer(static_cast<int>(bytes.size()), eBuffer_Format_Grow, 1);
    GetIBuffer(handle)->Write(bytes.data(), 1, bytes.size());
    return handle;
  }
  std::string SavedFile(const std::string& name) const {
    std::ifstream file(root_ / "save" / name, std::ios::binary);
    // The marker keeps an absent file apart from an empty one, which would give "".
    if (!file) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  void PutSaveFile(const std::string& name, const std::string& bytes) {
    // An output stream does not create folders, so a name such as "default/ten.bin" needs its
    // parent made first. The temporary stream closes at the end of its statement, so the bytes are
    // on disk before the next built-in runs.
    std::filesystem::create_directories((root_ / "save" / name).parent_path());
    std::ofstream(root_ / "save" / name, std::ios::binary) << bytes;
  }
  // Outside a group this is the request's id. Inside an open group the call answers -1, since the
  // request does not exist until the group ends.
  static int Id(const QJRValue& result) { return static_cast<int>(result.val); }
};

TEST_F(BufferAsync, ASaveLandsInTheDefaultFolderAtTheNextPhase) {
  const int buffer = BufferHolding("0123456789abcdefghij");
  // Offset 0 with size -1 means the whole used part, here all 20 bytes. No group is open, so the
  // file goes to the "default" folder.
  const int id = Id(CallBuiltin("buffer_save_async", {Buf(buffer), V("a.bin"), V(0), V(-1)}));
  EXPECT_GE(id, 0);
  EXPECT_EQ(SavedFile("default/a.bin"), "<missing>");  // nothing before the phase
  RunAsyncPhase();
  EXPECT_EQ(SavedFile("default/a.bin"), "0123456789abcdefghij");
  ASSERT_EQ(s_delivered.size(), 1u);
  EXPECT_EQ(s_delivered[0].subtype, 72);
  // The id in the event map is the one the call returned, which is how a caller matches an event
  // to its request.
  EXPECT_EQ(s_delivered[0].id, id);
  EXPECT_EQ(s_delivered[0].status, 1);
  EXPECT_EQ(s_delivered[0].error, 0);
  EXPECT_EQ(g_pHttpHead, nullptr);  // delivered and deleted
}

TEST_F(BufferAsync, ASaveTakesItsBytesAtTheCall) {
  const int buffer = BufferHolding("0123456789abcdefghij");
  // The size is cut to what is there: from offset 5 of 20 used bytes, 100 becomes 15.
  CallBuiltin("buffer_save_async", {Buf(buffer), V("part.bin"), V(5), V(100)});
  // A negative offset counts as 0 here, not as a distance from the end, so two bytes from -3 are
  // "01".
  CallBuiltin("buffer_save_async", {Buf(buffer), V("mid.bin"), V(-3), V(2)});
  // Byte 6 lies inside the range of part.bin, yet the file still shows '6': the save copied its
  // bytes during the call and does not look at the buffer again.
  GetIBuffer(buffer)->Data()[6] = 'X';
  RunAsyncPhase();
  EXPECT_EQ(SavedFile("default/part.bin"), "56789abcdefghij");
  EXPECT_EQ(SavedFile("default/mid.bin"), "01");
}

TEST_F(BufferAsync, AGroupIsOneRequestInItsFolderWrittenNewestFirst) {
  const int buffer = BufferHolding("xy");
  CallBuiltin("buffer_async_group_begin", {V("g")});
  EXPECT_EQ(Id(CallBuiltin("buffer_save_async", {Buf(buffer), V("one.bin"), V(0), V(-1)})), -1);
  EXPECT_EQ(Id(CallBuiltin("buffer_save_async", {Buf(buffer), V("two.bin"), V(0), V(1)})), -1);
  // Saves inside a group only collect entries; nothing is queued until buffer_async_group_end.
  EXPECT_EQ(g_pHttpHead, nullptr);
  const int id = Id(CallBuiltin("buffer_async_group_end", {}));
  ASSERT_NE(g_pHttpHead, nullptr);
  EXPECT_EQ(g_pHttpHead->m_ID, id);
  // The queue holds the base type. The downcast is valid because the group's request is the only
  // one queued at this point.
  const auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(g_pHttpHead);
  ASSERT_NE(request->m_pEntries, nullptr);
  EXPECT_EQ(request->m_pEntries->m_FileName, "two.bin");  // the second call's file goes first
  EXPECT_TRUE(request->m_ByGroupEnd);
  EXPECT_FALSE(IsInBufferGroupOperation());
  RunAsyncPhase();
  EXPECT_EQ(SavedFile("g/one.bin"), "xy");
  EXPECT_EQ(SavedFile("g/two.bin"), "x");
  // Two files, one request, so one event reports for both.
  ASSERT_EQ(s_delivered.size(), 1u);
  EXPECT_EQ(s_delivered[0].id, id);

  // The empty group name is the save area's top level.
  CallBuiltin("buffer_async_group_begin", {V("")});
  // With the empty group name the file lands directly in the save folder and not in "default".
  CallBuiltin("buffer_save_async", {Buf(buffer), V("top.bin"), V(0), V(-1)});
  CallBuiltin("buffer_async_group_end", {});
  RunAsyncPhase();
  EXPECT_EQ(SavedFile("top.bin"), "xy");
}

TEST_F(BufferAsync, ARecordPostedBetweenTwoSavesTakesTheIdBetweenTheirs) {
  const int buffer = BufferHolding("z");
  const int first = Id(CallBuiltin("buffer_save_async", {Buf(buffer), V("1.bin"), V(0), V(-1)}));
  // Read before the post, this is the id the posted record will take. If the first save got n, the
  // record gets n + 1 and the second save n + 2, so all three draw on one counter.
  const int posted = HttpRequest_NextId();
  CreateAsynEventWithDSMap(CreateDsMap(0), 70);
  const int second = Id(CallBuiltin("buffer_save_async", {Buf(buffer), V("2.bin"), V(0), V(-1)}));
  EXPECT_EQ(posted, first + 1);
  EXPECT_EQ(second, first + 2);
  RunAsyncPhase();
  EXPECT_EQ(s_delivered.size(), 3u);
}

TEST_F(BufferAsync, LoadsFillFixedBuffersAndGrowGrowBuffers) {
  PutSaveFile("ten.bin", "0123456789");  // found by the bare-name fallback
  // Both buffers start at 4 bytes and the file has 10. The fixed one keeps the first 4, while the
  // grow one extends to take all 10.
  const int fixed = CreateBuffer(4, eBuffer_Format_Fixed, 1);
  const int grow = CreateBuffer(4, eBuffer_Format_Grow, 1);
  CallBuiltin("buffer_load_async", {Buf(fixed), V("ten.bin"), V(0), V(-1)});
  CallBuiltin("buffer_load_async", {Buf(grow), V("ten.bin"), V(0), V(-1)});
  RunAsyncPhase();
  EXPECT_EQ(Bytes(fixed), "0123");
  EXPECT_EQ(Bytes(grow), "0123456789");
  ASSERT_EQ(s_delivered.size(), 2u);
  EXPECT_EQ(s_delivered[1].status, 1);

  // The group folder's copy comes before the bare name.
  PutSaveFile("default/ten.bin", "ABCDEFGHIJ");
  // Offset and size apply to the buffer: the file's first three bytes, "ABC", replace bytes 2 to 4
  // and the rest of the earlier load stays.
  CallBuiltin("buffer_load_async", {Buf(grow), V("ten.bin"), V(2), V(3)});
  RunAsyncPhase();
  EXPECT_EQ(Bytes(grow), "01ABC56789");
}

TEST_F(BufferAsync, APendingLoadHoldsItsBufferUntilTheEvent) {
  PutSaveFile("ten.bin", "0123456789");
  const int buffer = CreateBuffer(4, eBuffer_Format_Grow, 1);
  CallBuiltin("buffer_load_async", {Buf(buffer), V("ten.bin"), V(0), V(-1)});
  // The queued load counts as one holder, which is the 1 in the message. Without that reference
  // the buffer could be freed before the load writes into it.
  EXPECT_EQ(ErrorOf([&] { CallBuiltin("buffer_delete", {Buf(buffer)}); }),
            "Cannot delete buffer, it's in use by 1 others");
  RunAsyncPhase();
  // Delivering the event gave the reference back, so the same delete now succeeds.
  EXPECT_EQ(ErrorOf([&] { CallBuiltin("buffer_delete", {Buf(buffer)}); }), "");
  EXPECT_EQ(GetIBuffer(buffer), nullptr);
}

TEST_F(BufferAsync, FailedFilesReportStatusZeroAndTouchNothing) {
  const int buffer = BufferHolding("keep");
  CallBuiltin("buffer_load_async", {Buf(buffer), V("missing.bin"), V(0), V(-1)});
  // A name leading out of the save area is a failed file, not a write elsewhere.
  CallBuiltin("buffer_save_async", {Buf(buffer), V("../../escape.bin"), V(0), V(-1)});
  RunAsyncPhase();
  // Each call made outside a group is its own request, so a failure still brings one event per
  // call.
  ASSERT_EQ(s_delivered.size(), 2u);
  EXPECT_EQ(s_delivered[0].status, 0);
  EXPECT_EQ(s_delivered[1].status, 0);
  EXPECT_EQ(Bytes(buffer), "keep");
  // Under save/default the name climbs to root_, and directly under save it climbs to the parent
  // of root_. Both places are checked.
  EXPECT_FALSE(std::filesystem::exists(root_ / "escape.bin"));
  EXPECT_FALSE(std::filesystem::exists(root_.parent_path() / "escape.bin"));
}

TEST_F(BufferAsync, ALoadGroupMayNotMixBundleAndSaveArea) {
  PutBundleFile("b.bin", "bundle");
  PutSaveFile("s.bin", "saved");
  const int buffer = CreateBuffer(4, eBuffer_Format_Grow, 1);
  CallBuiltin("buffer_async_group_begin", {V("")});
  CallBuiltin("buffer_load_async", {Buf(buffer), V("s.bin"), V(0), V(-1)});
  CallBuiltin("buffer_load_async", {Buf(buffer), V("b.bin"), V(0), V(-1)});
  // The load calls themselves succeed. Mixing is only detected at the group's end, when each entry
  // is looked up: here 1 of 2 files is in the bundle.
  EXPECT_EQ(ErrorOf([&] { CallBuiltin("buffer_async_group_end", {}); }),
            "Do not mix buffer loads from bundle and savedata in one group.");
  EXPECT_NE(console_.text.find("LOAD: checking file b.bin\n"), std::string::npos) << console_.text;
  EXPECT_NE(console_.text.find("LOAD: numFiles 2, numBundleFiles 1\n"), std::string::npos) << console_.text;
  EXPECT_EQ(g_pHttpHead, nullptr);
  // The refused entries gave their references back; the group stays open.
  EXPECT_EQ(GetIBuffer(buffer)->m_RefCount, 0);
  EXPECT_TRUE(IsInBufferGroupOperation());
  // The refused entries are gone but the group is still open, so a second end complains of an
  // empty group and not of a missing begin.
  EXPECT_EQ(ErrorOf([&] { CallBuiltin("buffer_async_group_end", {}); }), "no content in group to save");
}

TEST_F(BufferAsync, EveryErrorRaisesItsText) {
  const int buffer = BufferHolding("ab");
  const int freed = BufferHolding("c");
  // Freed second, this buffer had handle 1, which is the number in the "Illegal Buffer Index 1"
  // texts.
  FreeIBuffer(freed);
  struct Case {
    // Calls that bring about the state the failing call needs, such as an open group that already
    // holds a save.
    std::vector<std::pair<const char*, std::vector<QJRValue>>> before;
    const char* name;
    std::vector<QJRValue> arguments;
    const char* error;
  };
  const std::vector<Case> cases = {
      {{}, "buffer_save_async", {Buf(freed), V("f"), V(0), V(-1)}, "Illegal Buffer Index 1"},
      {{}, "buffer_load_async", {Buf(freed), V("f"), V(0), V(-1)}, "Illegal Buffer Index 1"},
      {{{"buffer_async_group_begin", {V("g")}}, {"buffer_save_async", {Buf(buffer), V("f"), V(0), V(-1)}}},
       "buffer_load_async",
       {Buf(buffer), V("f"), V(0), V(-1)},
       "mixing async save and loads in the same group"},
      {{{"buffer_async_group_begin", {V("g")}}, {"buffer_load_async", {Buf(buffer), V("f"), V(0), V(-1)}}},
       "buffer_save_async",
       {Buf(buffer), V("f"), V(0), V(-1)},
       "mixing async save and loads in the same group"},
      {{{"buffer_async_group_begin", {V("g")}}},
       "buffer_async_group_begin",
       {V("h")},
       "only one buffer group at a time"},
      {{},
       "buffer_async_group_begin",
       {V("a b")},
       "Group name should not contain whitespace or slash characters."},
      {{},
       "buffer_async_group_begin",
       {V("a/b")},
       "Group name should not contain whitespace or slash characters."},
      {{},
       "buffer_async_group_begin",
       {V("a\\b")},
       "Group name should not contain whitespace or slash characters."},
      {{}, "buffer_async_group_end", {}, "no matching buffer_group_begin"},
      {{{"buffer_async_group_begin", {V("g")}}}, "buffer_async_group_end", {}, "no content in group to save"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " -> " + c.error);
    // Several cases leave a group open. Without this reset the next buffer_async_group_begin would
    // fail with "only one buffer group at a time".
    BufferAsync_Reset();
    for (const auto& [name, arguments] : c.before) CallBuiltin(name, arguments);
    QJRValue result;
    EXPECT_EQ(ErrorOf([&] { result = CallBuiltin(c.name, c.arguments); }), c.error);
  }
  BufferAsync_Reset();
  EXPECT_EQ(GetIBuffer(buffer)->m_RefCount, 0);  // pending loads dropped with their references
}

TEST_F(BufferAsync, GroupOptionsAnswerAndStore) {
  struct Case {
    const char* option;
    QJRValue value;
    // An answer of 0 does not mean the option was refused: "accountindex" answers 0 and still
    // stores 5. Only the console line tells an unknown option apart.
    double answer;
  };
  const std::vector<Case> cases = {
      {"showdialog", V(0.0), 1},   {"subtitle", V("sub"), 1},   {"ps4_titleid", V("t"), 1},
      {"saveslotsize", V(0.0), 0}, {"accountindex", V(5.0), 0}, {"ps5_nospace_dialog", V(0.0), 0},
      {"temprloc", V(""), 0},      {"mystery", V(1.0), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    EXPECT_EQ(CallBuiltin("buffer_async_group_option", {V(c.option), c.value}).val, c.answer);
  }
  EXPECT_FALSE(g_ShowSaveDialogs);
  EXPECT_EQ(g_SaveSubTitle, "sub");
  EXPECT_EQ(g_PS4_TitleId, "t");
  EXPECT_EQ(g_SaveSlotSize, 0);
  EXPECT_FALSE(g_PS5NoSpaceDialog);
  EXPECT_EQ(g_AccountId, 5);
  EXPECT_EQ(console_.text, "unknown option mystery passed to F_BUFFER_Async_Group_Option\n");
  // An empty folder admits nothing.
  EXPECT_FALSE(IsDirectoryInWhitelist(g_pSaveWhitelist, "/"));
  EXPECT_FALSE(IsFilenameInWhiteList(g_pSaveWhitelist, (root_ / "elsewhere.bin").c_str()));

  const int buffer = BufferHolding("q");
  CallBuiltin("buffer_async_group_begin", {V("g")});
  // The group needs an entry, because ending an empty one raises an error.
  CallBuiltin("buffer_save_async", {Buf(buffer), V("f"), V(0), V(-1)});
  CallBuiltin("buffer_async_group_end", {});
  EXPECT_EQ(g_AccountId, -1);  // every group end sets it back
}

TEST_F(BufferAsync, ACallerCallbackSeesItsRequestAndUserData) {
  struct Seen {
    int calls = 0;
    long callerValue = 0;
    void* userData = nullptr;
    // Starts at -1 so that a callback that never ran differs from one that saw a failure, 0.
    int success = -1;
  };
  // Static, so the lambda below can reach it without a capture and still convert to a plain
  // function pointer. It is cleared on the next line because it keeps its values between runs of
  // the test.
  static Seen seen;
  seen = Seen{};
  const auto callback = [](HTTP_REQ_CONTEXT* context, void* userData, int* mapIndex) {
    auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(context);
    ++seen.calls;
    // The caller value (42 here) belongs to the file entry, while the user data pointer is handed
    // over as the callback's own argument.
    seen.callerValue = request->m_pEntries->m_CallerValue;
    seen.userData = userData;
    seen.success = request->m_Success;
    *mapIndex = CreateDsMap(1, "id", double(context->m_ID), nullptr);
    // The returned number becomes the event's subtype, and the map stored through mapIndex becomes
    // the event's map.
    return 75;
  };
  const int buffer = BufferHolding("abc");
  int marker = 0;
  // The last argument names the folder, so the file lands in "arch" with no group opened.
  const int id = BufferSaveAsync(buffer, "zip.bin", 0, -1, callback, 42, &marker, false, "arch");
  EXPECT_GE(id, 0);
  RunAsyncPhase();
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.callerValue, 42);
  EXPECT_EQ(seen.userData, &marker);
  EXPECT_EQ(seen.success, 1);
  EXPECT_EQ(SavedFile("arch/zip.bin"), "abc");
  ASSERT_EQ(s_delivered.size(), 1u);
  EXPECT_EQ(s_delivered[0].subtype, 75);

  // A load with its own callback gives its references back itself: none are
  // given back for it.
  const int target = CreateBuffer(1, eBuffer_Format_Grow, 1);
  BufferLoadAsync(target, "zip.bin", 0, -1, callback, 7, nullptr, false, "arch");
  RunAsyncPhase();
  EXPECT_EQ(Bytes(target), "abc");
  EXPECT_EQ(GetIBuffer(target)->m_RefCount, 1);
}

}  // namespace

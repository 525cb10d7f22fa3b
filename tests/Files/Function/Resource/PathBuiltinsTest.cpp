// The path built-ins: point and position queries with their fallbacks, the
// strict read (a deleted slot finds no path; past the table is an error),
// and the table operations' results and errors.
#include <cmath>

#include "Files/Path/Path.h"
#include "tests/Files/Function/Resource/ResourceTestSupport.h"

namespace {

// Checks the path built-ins by calling them with references or plain numbers and comparing either
// the answer or the CPath behind the index. ThreePoints supplies the usual starting path, and
// since the table starts empty for each test, the first one gets index 0. Deleted slots stay in
// the table, which is what separates a missing path from an index that is out of range.
class PathBuiltins : public ResourceTest {
 protected:
  // An open straight path through (0, 0), (10, 0) and (10, 20), speeds 1, 2, 3.
  int ThreePoints() {
    const int index = Path_Add();
    CPath* path = Path_Data(index);
    // Left open, the path has two segments and no way back to the start.
    path->SetClosed(false);
    path->AddPoint(0, 0, 1);
    path->AddPoint(10, 0, 2);
    path->AddPoint(10, 20, 3);
    return index;
  }
};

TEST_F(PathBuiltins, QueriesAnswerFromThePathAndFallBackForMissingPoints) {
  const int p = ThreePoints();
  const RValue ref = Ref(REFTYPE_PATH, p);
  EXPECT_EQ(Call("path_get_number", {ref}).val, 3);
  // The segments measure 10 and 20, so the length is 30.
  EXPECT_EQ(Call("path_get_length", {ref}).val, 30);
  EXPECT_EQ(Call("path_get_point_x", {ref, Number(1)}).val, 10);
  EXPECT_EQ(Call("path_get_point_speed", {ref, Number(2)}).val, 3);
  // A point index past the end falls back to 0 for a coordinate but to 1 for the speed.
  EXPECT_EQ(Call("path_get_point_x", {ref, Number(99)}).val, 0);
  EXPECT_EQ(Call("path_get_point_speed", {ref, Number(99)}).val, 1);
  // Position 1 is the end of the path, here the last point (10, 20).
  EXPECT_EQ(Call("path_get_x", {Number(p), Number(1)}).val, 10);
  EXPECT_EQ(Call("path_get_y", {Number(p), Number(1)}).val, 20);
  EXPECT_EQ(Call("path_get_closed", {ref}).val, 0);
  EXPECT_EQ(String("path_get_name", {double(p)}), "__newpath0");
  Call("path_set_closed", {ref, BoolValue(1)});
  EXPECT_EQ(Call("path_get_closed", {ref}).val, 1);
  // Closing adds the segment from (10, 20) back to (0, 0), which is sqrt(10 * 10 + 20 * 20) =
  // sqrt(500) long, so the length must follow the closed flag.
  EXPECT_FLOAT_EQ(Call("path_get_length", {ref}).val, 30 + std::sqrt(500.0));
}

TEST_F(PathBuiltins, ADeletedSlotFindsNoPathAndPastTheTableIsAnError) {
  // Takes index 0, so the deleted path is index 1 and the table has two slots, the "max is 2" in
  // the message below.
  ThreePoints();
  const int gone = ThreePoints();
  Path_Delete(gone);
  struct Case {
    const char* name;
    // The quiet answer for a deleted slot: path_get_closed gives 0, the others -1.
    double missing;
  } cases[] = {{"path_get_length", -1},
               {"path_get_kind", -1},
               {"path_get_closed", 0},
               {"path_get_precision", -1},
               {"path_get_number", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Real(c.name, {double(gone)}), c.missing);
    EXPECT_EQ(ErrorOf([&] { Real(c.name, {5}); }),
              std::string(c.name) + " argument 1 invalid reference to (path) - requested 5 max is 2");
  }
  // A missing path gives -1, unlike a missing point of a live path, which gives 0.
  EXPECT_EQ(Call("path_get_point_x", {Number(gone), Number(0)}).val, -1);
  EXPECT_EQ(String("path_get_name", {double(gone)}), "<undefined>");
  EXPECT_EQ(String("path_get_name", {99}), "<undefined>");          // no range check
  EXPECT_EQ(Call("path_exists", {Ref(REFTYPE_SPRITE, 0)}).val, 0);  // another kind: quiet
  EXPECT_EQ(Real("path_exists", {0}), 1);
  EXPECT_EQ(Real("path_exists", {double(gone)}), 0);
  // Index 0 is a live path, so the strict read must reject the reference by its kind.
  EXPECT_EQ(ErrorOf([&] { Call("path_get_length", {Ref(REFTYPE_SPRITE, 0)}); }),
            "path_get_length argument 1 incorrect type (sprite) expecting a path");
}

TEST_F(PathBuiltins, AddDuplicateAssignAppendAndDelete) {
  const int p = ThreePoints();
  const RValue& added = Call("path_add");
  EXPECT_TRUE(IsRef(added, REFTYPE_PATH, 1));
  const RValue& copy = Call("path_duplicate", {Ref(REFTYPE_PATH, p)});
  // Unlike path_add, which gives a path reference, path_duplicate gives the new index as a plain
  // real.
  EXPECT_EQ(copy.Kind(), VALUE_REAL);
  EXPECT_EQ(copy.val, 2);
  EXPECT_EQ(Path_Data(2)->GetCount(), 3);

  // The first argument is the destination: the empty path 1 receives the three points of path p.
  Call("path_assign", {Number(1), Number(p)});
  EXPECT_EQ(Path_Data(1)->GetCount(), 3);
  EXPECT_EQ(ErrorOf([&] {
              Call("path_assign", {Number(1), Number(1)});
            }),
            "ERROR: Can not assign a path to itself!");

  // Path 1 already holds three points, so appending three more gives six.
  Call("path_append", {Number(1), Number(p)});
  EXPECT_EQ(Path_Data(1)->GetCount(), 6);
  // Slot 2 remains in the table, so each call below reports its own message instead of a range
  // error.
  Path_Delete(2);
  EXPECT_EQ(ErrorOf([&] { Call("path_append", {Number(p), Number(2)}); }), "Appending a non-existing path.");
  // The failed append left the destination as it was.
  EXPECT_EQ(Path_Data(p)->GetCount(), 3);
  EXPECT_EQ(ErrorOf([&] { Call("path_append", {Number(2), Number(p)}); }), "Appending to non-existing path.");
  EXPECT_EQ(ErrorOf([&] { Call("path_duplicate", {Number(2)}); }), "Trying to duplicate non-existing path.");
  EXPECT_EQ(ErrorOf([&] { Call("path_delete", {Number(2)}); }), "Trying to delete non-existing path.");
  EXPECT_EQ(Real("path_delete", {1}), 1);
  EXPECT_FALSE(Path_Exists(1));
}

TEST_F(PathBuiltins, EditsReachThePath) {
  const int p = ThreePoints();
  const RValue ref = Ref(REFTYPE_PATH, p);
  // The insert puts (-5, 0) in front, which moves the old last point to index 3. The change makes
  // that point (10, 30), the delete removes (0, 0) at index 1, and the add appends (0, 30). The
  // result is (-5, 0), (10, 0), (10, 30), (0, 30).
  Call("path_insert_point", {ref, Number(0), Number(-5), Number(0), Number(4)});
  Call("path_change_point", {ref, Number(3), Number(10), Number(30), Number(5)});
  Call("path_delete_point", {ref, Number(1)});
  Call("path_add_point", {ref, Number(0), Number(30), Number(6)});
  ASSERT_EQ(Path_Data(p)->GetCount(), 4);
  EXPECT_EQ(Path_Data(p)->GetPoint(0).x, -5);
  EXPECT_EQ(Path_Data(p)->GetPoint(2).y, 30);
  EXPECT_EQ(Path_Data(p)->GetPoint(3).speed, 6);
  // The shift is relative: (-5, 0) moved by (5, 1) becomes (0, 1).
  Call("path_shift", {ref, Number(5), Number(1)});
  EXPECT_EQ(Path_Data(p)->GetPoint(0).x, 0);
  EXPECT_EQ(Path_Data(p)->GetPoint(0).y, 1);
  Call("path_rescale", {ref, Number(2), Number(2)});
  Call("path_set_kind", {ref, Number(1)});
  Call("path_set_precision", {ref, Number(6)});
  EXPECT_EQ(Real("path_get_kind", {double(p)}), 1);
  EXPECT_EQ(Real("path_get_precision", {double(p)}), 6);
  Call("path_reverse", {ref});
  Call("path_mirror", {ref});
  Call("path_flip", {ref});
  Call("path_rotate", {ref, Number(90)});
  Call("path_clear_points", {ref});
  EXPECT_EQ(Path_Data(p)->GetCount(), 0);
}

}  // namespace

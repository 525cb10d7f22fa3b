// The breadth-first search of a grid. Reached cells hold their distance
// from the start (the start 1) until the search ends, when they are free
// again; the path is then read backwards from the goal by always stepping to
// a neighbour one closer. A diagonal step is only taken between two
// orthogonal neighbours that were both free, so no path cuts the corner of a
// blocked cell.
#include <algorithm>

#include "Files/Motion/MotionGrid.h"
#include "Files/Path/Path.h"

namespace {
constexpr float kPlannedPointSpeed = 100.0f;
constexpr int kFirstQueueCapacity = 4096;

// A ring of cell indices shared by every search and kept between them; its
// capacity is a power of two that doubles when it fills.
class GridSearchQueue {
 public:
  void Clear() { m_head = m_tail = m_count = 0; }
  bool Empty() const { return m_count == 0; }
  void Push(int cell) {
    if (m_cells.empty()) m_cells.resize(kFirstQueueCapacity);
    if (m_count + 1 >= int(m_cells.size())) Grow();
    m_cells[size_t(m_head)] = cell;
    m_head = (m_head + 1) & Mask();
    ++m_count;
  }
  int Pop() {
    const int cell = m_cells[size_t(m_tail)];
    m_tail = (m_tail + 1) & Mask();
    --m_count;
    return cell;
  }

 private:
  int Mask() const { return int(m_cells.size()) - 1; }
  // The live entries move to the start of twice the storage, oldest first.
  void Grow() {
    std::vector<int> grown(m_cells.size() * 2);
    for (int i = 0; i < m_count; ++i) grown[size_t(i)] = m_cells[size_t((m_tail + i) & Mask())];
    m_cells = std::move(grown);
    m_tail = 0;
    m_head = m_count;
  }

  std::vector<int> m_cells;
  int m_head = 0;
  int m_tail = 0;
  int m_count = 0;
};

GridSearchQueue& SearchQueue() {
  static GridSearchQueue queue;
  return queue;
}

struct GridStep {
  int dh, dv;
};
// Order in which open neighbours are reached, and read back.
constexpr GridStep kOrthogonalSteps[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};      // west, east, north, south
constexpr GridStep kReachDiagonals[] = {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}};     // SW, NW, SE, NE
constexpr GridStep kReadBackDiagonals[] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};  // SW, SE, NW, NE
}  // namespace

int CGrid::StepBack(int cell, bool diagonal) const {
  const int h = cell / m_down, v = cell % m_down;
  const int32_t wanted = m_cells[size_t(cell)] - 1;
  for (const GridStep& step : kOrthogonalSteps)
    if (Inside(h + step.dh, v + step.dv) && Cell(h + step.dh, v + step.dv) == wanted)
      return Index(h + step.dh, v + step.dv);
  if (!diagonal) return -1;
  for (const GridStep& step : kReadBackDiagonals) {
    if (!Inside(h + step.dh, v + step.dv) || Cell(h + step.dh, v + step.dv) != wanted) continue;
    if (Cell(h + step.dh, v) != kGridCellBlocked && Cell(h, v + step.dv) != kGridCellBlocked)
      return Index(h + step.dh, v + step.dv);
  }
  return -1;
}

void CGrid::BuildPath(CPath* path, int start, int goal, int xstart, int ystart, int xgoal, int ygoal,
                      bool diagonal) {
  path->Clear();
  path->SetKind(PATH_KIND_STRAIGHT);
  path->SetClosed(false);
  path->AddPoint(float(xgoal), float(ygoal), kPlannedPointSpeed);
  for (int cell = goal; cell != start;) {
    cell = StepBack(cell, diagonal);
    if (cell < 0 || cell == start) break;  // a distance always has a lower neighbour; never loop on a fault
    const int h = cell / m_down, v = cell % m_down;
    path->AddPoint(float(m_left) + float(h) * float(m_cellWidth) + float(m_cellWidth) * 0.5f,
                   float(m_top) + float(v) * float(m_cellHeight) + float(m_cellHeight) * 0.5f,
                   kPlannedPointSpeed);
  }
  path->AddPoint(float(xstart), float(ystart), kPlannedPointSpeed);
  path->Reverse();
}

bool CGrid::FindPath(CPath* path, int xstart, int ystart, int xgoal, int ygoal, bool diagonal) {
  const int sh = ColumnOf(xstart), sv = RowOf(ystart);
  const int gh = ColumnOf(xgoal), gv = RowOf(ygoal);
  if (!Inside(sh, sv) || !Inside(gh, gv)) return false;
  if (Cell(sh, sv) == kGridCellBlocked || Cell(gh, gv) == kGridCellBlocked) return false;
  const int start = Index(sh, sv), goal = Index(gh, gv);

  GridSearchQueue& queue = SearchQueue();
  queue.Clear();
  m_cells[size_t(start)] = 1;
  queue.Push(start);
  bool found = false;
  while (!queue.Empty()) {
    const int cell = queue.Pop();
    if (cell == goal) {
      found = true;
      break;
    }
    const int h = cell / m_down, v = cell % m_down;
    const int32_t next = m_cells[size_t(cell)] + 1;
    const auto open = [&](int dh, int dv) {
      return Inside(h + dh, v + dv) && Cell(h + dh, v + dv) == kGridCellFree;
    };
    // Decide every neighbour before marking any: a diagonal needs both of
    // its orthogonal neighbours open as they were when the cell was reached.
    bool openOrthogonal[4];
    for (int i = 0; i < 4; ++i) openOrthogonal[i] = open(kOrthogonalSteps[i].dh, kOrthogonalSteps[i].dv);
    bool openDiagonal[4] = {false, false, false, false};
    if (diagonal) {
      const bool west = openOrthogonal[0], east = openOrthogonal[1], north = openOrthogonal[2],
                 south = openOrthogonal[3];
      const bool sides[4] = {west && south, west && north, east && south, east && north};
      for (int i = 0; i < 4; ++i)
        openDiagonal[i] = sides[i] && open(kReachDiagonals[i].dh, kReachDiagonals[i].dv);
    }
    const auto reach = [&](const GridStep& step) {
      const int neighbour = Index(h + step.dh, v + step.dv);
      m_cells[size_t(neighbour)] = next;
      queue.Push(neighbour);
    };
    for (int i = 0; i < 4; ++i)
      if (openOrthogonal[i]) reach(kOrthogonalSteps[i]);
    for (int i = 0; i < 4; ++i)
      if (openDiagonal[i]) reach(kReachDiagonals[i]);
  }
  if (found) BuildPath(path, start, goal, xstart, ystart, xgoal, ygoal, diagonal);
  for (int32_t& cell : m_cells)
    if (cell > 0) cell = kGridCellFree;
  return found;
}

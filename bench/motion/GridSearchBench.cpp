// Grid searches on 256 x 256 cells with a quarter of them blocked at random
// (fixed seed), 1k queries between free cells, without diagonals. The
// baseline is Boost.Graph's breadth_first_search over the same free cells
// (4-neighbour edges), stopped at the goal and read back into a list of
// points, as the grid writes its path.
#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/breadth_first_search.hpp>
#include <random>
#include <vector>

#include "Files/Motion/MotionGrid.h"
#include "Files/Path/Path.h"

namespace {

constexpr int kSide = 256;
// The side of a cell in room units, so the grid covers 256 * 4 = 1024 units each way.
constexpr int kCell = 4;
constexpr int kQueries = 1000;

struct GridFixture {
  // One entry per cell, indexed by CellOf; nonzero means blocked.
  std::vector<char> blocked = std::vector<char>(size_t(kSide) * kSide, 0);
  std::vector<std::pair<int, int>> queries;  // start and goal cells (h * kSide + v)
};

// Cell (2, 5) becomes 2 * 256 + 5 = 517, and 517 / 256 and 517 % 256 give 2 and 5 back. This holds
// only while v stays within 0 to kSide - 1.
int CellOf(int h, int v) { return h * kSide + v; }

// Made once and shared, so both searches get the same obstacles and the same queries in the same
// order.
const GridFixture& Fixture() {
  static GridFixture fixture = [] {
    GridFixture made;
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> quarter(0, 3), side(0, kSide - 1);
    // One of the four equally likely values blocks the cell.
    for (char& cell : made.blocked) cell = quarter(random) == 0;
    while (int(made.queries.size()) < kQueries) {
      const int start = CellOf(side(random), side(random)), goal = CellOf(side(random), side(random));
      // Pairs with a blocked end are drawn again until there are 1000. Nothing checks that the
      // goal can be reached, so a query may have no path; both searches then add no points for it.
      if (!made.blocked[size_t(start)] && !made.blocked[size_t(goal)]) made.queries.emplace_back(start, goal);
    }
    return made;
  }();
  return fixture;
}

// Cell 3 spans 12 to 16 and gives 14. With an even kCell the centre is a whole number, so the
// casts to int in SearchGrid lose nothing.
float Centre(int index) { return float(index * kCell) + kCell * 0.5f; }

// ---- the runner's grid ----

void SearchGrid(benchmark::State& state) {
  const GridFixture& fixture = Fixture();
  const int grid = Motion_Grid_Create(0, 0, kSide, kSide, kCell, kCell);
  for (int h = 0; h < kSide; ++h)
    for (int v = 0; v < kSide; ++v)
      if (fixture.blocked[size_t(CellOf(h, v))]) Motion_Grid_AddCell(grid, h, v);
  // One path object serves all queries, so its storage is not set up anew for each search.
  CPath path;
  for (auto _ : state) {
    int points = 0;
    for (const auto& [start, goal] : fixture.queries) {
      if (Motion_Grid_Path(grid, &path, int(Centre(start / kSide)), int(Centre(start % kSide)),
                           int(Centre(goal / kSide)), int(Centre(goal % kSide)), false))
        points += path.GetCount();
    }
    benchmark::DoNotOptimize(points);
  }
  FINALIZE_Motion_Grid();
}

// ---- Boost.Graph ----

using CellGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;
using CellVertex = boost::graph_traits<CellGraph>::vertex_descriptor;

// Carries no data: breadth_first_search has no way to stop early, so the visitor leaves it by
// throwing this.
struct GoalFound {};

class StopAtGoal : public boost::default_bfs_visitor {
 public:
  // Boost passes visitors by value, so the predecessors are written through a pointer to the
  // caller's vector; a vector held in the visitor would be filled in a copy.
  StopAtGoal(CellVertex goal, std::vector<CellVertex>* previous) : m_goal(goal), m_previous(previous) {}
  // Called when a search first discovers the edge's target, so each reached cell gets one
  // predecessor, on a shortest way from the start.
  void tree_edge(boost::graph_traits<CellGraph>::edge_descriptor edge, const CellGraph& graph) const {
    (*m_previous)[boost::target(edge, graph)] = boost::source(edge, graph);
  }
  void examine_vertex(CellVertex vertex, const CellGraph&) const {
    // A cell is examined when it leaves the queue, after its tree edge was recorded, so the way
    // back from the goal is complete at this point.
    if (vertex == m_goal) throw GoalFound();
  }

 private:
  CellVertex m_goal;
  std::vector<CellVertex>* m_previous;
};

void SearchBaseline(benchmark::State& state) {
  const GridFixture& fixture = Fixture();
  // Blocked cells get a vertex too, without edges, so that a vertex number is the same as its
  // CellOf index.
  CellGraph graph(size_t(kSide) * kSide);
  for (int h = 0; h < kSide; ++h) {
    for (int v = 0; v < kSide; ++v) {
      if (fixture.blocked[size_t(CellOf(h, v))]) continue;
      // Looking only at the next cell in h and in v adds each undirected edge once; looking back
      // as well would double them all.
      if (h + 1 < kSide && !fixture.blocked[size_t(CellOf(h + 1, v))])
        boost::add_edge(CellOf(h, v), CellOf(h + 1, v), graph);
      if (v + 1 < kSide && !fixture.blocked[size_t(CellOf(h, v + 1))])
        boost::add_edge(CellOf(h, v), CellOf(h, v + 1), graph);
    }
  }
  std::vector<boost::default_color_type> colours(boost::num_vertices(graph));
  std::vector<CellVertex> previous(boost::num_vertices(graph));
  std::vector<std::pair<float, float>> points;
  for (auto _ : state) {
    int total = 0;
    for (const auto& [start, goal] : fixture.queries) {
      std::fill(colours.begin(), colours.end(), boost::white_color);
      bool found = false;
      try {
        boost::breadth_first_search(graph, CellVertex(start),
                                    boost::visitor(StopAtGoal(CellVertex(goal), &previous))
                                        .color_map(boost::make_iterator_property_map(
                                            colours.begin(), boost::get(boost::vertex_index, graph))));
      } catch (const GoalFound&) {
        found = true;
      }
      // The search ended without a throw, so the goal cannot be reached and previous holds no way
      // to it.
      if (!found) continue;
      points.clear();
      // Walks from goal to start, so the points come out in reverse. Entries left in previous by
      // earlier queries do no harm, as the walk visits only cells discovered in this search. The
      // loop stops before the start, which is added after it; if goal and start are the same cell,
      // that is the only point.
      for (CellVertex at = CellVertex(goal); at != CellVertex(start); at = previous[at])
        points.emplace_back(Centre(int(at) / kSide), Centre(int(at) % kSide));
      points.emplace_back(Centre(start / kSide), Centre(start % kSide));
      total += int(points.size());
    }
    benchmark::DoNotOptimize(total);
  }
}

}  // namespace

// A search round takes most of a second: a few rounds each, so the first
// (queue growth, cold caches) does not decide the ratio.
BENCHMARK(SearchBaseline)->Name("grid_search/baseline")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(SearchGrid)->Name("grid_search/motion_grid")->Unit(benchmark::kMillisecond)->MinTime(2.0);

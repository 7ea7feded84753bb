#pragma once
// Static mesh renderers binned by where they stand (cells of kCellSize
// metres), so a view tests whole cells and never touches what stands in the
// cells it does not see. Members move between cells when their transform
// reports a move (the grid watches it); a cell's box only grows while members
// come and go, and is fitted again once one leaves.
//
// A static object that changes its mesh while its cell is out of every view
// is seen with its old box until the cell comes into view or it moves.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/math/bounds.h"

class MeshRenderer;

class RenderGrid {
 public:
  static constexpr float kCellSize = 16;

  // False when the renderer cannot be binned (its box is not finite, or its
  // transform already has a watcher): the caller keeps it in its own list.
  bool Insert(MeshRenderer* r);
  void Remove(MeshRenderer* r);
  // The renderer's transform moved: re-binned at the next Update.
  void Moved(MeshRenderer* r);
  void Update();
  int size() const { return members_; }
  int cellCount() const { return static_cast<int>(cells_.size()); }

  // Calls visit(renderer, bounds) for every member of each cell whose box
  // passes cellTest(bounds).
  template <class CellTest, class Visit>
  void Query(CellTest&& cellTest, Visit&& visit);

 private:
  struct Cell {
    Bounds bounds;
    bool refit = false;
    std::vector<MeshRenderer*> members;
  };
  static bool Inside(const Bounds& b, const Bounds& outer) {
    Vector3 lo = b.min(), hi = b.max(), olo = outer.min(), ohi = outer.max();
    return lo.x >= olo.x && lo.y >= olo.y && lo.z >= olo.z && hi.x <= ohi.x && hi.y <= ohi.y && hi.z <= ohi.z;
  }
  static bool KeyOf(const Bounds& b, uint64_t& key);
  void Place(MeshRenderer* r, const Bounds& b, uint64_t key);
  void Take(MeshRenderer* r);
  void Refit(Cell& c);

  std::vector<Cell> cells_;
  std::unordered_map<uint64_t, int> index_;
  std::vector<MeshRenderer*> moved_;
  int members_ = 0;
};

#include "platform/render/mesh_renderer.h"

template <class CellTest, class Visit>
void RenderGrid::Query(CellTest&& cellTest, Visit&& visit) {
  for (Cell& c : cells_) {
    if (c.members.empty()) continue;
    if (c.refit) Refit(c);
    if (!cellTest(c.bounds)) continue;
    for (MeshRenderer* r : c.members) {
      Bounds b = r->cachedBounds();
      // A mesh swapped while in view: the cell's box takes it in at once.
      if (!Inside(b, c.bounds)) c.bounds.Encapsulate(b);
      visit(r, b);
    }
  }
}

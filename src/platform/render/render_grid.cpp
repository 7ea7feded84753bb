/*
 * Bins static renderers by the centre of their world box, so a query can reject a whole cell at
 * once. A renderer stores its cell and slot, which makes leaving a cell a constant-time swap.
 * Moves are queued by Moved and applied in Update, and cell boxes that may have become too large
 * are fitted again on the next Query.
 */
#include "platform/render/render_grid.h"

#include <algorithm>
#include <cmath>

#include "platform/core/transform.h"

namespace {
constexpr int kKeyBits = 21;
// Three 21-bit axes fill 63 bits of the key, with cell numbers from -1048576 to 1048575.
constexpr int64_t kKeyRange = int64_t(1) << (kKeyBits - 1);
}  // namespace

bool RenderGrid::KeyOf(const Bounds& b, uint64_t& key) {
  const Vector3& c = b.center;
  const Vector3& e = b.extents;
  if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z) || !std::isfinite(e.x) || !std::isfinite(e.y) ||
      !std::isfinite(e.z))
    return false;
  auto axis = [](float v) {
    // Floor keeps negative positions in their own cells: -5 / 16 gives cell -1, stored as 1048575.
    // Centres beyond the range share the outermost cell, which costs precision but not
    // correctness, since the cell's box still encloses its members.
    double cell = std::floor(static_cast<double>(v) / kCellSize);
    int64_t i =
        static_cast<int64_t>(std::clamp(cell, static_cast<double>(-kKeyRange), static_cast<double>(kKeyRange - 1)));
    return static_cast<uint64_t>(i + kKeyRange);
  };
  key = (axis(c.x) << (2 * kKeyBits)) | (axis(c.y) << kKeyBits) | axis(c.z);
  return true;
}

bool RenderGrid::Insert(MeshRenderer* r) {
  if (r->gridCell >= 0) return true;
  Transform* t = r->transform();
  if (t->watcher() && t->watcher() != r) return false;
  Bounds b = r->cachedBounds();
  uint64_t key;
  if (!KeyOf(b, key)) return false;
  t->SetWatcher(r);
  Place(r, b, key);
  ++members_;
  return true;
}

void RenderGrid::Place(MeshRenderer* r, const Bounds& b, uint64_t key) {
  auto [it, fresh] = index_.try_emplace(key, static_cast<int>(cells_.size()));
  if (fresh) cells_.emplace_back();
  Cell& c = cells_[it->second];
  // A cell emptied earlier stays in the index with its old box, so its first new member replaces
  // that box instead of growing it.
  if (c.members.empty()) {
    c.bounds = b;
    c.refit = false;
  } else {
    c.bounds.Encapsulate(b);
  }
  r->gridCell = it->second;
  r->gridSlot = static_cast<int>(c.members.size());
  c.members.push_back(r);
}

void RenderGrid::Take(MeshRenderer* r) {
  Cell& c = cells_[r->gridCell];
  int s = r->gridSlot;
  // The last member fills the gap. When r is itself the last, this is a self-assignment, and the
  // final reset to -1 must come after the slot update.
  c.members[s] = c.members.back();
  c.members[s]->gridSlot = s;
  c.members.pop_back();
  c.refit = true;
  r->gridCell = r->gridSlot = -1;
}

void RenderGrid::Remove(MeshRenderer* r) {
  if (r->gridCell < 0) return;
  Take(r);
  if (r->movedQueued) {
    // A queued renderer must leave moved_ as well, or Update would use its pointer after removal.
    moved_.erase(std::remove(moved_.begin(), moved_.end(), r), moved_.end());
    r->movedQueued = false;
  }
  Transform* t = r->transform();
  if (t && t->watcher() == r) t->SetWatcher(nullptr);
  if (--members_ == 0) {
    // The scene is gone: start the next one with no cells.
    cells_.clear();
    index_.clear();
  }
}

void RenderGrid::Moved(MeshRenderer* r) {
  if (r->gridCell < 0 || r->movedQueued) return;
  r->movedQueued = true;
  moved_.push_back(r);
}

void RenderGrid::Update() {
  for (MeshRenderer* r : moved_) {
    r->movedQueued = false;
    Bounds b = r->cachedBounds();
    uint64_t key;
    if (!KeyOf(b, key)) {
      // A pose that is not finite draws nothing: it waits in its old cell.
      continue;
    }
    auto it = index_.find(key);
    if (it != index_.end() && it->second == r->gridCell) {
      // Growing the box now keeps the cell correct at once; the refit flag lets it shrink later.
      cells_[r->gridCell].bounds.Encapsulate(b);
      cells_[r->gridCell].refit = true;
      continue;
    }
    Take(r);
    Place(r, b, key);
  }
  moved_.clear();
}

void RenderGrid::Refit(Cell& c) {
  c.refit = false;
  if (c.members.empty()) return;
  c.bounds = c.members[0]->cachedBounds();
  for (size_t i = 1; i < c.members.size(); ++i) c.bounds.Encapsulate(c.members[i]->cachedBounds());
}

#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/nav/NavAgent.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Shapes.h"

namespace hb {

namespace {

enum class Contact { Enter, Stay, Exit };
constexpr size_t kNoPair = SIZE_MAX;
// A volume covering more cells than this is tested against every body instead.
constexpr int64_t kMaxCellsPerVolume = 512;

bool HasBodyComponent(const SceneObject* o) { return o->GetComponent<CharacterMover>() || o->GetComponent<NavAgent>(); }

// Contacts reach a component only after its Start, as fixed handlers do; a
// pair waits to begin until every enabled component of both objects started.
bool AllStarted(const SceneObject* o) {
  for (auto& c : o->components())
    if (c->isActiveAndEnabled() && !c->started()) return false;
  return true;
}

bool Related(const SceneObject* x, const SceneObject* y) {
  for (const SceneObject* p = x; p; p = p->parent())
    if (p == y) return true;
  for (const SceneObject* p = y->parent(); p; p = p->parent())
    if (p == x) return true;
  return false;
}

uint64_t PairKey(uint32_t a, uint32_t b) { return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a; }

// The grid is flat (x, z): the world is a plain, and bounds still test y.
uint64_t CellKey(int64_t x, int64_t z) { return (uint64_t(uint32_t(int32_t(x))) << 32) | uint32_t(int32_t(z)); }

// The volume's own figures its world shape depends on, besides the transform.
void ShapeFigures(const TriggerVolume& v, float out[7]) {
  const VolumeShape shape = v.shape();
  out[0] = v.center.x;
  out[1] = v.center.y;
  out[2] = v.center.z;
  out[3] = out[4] = out[5] = 0;
  out[6] = float(int(shape));
  switch (shape) {
    case VolumeShape::Box: {
      const Vec3 s = static_cast<const BoxVolume&>(v).size;
      out[3] = s.x;
      out[4] = s.y;
      out[5] = s.z;
      break;
    }
    case VolumeShape::Sphere:
      out[3] = static_cast<const SphereVolume&>(v).radius;
      break;
    case VolumeShape::Capsule:
      out[3] = static_cast<const CapsuleVolume&>(v).radius;
      out[4] = static_cast<const CapsuleVolume&>(v).height;
      break;
  }
}

// int64_t(std::floor(x)) without the library call for the values a world
// holds (the step files every moved volume's four bounds); NaN and values
// beyond the integer's range go the library's way as before.
int64_t FloorToInt(float x) {
  if (!(x > -9.0e18f && x < 9.0e18f)) return int64_t(std::floor(x));
  const int64_t t = int64_t(x);
  return float(t) > x ? t - 1 : t;
}

uint64_t Hash(uint64_t k) {
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdull;
  k ^= k >> 33;
  return k;
}

}  // namespace

struct PhysicsWorld::Impl {
  struct Entry {
    TriggerVolume* v = nullptr;  // none once unregistered (a hole until compaction)
    uint32_t seq = 0;
    bool bodyComponent = false;
    bool body = false;
    WorldShape shape;
    // What the shape was worked out from: the transform's stamp and the
    // volume's own figures (most volumes never move).
    uint64_t shapeStamp = 0;
    float shapeOf[7] = {};
    int64_t c0[2] = {}, c1[2] = {};  // cell range in x and z
    bool large = false;
    // Where the grid holds it (what c0, c1 and large were when it was filed).
    bool filed = false;
    int64_t f0[2] = {}, f1[2] = {};
    bool fLarge = false;
    // This step its shape, its body status or its filing changed: its pairs of
    // the last step say nothing about this one.
    bool moved = false;
  };
  // ia, ib: the entries of the lower and the higher sequence number; entries
  // keep their index until a compaction, which renumbers the pairs too.
  struct Pair {
    uint64_t key;
    uint32_t ia, ib;
    bool entered;
    bool dead;
  };
  struct Ended {
    Ref<TriggerVolume> a, b;
  };
  struct Cell {
    uint64_t key;
    std::vector<uint32_t> items;  // entries covering the cell, in no order
  };

  std::vector<Entry> entries;  // registration order (seq ascending)
  size_t holes = 0;
  uint32_t nextSeq = 1;
  bool bodiesDirty = true;
  float filedCellSize = 0;

  // Every registered volume stays filed in the cells it covers and is moved
  // only when its shape changes, so a step costs little more than the volumes
  // that moved. Cells are never dropped: the set of cells a scene touches is
  // small, and keeping them means a step allocates nothing once grown.
  std::vector<Cell> cells;
  std::vector<uint32_t> cellTable;  // open addressing: 1 + index into `cells`, 0 empty
  std::vector<uint32_t> large;      // entries covering too many cells for the grid
  std::vector<uint32_t> moved;
  std::vector<Pair> found;
  std::vector<Pair> pairs, merged;
  std::vector<uint32_t> remap;
  std::vector<Ended> ended;
  size_t endedCount = 0;
  std::vector<Ref<Component>> scratch;

  Cell* CellAt(uint64_t key, bool make) {
    if (make && 2 * (cells.size() + 1) > cellTable.size()) {
      size_t n = cellTable.empty() ? 64 : cellTable.size() * 2;
      while (n < 2 * (cells.size() + 1)) n <<= 1;
      cellTable.assign(n, 0);
      for (uint32_t c = 0; c < cells.size(); ++c) {
        size_t h = Hash(cells[c].key) & (n - 1);
        while (cellTable[h]) h = (h + 1) & (n - 1);
        cellTable[h] = c + 1;
      }
    }
    const size_t n = cellTable.size();
    if (n == 0) return nullptr;
    size_t h = Hash(key) & (n - 1);
    for (; cellTable[h]; h = (h + 1) & (n - 1))
      if (cells[cellTable[h] - 1].key == key) return &cells[cellTable[h] - 1];
    if (!make) return nullptr;
    cells.push_back({key, {}});
    cellTable[h] = uint32_t(cells.size());
    return &cells.back();
  }

  static void DropFrom(std::vector<uint32_t>& list, uint32_t i) {
    for (size_t k = 0; k < list.size(); ++k)
      if (list[k] == i) {
        list[k] = list.back();
        list.pop_back();
        return;
      }
  }

  void File(uint32_t i) {
    Entry& e = entries[i];
    e.filed = true;
    e.fLarge = e.large;
    for (int a = 0; a < 2; ++a) {
      e.f0[a] = e.c0[a];
      e.f1[a] = e.c1[a];
    }
    if (e.large) {
      large.push_back(i);
      return;
    }
    for (int64_t x = e.c0[0]; x <= e.c1[0]; ++x)
      for (int64_t z = e.c0[1]; z <= e.c1[1]; ++z) CellAt(CellKey(x, z), true)->items.push_back(i);
  }

  void Unfile(uint32_t i) {
    Entry& e = entries[i];
    if (!e.filed) return;
    e.filed = false;
    if (e.fLarge) {
      DropFrom(large, i);
      return;
    }
    for (int64_t x = e.f0[0]; x <= e.f1[0]; ++x)
      for (int64_t z = e.f0[1]; z <= e.f1[1]; ++z)
        if (Cell* c = CellAt(CellKey(x, z), false)) DropFrom(c->items, i);
  }

  void ClearGrid() {
    for (Cell& c : cells) c.items.clear();
    large.clear();
    for (Entry& e : entries) e.filed = false;
  }

  void Compact() {
    remap.assign(entries.size(), UINT32_MAX);
    size_t w = 0;
    for (size_t r = 0; r < entries.size(); ++r) {
      if (!entries[r].v) continue;
      if (w != r) entries[w] = entries[r];
      entries[w].v->physicsSlot = w;
      remap[r] = uint32_t(w);
      ++w;
    }
    entries.resize(w);
    holes = 0;
    // A pair of a volume that went had its exit then and is dead already.
    for (Pair& p : pairs) {
      if (p.dead) continue;
      p.ia = remap[p.ia];
      p.ib = remap[p.ib];
      if (p.ia == UINT32_MAX || p.ib == UINT32_MAX) p.dead = true;
    }
    ClearGrid();
  }

  TriggerVolume* VolumeOf(uint32_t index) const { return index < entries.size() ? entries[index].v : nullptr; }

  void TryPair(uint32_t i, uint32_t j) {
    if (i == j) return;
    const Entry& A = entries[i];
    const Entry& B = entries[j];
    if (!B.v || !(A.body || B.body) || !BoundsOverlap(A.shape, B.shape)) return;
    if (Related(A.v->object(), B.v->object())) return;
    if (!ShapesOverlap(A.shape, B.shape)) return;
    if (A.seq < B.seq)
      found.push_back({PairKey(A.seq, B.seq), i, j, false, false});
    else
      found.push_back({PairKey(A.seq, B.seq), j, i, false, false});
  }

  // A moved volume against what shares a cell with it. A pair of two moved
  // volumes is tried from the later one only: each finds the other.
  void TryNeighbours(uint32_t i) {
    auto tryOne = [&](uint32_t j) {
      if (j < i && entries[j].moved) return;
      TryPair(i, j);
    };
    const Entry& e = entries[i];
    if (e.large) {
      for (uint32_t j = 0; j < entries.size(); ++j) tryOne(j);
      return;
    }
    for (int64_t x = e.c0[0]; x <= e.c1[0]; ++x)
      for (int64_t z = e.c0[1]; z <= e.c1[1]; ++z)
        if (const Cell* c = CellAt(CellKey(x, z), false))
          for (uint32_t j : c->items) tryOne(j);
    for (uint32_t j : large) tryOne(j);
  }

  void Deliver(Contact kind, TriggerVolume* a, TriggerVolume* b, size_t pairIndex) {
    // Only the components whose type has the handler hear of it: most of an
    // object's components would run the empty default.
    const uint8_t hook = kind == Contact::Enter  ? kHookTriggerEnter
                         : kind == Contact::Stay ? kHookTriggerStay
                                                 : kHookTriggerExit;
    size_t base = scratch.size();
    for (auto& c : a->object()->components())
      if (c->hooks() & hook) scratch.emplace_back(c.get());
    size_t mid = scratch.size();
    for (auto& c : b->object()->components())
      if (c->hooks() & hook) scratch.emplace_back(c.get());
    size_t end = scratch.size();
    if (end == base) return;
    // A volume that goes mid-delivery ends the pair first (Unregister marks it
    // dead), so a live pair's volumes need no watching; an exit has no pair.
    Ref<TriggerVolume> ra, rb;
    if (pairIndex == kNoPair) {
      ra = a;
      rb = b;
    }
    for (size_t k = base; k < end; ++k) {
      TriggerVolume* other;
      if (pairIndex != kNoPair) {
        if (pairs[pairIndex].dead) break;  // ended by a handler: its exit went out
        other = k < mid ? b : a;
      } else {
        other = k < mid ? rb.get() : ra.get();
        if (!other) break;
      }
      Component* c = scratch[k].get();
      if (!c || !c->isActiveAndEnabled() || !c->started() || !c->object()->activeInHierarchy()) continue;
      switch (kind) {
        case Contact::Enter:
          c->OnTriggerEnter(*other);
          break;
        case Contact::Stay:
          c->OnTriggerStay(*other);
          break;
        case Contact::Exit:
          c->OnTriggerExit(*other);
          break;
      }
    }
    scratch.resize(base);
  }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_shared<Impl>()) { impl_->scratch.reserve(64); }

PhysicsWorld::~PhysicsWorld() {
  for (auto& e : impl_->entries)
    if (e.v) {
      e.v->physicsSlot = SIZE_MAX;
      e.v->physicsWorld = nullptr;
    }
}

void PhysicsWorld::MarkBodiesDirty() { impl_->bodiesDirty = true; }

void PhysicsWorld::Register(TriggerVolume* v) {
  if (!v || v->physicsWorld) return;
  Impl& m = *impl_;
  Impl::Entry e;
  e.v = v;
  e.seq = m.nextSeq++;
  e.bodyComponent = HasBodyComponent(v->object());
  v->physicsSlot = m.entries.size();
  v->physicsWorld = this;
  m.entries.push_back(e);
}

void PhysicsWorld::Unregister(TriggerVolume* v) {
  if (!v || v->physicsWorld != this || v->physicsSlot >= impl_->entries.size()) return;
  Impl& m = *impl_;
  const uint32_t slot = uint32_t(v->physicsSlot);
  m.entries[slot].v = nullptr;
  ++m.holes;
  v->physicsSlot = SIZE_MAX;
  v->physicsWorld = nullptr;
  // Each exit may switch off further volumes; pairs are marked before their exit
  // goes out, so none is ended twice.
  for (size_t k = 0; k < m.pairs.size(); ++k) {
    if (m.pairs[k].dead) continue;
    const uint32_t ia = m.pairs[k].ia, ib = m.pairs[k].ib;
    if (ia != slot && ib != slot) continue;
    m.pairs[k].dead = true;
    if (!m.pairs[k].entered) continue;
    TriggerVolume* other = m.VolumeOf(ia == slot ? ib : ia);
    if (!other) continue;
    if (ia == slot)
      m.Deliver(Contact::Exit, v, other, kNoPair);
    else
      m.Deliver(Contact::Exit, other, v, kNoPair);
  }
}

size_t PhysicsWorld::volumeCount() const { return impl_->entries.size() - impl_->holes; }

size_t PhysicsWorld::pairCount() const {
  size_t n = 0;
  for (auto& p : impl_->pairs)
    if (!p.dead && p.entered) ++n;
  return n;
}

std::vector<TriggerVolume*> PhysicsWorld::VolumesAt(Vec3 p) const {
  std::vector<TriggerVolume*> out;
  for (auto& e : impl_->entries)
    if (e.v && ShapeContains(ComputeShape(*e.v), p)) out.push_back(e.v);
  return out;
}

void PhysicsWorld::OnFixedStep() {
  Impl& m = *impl_;
  if (m.holes > 16 && m.holes * 2 > m.entries.size()) m.Compact();
  if (m.bodiesDirty) {
    for (auto& e : m.entries)
      if (e.v) e.bodyComponent = HasBodyComponent(e.v->object());
    m.bodiesDirty = false;
  }

  // Shapes of every registered volume; a volume whose shape changed moves to
  // the cells it covers now.
  float cs = cellSize > 0.01f ? cellSize : 4.0f;
  const bool refileAll = cs != m.filedCellSize;
  if (refileAll) {
    m.ClearGrid();
    m.filedCellSize = cs;
  }
  float inv = 1.0f / cs;
  m.moved.clear();
  {
    // Nothing below writes a pose until the handlers run: volumes sharing
    // ancestors (an area's pads, shelves and places) check them once.
    const Transform::ReadOnlyScope readOnly;
    for (uint32_t i = 0; i < m.entries.size(); ++i) {
      Impl::Entry& e = m.entries[i];
      if (!e.v) {
        if (e.filed) m.Unfile(i);  // a hole left by a volume that went
        continue;
      }
      const uint64_t stamp = e.v->object()->transform.worldStamp();
      float figures[7];
      ShapeFigures(*e.v, figures);
      bool reshaped = false;
      if (stamp != e.shapeStamp || std::memcmp(figures, e.shapeOf, sizeof figures) != 0) {
        e.shape = ComputeShape(*e.v);
        e.shapeStamp = stamp;
        std::memcpy(e.shapeOf, figures, sizeof figures);
        reshaped = true;
      }
      if (reshaped || refileAll) {
        const float lo[2] = {e.shape.min.x, e.shape.min.z};
        const float hi[2] = {e.shape.max.x, e.shape.max.z};
        int64_t count = 1;
        for (int a = 0; a < 2; ++a) {
          e.c0[a] = FloorToInt(lo[a] * inv);
          e.c1[a] = FloorToInt(hi[a] * inv);
          count *= (e.c1[a] - e.c0[a] + 1);
        }
        e.large = count > kMaxCellsPerVolume || count <= 0;
      }
      const bool body = e.bodyComponent || e.v->object()->markedAsBody;
      e.moved = reshaped || body != e.body || !e.filed;
      e.body = body;
      if (!e.moved) continue;
      m.moved.push_back(i);
      if (e.filed && e.fLarge == e.large &&
          (e.large || (e.f0[0] == e.c0[0] && e.f0[1] == e.c0[1] && e.f1[0] == e.c1[0] && e.f1[1] == e.c1[1])))
        continue;
      m.Unfile(i);
      m.File(i);
    }
  }

  // Candidates. A pair of the last step between volumes that neither moved
  // nor changed overlaps as it did; every moved volume is tried against what
  // shares a cell with it.
  m.found.clear();
  for (const Impl::Pair& p : m.pairs) {
    if (p.dead) continue;
    const Impl::Entry& a = m.entries[p.ia];
    const Impl::Entry& b = m.entries[p.ib];
    if (a.v && b.v && !a.moved && !b.moved) m.found.push_back({p.key, p.ia, p.ib, false, false});
  }
  for (uint32_t i : m.moved) m.TryNeighbours(i);
  std::sort(m.found.begin(), m.found.end(), [](const Impl::Pair& x, const Impl::Pair& y) { return x.key < y.key; });
  m.found.erase(std::unique(m.found.begin(), m.found.end(),
                            [](const Impl::Pair& x, const Impl::Pair& y) { return x.key == y.key; }),
                m.found.end());

  // Merge with the pairs of the last step.
  m.merged.clear();
  m.endedCount = 0;
  size_t i = 0, j = 0;
  while (i < m.pairs.size() || j < m.found.size()) {
    if (i < m.pairs.size() && m.pairs[i].dead) {
      ++i;
      continue;
    }
    bool oldOnly = j >= m.found.size() || (i < m.pairs.size() && m.pairs[i].key < m.found[j].key);
    bool newOnly = !oldOnly && (i >= m.pairs.size() || m.found[j].key < m.pairs[i].key);
    if (oldOnly) {
      const Impl::Pair& p = m.pairs[i++];
      if (!p.entered) continue;
      if (m.endedCount == m.ended.size()) m.ended.emplace_back();
      m.ended[m.endedCount].a = m.VolumeOf(p.ia);
      m.ended[m.endedCount].b = m.VolumeOf(p.ib);
      ++m.endedCount;
    } else if (newOnly) {
      m.merged.push_back(m.found[j++]);
    } else {
      Impl::Pair p = m.found[j++];
      p.entered = m.pairs[i++].entered;
      m.merged.push_back(p);
    }
  }
  std::swap(m.pairs, m.merged);

  // Exits of pairs that no longer overlap. A handler may end further pairs meanwhile.
  size_t endedCount = m.endedCount;
  for (size_t k = 0; k < endedCount; ++k) {
    TriggerVolume* a = m.ended[k].a.get();
    TriggerVolume* b = m.ended[k].b.get();
    if (a && b) m.Deliver(Contact::Exit, a, b, kNoPair);
  }
  for (size_t k = 0; k < endedCount; ++k) {
    m.ended[k].a.reset();
    m.ended[k].b.reset();
  }

  // Enter (new pairs) and stay (all), in pair order.
  for (size_t k = 0; k < m.pairs.size(); ++k) {
    if (m.pairs[k].dead) continue;
    const uint32_t ia = m.pairs[k].ia, ib = m.pairs[k].ib;
    TriggerVolume* a = m.VolumeOf(ia);
    TriggerVolume* b = m.VolumeOf(ib);
    if (!a || !b) {
      m.pairs[k].dead = true;
      continue;
    }
    if (!m.pairs[k].entered) {
      if (!AllStarted(a->object()) || !AllStarted(b->object())) continue;
      m.pairs[k].entered = true;
      m.Deliver(Contact::Enter, a, b, k);
      if (m.pairs[k].dead) continue;
      a = m.VolumeOf(ia);
      b = m.VolumeOf(ib);
      if (!a || !b) continue;
    }
    m.Deliver(Contact::Stay, a, b, k);
  }
}

}  // namespace hb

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
  out[0] = v.center.x;
  out[1] = v.center.y;
  out[2] = v.center.z;
  out[3] = out[4] = out[5] = 0;
  out[6] = float(int(v.shape()));
  switch (v.shape()) {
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
  };
  struct Pair {
    uint64_t key;
    bool entered;
    bool dead;
  };
  struct Ended {
    Ref<TriggerVolume> a, b;
  };

  std::vector<Entry> entries;  // registration order (seq ascending)
  size_t holes = 0;
  uint32_t nextSeq = 1;
  bool bodiesDirty = true;
  std::vector<std::pair<uint64_t, uint32_t>> cells;  // (cell, body entry), sorted
  struct Slot {
    uint64_t key;
    uint32_t start, count;
  };
  std::vector<Slot> table;  // open addressing: cell -> its run in `cells`
  static constexpr uint64_t kEmpty = ~uint64_t(0);

  void BuildTable() {
    size_t groups = 0;
    for (size_t i = 0; i < cells.size(); ++i) groups += i == 0 || cells[i].first != cells[i - 1].first;
    size_t n = 64;
    while (n < groups * 2) n <<= 1;
    table.assign(n, Slot{kEmpty, 0, 0});
    for (size_t i = 0; i < cells.size();) {
      size_t j = i;
      while (j < cells.size() && cells[j].first == cells[i].first) ++j;
      size_t h = Hash(cells[i].first) & (n - 1);
      while (table[h].key != kEmpty) h = (h + 1) & (n - 1);
      table[h] = {cells[i].first, uint32_t(i), uint32_t(j - i)};
      i = j;
    }
  }

  const Slot* Find(uint64_t key) const {
    size_t n = table.size();
    for (size_t h = Hash(key) & (n - 1);; h = (h + 1) & (n - 1)) {
      if (table[h].key == key) return &table[h];
      if (table[h].key == kEmpty) return nullptr;
    }
  }
  std::vector<uint32_t> large;  // bodies too big for the grid
  std::vector<uint32_t> bodies;
  std::vector<uint64_t> found;
  std::vector<Pair> pairs, merged;
  std::vector<Ended> ended;
  size_t endedCount = 0;
  std::vector<Ref<Component>> scratch;

  TriggerVolume* Lookup(uint32_t seq) const {
    auto it =
        std::lower_bound(entries.begin(), entries.end(), seq, [](const Entry& e, uint32_t s) { return e.seq < s; });
    return it != entries.end() && it->seq == seq ? it->v : nullptr;
  }

  void Compact() {
    size_t w = 0;
    for (size_t r = 0; r < entries.size(); ++r) {
      if (!entries[r].v) continue;
      if (w != r) entries[w] = entries[r];
      entries[w].v->physicsSlot = w;
      ++w;
    }
    entries.resize(w);
    holes = 0;
  }

  void TryPair(uint32_t i, uint32_t j) {
    if (i == j) return;
    const Entry& A = entries[i];
    const Entry& B = entries[j];
    if (!B.v || !BoundsOverlap(A.shape, B.shape)) return;
    if (Related(A.v->object(), B.v->object())) return;
    if (!ShapesOverlap(A.shape, B.shape)) return;
    found.push_back(PairKey(A.seq, B.seq));
  }

  void Deliver(Contact kind, TriggerVolume* a, TriggerVolume* b, size_t pairIndex) {
    Ref<TriggerVolume> ra(a), rb(b);
    size_t base = scratch.size();
    for (auto& c : a->object()->components()) scratch.emplace_back(c.get());
    size_t mid = scratch.size();
    for (auto& c : b->object()->components()) scratch.emplace_back(c.get());
    size_t end = scratch.size();
    for (size_t k = base; k < end; ++k) {
      if (pairIndex != kNoPair && pairs[pairIndex].dead) break;  // ended by a handler: its exit went out
      TriggerVolume* other = k < mid ? rb.get() : ra.get();
      if (!other) break;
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
  uint32_t seq = m.entries[v->physicsSlot].seq;
  m.entries[v->physicsSlot].v = nullptr;
  ++m.holes;
  v->physicsSlot = SIZE_MAX;
  v->physicsWorld = nullptr;
  // Each exit may switch off further volumes; pairs are marked before their exit
  // goes out, so none is ended twice.
  for (size_t k = 0; k < m.pairs.size(); ++k) {
    if (m.pairs[k].dead) continue;
    uint32_t sa = uint32_t(m.pairs[k].key >> 32), sb = uint32_t(m.pairs[k].key & 0xffffffffu);
    if (sa != seq && sb != seq) continue;
    m.pairs[k].dead = true;
    if (!m.pairs[k].entered) continue;
    TriggerVolume* other = m.Lookup(sa == seq ? sb : sa);
    if (!other) continue;
    if (sa == seq)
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

  // Shapes of every registered volume; the grid holds the bodies only (they are
  // few), and every volume looks up the bodies in the cells it covers.
  float cs = cellSize > 0.01f ? cellSize : 4.0f;
  float inv = 1.0f / cs;
  m.cells.clear();
  m.large.clear();
  m.bodies.clear();
  for (uint32_t i = 0; i < m.entries.size(); ++i) {
    Impl::Entry& e = m.entries[i];
    if (!e.v) continue;
    const uint64_t stamp = e.v->object()->transform.worldStamp();
    float figures[7];
    ShapeFigures(*e.v, figures);
    if (stamp != e.shapeStamp || std::memcmp(figures, e.shapeOf, sizeof figures) != 0) {
      e.shape = ComputeShape(*e.v);
      e.shapeStamp = stamp;
      std::memcpy(e.shapeOf, figures, sizeof figures);
    }
    e.body = e.bodyComponent || e.v->object()->markedAsBody;
    const float lo[2] = {e.shape.min.x, e.shape.min.z};
    const float hi[2] = {e.shape.max.x, e.shape.max.z};
    int64_t count = 1;
    for (int a = 0; a < 2; ++a) {
      e.c0[a] = int64_t(std::floor(lo[a] * inv));
      e.c1[a] = int64_t(std::floor(hi[a] * inv));
      count *= (e.c1[a] - e.c0[a] + 1);
    }
    e.large = count > kMaxCellsPerVolume || count <= 0;
    if (!e.body) continue;
    m.bodies.push_back(i);
    if (e.large) {
      m.large.push_back(i);
      continue;
    }
    for (int64_t x = e.c0[0]; x <= e.c1[0]; ++x)
      for (int64_t z = e.c0[1]; z <= e.c1[1]; ++z) m.cells.emplace_back(CellKey(x, z), i);
  }
  std::sort(m.cells.begin(), m.cells.end());
  m.BuildTable();

  // Candidates: every volume against the bodies sharing a cell with it.
  m.found.clear();
  if (!m.bodies.empty()) {
    for (uint32_t i = 0; i < m.entries.size(); ++i) {
      const Impl::Entry& e = m.entries[i];
      if (!e.v) continue;
      if (e.large) {
        for (uint32_t j : m.bodies) m.TryPair(i, j);
        continue;
      }
      for (int64_t x = e.c0[0]; x <= e.c1[0]; ++x)
        for (int64_t z = e.c0[1]; z <= e.c1[1]; ++z)
          if (const Impl::Slot* slot = m.Find(CellKey(x, z)))
            for (uint32_t k = slot->start; k < slot->start + slot->count; ++k) m.TryPair(i, m.cells[k].second);
      for (uint32_t j : m.large) m.TryPair(i, j);
    }
  }
  std::sort(m.found.begin(), m.found.end());
  m.found.erase(std::unique(m.found.begin(), m.found.end()), m.found.end());

  // Merge with the pairs of the last step.
  m.merged.clear();
  m.endedCount = 0;
  size_t i = 0, j = 0;
  while (i < m.pairs.size() || j < m.found.size()) {
    if (i < m.pairs.size() && m.pairs[i].dead) {
      ++i;
      continue;
    }
    bool oldOnly = j >= m.found.size() || (i < m.pairs.size() && m.pairs[i].key < m.found[j]);
    bool newOnly = !oldOnly && (i >= m.pairs.size() || m.found[j] < m.pairs[i].key);
    if (oldOnly) {
      const Impl::Pair& p = m.pairs[i++];
      if (!p.entered) continue;
      if (m.endedCount == m.ended.size()) m.ended.emplace_back();
      m.ended[m.endedCount].a = m.Lookup(uint32_t(p.key >> 32));
      m.ended[m.endedCount].b = m.Lookup(uint32_t(p.key & 0xffffffffu));
      ++m.endedCount;
    } else if (newOnly) {
      m.merged.push_back({m.found[j++], false, false});
    } else {
      m.merged.push_back({m.found[j++], m.pairs[i++].entered, false});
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
    uint64_t key = m.pairs[k].key;
    TriggerVolume* a = m.Lookup(uint32_t(key >> 32));
    TriggerVolume* b = m.Lookup(uint32_t(key & 0xffffffffu));
    if (!a || !b) {
      m.pairs[k].dead = true;
      continue;
    }
    if (!m.pairs[k].entered) {
      if (!AllStarted(a->object()) || !AllStarted(b->object())) continue;
      m.pairs[k].entered = true;
      m.Deliver(Contact::Enter, a, b, k);
      if (m.pairs[k].dead) continue;
      a = m.Lookup(uint32_t(key >> 32));
      b = m.Lookup(uint32_t(key & 0xffffffffu));
      if (!a || !b) continue;
    }
    m.Deliver(Contact::Stay, a, b, k);
  }
}

}  // namespace hb

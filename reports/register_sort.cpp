// The register's exchange sort, done in far fewer steps than its loop.
//
// The loop, for position t, scans u from N down to t + 1 and exchanges
// entries u and t whenever key(u) <= key(t). What one pass over t does is a
// rotation along a chain of positions t < ... < c2 < c1: c1 is the highest
// position whose key is <= key(t), c2 the highest below c1 whose key is
// <= key(c1), and so on down to the lowest; the entry of t moves to c1, the
// entry of c1 to c2, ..., and the entry of the lowest chain position to t.
// Keys along the chain never rise.
//
// Three things make the loop slow, and all are avoided here:
//  * most positions hold nothing <= the running key: the keys are packed
//    into ranks with a minimum per block of positions, and a block whose
//    minimum is above the running key is passed over whole;
//  * a run of equal keys joins the chain whole (a book where most memory
//    positions are 0 makes chains as long as the book). Along one level of
//    the chain the entries holding its key keep their order, each moving
//    down to the next position holding that key; so every key keeps the
//    list of its positions and, apart, the list of its entries, and a pass
//    only moves positions of the level: one step at the ends of the lists
//    for the first and the last level, one block move for a level between
//    (LevelSort below);
//  * where keys are mostly different, chains still run through a good part
//    of the book, one key after another: those passes shift the entries
//    along a packed list of the chain's positions (StaircaseSort below).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "reports/register.h"

namespace wq {

namespace {

constexpr int kBlock = 64;

// The keys (as ranks) by position, and for every rank the ascending
// positions that hold it with the entries there in the same order.
//
// Along one pass the chain visits levels of falling keys v1 > v2 > ...; at
// each level it takes every position holding that key between the chain
// position above and the highest position holding a smaller key (the top
// of the next level). For one level the entries keep their order: they
// each move down to the next position holding the key, the lowest one to
// the top of the next level, and the level's top receives the entry coming
// from above. So per level the positions change (the top leaves, the next
// level's top joins at the bottom) while the list of entries stays as it
// is; for the last level the lowest entry leaves for t and its top leaves
// the list, both at the ends.
class LevelSort {
  public:
    explicit LevelSort(std::vector<int32_t> keys) : key_(std::move(keys)) {
        n_ = static_cast<int>(key_.size());
        int32_t top = -1;
        for (int32_t k : key_) top = std::max(top, k);
        levels_.resize(static_cast<std::size_t>(top + 1));
        block_min_.assign(static_cast<std::size_t>((n_ + kBlock - 1) / kBlock),
                          std::numeric_limits<int32_t>::max());
        for (int i = 0; i < n_; ++i) {
            Level& l = levels_[static_cast<std::size_t>(key(i))];
            l.pos.push_back(i);
            l.ids.push_back(i);
            int32_t& b = block_min_[static_cast<std::size_t>(i / kBlock)];
            b = std::min(b, key(i));
        }
    }

    // Runs the passes t = 0 .. n-1 and returns the original index of the
    // entry that ends at each position.
    std::vector<int32_t> run() {
        std::vector<int32_t> out(static_cast<std::size_t>(n_));
        for (int t = 0; t < n_; ++t) out[static_cast<std::size_t>(t)] = pass(t);
        return out;
    }

  private:
    struct Level {
        std::vector<int> pos;      // active part from pos_head, ascending
        std::vector<int32_t> ids;  // active part from id_head, aligned with pos
        std::size_t pos_head = 0;
        std::size_t id_head = 0;
    };

    int32_t key(int i) const { return key_[static_cast<std::size_t>(i)]; }
    Level& level(int32_t k) { return levels_[static_cast<std::size_t>(k)]; }

    // Position i takes the higher key k. Its block's minimum stays as it
    // is, a bound below the block's keys, until a scan of the whole block
    // finds the true one.
    void raise(int i, int32_t k) { key_[static_cast<std::size_t>(i)] = k; }

    // The highest position in [lo, hi) whose key is <= c, or -1. A block
    // minimum is never above the keys of the block's positions from lo on
    // (keys there only go up), so a block whose minimum is above c holds
    // nothing to find.
    int highest_at_most(int lo, int hi, int32_t c) {
        if (c < 0) return -1;
        int u = hi - 1;
        while (u >= lo && (u + 1) % kBlock != 0) {
            if (key(u) <= c) return u;
            --u;
        }
        while (u >= lo) {
            const int b = u / kBlock;
            int32_t& bound = block_min_[static_cast<std::size_t>(b)];
            if (bound > c) {
                u -= kBlock;
                continue;
            }
            const int start = std::max(lo, b * kBlock);
            int32_t m = std::numeric_limits<int32_t>::max();
            for (; u >= start; --u) {
                if (key(u) <= c) return u;
                m = std::min(m, key(u));
            }
            if (start == b * kBlock) bound = m;  // the whole block was seen
        }
        return -1;
    }

    // One pass of the loop for position t; returns the entry that ends at t.
    int32_t pass(int t) {
        const int32_t k0 = key(t);
        Level& first = level(k0);
        const int32_t e0 = first.ids[first.id_head];
        ++first.pos_head;  // t is the lowest active position of its level
        ++first.id_head;

        int top = highest_at_most(t + 1, n_, k0);
        if (top < 0) return e0;  // nothing above is <= key(t): t keeps its entry

        // The entry of t goes to the chain's first position, the highest
        // of all that hold key k0 from now on.
        first.pos.push_back(top);
        first.ids.push_back(e0);
        int32_t above = k0;  // the key arriving at the level's top
        for (bool first_level = true;; first_level = false) {
            const int32_t v = key(top);
            Level& l = level(v);
            // The level's top is its highest position, or just below the
            // entry of t when that joined this same level.
            std::size_t hi = l.pos.size() - 1;
            if (first_level && v == k0) --hi;
            const int next = highest_at_most(t + 1, top, v - 1);
            if (v != above) raise(top, above);
            if (next < 0) {
                // The last level: its lowest entry ends at t and its top
                // leaves the list of positions.
                l.pos.erase(l.pos.begin() + static_cast<std::ptrdiff_t>(hi));
                const int32_t out = l.ids[l.id_head];
                ++l.id_head;
                key_[static_cast<std::size_t>(t)] = v;
                return out;
            }
            // The positions of the level from just above `next` up to the
            // top move one place up the list; `next` becomes its lowest.
            const auto begin = l.pos.begin() + static_cast<std::ptrdiff_t>(l.pos_head);
            const auto lo =
                std::upper_bound(begin, l.pos.begin() + static_cast<std::ptrdiff_t>(hi), next);
            std::move_backward(lo, l.pos.begin() + static_cast<std::ptrdiff_t>(hi),
                               l.pos.begin() + static_cast<std::ptrdiff_t>(hi + 1));
            *lo = next;
            above = v;
            top = next;
        }
    }

    int n_ = 0;
    std::vector<int32_t> key_;
    std::vector<int32_t> block_min_;
    std::vector<Level> levels_;
};

// The same passes for keys that are mostly different, where chains are
// long but seldom hold equal keys. The chain of a pass is always the lower
// part of the "staircase" of the positions above t: the positions whose
// key is <= every key above them. Their keys rise with the position, so
// the chain is the staircase's positions up to the last whose key is
// <= key(t), and the pass shifts the entries along those slots by one. A
// position off the staircase never changes; it joins the staircase when
// the slot above it takes a key that is not below its own, and never
// leaves it again until it is reached by t. Each slot keeps the smallest
// key of the positions off the staircase just below it, so that a pass
// looks only at the gaps that can gain a slot.
class StaircaseSort {
  public:
    explicit StaircaseSort(std::vector<int32_t> keys) : key_(std::move(keys)) {
        n_ = static_cast<int>(key_.size());
        id_.resize(key_.size());
        for (int i = 0; i < n_; ++i) id_[static_cast<std::size_t>(i)] = i;
        // Built from the top down, then turned to ascending positions.
        int32_t gap = kNone;
        for (int p = n_ - 1; p >= 0; --p) {
            if (pos_.empty() || key(p) <= keys_.back()) {
                if (!pos_.empty()) gap_min_.back() = gap;
                pos_.push_back(p);
                keys_.push_back(key(p));
                ids_.push_back(p);
                gap_min_.push_back(kNone);
                gap = kNone;
            } else {
                gap = std::min(gap, key(p));
            }
        }
        if (!pos_.empty()) gap_min_.back() = gap;
        std::reverse(pos_.begin(), pos_.end());
        std::reverse(keys_.begin(), keys_.end());
        std::reverse(ids_.begin(), ids_.end());
        std::reverse(gap_min_.begin(), gap_min_.end());
    }

    std::vector<int32_t> run() {
        std::vector<int32_t> out(static_cast<std::size_t>(n_));
        for (int t = 0; t < n_; ++t) out[static_cast<std::size_t>(t)] = pass(t);
        return out;
    }

  private:
    static constexpr int32_t kNone = std::numeric_limits<int32_t>::max();

    int32_t key(int i) const { return key_[static_cast<std::size_t>(i)]; }

    int32_t pass(int t) {
        int32_t k0 = 0, e0 = 0;
        std::size_t h = head_;
        if (h < pos_.size() && pos_[h] == t) {
            k0 = keys_[h];
            e0 = ids_[h];
            head_ = ++h;
        } else {
            k0 = key(t);
            e0 = id_[static_cast<std::size_t>(t)];
            if (h < pos_.size() && k0 == gap_min_[h]) {
                int32_t m = kNone;  // the bottom gap lost its smallest key
                for (int q = t + 1; q < pos_[h]; ++q) m = std::min(m, key(q));
                gap_min_[h] = m;
            }
        }
        const std::size_t end = static_cast<std::size_t>(
            std::upper_bound(keys_.begin() + static_cast<std::ptrdiff_t>(h), keys_.end(), k0) -
            keys_.begin());
        if (end == h) return e0;  // nothing above is <= key(t)

        // Gaps whose slot takes a key they have one at or below.
        gaps_.clear();
        for (std::size_t i = h; i + 1 < end; ++i)
            if (gap_min_[i] <= keys_[i + 1]) gaps_.push_back(i);
        if (gap_min_[end - 1] <= k0) gaps_.push_back(end - 1);

        const int32_t out = ids_[h];
        std::move(keys_.begin() + static_cast<std::ptrdiff_t>(h + 1),
                  keys_.begin() + static_cast<std::ptrdiff_t>(end),
                  keys_.begin() + static_cast<std::ptrdiff_t>(h));
        std::move(ids_.begin() + static_cast<std::ptrdiff_t>(h + 1),
                  ids_.begin() + static_cast<std::ptrdiff_t>(end),
                  ids_.begin() + static_cast<std::ptrdiff_t>(h));
        keys_[end - 1] = k0;
        ids_[end - 1] = e0;

        // The entry of t ends here; its old place leaves the bottom gap.
        key_[static_cast<std::size_t>(t)] = kNone;
        for (auto g = gaps_.rbegin(); g != gaps_.rend(); ++g) join(*g, t);
        return out;
    }

    // Positions of the gap below slot i (down to just above t) whose key is
    // <= everything above them join the staircase below slot i.
    void join(std::size_t i, int t) {
        const int lo = i > head_ ? pos_[i - 1] + 1 : t + 1;
        int32_t c = keys_[i];
        new_pos_.clear();
        new_gap_.clear();
        int32_t m = kNone;
        for (int q = pos_[i] - 1; q >= lo; --q) {
            const int32_t k = key(q);
            if (k <= c) {
                new_gap_.push_back(m);  // the gap above q, below the previous slot
                new_pos_.push_back(q);
                c = k;
                m = kNone;
            } else {
                m = std::min(m, k);
            }
        }
        if (new_pos_.empty()) {
            gap_min_[i] = m;
            return;
        }
        gap_min_[i] = new_gap_[0];
        const std::size_t add = new_pos_.size();
        const auto at = static_cast<std::ptrdiff_t>(i);
        pos_.insert(pos_.begin() + at, add, 0);
        keys_.insert(keys_.begin() + at, add, 0);
        ids_.insert(ids_.begin() + at, add, 0);
        gap_min_.insert(gap_min_.begin() + at, add, 0);
        for (std::size_t j = 0; j < add; ++j) {
            const std::size_t slot = i + add - 1 - j;  // new_pos_ runs downwards
            const int q = new_pos_[j];
            pos_[slot] = q;
            keys_[slot] = key(q);
            ids_[slot] = id_[static_cast<std::size_t>(q)];
            gap_min_[slot] = j + 1 < add ? new_gap_[j + 1] : m;
        }
    }

    int n_ = 0;
    std::vector<int32_t> key_;  // keys of positions off the staircase
    std::vector<int32_t> id_;
    std::vector<int> pos_;  // the staircase from head_, ascending positions
    std::vector<int32_t> keys_;
    std::vector<int32_t> ids_;
    std::vector<int32_t> gap_min_;  // smallest key off the staircase below each slot
    std::size_t head_ = 0;
    std::vector<std::size_t> gaps_;
    std::vector<int> new_pos_;
    std::vector<int32_t> new_gap_;
};

// Chains of mostly different keys go along the staircase; runs of equal
// keys are moved a level at a time.
std::vector<int32_t> chain_order(std::vector<int32_t> ranks) {
    int32_t distinct = 0;
    for (int32_t r : ranks) distinct = std::max(distinct, r + 1);
    if (static_cast<std::size_t>(distinct) * 4 >= ranks.size())
        return StaircaseSort(std::move(ranks)).run();
    return LevelSort(std::move(ranks)).run();
}

// Dense ranks of `keys` under `less`: equal keys share a rank.
template <class K, class Less>
std::vector<int32_t> ranks_of(const std::vector<K>& keys, Less less) {
    std::vector<int32_t> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return less(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)]);
    });
    std::vector<int32_t> rank(keys.size());
    int32_t r = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && less(keys[static_cast<std::size_t>(order[i - 1])],
                          keys[static_cast<std::size_t>(order[i])]))
            ++r;
        rank[static_cast<std::size_t>(order[i])] = r;
    }
    return rank;
}

template <class K>
void apply_order(std::vector<K>& keys, std::vector<int16_t>& records,
                 const std::vector<int32_t>& ids) {
    std::vector<K> k(keys.size());
    std::vector<int16_t> r(records.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        k[i] = keys[static_cast<std::size_t>(ids[i])];
        r[i] = records[static_cast<std::size_t>(ids[i])];
    }
    keys.swap(k);
    records.swap(r);
}

// The loop itself, for keys that cannot be ranked (a TD1 that is not a
// number compares false both ways).
void plain_exchange_sort(std::vector<double>& keys, std::vector<int16_t>& records) {
    const std::size_t n = keys.size();
    for (std::size_t t = 0; t < n; ++t)
        for (std::size_t u = n - 1; u > t; --u)
            if (keys[u] <= keys[t]) {
                std::swap(keys[u], keys[t]);
                std::swap(records[u], records[t]);
            }
}

bool name_less(const std::array<char, kRegisterNameKey>& a,
               const std::array<char, kRegisterNameKey>& b) {
    return std::memcmp(a.data(), b.data(), kRegisterNameKey) < 0;  // unsigned bytes
}

}  // namespace

void register_add_entry(RegisterArrays& arrays, int16_t record, const WaypointRecord& page) {
    arrays.record.push_back(record);
    std::array<char, kRegisterNameKey> key{};
    std::copy_n(page.name.begin(), kRegisterNameKey, key.begin());
    arrays.name_key.push_back(key);
    arrays.td1.push_back(page.td1);
    arrays.memory.push_back(page.loran_memory);
}

void register_sort(RegisterArrays& arrays, RegisterOrder order) {
    switch (order) {
        case RegisterOrder::by_name: {
            apply_order(arrays.name_key, arrays.record,
                        chain_order(ranks_of(arrays.name_key, name_less)));
            break;
        }
        case RegisterOrder::by_td1: {
            if (std::any_of(arrays.td1.begin(), arrays.td1.end(),
                            [](double d) { return std::isnan(d); })) {
                plain_exchange_sort(arrays.td1, arrays.record);
                break;
            }
            apply_order(
                arrays.td1, arrays.record,
                chain_order(ranks_of(arrays.td1, [](double a, double b) { return a < b; })));
            break;
        }
        case RegisterOrder::by_memory: {
            apply_order(
                arrays.memory, arrays.record,
                chain_order(ranks_of(arrays.memory, [](int16_t a, int16_t b) { return a < b; })));
            break;
        }
        case RegisterOrder::by_page:
            break;
    }
}

}  // namespace wq

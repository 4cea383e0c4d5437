// The run save's writer and its checked reader.
#include "Games/Nivo/Saves/RunSave.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Util.h"
#include "Games/Nivo/Data/Loader.h"

namespace Nivo {

namespace fs = std::filesystem;

// Fields are copied byte for byte into the little-endian file.
static_assert(std::endian::native == std::endian::little);

namespace {

// ---- the records' fields, in memory order --------------------------------------------------

template <class V> void Walk(V& v, GustPreset& g) {
    // One list of fields serves three visitors: BlockPut writes them, BlockGet reads them and
    // Layout measures them. A field added to a struct must be added to its walk, or its bytes in
    // the file stay zero and loading leaves its default. The order must follow memory because
    // Covered compares each offset with the end of the field before; the file bytes are placed by
    // offset.
    v(g.name); v(g.from_night); v(g.by_day_from); v(g.first); v(g.length); v(g.gap); v(g.gap_rand); v(g.mul);
    v(g.soft); v(g.day_burn); v(g.day_cold);
}
template <class V> void Walk(V& v, Player& p) {
    v(p.x); v(p.y); v(p.vx); v(p.vy); v(p.facing); v(p.facing_up); v(p.walk); v(p.running); v(p.lean);
    v(p.lean_speed); v(p.figure); v(p.stack); v(p.incoming); v(p.cap2); v(p.warmth); v(p.warm); v(p.perks); v(p.respawn);
    v(p.chop); v(p.throw_timer); v(p.timer2); v(p.swing); v(p.lantern); v(p.lantern_warned);
    v(p.cracked); v(p.crack);
}
template <class V> void Walk(V& v, Tree& t) {
    v(t.id); v(t.x); v(t.y); v(t.scale); v(t.logs); v(t.chops); v(t.chop); v(t.growth); v(t.regrow); v(t.owner);
    v(t.pinned);
}
template <class V> void Walk(V& v, Survivor& s) {
    v(s.x); v(s.y); v(s.side); v(s.number); v(s.id); v(s.state); v(s.paid); v(s.nivo); v(s.cost); v(s.ready);
    v(s.found); v(s.task); v(s.task_target); v(s.carried); v(s.home); v(s.vx); v(s.vy); v(s.facing);
    v(s.facing_up); v(s.moving); v(s.walk); v(s.seat); v(s.tree); v(s.rescue_t); v(s.task_t); v(s.rescuing);
    v(s.hearth); v(s.chop); v(s.throw_timer); v(s.tx); v(s.ty); v(s.idle_t); v(s.anim); v(s.wait); v(s.extra);
}
template <class V> void Walk(V& v, Outline& o) {
    v(o.pad); v(o.kind); v(o.x); v(o.y); v(o.w); v(o.h); v(o.cost); v(o.given); v(o.incoming); v(o.label);
    v(o.flash);
}
template <class V> void Walk(V& v, Building& b) {
    v(b.id); v(b.kind); v(b.x); v(b.y); v(b.level); v(b.fuel); v(b.cap); v(b.incoming); v(b.store);
    v(b.store_incoming); v(b.residents); v(b.pad); v(b.hearth); v(b.cold); v(b.flare); v(b.lit);
}
template <class V> void Walk(V& v, ThrownLog& t) {
    v(t.sx); v(t.sy); v(t.x); v(t.y); v(t.tx); v(t.ty); v(t.target); v(t.target_id); v(t.elapsed); v(t.duration);
    v(t.flag);
}
template <class V> void Walk(V& v, Wolf& w) {
    v(w.x); v(w.y); v(w.vx); v(w.vy); v(w.angle); v(w.rest); v(w.lunging); v(w.fleeing); v(w.guarded);
    v(w.raider); v(w.facing); v(w.walk);
}
template <class V> void Walk(V& v, Stone& s) { v(s.x); v(s.y); v(s.elapsed); v(s.flight); v(s.wall); }
template <class V> void Walk(V& v, LavaPatch& l) { v(l.x); v(l.y); v(l.cool); }
template <class V> void Walk(V& v, Smoulder& s) { v(s.pad); v(s.timer); }
// Text members are not stored. Restore gives grown pads their id and label again after loading.
template <class V> void Walk(V& v, PadSpec& p) {
    v(p.id); v(p.kind); v(p.x); v(p.y); v(p.cost); v(p.label); v(p.after); v(p.only);
}
template <class V> void Walk(V& v, RunCounters& c) {
    v(c.fed); v(c.burned); v(c.rescued); v(c.built); v(c.chopped); v(c.frozen); v(c.nights); v(c.dodged);
    v(c.buried); v(c.plunges); v(c.bitten); v(c.lantern_out); v(c.furnace_out); v(c.light_out); v(c.raids);
}
template <class V> void Walk(V& v, RunConfig& c) {
    v(c.chapter); v(c.endless); v(c.second); v(c.start_pile); v(c.start_cap); v(c.chop_mul); v(c.burn_mul);
    v(c.cold_mul); v(c.tree_logs); v(c.ice_safe); v(c.torch_light); v(c.gust_soft); v(c.lantern_mul);
    v(c.av_warn_extra); v(c.light_burn_mul); v(c.torch_burn_mul); v(c.wolf_shy); v(c.wolf_sight); v(c.ice_wear);
    v(c.fog_sight); v(c.lantern_warm); v(c.tool); v(c.second_int); v(c.deep); v(c.storm); v(c.hazard_mul);
    v(c.day_mul); v(c.speed_mul); v(c.worker_mul); v(c.cost_mul); v(c.pack_extra); v(c.carry_extra);
    v(c.hardship); v(c.boon_or_storm);
}
// gusts is a record inside this one; the visitors hand it to the GustPreset walk, and its offsets
// are still counted from the outer record.
template <class V> void Walk(V& v, ChapterParams& c) {
    v(c.wolves); v(c.lake); v(c.fog); v(c.lantern); v(c.coal); v(c.avalanches); v(c.lighthouse); v(c.no_day);
    v(c.torches); v(c.volcano); v(c.burn); v(c.cold); v(c.regrow); v(c.trees); v(c.gusts); v(c.cold_stops);
    v(c.chapter_prices); v(c.survivors); v(c.beds); v(c.infinite); v(c.grow_until); v(c.grow_after);
}

// bool is kept out so that it must go through the flag overloads, which check the byte. Copying a
// byte other than 0 or 1 straight into a bool would be undefined behaviour.
template <class T> constexpr bool kPlain = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

// Puts each field of a record at its offset in a zeroed block of the record's size.
struct BlockPut {
    char* block;
    // Start of the record being walked. Offsets are taken from field addresses, so a visitor must
    // be given the record's own fields and not copies of them.
    const char* base;
    size_t At(const void* field) const { return static_cast<size_t>(static_cast<const char*>(field) - base); }
    void operator()(const bool& f) { block[At(&f)] = f ? 1 : 0; }
    void operator()(const char* const& f) { (void)f; }  // text slots stay zero
    template <class T, size_t N> void operator()(const std::array<T, N>& a) {
        for (const T& x : a) (*this)(x);
    }
    template <class T, size_t N> void operator()(const T (&a)[N]) {
        for (const T& x : a) (*this)(x);
    }
    // The walks take non-const references so that one version serves reading too; this visitor
    // only reads through them.
    void operator()(const GustPreset& g) { Walk(*this, const_cast<GustPreset&>(g)); }
    // memcpy because the block starts anywhere in the byte string and may not be aligned for the
    // type.
    template <class T> std::enable_if_t<kPlain<T>> operator()(const T& f) { std::memcpy(block + At(&f), &f, sizeof f); }
};

// Reads each field back from its offset; a flag byte other than 0 or 1 spoils the record.
struct BlockGet {
    const char* block;
    const char* base;
    bool ok = true;
    size_t At(const void* field) const { return static_cast<size_t>(static_cast<const char*>(field) - base); }
    void operator()(bool& f) {
        // The byte is looked at as a number first, and only a value made from it is stored in the
        // flag.
        const unsigned char b = static_cast<unsigned char>(block[At(&f)]);
        ok = ok && b <= 1;
        f = b == 1;
    }
    // An address from an earlier process means nothing, so the slot is not read and the pointer
    // gets a valid empty text.
    void operator()(const char*& f) { f = ""; }
    template <class T, size_t N> void operator()(std::array<T, N>& a) {
        for (T& x : a) (*this)(x);
    }
    template <class T, size_t N> void operator()(T (&a)[N]) {
        for (T& x : a) (*this)(x);
    }
    void operator()(GustPreset& g) { Walk(*this, g); }
    template <class T> std::enable_if_t<kPlain<T>> operator()(T& f) { std::memcpy(&f, block + At(&f), sizeof f); }
};

// Notes where each walked field lies, to catch a field the walks leave out.
struct Layout {
    const char* base;
    std::vector<std::array<size_t, 3>> fields;  // offset, size, alignment
    template <class T> void Note(const T& f) {
        fields.push_back({static_cast<size_t>(reinterpret_cast<const char*>(&f) - base), sizeof f, alignof(T)});
    }
    void operator()(const bool& f) { Note(f); }
    void operator()(const char* const& f) { Note(f); }
    template <class T, size_t N> void operator()(const std::array<T, N>& a) {
        for (const T& x : a) (*this)(x);
    }
    template <class T, size_t N> void operator()(const T (&a)[N]) {
        for (const T& x : a) (*this)(x);
    }
    void operator()(const GustPreset& g) { Walk(*this, const_cast<GustPreset&>(g)); }
    template <class T> std::enable_if_t<kPlain<T>> operator()(const T& f) { Note(f); }
};

// Rounds n up to a multiple of a: 13 with 8 gives 20 / 8 = 2, times 8 = 16; 16 stays 16.
size_t AlignUp(size_t n, size_t a) { return (n + a - 1) / a * a; }

// Only the padding the compiler must insert may lie between the walked fields.
template <class R> bool Covered() {
    // A real object is needed, since the offsets come from the addresses of its fields.
    R r{};
    Layout layout{reinterpret_cast<const char*>(&r), {}};
    Walk(layout, r);
    size_t end = 0;
    for (const auto& [offset, size, align] : layout.fields) {
        // After a flag at offset 12 the end is 13, so a double must follow at 16. If it is found
        // at 24, eight bytes in between belong to something the walk does not name. A field walked
        // out of order fails here as well.
        if (offset != AlignUp(end, align)) return false;
        end = offset + size;
    }
    return AlignUp(end, alignof(R)) == sizeof(R);
}

// ---- writing ---------------------------------------------------------------------------------

class Writer {
public:
    std::string bytes;

    template <class T> std::enable_if_t<kPlain<T>> Put(T v) {
        bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void Flag(bool v) { bytes.push_back(v ? 1 : 0); }
    // Takes exactly sizeof(R) bytes. They are zeroed first, so padding and text slots do not carry
    // stray memory into the file and equal records give equal bytes. The pointer into bytes holds
    // during the walk because the visitor appends nothing.
    template <class R> void Record(const R& r) {
        const size_t at = bytes.size();
        bytes.append(sizeof(R), '\0');
        BlockPut put{bytes.data() + at, reinterpret_cast<const char*>(&r)};
        Walk(put, const_cast<R&>(r));
    }
    // A 32-bit count, then the elements; an empty list is four zero bytes. Reader::List expects
    // the same form.
    template <class R> void List(const std::vector<R>& list) {
        Put(static_cast<uint32_t>(list.size()));
        for (const R& r : list) {
            if constexpr (kPlain<R>)
                Put(r);
            else
                Record(r);
        }
    }
};

// ---- reading ---------------------------------------------------------------------------------

class Reader {
public:
    // Keeps a reference to the bytes, so the string must outlive the reader.
    explicit Reader(const std::string& b) : b_(b) {}

    bool ok = true;
    // Cannot wrap below zero, because each method that moves at_ first checks that enough bytes
    // are left.
    size_t Left() const { return b_.size() - at_; }
    size_t At() const { return at_; }
    void Fail() { ok = false; }

    // Failure sticks: once ok is false this returns zero and does not move. That lets ReadCore run
    // through its long list of fields without a check after each and ask once at the end.
    template <class T> std::enable_if_t<kPlain<T>, T> Get() {
        T v{};
        if (!ok || Left() < sizeof v) {
            ok = false;
            return v;
        }
        std::memcpy(&v, b_.data() + at_, sizeof v);
        at_ += sizeof v;
        return v;
    }
    // The width comes from the field's type, so changing the type of a field in Sim changes the
    // file format.
    template <class T> void Into(T& v) { v = Get<T>(); }
    void Flag(bool& v) {
        const uint8_t b = Get<uint8_t>();
        if (b > 1) ok = false;
        v = b == 1;
    }
    void Skip(size_t n) {
        if (!ok || Left() < n) {
            ok = false;
            return;
        }
        at_ += n;
    }
    // Checks the length before copying, so a huge length from the file fails without being
    // allocated.
    std::string Bytes(size_t n) {
        if (!ok || Left() < n) {
            ok = false;
            return {};
        }
        std::string s = b_.substr(at_, n);
        at_ += n;
        return s;
    }
    // A record is read whole or not at all; a bad flag inside it fails the reader as well as the
    // record.
    template <class R> void Record(R& r) {
        if (!ok || Left() < sizeof(R)) {
            ok = false;
            return;
        }
        BlockGet get{b_.data() + at_, reinterpret_cast<const char*>(&r)};
        Walk(get, r);
        ok = ok && get.ok;
        at_ += sizeof(R);
    }
    // A count that the remaining bytes cannot hold is refused before anything is allocated.
    template <class R> void List(std::vector<R>& list) {
        const uint32_t n = Get<uint32_t>();
        // Dividing avoids the overflow that multiplying the count could bring. With 10 bytes left
        // and 4-byte elements, 10 / 4 = 2, so a count of 3 is refused.
        if (!ok || n > Left() / sizeof(R)) {
            ok = false;
            return;
        }
        list.assign(n, R{});
        for (R& r : list) {
            if constexpr (kPlain<R>)
                r = Get<R>();
            else
                Record(r);
        }
    }

private:
    const std::string& b_;
    size_t at_ = 0;
};

// The FNV-1a constants and steps, applied to whole numbers cut to 32 bits instead of to single
// bytes. The order of the sizes matters.
uint32_t Fnv(std::initializer_list<uint64_t> sizes) {
    uint32_t h = 0x811C9DC5u;
    for (uint64_t s : sizes) {
        h ^= static_cast<uint32_t>(s);
        h *= 16777619u;
    }
    return h;
}

// The carry's fixed size in the file, whatever the size of RunCarry in memory.
constexpr size_t kCarrySize = 60;

void PutCarry(Writer& w, const RunCarry& c) {
    const size_t at = w.bytes.size();
    w.Put(c.a0);
    w.Put(c.rescues);
    w.Put(c.a8);
    w.Put(c.a12);
    w.Put(c.a20);
    w.Put(c.a24);
    for (int32_t v : c.counters) w.Put(v);
    w.Flag(c.flag56);
    w.Flag(c.flag57);
    // Fills up to kCarrySize: the fields take 58 bytes, so two zeros follow. If the fields grew
    // past 60 the subtraction would wrap, so the size has to grow with them.
    w.bytes.append(at + kCarrySize - w.bytes.size(), '\0');
}

// Mirrors PutCarry field by field; the two skipped bytes at the end are its filling.
void GetCarry(Reader& r, RunCarry& c) {
    r.Into(c.a0);
    r.Into(c.rescues);
    r.Into(c.a8);
    r.Into(c.a12);
    r.Into(c.a20);
    r.Into(c.a24);
    for (int32_t& v : c.counters) r.Into(v);
    r.Flag(c.flag56);
    r.Flag(c.flag57);
    r.Skip(2);  // carry nothing
}

// Counts survivors that are neither frozen nor hidden; each comparison adds 0 or 1. Image puts the
// result in the header so that Peek can show it without reading the survivors.
int32_t People(const Sim& sim) {
    int32_t n = 0;
    for (const Survivor& s : sim.survivors)
        n += s.state != SurvivorState::frozen && s.state != SurvivorState::hidden;
    return n;
}

// Three bytes of flags and a 16-bit count, stored as one 32-bit word.
void PutTutorialWord(Writer& w, const Sim& sim) {
    w.Flag(sim.tut_flag1);
    w.Flag(sim.tut_flag2);
    w.Put(sim.tut_count);
}

// The order here is the file format, and ReadCore must follow it line by line. Unlike the records,
// Sim's own fields are not checked by Covered, so a field added to Sim is lost on loading unless
// it is added to both functions.
void Core(Writer& w, const Sim& s) {
    w.Put(s.seed);
    w.Put(s.rng);
    w.Put(s.t);
    w.Put(s.day);
    w.Put(s.night);
    w.Put(s.phase);
    w.Put(s.phase_t);
    w.Put(s.result);
    w.Put(s.fuel);
    w.Put(s.furnace_incoming);
    w.Put(s.furnace_level);
    w.Put(s.flare);
    w.Put(s.out_t);
    w.Put(s.fire_r);
    w.Put(s.fire_r_eased);
    w.Put(s.pile);
    w.Put(s.pile_incoming);
    w.Put(s.pile_throw);
    w.Flag(s.dusk_warned);
    w.Flag(s.low_warned);
    w.Flag(s.out_warned);

    w.Record(s.player);

    w.List(s.trees);
    w.List(s.survivors);
    w.List(s.outlines);
    w.List(s.buildings);
    w.List(s.thrown);
    w.List(s.followers);
    // One state byte per pad: the camp's fixed pads, then one per grown pad (kept by the pad list).
    w.Put(static_cast<uint32_t>(kPadCount + s.grown_pads.size()));
    for (uint8_t b : s.pad_built) w.Put(b);
    // The count above includes the grown pads, so a zero byte goes out for each of them; the
    // reader only compares the total.
    w.bytes.append(s.grown_pads.size(), '\0');
    w.List(s.built_pads);
    w.List(s.grown_pads);
    w.List(s.cells);

    w.Put(s.wolf_clock);
    // A slot with no field behind it. ReadCore reads and drops four bytes here, so removing it on
    // one side would shift all that follows.
    w.Put(int32_t{0});
    w.Put(s.tut);
    w.Flag(s.tut_done);
    w.Flag(s.moved);
    PutTutorialWord(w, s);
    w.Put(s.gust_left);
    w.Put(s.gust_next);
    w.Flag(s.gust_seen);

    w.Record(s.counters);
    w.Record(s.config);

    w.List(s.wolves);
    w.Flag(s.valley_grown);
    w.Put(s.valley_far);
    w.Flag(s.valley_flag);
    w.List(s.ice);
    w.Flag(s.spring);
    w.Put(s.spring_left);
    w.Put(s.pending_pick);
    w.Record(s.params);
    w.Put(s.torch_nights);
    w.Flag(s.torch_night_ok);
    for (double v : s.av_clocks) w.Put(v);
    w.Put(s.av_lane);
    w.Put(s.av_timer);
    w.Put(s.av_warn);
    for (int i = 0; i < 3; ++i) w.Put(s.av_values[static_cast<size_t>(i)]);
    w.Flag(s.av_active);
    for (bool f : s.av_flags) w.Flag(f);
    w.Put(s.pier);
    w.Put(s.deliveries);
    w.Flag(s.light_night);
    w.Flag(s.harbour_flag1);
    w.Flag(s.boat_pending);
    w.Put(s.boat_value);
    w.Flag(s.dark);
    w.Put(s.threats);
    w.Put(s.twist);
    w.Flag(s.white_night);
    for (int32_t v : {s.goal, s.goal_target, s.goal_result, s.goals_set, s.goals_met, s.hardship, s.hard_next,
                      s.goal_kind})
        w.Put(v);

    w.List(s.boons_taken);
    for (int32_t v : s.boon_offer) w.Put(v);
    w.Flag(s.boon_pending);
    w.Record(s.base_config);
    w.Put(s.fuel_low);
    w.Put(s.wolf_pack);
    w.Put(s.wolf_trickle);
    w.List(s.guarded);
    for (uint8_t b : s.lanes_open) w.Put(b);
}

// Written in the order the versions grew: tree groups, named values and the carry first, then the
// hearth assignments that ReadTail expects from version 2, then the block behind TailHash from
// version 3. Anything new belongs at the end under a new version number, or older files stop
// loading.
void Tail(Writer& w, const Sim& s, const RunCarry& carry) {
    w.Put(static_cast<uint32_t>(s.tree_grid.size()));
    for (const TreeCell& cell : s.tree_grid) {
        w.Put(cell.key);
        w.List(cell.trees);
    }
    // ReadTail refuses a file with more named values than this, so the surplus is left out and the
    // run can still be loaded.
    const size_t named = std::min<size_t>(s.vars.size(), RunSave::kNamedValuesMax);
    w.Put(static_cast<uint32_t>(named));
    for (size_t i = 0; i < named; ++i) {
        // The length goes first because the name is stored without an end mark.
        w.Put(static_cast<uint32_t>(s.vars[i].name.size()));
        w.bytes += s.vars[i].name;
        w.Put(s.vars[i].value);
    }
    PutCarry(w, carry);
    w.Put(static_cast<uint32_t>(s.hearth_assignments.size()));
    for (const HearthAssignment& h : s.hearth_assignments) {
        w.Put(h.survivor);
        w.Put(h.hearth);
    }
    w.Put(RunSave::TailHash());
    w.Put(s.eruption_timer);
    w.Put(s.stone_timer);
    w.Put(s.stones_left);
    w.Flag(s.first_eruption);
    w.List(s.stones);
    w.List(s.lava);
    w.List(s.smoulders);
    w.Put(s.scorched);
    w.Put(s.lava_taken);
}

// Reads what Core wrote, in the same order. It returns nothing: the caller looks at r.ok, and
// until then the Sim may be half filled.
void ReadCore(Reader& r, Sim& s) {
    r.Into(s.seed);
    r.Into(s.rng);
    r.Into(s.t);
    r.Into(s.day);
    r.Into(s.night);
    r.Into(s.phase);
    r.Into(s.phase_t);
    r.Into(s.result);
    r.Into(s.fuel);
    r.Into(s.furnace_incoming);
    r.Into(s.furnace_level);
    r.Into(s.flare);
    r.Into(s.out_t);
    r.Into(s.fire_r);
    r.Into(s.fire_r_eased);
    r.Into(s.pile);
    r.Into(s.pile_incoming);
    r.Into(s.pile_throw);
    r.Flag(s.dusk_warned);
    r.Flag(s.low_warned);
    r.Flag(s.out_warned);

    r.Record(s.player);

    r.List(s.trees);
    r.List(s.survivors);
    r.List(s.outlines);
    r.List(s.buildings);
    r.List(s.thrown);
    r.List(s.followers);
    // Kept aside because the number of grown pads, needed to check this list, is only known two
    // lists later.
    std::vector<uint8_t> padBytes;
    r.List(padBytes);
    r.List(s.built_pads);
    r.List(s.grown_pads);
    r.List(s.cells);
    // One byte per fixed pad and per grown pad, or the file is not consistent with itself.
    if (r.ok && padBytes.size() != kPadCount + s.grown_pads.size()) r.Fail();
    // Copied only after the size check, since a shorter list would be read past its end.
    if (r.ok) std::copy_n(padBytes.begin(), kPadCount, s.pad_built.begin());

    r.Into(s.wolf_clock);
    r.Get<int32_t>();
    r.Into(s.tut);
    r.Flag(s.tut_done);
    r.Flag(s.moved);
    r.Flag(s.tut_flag1);
    r.Flag(s.tut_flag2);
    r.Into(s.tut_count);
    r.Into(s.gust_left);
    r.Into(s.gust_next);
    r.Flag(s.gust_seen);

    r.Record(s.counters);
    r.Record(s.config);

    r.List(s.wolves);
    r.Flag(s.valley_grown);
    r.Into(s.valley_far);
    r.Flag(s.valley_flag);
    r.List(s.ice);
    r.Flag(s.spring);
    r.Into(s.spring_left);
    r.Into(s.pending_pick);
    r.Record(s.params);
    r.Into(s.torch_nights);
    r.Flag(s.torch_night_ok);
    for (double& v : s.av_clocks) r.Into(v);
    r.Into(s.av_lane);
    r.Into(s.av_timer);
    r.Into(s.av_warn);
    for (int i = 0; i < 3; ++i) r.Into(s.av_values[static_cast<size_t>(i)]);
    r.Flag(s.av_active);
    for (bool& f : s.av_flags) r.Flag(f);
    r.Into(s.pier);
    r.Into(s.deliveries);
    r.Flag(s.light_night);
    r.Flag(s.harbour_flag1);
    r.Flag(s.boat_pending);
    r.Into(s.boat_value);
    r.Flag(s.dark);
    r.Into(s.threats);
    r.Into(s.twist);
    r.Flag(s.white_night);
    for (int32_t* v : {&s.goal, &s.goal_target, &s.goal_result, &s.goals_set, &s.goals_met, &s.hardship,
                       &s.hard_next, &s.goal_kind})
        r.Into(*v);

    r.List(s.boons_taken);
    for (int32_t& v : s.boon_offer) r.Into(v);
    r.Flag(s.boon_pending);
    r.Record(s.base_config);
    r.Into(s.fuel_low);
    r.Into(s.wolf_pack);
    r.Into(s.wolf_trickle);
    r.List(s.guarded);
    for (uint8_t& b : s.lanes_open) r.Into(b);
}

// Expects the reader right after ReadCore, as it needs s.cells for its first limit. What an older
// version lacks keeps the defaults of the fresh Sim.
bool ReadTail(Reader& r, Sim& s, RunCarry& carry, uint32_t version) {
    const uint32_t n = r.Get<uint32_t>();
    // Each group takes at least 12 bytes; never more groups than cells, plus one.
    if (!r.ok || n > s.cells.size() + 1 || n > r.Left() / 12) return false;
    s.tree_grid.assign(n, TreeCell{});
    for (TreeCell& cell : s.tree_grid) {
        r.Into(cell.key);
        r.List(cell.trees);
    }
    const uint32_t m = r.Get<uint32_t>();
    // The 12 bytes are the least a named value can take: four for the length, none for an empty
    // name and eight for the value. The check comes before the list is allocated.
    if (!r.ok || m > RunSave::kNamedValuesMax || m > r.Left() / 12) return false;
    s.vars.assign(m, RunVar{});
    for (RunVar& v : s.vars) {
        const uint32_t len = r.Get<uint32_t>();
        v.name = r.Bytes(len);
        r.Into(v.value);
        // Stops at the first bad entry, so a broken length does not run the loop to its end for
        // nothing.
        if (!r.ok) return false;
    }
    GetCarry(r, carry);
    if (version >= 2) {
        const uint32_t c = r.Get<uint32_t>();
        // An assignment is two 4-byte numbers, so the bytes left bound the count.
        if (!r.ok || c > r.Left() / 8) return false;
        s.hearth_assignments.assign(c, HearthAssignment{});
        for (HearthAssignment& h : s.hearth_assignments) {
            r.Into(h.survivor);
            r.Into(h.hearth);
        }
    }
    if (version >= 3) {
        // The later records have their own hash in place, so LayoutHash could stay the same for
        // files of versions 1 and 2.
        if (r.Get<uint32_t>() != RunSave::TailHash()) return false;
        r.Into(s.eruption_timer);
        r.Into(s.stone_timer);
        r.Into(s.stones_left);
        r.Flag(s.first_eruption);
        r.List(s.stones);
        r.List(s.lava);
        r.List(s.smoulders);
        r.Into(s.scorched);
        r.Into(s.lava_taken);
    }
    return r.ok;
}

// Bytes of the right shape can still hold indices that point nowhere. This runs before Restore,
// which uses outline pads as indices without checking them again.
bool Consistent(const Sim& s, bool endless) {
    const int64_t pads = kPadCount + static_cast<int64_t>(s.grown_pads.size());
    const int64_t trees = static_cast<int64_t>(s.trees.size());
    const int64_t survivors = static_cast<int64_t>(s.survivors.size());
    // Finds a building by its id, not by its position in the list; hearthOnly also asks for the
    // right kind.
    auto building = [&](int32_t id, bool hearthOnly) {
        for (const Building& b : s.buildings)
            if (b.id == id && (!hearthOnly || b.kind == BuildKind::hearth)) return true;
        return false;
    };
    // An endless run is not accepted where a chapter run is asked for, nor the other way round.
    if (s.config.endless != endless) return false;
    if (!s.config.endless && (s.config.storm != 0 || s.config.chapter < 0 || s.config.chapter > 8)) return false;
    for (const Smoulder& m : s.smoulders)
        if (m.pad >= pads) return false;
    // Only the upper end is checked: a negative owner means no owner and passes. The same holds
    // for a survivor's tree and home.
    for (const Tree& t : s.trees)
        if (t.owner >= survivors) return false;
    for (const TreeCell& cell : s.tree_grid)
        for (int32_t i : cell.trees)
            if (i < 0 || i >= trees) return false;
    for (int32_t i : s.followers)
        if (i < 0 || i >= survivors) return false;
    for (const Survivor& v : s.survivors) {
        if (v.tree >= trees) return false;
        if (v.home >= 0 && !building(v.home, false)) return false;
    }
    for (const Outline& o : s.outlines)
        if (o.pad < 0 || o.pad >= pads) return false;
    for (const HearthAssignment& h : s.hearth_assignments) {
        if (h.survivor < 0 || h.survivor >= survivors) return false;
        if (h.hearth >= 0 && !building(h.hearth, true)) return false;
    }
    return true;
}

// Compares numbers only, since the name is empty after loading. Exact comparison of the values
// works because they were stored byte for byte.
bool SameGust(const GustPreset& a, const GustPreset& b) {
    return a.from_night == b.from_night && a.by_day_from == b.by_day_from && a.length == b.length && a.gap == b.gap &&
           a.mul == b.mul;
}

// What the file cannot carry: texts from the script set and values that only mean something
// while the run is in memory.
void Restore(Sim& s) {
    const Tuning& tuning = LiveTuning();
    // Must come before the outlines, which take their labels from these pads.
    for (PadSpec& p : s.grown_pads) {
        p.id = "grown";
        p.label = p.kind == BuildKind::hut ? "Shelter" : p.kind == BuildKind::hearth ? "Hearth" : "Torch post";
    }
    for (Outline& o : s.outlines) {
        // Pad numbers run through the fixed pads first and then the grown ones, so number
        // kPadCount is grown pad 0. Consistent has already bounded o.pad on both sides.
        const PadSpec& pad = o.pad < kPadCount ? tuning.pads[static_cast<size_t>(o.pad)]
                                               : s.grown_pads[static_cast<size_t>(o.pad - kPadCount)];
        o.label = pad.label;
        if (pad.kind == BuildKind::torch && s.params.lantern) o.label = tuning.mine_lamp_label;
    }
    const GustPreset* found = nullptr;
    // Finds the live preset with the same numbers and takes it whole, which brings back its name.
    // The first match wins.
    for (const GustPreset& g : tuning.gusts)
        if (SameGust(g, s.params.gusts)) {
            found = &g;
            break;
        }
    if (found) {
        s.params.gusts = *found;
    } else {
        // No preset matches, for example because the scripts have changed since the save; the run
        // then takes the gusts of its row. Rows 0 to 8 are the chapters and row 9 is endless.
        const size_t row = s.config.endless ? 9 : static_cast<size_t>(std::clamp(s.config.chapter, 0, 8));
        s.params.gusts = tuning.chapter_params[row].gusts;
    }
    // The rules are found again from the run's settings in the newest script set.
    s.rules = &s.config.Rules();
    s.events.clear();
    s.pending_pick = -1;
    // A rescue under way is undone and its clock set to zero, so it has to be started again after
    // loading.
    for (Survivor& v : s.survivors)
        if (v.rescuing) {
            v.rescuing = false;
            v.rescue_t = 0;
        }
}

}  // namespace

namespace RunSave {

fs::path EndlessPath(const fs::path& savePath) { return savePath.parent_path() / "endless-run.bin"; }

// Sits beside the progress file, one file per chapter: chapter 3 gives chapter-run-3.bin. A new
// run save for the same chapter takes the place of the old one.
fs::path ChapterPath(const fs::path& savePath, int32_t chapter) {
    return savePath.parent_path() / ("chapter-run-" + std::to_string(chapter) + ".bin");
}

// The sizes are written out and not taken with sizeof, so the hash changes only when this list is
// edited. Any change to it makes Peek and Parse refuse all files written before.
uint32_t LayoutHash() { return Fnv({72, 200, 72, 96, 80, 72, 184, 60, 216, 160, 56, 4, 60, 40, 13}); }

// Stands in the middle of the tail and guards the version 3 block alone; ReadTail compares it
// before reading that block.
uint32_t TailHash() { return Fnv({40, 24, 16}); }

// Names the records whose walk leaves a gap, and is empty when all of them pass. It should be
// asked after any change to a walked struct, since a forgotten field still compiles.
std::vector<std::string> RecordsNotWhollyWritten() {
    std::vector<std::string> out;
    auto check = [&out](bool covered, const char* name) {
        if (!covered) out.push_back(name);
    };
    check(Covered<Player>(), "Player");
    check(Covered<Tree>(), "Tree");
    check(Covered<Survivor>(), "Survivor");
    check(Covered<Outline>(), "Outline");
    check(Covered<Building>(), "Building");
    check(Covered<ThrownLog>(), "ThrownLog");
    check(Covered<Wolf>(), "Wolf");
    check(Covered<Stone>(), "Stone");
    check(Covered<LavaPatch>(), "LavaPatch");
    check(Covered<Smoulder>(), "Smoulder");
    check(Covered<PadSpec>(), "PadSpec");
    check(Covered<RunCounters>(), "RunCounters");
    check(Covered<RunConfig>(), "RunConfig");
    check(Covered<ChapterParams>(), "ChapterParams");
    check(Covered<GustPreset>(), "GustPreset");
    return out;
}

// A run save is far smaller; a file this large is not read at all.
constexpr uint64_t kRunSaveCap = 64u << 20;

// True only when the whole file was read; missing, unreadable and too large all look the same to
// the caller.
bool ReadFile(const fs::path& path, std::string& bytes) {
    return Vorn::Util::ReadWholeFileCapped(path, kRunSaveCap, bytes) == Vorn::Util::CappedRead::Read;
}

std::string KeepDamaged(const fs::path& path) {
    std::string bytes;
    const Vorn::Util::CappedRead read = Vorn::Util::ReadWholeFileCapped(path, kRunSaveCap, bytes);
    // With nothing readable there, there is nothing to report, and the empty text says so.
    if (read == Vorn::Util::CappedRead::Unreadable) return "";
    // A file that was not read for another reason, such as its size, is still reported, but
    // without bytes.
    return Vorn::Util::ReportDamagedSave(path, read == Vorn::Util::CappedRead::Read ? &bytes : nullptr, "NIVO",
                                         "run save", "it cannot be continued");
}

// Builds the whole file in memory. The header repeats a few values from the run so that Peek can
// answer without reading the body: four bytes of mark, version and layout hash make 12, and the
// values after them 18 more, so the body starts at byte 30.
std::string Image(const Sim& sim, const RunCarry& carry) {
    Writer w;
    w.bytes = "KVEP";
    w.Put(kVersion);
    w.Put(LayoutHash());
    w.Put(sim.night);
    w.Put(sim.day);
    w.Put(People(sim));
    w.Put(sim.config.chapter);
    w.Flag(sim.config.deep);
    w.Flag(sim.config.endless);
    Core(w, sim);
    Tail(w, sim, carry);
    // A member of a local is not moved on its own; without std::move the whole image would be
    // copied.
    return std::move(w.bytes);
}

// Reads the header only, so ok does not promise that Parse will accept the rest. On any failure
// the caller gets a default header and no half-filled one.
RunHeader Peek(const std::string& bytes) {
    RunHeader h;
    if (bytes.size() < 12 || bytes.compare(0, 4, "KVEP") != 0) return h;
    Reader r(bytes);
    r.Skip(4);
    const uint32_t version = r.Get<uint32_t>();
    // The order counts: the layout hash is read by the last test, after the version has been taken
    // and accepted.
    if (version < 1 || version > 3 || r.Get<uint32_t>() != LayoutHash()) return h;
    // Versions 1 and 2 end the header after three numbers, 12 + 12 = 24 bytes. Version 3 adds the
    // chapter and two flags, making 30.
    if (bytes.size() < (version == 3 ? 30u : 24u)) return h;
    RunHeader out;
    out.night = r.Get<int32_t>();
    out.day = r.Get<int32_t>();
    out.people = r.Get<int32_t>();
    if (version == 3) {
        out.chapter = r.Get<int32_t>();
        out.deep = r.Get<uint8_t>() != 0;
    }
    out.ok = r.ok;
    return out.ok ? out : h;
}

// All or nothing: the run is read into fresh objects, and out and carry are assigned only after
// every check has passed. A refused file leaves the caller's run as it was.
bool Parse(const std::string& bytes, bool endless, Sim& out, RunCarry& carry) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "KVEP") != 0) return false;
    Reader r(bytes);
    r.Skip(4);
    const uint32_t version = r.Get<uint32_t>();
    if (version < 1 || version > 3 || r.Get<uint32_t>() != LayoutHash()) return false;
    // The header values are passed over, not compared: the body holds the ones that count.
    r.Skip(version == 3 ? 18 : 12);

    Sim fresh;
    RunCarry got;
    ReadCore(r, fresh);
    // Bytes left over are refused as well, since they mean that the file and this reader disagree
    // about the layout.
    if (!r.ok || !ReadTail(r, fresh, got, version) || !r.ok || r.Left() != 0) return false;
    if (!Consistent(fresh, endless)) return false;
    Restore(fresh);
    out = std::move(fresh);
    carry = got;
    return true;
}

}  // namespace RunSave

// Passes the same cap that ReadFile uses, so writing and reading share one limit. The result and
// the error text come straight from the file writer.
bool SaveRun(const Sim& sim, const RunCarry& carry, const fs::path& path, std::string* error) {
    return Vorn::Util::WriteCappedFileAtomic(path, RunSave::Image(sim, carry), RunSave::kRunSaveCap, error);
}

// Reads the whole file although only the header is used; a file that cannot be read gives the same
// default header as a damaged one.
RunHeader PeekRun(const fs::path& path) {
    std::string bytes;
    if (!RunSave::ReadFile(path, bytes)) return {};
    return RunSave::Peek(bytes);
}

// sim and carry change only on success, so the caller can go on with what it had when this returns
// false.
bool LoadRun(Sim& sim, RunCarry& carry, const fs::path& path, bool endless) {
    std::string bytes;
    if (!RunSave::ReadFile(path, bytes)) return false;
    return RunSave::Parse(bytes, endless, sim, carry);
}

}  // namespace Nivo

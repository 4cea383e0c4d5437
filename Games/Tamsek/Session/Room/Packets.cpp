/*
 * Turns the room's packets into bytes and back. A writer starts from Begin, which supplies the
 * three header bytes, and appends its fields in a fixed order; nothing in the bytes names a field,
 * so the matching reader must take them in the same order and width. A typical reader checks the
 * type with TypeOf, gets a ByteReader past the header from Body, reads its fields and tests the
 * reader's ok flag once before giving out a result. Welcome and Snapshot also carry the whole
 * kitchen, written by KitchenSnapshot.
 */
#include "Games/Tamsek/Session/Room/Packets.h"

#include "Games/Tamsek/Session/Room/KitchenSnapshot.h"

namespace Tamsek::Wire {
namespace {

using Vorn::Net::ByteReader;
using Vorn::Net::ByteWriter;

// A packet shorter than the header gets an empty reader, whose first read then fails. Without the
// test, size() - 3 on a two-byte packet would wrap round to a huge length.
ByteReader Body(const std::vector<uint8_t>& packet) {
    return packet.size() >= 3 ? ByteReader(packet.data() + 3, packet.size() - 3) : ByteReader(nullptr, 0);
}

void WriteU64(ByteWriter& w, uint64_t v) { w.WriteU64(v); }

}  // namespace

uint8_t TypeOf(const std::vector<uint8_t>& packet) { return IsPacket(packet) ? packet[2] : 0; }

std::vector<uint8_t> HelloPacket::Write() const {
    auto out = Begin(PacketType::Hello);
    ByteWriter w(out);
    w.WriteU16(protocol);
    WriteU64(w, netId);
    // Readers refuse a name above 32 bytes, so a longer one is cut here: 40 bytes go out as the
    // first 32, where the full name would cost the whole packet.
    w.WriteString(name.substr(0, 32));
    WriteLook(w, look);
    return out;
}

std::optional<HelloPacket> HelloPacket::Read(const std::vector<uint8_t>& packet) {
    if (TypeOf(packet) != uint8_t(PacketType::Hello)) return std::nullopt;
    ByteReader r = Body(packet);
    HelloPacket p;
    p.protocol = r.ReadU16();
    p.netId = ReadU64(r);
    p.name = ReadName(r);
    p.look = ReadLook(r);
    if (!r.Ok()) return std::nullopt;
    return p;
}

std::vector<uint8_t> InputPacket::Write(uint32_t number, uint8_t seat, uint64_t runId, const InputEdgeQueue& queue) {
    auto out = Begin(PacketType::Input);
    ByteWriter w(out);
    w.WriteU32(number);
    w.WriteU8(seat);
    WriteU64(w, runId);
    // The queue writes what InputPacket::Read takes after the run id: the held frame, one count
    // byte, then a number and a frame for each edge.
    queue.Write(w);
    return out;
}

std::optional<InputPacket> InputPacket::Read(const std::vector<uint8_t>& packet) {
    if (TypeOf(packet) != uint8_t(PacketType::Input)) return std::nullopt;
    ByteReader r = Body(packet);
    InputPacket p;
    p.number = r.ReadU32();
    p.seat = r.ReadU8();
    p.runId = ReadU64(r);
    p.held = ReadInputFrame(r);
    const uint8_t n = r.ReadU8();
    // Failing the reader here, before the loop, means a count of 17 reads no edges at all. The
    // loop tests Ok as well, so a packet that ends early stops at the first missing edge.
    if (n > kEdgesPerInput || p.seat >= kSeats) r.Fail();
    for (uint8_t i = 0; i < n && r.Ok(); ++i) {
        const uint32_t number = r.ReadU32();
        p.edges.push_back({number, ReadInputFrame(r)});
    }
    if (!r.Ok()) return std::nullopt;
    return p;
}

std::vector<uint8_t> LeavePacket::Write() const {
    auto out = Begin(PacketType::Leave);
    out.push_back(seat);
    out.push_back(reason);
    return out;
}

std::optional<LeavePacket> LeavePacket::Read(const std::vector<uint8_t>& packet) {
    // The fourth byte is the seat and must be there; the reason byte after it may be absent.
    if (TypeOf(packet) != uint8_t(PacketType::Leave) || packet.size() < 4) return std::nullopt;
    LeavePacket p;
    p.seat = packet[3];
    p.reason = packet.size() > 4 ? packet[4] : 0;
    return p;
}

std::vector<uint8_t> ProfilePacket::Write() const {
    auto out = Begin(PacketType::Profile);
    ByteWriter w(out);
    w.WriteU8(seat);
    w.WriteU32(revision);
    w.WriteBool(ready);
    w.WriteString(name.substr(0, 32));
    WriteLook(w, look);
    return out;
}

std::optional<ProfilePacket> ProfilePacket::Read(const std::vector<uint8_t>& packet) {
    if (TypeOf(packet) != uint8_t(PacketType::Profile)) return std::nullopt;
    ByteReader r = Body(packet);
    ProfilePacket p;
    p.seat = r.ReadU8();
    p.revision = r.ReadU32();
    p.ready = r.ReadU8() != 0;
    p.name = ReadName(r);
    p.look = ReadLook(r);
    // A seat that passes is below kSeats and can index a per-seat array.
    if (!r.Ok() || p.seat >= kSeats) return std::nullopt;
    return p;
}

std::vector<uint8_t> WriteRefusal(const std::string& text) {
    auto out = Begin(PacketType::Refusal);
    ByteWriter(out).WriteString(text);
    return out;
}

std::optional<std::string> ReadRefusal(const std::vector<uint8_t>& packet) {
    if (TypeOf(packet) != uint8_t(PacketType::Refusal)) return std::nullopt;
    ByteReader r = Body(packet);
    std::string text = r.ReadString();
    if (!r.Ok()) return std::nullopt;
    return text;
}

std::vector<uint8_t> WriteRunAck(uint64_t runId) {
    auto out = Begin(PacketType::RunAck);
    ByteWriter(out).WriteU64(runId);
    return out;
}

std::optional<uint64_t> ReadRunAck(const std::vector<uint8_t>& packet) {
    if (TypeOf(packet) != uint8_t(PacketType::RunAck)) return std::nullopt;
    ByteReader r = Body(packet);
    const uint64_t id = ReadU64(r);
    if (!r.Ok()) return std::nullopt;
    return id;
}

void EdgeAcks::Write(ByteWriter& w) const {
    w.WriteU64(runId);
    // No count is written, so kSeats is part of the format. With eight seats the block takes 8 + 8
    // * 4 = 40 bytes, and both ends must agree on that.
    for (uint32_t n : numbers) w.WriteU32(n);
}

EdgeAcks EdgeAcks::Read(ByteReader& r) {
    EdgeAcks a;
    a.runId = ReadU64(r);
    for (uint32_t& n : a.numbers) n = r.ReadU32();
    return a;
}

bool IsValidLook(const ChefLook& look) {
    return look.headwear <= 5 && (look.apron < 8 || look.apron == 255) && look.skin <= 5 && look.pattern <= 3;
}

void ApplyLook(const ChefLook& look, Chef& chef) {
    // The order headwear, apron, skin, pattern is shared with LookOf, which reads the same four
    // places back. The mask keeps the pattern within 0..3.
    chef.look = {look.headwear, look.apron, look.skin, static_cast<uint8_t>(look.pattern & 3)};
    chef.build = look.build ? 1 : 0;
    chef.twoHands = look.twoHands ? 1 : 0;
}

ChefLook LookOf(const Chef& chef) {
    ChefLook look;
    look.headwear = chef.look[0];
    look.apron = chef.look[1];
    look.skin = chef.look[2];
    look.pattern = chef.look[3] & 3;
    look.build = chef.build != 0;
    look.twoHands = chef.twoHands != 0;
    return look;
}

std::vector<uint8_t> WelcomePacket::Write(const Sim& sim) const {
    auto out = Begin(PacketType::Welcome);
    ByteWriter w(out);
    w.WriteU16(protocol);
    w.WriteBool(lobby);
    w.WriteU8(seat);
    w.WriteU8(chefCount);
    w.WriteU64(runId);
    w.WriteString(shiftPath);
    // The kitchen has to come last: its length is not written, and Read takes everything after the
    // path as the snapshot.
    KitchenSnapshot::Write(w, sim);
    return out;
}

WelcomePacket WelcomePacket::Read(const std::vector<uint8_t>& packet, bool& ok) {
    WelcomePacket p;
    ByteReader r = Body(packet);
    p.protocol = r.ReadU16();
    p.lobby = r.ReadU8() != 0;
    p.seat = r.ReadU8();
    p.chefCount = r.ReadU8();
    p.runId = ReadU64(r);
    p.shiftPath = r.ReadString();
    // The fields are returned even when ok is false, so the caller must look at ok before using
    // more than the protocol.
    ok = r.Ok() && TypeOf(packet) == uint8_t(PacketType::Welcome);
    // The unread bytes are the tail of the packet, so counting back from the end finds the
    // kitchen. Of 500 bytes with 430 unread, the last 430 are kept.
    if (ok) p.snapshot.assign(packet.end() - static_cast<std::ptrdiff_t>(r.Remaining()), packet.end());
    return p;
}

bool WelcomePacket::IsValid() const {
    if (seat > 7 || chefCount < 1 || chefCount > 8 || seat >= chefCount) return false;
    // rfind with position 0 can only match at the start, which makes it a prefix test. A path such
    // as shifts/../x has the prefix but is refused for its two dots.
    return shiftPath.size() <= 96 && shiftPath.rfind("shifts/", 0) == 0 && shiftPath.find("..") == std::string::npos;
}

std::vector<uint8_t> WriteSnapshot(uint32_t number, const Sim& sim, const EdgeAcks& acks) {
    auto out = Begin(PacketType::Snapshot);
    out.reserve(65536);
    ByteWriter w(out);
    w.WriteU32(number);
    w.WriteU64(sim.runId);
    KitchenSnapshot::Write(w, sim);
    KitchenSnapshot::WriteEvents(w, sim);
    // Taken from the same Sim that was written above, so the hash describes exactly the state in
    // this packet.
    w.WriteU32(KitchenSnapshot::Hash(sim));
    acks.Write(w);
    return out;
}

std::vector<uint8_t> RosterPacket::Write() const {
    auto out = Begin(PacketType::Roster);
    ByteWriter w(out);
    w.WriteU32(number);
    w.WriteU32(revision);
    w.WriteBool(lobby);
    w.WriteBool(paused);
    w.WriteString(shiftPath);
    w.WriteBool(handsOn);
    // Every seat is written, empty ones too, because no count is sent. The look of an empty seat
    // must also be valid, since Read checks it regardless of the occupied flag.
    for (const Seat& s : seats) {
        w.WriteBool(s.occupied);
        w.WriteBool(s.ready);
        w.WriteString(s.name.substr(0, 32));
        WriteLook(w, s.look);
    }
    w.WriteU32(wallet);
    // The count field has 16 bits. The loop uses the same clamped number, so the count always
    // matches the entries that follow.
    const size_t n = std::min<size_t>(upgrades.size(), 65535);
    w.WriteU16(static_cast<uint16_t>(n));
    for (size_t i = 0; i < n; ++i) w.WriteU32(static_cast<uint32_t>(upgrades[i]));
    acks.Write(w);
    return out;
}

std::optional<RosterPacket> RosterPacket::Read(const std::vector<uint8_t>& packet) {
    if (TypeOf(packet) != uint8_t(PacketType::Roster)) return std::nullopt;
    ByteReader r = Body(packet);
    RosterPacket p;
    p.number = r.ReadU32();
    p.revision = r.ReadU32();
    p.lobby = r.ReadU8() != 0;
    p.paused = r.ReadU8() != 0;
    p.shiftPath = r.ReadString();
    p.handsOn = r.ReadU8() != 0;
    for (Seat& s : p.seats) {
        s.occupied = r.ReadU8() != 0;
        s.ready = r.ReadU8() != 0;
        s.name = ReadName(r);
        s.look = ReadLook(r);
        if (!IsValidLook(s.look)) r.Fail();
    }
    p.wallet = r.ReadU32();
    const uint16_t n = r.ReadU16();
    // The cast undoes the one in Write, so a negative index such as -1 survives the trip as
    // 0xFFFFFFFF. Testing Ok ends the loop early when the count promises more than the packet
    // holds.
    for (uint16_t i = 0; i < n && r.Ok(); ++i) p.upgrades.push_back(static_cast<int32_t>(r.ReadU32()));
    p.acks = EdgeAcks::Read(r);
    if (!r.Ok()) return std::nullopt;
    return p;
}

}  // namespace Tamsek::Wire

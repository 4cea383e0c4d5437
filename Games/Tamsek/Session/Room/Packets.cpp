#include "Games/Tamsek/Session/Room/Packets.h"

namespace Tamsek::Wire {
namespace {

using Vorn::Net::ByteReader;
using Vorn::Net::ByteWriter;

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

}  // namespace Tamsek::Wire

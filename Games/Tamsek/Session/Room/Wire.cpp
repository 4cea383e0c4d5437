/*
 * Turns packets, input frames, looks and names into bytes and back, and carries button edges over
 * datagrams that may be lost or repeated. Writers and readers come in pairs that must agree on
 * field order and bits, and readers report bad data by failing the ByteReader, so callers check it
 * afterwards. For edges, the queue numbers each button change and resends it until acknowledged,
 * while the receiver takes only the next number in sequence and releases one frame per call.
 */
#include "Games/Tamsek/Session/Room/Wire.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

namespace Tamsek {
namespace Wire {
namespace {

constexpr size_t kCompressMin = 1024;
constexpr size_t kPlainMax = 1048576;

// Scales by 32767 and cuts toward zero, so 0.5 becomes 16383 and -1 becomes -32767. NaN has to go
// first: clamp would pass it through, and converting it to an integer is undefined.
int16_t AxisToWire(float v) {
    if (!(v == v)) v = 0.0f;  // NaN
    const float c = std::clamp(v, -1.0f, 1.0f);
    return static_cast<int16_t>(c * 32767.0f);
}

}  // namespace

bool HasMomentaryFor(const InputFrame& f) {
    return f.interact || f.otherInteract || f.drop || f.pingTicket || f.cycleTicket || f.emote ||
           f.cueDirection;
}

std::vector<uint8_t> Begin(PacketType type) { return {'Q', 'X', static_cast<uint8_t>(type)}; }

bool IsPacket(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= 3 && bytes[0] == 'Q' && bytes[1] == 'X';
}

namespace {

// One deflate state per thread, reset for each packet: setting a stream up costs more than
// compressing a snapshot at level 1. The output is the same as compress2's.
struct Deflater {
    z_stream stream{};
    bool ready = false;
    Deflater() { ready = deflateInit(&stream, 1) == Z_OK; }
    ~Deflater() {
        if (ready) deflateEnd(&stream);
    }
};

}  // namespace

std::vector<uint8_t> Compress(const std::vector<uint8_t>& packet) {
    if (packet.size() < kCompressMin || packet.size() > kPlainMax) return packet;
    thread_local Deflater deflater;
    // The state is left over from this thread's last packet, so it must be reset before new input
    // is set.
    if (!deflater.ready || deflateReset(&deflater.stream) != Z_OK) return packet;
    const uLong bound = compressBound(static_cast<uLong>(packet.size()));
    // Seven header bytes come before the zlib stream: the prefix, the type and a four-byte plain
    // length.
    std::vector<uint8_t> out(7 + bound);
    z_stream& z = deflater.stream;
    z.next_in = const_cast<Bytef*>(packet.data());
    z.avail_in = static_cast<uInt>(packet.size());
    z.next_out = out.data() + 7;
    z.avail_out = static_cast<uInt>(bound);
    // The whole packet goes through in one call, so any result but Z_STREAM_END means the stream
    // is incomplete.
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) return packet;
    const size_t size = bound - z.avail_out;
    // The header counts against the gain: a 2000-byte packet is wrapped only if its stream takes
    // 1992 bytes or fewer.
    if (7 + size >= packet.size()) return packet;
    out.resize(7 + size);
    out[0] = 'Q';
    out[1] = 'X';
    out[2] = static_cast<uint8_t>(PacketType::Compressed);
    const uint32_t plain = static_cast<uint32_t>(packet.size());
    // Low byte first, as Expand reads it: 2000 is stored as D0 07 00 00.
    for (int i = 0; i < 4; ++i) out[3 + i] = static_cast<uint8_t>(plain >> (8 * i));
    return out;
}

// True means nothing failed, not that the packet was wrapped or has the prefix; IsPacket tests
// that. Other types and packets under three bytes return at once.
bool Expand(std::vector<uint8_t>& packet) {
    if (packet.size() < 3 || packet[2] != static_cast<uint8_t>(PacketType::Compressed)) return true;
    if (packet[0] != 'Q' || packet[1] != 'X') return false;
    Vorn::Net::ByteReader r(packet.data() + 3, packet.size() - 3);
    const uint32_t plain = r.ReadU32();
    // Checked before allocating, so a claimed length cannot ask for more than 1048576 bytes, and
    // at least three make out[0] to out[2] valid below.
    if (!r.Ok() || plain < 3 || plain > kPlainMax) return false;
    std::vector<uint8_t> out(plain);
    // Goes in as the buffer's capacity and comes back as the bytes produced. A longer stream makes
    // uncompress fail; a shorter one shows up as size != plain.
    uLongf size = plain;
    if (uncompress(out.data(), &size, packet.data() + 7, static_cast<uLong>(packet.size() - 7)) != Z_OK)
        return false;
    if (size != plain || out[0] != 'Q' || out[1] != 'X' ||
        out[2] == static_cast<uint8_t>(PacketType::Compressed))
        return false;
    packet = std::move(out);
    return true;
}

uint64_t ReadU64(Vorn::Net::ByteReader& r) {
    // Two statements fix the read order, which a single expression would leave unspecified.
    const uint64_t lo = r.ReadU32();
    const uint64_t hi = r.ReadU32();
    return lo | (hi << 32);
}

void WriteInputFrame(Vorn::Net::ByteWriter& w, const InputFrame& f) {
    w.WriteU16(static_cast<uint16_t>(AxisToWire(f.moveX)));
    w.WriteU16(static_cast<uint16_t>(AxisToWire(f.moveZ)));
    const uint8_t bits = (f.interact ? 1 : 0) | (f.work ? 2 : 0) | (f.workHeld ? 4 : 0) |
                         (f.drop ? 8 : 0) | (f.pingTicket ? 16 : 0) | (f.otherInteract ? 32 : 0) |
                         (f.otherWork ? 64 : 0);
    w.WriteU8(bits);
    w.WriteU8(static_cast<uint8_t>(static_cast<int8_t>(f.cycleTicket)));
    w.WriteU8(f.emote);
    w.WriteU8(static_cast<uint8_t>(f.cueDirection));
    w.WriteU8(f.cueStep);
    w.WriteU16(static_cast<uint16_t>(f.cueStation));
    w.WriteU32(f.cueBatch);
}

InputFrame ReadInputFrame(Vorn::Net::ByteReader& r) {
    InputFrame f;
    // -32768 would read just below -1: a peer's axis never leaves the stick's range.
    f.moveX = std::max(-1.0f, static_cast<int16_t>(r.ReadU16()) / 32767.0f);
    f.moveZ = std::max(-1.0f, static_cast<int16_t>(r.ReadU16()) / 32767.0f);
    const uint8_t bits = r.ReadU8();
    f.interact = bits & 1;
    f.work = (bits >> 1) & 1;
    f.workHeld = (bits >> 2) & 1;
    f.drop = (bits >> 3) & 1;
    f.pingTicket = (bits >> 4) & 1;
    f.otherInteract = (bits >> 5) & 1;
    f.otherWork = (bits >> 6) & 1;
    f.cycleTicket = static_cast<int8_t>(r.ReadU8());
    f.emote = r.ReadU8();
    f.cueDirection = static_cast<int8_t>(r.ReadU8());
    f.cueStep = r.ReadU8();
    f.cueStation = static_cast<int16_t>(r.ReadU16());
    f.cueBatch = r.ReadU32();
    // Fields past the end of the data are caught by the reader itself; this covers values that fit
    // their bytes but are out of range.
    if (f.cueDirection < -1 || f.cueDirection > 1 || f.cueStep > 5) r.Fail();
    return f;
}

void WriteLook(Vorn::Net::ByteWriter& w, const ChefLook& look) {
    w.WriteU8(look.headwear);
    w.WriteU8(look.apron);
    w.WriteU8(look.skin);
    w.WriteU8(static_cast<uint8_t>((look.pattern & 3) | (look.twoHands ? 0x20 : 0) |
                                   (look.build ? 0x40 : 0)));
}

ChefLook ReadLook(Vorn::Net::ByteReader& r) {
    ChefLook look;
    look.headwear = r.ReadU8();
    look.apron = r.ReadU8();
    look.skin = r.ReadU8();
    const uint8_t style = r.ReadU8();
    look.pattern = style & 3;
    look.twoHands = (style & 0x20) != 0;
    look.build = (style & 0x40) != 0;
    if (style & ~0x63) r.Fail();
    return look;
}

std::string ReadName(Vorn::Net::ByteReader& r) {
    std::string name = r.ReadString();
    if (name.size() > 32) {
        r.Fail();
        // Cleared so that a caller reading on before checking the reader never holds an overlong
        // name.
        name.clear();
    }
    return name;
}

}  // namespace Wire

bool InputEdgeQueue::Push(const InputFrame& frame) {
    const bool edge = Wire::HasMomentaryFor(frame) || frame.work != held_.work ||
                      frame.otherWork != held_.otherWork || frame.workHeld != held_.workHeld;
    if (edge) {
        // Refusing before held_ changes keeps the edge detectable: the same frame pushed after an
        // Acknowledge still differs and is queued then.
        if (pending_.size() >= Wire::kMaxEdges) return false;
        ++latest_;
        pending_.push_back({latest_, frame});
    }
    held_ = frame;
    held_.ClearButtons();
    return true;
}

void InputEdgeQueue::Acknowledge(uint32_t number) {
    // Numbers rise by one, so acknowledging 5 also drops everything before it. A number not yet
    // issued is ignored rather than emptying the queue.
    if (number > latest_) return;
    while (!pending_.empty() && pending_.front().number <= number) pending_.pop_front();
}

void InputEdgeQueue::Write(Vorn::Net::ByteWriter& w) const {
    Wire::WriteInputFrame(w, held_);
    // Oldest first, because the receiver refuses anything past a gap. Nothing is removed here, so
    // each Write repeats the edges until they are acknowledged.
    const size_t n = std::min(Wire::kEdgesPerInput, pending_.size());
    w.WriteU8(static_cast<uint8_t>(n));
    for (size_t i = 0; i < n; ++i) {
        w.WriteU32(pending_[i].number);
        Wire::WriteInputFrame(w, pending_[i].frame);
    }
}

void InputEdgeReceiver::Accept(uint32_t number, const InputFrame& frame) {
    // An edge refused because the queue is full leaves last_ as it was, so a later resend of that
    // number is still accepted.
    if (number != last_ + 1 || queued_.size() >= Wire::kMaxEdges) return;
    queued_.push_back(frame);
    last_ = number;
}

// Only the axes come from live. Buttons and cue fields come from the next queued edge, or from the
// last one with its momentary buttons cleared, so held work lasts until an edge changes it.
InputFrame InputEdgeReceiver::Next(const InputFrame& live) {
    InputFrame result = current_;
    if (!queued_.empty()) {
        result = queued_.front();
        queued_.pop_front();
        current_ = result;
        current_.ClearButtons();
    }
    result.moveX = live.moveX;
    result.moveZ = live.moveZ;
    return result;
}

}  // namespace Tamsek

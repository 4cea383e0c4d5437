// The kitchen room's packet layer: input frames, chef looks and names read from hostile bytes,
// the compression wrapper and the relay datagrams.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/Online/RelayDatagram.h"
#include "Games/Tamsek/Session/Room/Packets.h"

using namespace Tamsek;

// Runs the same bytes through several separate passes: a stream of numbered input frames, the
// compression wrapper, each packet reader and the relay reader. A refusal is a normal result; a
// trap means that a reader accepted something outside its limits or changed what it refused.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);

    Vorn::Net::ByteReader r(bytes);
    InputEdgeReceiver receiver;
    // Ok() is tested only between rounds, so a frame cut short by the end of the bytes is still
    // range-checked and given to the receiver.
    for (int i = 0; i < 8 && r.Ok(); ++i) {
        const uint32_t number = r.ReadU32();
        const InputFrame f = Wire::ReadInputFrame(r);
        if (f.moveX < -1.0f || f.moveX > 1.0f) __builtin_trap();
        receiver.Accept(number, f);
        receiver.Next(InputFrame{});
    }
    Wire::ReadLook(r);
    Wire::ReadName(r);

    std::vector<uint8_t> packet = bytes;
    // Expand works in place, so a difference from the input marks a packet that was really
    // unpacked.
    if (Wire::Expand(packet) && !bytes.empty() && packet != bytes) {
        if (packet.size() < 3 || packet[0] != 'Q' || packet[1] != 'X' || packet[2] == 11) __builtin_trap();
    }
    std::vector<uint8_t> again = bytes;
    if (!Wire::Expand(again) && again != bytes) __builtin_trap();

    // Every small packet reader, whatever the type byte says.
    Wire::HelloPacket::Read(bytes);
    if (auto in = Wire::InputPacket::Read(bytes)) {
        if (in->edges.size() > Wire::kEdgesPerInput || in->seat >= kSeats) __builtin_trap();
    }
    Wire::LeavePacket::Read(bytes);
    Wire::ProfilePacket::Read(bytes);
    Wire::ReadRefusal(bytes);
    Wire::ReadRunAck(bytes);

    if (Vorn::Net::Relay::IsRelayDatagram(bytes.data(), bytes.size())) {
        const Vorn::Net::Relay::Message m = Vorn::Net::Relay::Read(bytes.data(), bytes.size());
        if (m.payload.size() > bytes.size()) __builtin_trap();
    }
    return 0;
}

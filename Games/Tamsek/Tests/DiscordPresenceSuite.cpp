// The engine's Discord client: its pure codec functions, then a real client talking to
// MockDiscordPipe on a socket private to this process.
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "Engine/Online/DiscordPayload.h"
#include "Engine/Online/DiscordPresence.h"
#include "Games/Tamsek/Tests/MockDiscordPipe.h"
#include "Games/Tamsek/Tests/Suites.h"

namespace Tamsek::Tests {

namespace {

using namespace Vorn::Discord;

// The same id goes into the client's config and into the mock's Handshake, so the two have to stay
// equal.
const char* const kAppId = "123456789012345678";

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// JsonEscape adds the surrounding quotes itself, which is why the literal has none around the
// secret.
std::string JoinDispatch(const std::string& secret) {
    return R"({"cmd":"DISPATCH","evt":"ACTIVITY_JOIN","data":{"secret":)" + JsonEscape(secret) + "}}";
}

// The client is given the mock's base name as its only pipe name, which keeps the test apart from
// a Discord running on the same machine.
std::unique_ptr<Presence> NewPresence() {
    auto presence = std::make_unique<Presence>(std::vector<std::string>{MockDiscordPipe::BaseName()});
    presence->config.applicationId = kAppId;
    return presence;
}

// The activity is changed on purpose: on return it carries the party id and join secret that
// LiveClient goes on to publish.
void PureFunctions(Check& check, const std::string& secret, Activity& activity, const Config& config) {
    check(!IsValidApplicationId("not-an-id") && IsValidApplicationId(kAppId),
          "Discord requires a public numeric application ID");
    check(JsonEscape("Pim \"time\"\n") == R"("Pim \"time\"\u000a")", "Discord escapes text into valid JSON");
    // The nested evt comes first in the text, so a plain search for the key would return ERROR.
    check(JsonStringField(R"({"data":{"evt":"ERROR"},"evt":"READY"})", "evt") == "READY",
          "Discord reads top-level event fields only");
    uint32_t code = 0;
    check(ParseJoinSecret(secret, code) && code == 12345, "Discord join secret round trips a versioned room code");
    // The flag can only fall: one accepted string makes it false for good. The third string begins
    // with a valid secret, so a parser that stopped at the end of the code would be caught.
    bool refused = true;
    for (const std::string& bad : {std::string("pim:0:ABC234"), std::string("127.0.0.1:47000"),
                                   secret + " --game craft", std::string("pim:7:AAAAAA")})
        refused = refused && !ParseJoinSecret(bad, code);
    check(refused, "Discord rejects wrong versions, addresses, zero codes and launch arguments");
    // The wrong secret sits in a nested data object that comes before the real one. The second
    // input is cut off inside a string and must give an empty result, not a partial object.
    check(JsonStringField(JsonObjectField(R"({"other":{"data":{"secret":"wrong"}},"data":{"secret":"right"}})", "data"),
                          "secret") == "right" &&
              JsonObjectField(R"({"data":{"secret":"unterminated)", "data").empty(),
          "Discord extracts only complete top-level event data");
    check(LaunchCommand(std::wstring(L"/opt/A Game/vorn")) == L"\"/opt/A Game/vorn\" --game tamsek",
          "Discord cold launch quotes the executable and selects the kitchen game without URL arguments");

    // A frame is an 8-byte header, opcode then length, followed by the body, so this one has 11
    // bytes. The first 6 are part of a header; 3 more complete it and add one body byte; the last
    // 2 arrive joined to a second frame.
    const std::string small = EncodeFrame(1, "abc");
    std::string buffer = small.substr(0, 6);
    uint32_t opcode = 0;
    std::string payload;
    check(DecodeFrame(buffer, opcode, payload) == kNeedMore, "Discord waits for partial headers");
    buffer += small.substr(6, 3);
    check(DecodeFrame(buffer, opcode, payload) == kNeedMore, "Discord waits for partial bodies");
    buffer += small.substr(9) + EncodeFrame(3, "ping");
    // DecodeFrame removes the frame it returns from the buffer, so the second call finds the ping.
    bool both = DecodeFrame(buffer, opcode, payload) == kFrame && opcode == 1 && payload == "abc";
    both = both && DecodeFrame(buffer, opcode, payload) == kFrame && opcode == 3 && payload == "ping";
    check(both, "Discord separates coalesced frames");
    std::string oversized(8, '\0');
    // The length is little-endian in bytes 4 to 7, so a 2 in byte 6 declares 2 * 65536 = 131072
    // bytes. The refusal has to come from the header alone, before any body arrives.
    oversized[6] = 2;
    check(DecodeFrame(oversized, opcode, payload) < 0, "Discord rejects oversized frames");

    std::string json = BuildActivityJson(activity, config);
    check(Has(json, R"("size":[2,8])") && !Has(json, "secrets") && !Has(json, "assets"),
          "Discord presence contains crew size without room secrets or unconfigured art");
    activity.partyId = "pim-room";
    activity.joinSecret = secret;
    check(Has(BuildActivityJson(activity, config), "\"join\":" + JsonEscape(secret)),
          "joinable Discord activity contains a party ID and code secret");
    // With 8 of 8 seats taken the secret is still set in the activity but must not be sent.
    activity.partySize = 8;
    check(!Has(BuildActivityJson(activity, config), "secrets"), "full Discord party removes the invitation");
    // LiveClient expects a party of [2,8] in the first payload, so the size is put back.
    activity.partySize = 2;
}

void LiveClient(Check& check, MockDiscordPipe& pipe, const std::string& secret, Activity& activity) {
    auto presence = NewPresence();
    // Everything below needs a connected client, so a failure is recorded under the same label and
    // the rest is left out.
    if (!(pipe.Accept(*presence, activity) && pipe.Handshake(kAppId))) {
        check(false, "Discord handshake and fragmented READY produce real SET_ACTIVITY");
        return;
    }
    check(true, "Discord handshake and fragmented READY produce real SET_ACTIVITY");
    check(Has(pipe.payload, R"("size":[2,8])") && Has(pipe.payload, R"("pid":)"),
          "Discord sends process identity and party occupancy");
    pipe.AcknowledgeActivity();

    pipe.WriteFrame(kPing, "keep-alive");
    check(pipe.ReadFrame() && pipe.opcode == kPong && pipe.payload == "keep-alive", "Discord answers heartbeat pings");
    check(presence->invitationsReady.load(), "Discord confirms ACTIVITY_JOIN subscription");

    // The same invitation is sent twice and must be delivered once. The third message has
    // ACTIVITY_JOIN only inside its data and must be ignored.
    pipe.WriteFrame(kMessage, JoinDispatch(secret));
    pipe.WriteFrame(kMessage, JoinDispatch(secret));
    pipe.WriteFrame(kMessage, R"({"cmd":"DISPATCH","evt":"IGNORED","data":{"evt":"ACTIVITY_JOIN","secret":"wrong"}})");
    // The barrier stands between sending and looking: TakeInvites is meaningful only once the
    // client has handled the frames sent before it.
    pipe.Barrier("join-barrier");
    const std::vector<std::string> first = presence->TakeInvites();
    check(first == std::vector<std::string>{secret} && presence->TakeInvites().empty(),
          "accepted Discord invite is deduplicated and consumed on the main thread; nested events ignored");

    // Rooms 100 to 111 make twelve different secrets, so it is the limit of 8 that drops some and
    // not the removal of duplicates.
    for (uint32_t room = 100; room <= 111; ++room) pipe.WriteFrame(kMessage, JoinDispatch(MakeJoinSecret(room)));
    pipe.Barrier("queue-barrier");
    check(presence->TakeInvites().size() == 8, "Discord invitation queue is bounded");

    activity.details = "Serving guests";
    // The fake Discord reads nothing until Publish has returned: a Publish that waited on the
    // pipe's I/O would never return, whatever the machine's load.
    bool returned = false;
    presence->Publish(activity, true);
    returned = true;
    check(returned, "publishing Discord changes never waits for pipe I/O");
    check(pipe.ReadFrame() && Has(pipe.payload, "Serving guests"),
          "Discord sends changed activity after throttle interval");
    pipe.AcknowledgeActivity();

    pipe.WriteFrame(kMessage, JoinDispatch(secret));
    // The invitation has to be queued before sharing is turned off, otherwise the empty result
    // would prove nothing.
    pipe.Barrier("disable-barrier");
    presence->Publish(activity, false);
    const bool cleared = presence->TakeInvites().empty();
    check(cleared && pipe.ReadFrame() && Has(pipe.payload, R"("activity":null)"),
          "turning Discord sharing off clears presence and queued invites immediately");

    pipe.Disconnect();
    check(pipe.Accept(*presence, activity) && pipe.Handshake(kAppId), "Discord reconnects and republishes after re-enabling");
    pipe.AcknowledgeActivity();

    // Destroying the client must still send the clearing activity, which is then read from the
    // pipe.
    presence.reset();
    check(pipe.ReadFrame() && Has(pipe.payload, R"("activity":null)"), "closing the game clears Discord presence");

    pipe.Disconnect();
    // The flag is set before the new client connects, because the subscription is made while
    // connecting.
    pipe.reject = true;
    presence = NewPresence();
    check(pipe.Accept(*presence, activity) && pipe.Handshake(kAppId), "Discord subscription failure fixture connects");
    pipe.AcknowledgeActivity();
    pipe.Barrier("reject-barrier");
    check(presence->invitationError.load() && !presence->invitationsReady.load() && presence->status.load() == Connected,
          "an invitation subscription error is visible without breaking ordinary presence");

    presence.reset();
    // The destroyed client's last frame is read first, so it is not left over when the pipe is
    // closed.
    pipe.ReadFrame();
    pipe.Disconnect();
    pipe.reject = false;
    presence = NewPresence();
    check(pipe.Accept(*presence, activity) && pipe.Handshake(kAppId), "Discord malformed-response fixture connects");

    // The header again declares 131072 bytes. The explicit size of 8 is needed because a string
    // built from the pointer alone would end at the first zero byte.
    pipe.WriteRaw(std::string("\0\0\0\0\0\0\x02\0", 8));
    // A bound far past any load: the wait ends as soon as the retry begins.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (presence->status.load() != Reconnecting && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop ends on success and on timeout alike, so the status is read again to tell them
    // apart.
    check(presence->status.load() == Reconnecting, "malformed Discord frames drop the pipe and enter bounded retry");
}

}  // namespace

void DiscordPresence(Check check) {
    const std::string secret = MakeJoinSecret(12345);
    Activity activity;
    activity.details = "In the ready room";
    activity.state = "Vornet co-op";
    activity.partySize = 2;
    activity.partyCapacity = 8;
    activity.startTime = 1234;
    Config config;
    config.applicationId = kAppId;
    // The pure checks run first because they also give the activity the party id and secret for
    // the live part.
    PureFunctions(check, secret, activity, config);

    MockDiscordPipe pipe;
    check(pipe.Listening(), "isolated Discord test pipe opens");
    if (!pipe.Listening()) return;
    LiveClient(check, pipe, secret, activity);
}

}  // namespace Tamsek::Tests

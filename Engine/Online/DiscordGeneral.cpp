// The general presence client: its activity JSON and its worker. The mutex guards the wanted
// activity, the application id, the error message and the join secret, never socket I/O.
#include "Engine/Online/DiscordGeneral.h"

#include "Engine/Online/DiscordPayload.h"

namespace Ferrant {

using namespace Vorn::Discord;

namespace {

bool IsAssetKey(const std::string& key) {
    if (key.empty() || key.size() > 64) return false;
    for (char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
    return true;
}

void AddText(std::string& json, const char* name, const std::string& text) {
    const std::string clean = Presence::CleanText(text, 128);
    // Text shorter than two bytes after cleaning is left out. The leading comma is right because
    // the object already holds "type" when this runs.
    if (clean.size() >= 2) json += std::string(",\"") + name + "\":" + JsonEscape(clean);
}

void AddImage(std::string& assets, const char* imageName, const char* textName, const std::string& image,
              const std::string& text) {
    // The image must be an asset key or an https link; without a valid one its caption is dropped
    // too.
    if (!IsAssetKey(image) && !Presence::IsHttpsLink(image)) return;
    // Unlike the main object, this one starts empty, so the comma is needed only when the other
    // image was accepted.
    if (!assets.empty()) assets += ",";
    assets += std::string("\"") + imageName + "\":" + JsonEscape(image);
    const std::string clean = Presence::CleanText(text, 128);
    if (clean.size() >= 2) assets += std::string(",\"") + textName + "\":" + JsonEscape(clean);
}

}  // namespace

std::string Presence::CleanText(const std::string& text, size_t limit) {
    std::string clean;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 32) clean += c;
    if (clean.size() > limit) {
        // The limit counts bytes, so a cut may fall inside a UTF-8 character. While the first
        // dropped byte is a continuation byte the cut moves back: with limit 4, "abc" followed by
        // the two bytes C3 A9 is cut at 3 and leaves "abc". Reading clean[cut] is in range because
        // the text is longer than the limit.
        size_t cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(clean[cut]) & 0xC0) == 0x80) --cut;
        clean.resize(cut);
    }
    return clean;
}

bool Presence::IsHttpsLink(const std::string& link) {
    if (link.size() < 12 || link.size() > 256 || link.rfind("https://", 0) != 0) return false;
    for (char c : link) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Only printable ASCII passes, without space, quote or backslash; other characters must
        // already be percent-encoded.
        if (u < 0x21 || u > 0x7E || c == '"' || c == '\\') return false;
    }
    return true;
}

std::string Presence::ActivityJson(const Activity& a) {
    std::string json = "{\"type\":0";
    AddText(json, "details", a.details);
    AddText(json, "state", a.state);
    if (a.startTime > 0) json += ",\"timestamps\":{\"start\":" + std::to_string(a.startTime) + "}";

    std::string assets;
    AddImage(assets, "large_image", "large_text", a.largeImage, a.largeImageText);
    AddImage(assets, "small_image", "small_text", a.smallImage, a.smallImageText);
    if (!assets.empty()) json += ",\"assets\":{" + assets + "}";

    const std::string partyId = CleanText(a.partyId, 64);
    const std::string secret = CleanText(a.joinSecret, 128);
    // A size of 5 with a capacity of 4, or a size of 0, drops the party and with it the join
    // secret.
    const bool party = a.partySize >= 1 && a.partyCapacity >= a.partySize;
    if (party) {
        json += ",\"party\":{";
        if (partyId.size() >= 2) json += "\"id\":" + JsonEscape(partyId) + ",";
        json += "\"size\":[" + std::to_string(a.partySize) + "," + std::to_string(a.partyCapacity) + "]}";
    }
    // Joining needs a free place and a party id. A full party of 4 in 4 still shows its size but
    // takes the other branch and may carry buttons.
    if (secret.size() >= 4 && party && a.partySize < a.partyCapacity && partyId.size() >= 2) {
        json += ",\"secrets\":{\"join\":" + JsonEscape(secret) + "},\"instance\":true";
    } else {
        // Buttons and a join secret are never sent together.
        std::string buttons;
        int accepted = 0;
        for (const Button& b : a.buttons) {
            if (accepted == 2) break;
            const std::string label = CleanText(b.label, 32);
            if (label.empty() || !IsHttpsLink(b.link)) continue;
            // The old value decides the comma, so only the second accepted button gets one.
            // Refused buttons are not counted: if the first is invalid, the second and third can
            // both be sent.
            if (accepted++) buttons += ",";
            buttons += "{\"label\":" + JsonEscape(label) + ",\"url\":" + JsonEscape(b.link) + "}";
        }
        if (accepted) json += ",\"buttons\":[" + buttons + "]";
    }
    return json + "}";
}

// The general client also remembers which application the open socket was greeted for.
struct Presence::Connection : Link {
    std::string connectedId;
};

Presence::Presence(std::vector<std::string> pipeBases, Timing timing)
    : pipeBases_(std::move(pipeBases)), timing_(timing) {}

Presence::~Presence() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex because Run checks it under the same mutex just before waiting;
        // otherwise the notification could fall between the check and the wait.
        stop_ = true;
    }
    wake_.notify_all();
    // Run clears the shown activity and closes the pipe on its way out, so this may wait for that
    // last send.
    if (worker_.joinable()) worker_.join();
}

void Presence::Publish(const std::string& applicationId, const Activity& activity, bool enabled) {
    const bool valid = enabled && IsValidApplicationId(applicationId);
    std::string json = valid ? ActivityJson(activity) : std::string();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Switched off or with an invalid id, both strings become empty, which Run takes as the
        // order to clear the presence and close the pipe.
        applicationId_ = valid ? applicationId : std::string();
        desired_ = std::move(json);
    }
    // The worker starts with the first valid activity, so a client that never publishes one has no
    // thread. worker_ is used outside the mutex, so calls to Publish must not overlap.
    if (valid && !worker_.joinable()) worker_ = std::thread([this] { Run(); });
    else if (worker_.joinable()) wake_.notify_all();
}

std::string Presence::TakeError() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string error = std::move(lastError_);
    // A moved-from string has an unspecified value, so it is emptied to keep the same error from
    // being handed out twice.
    lastError_.clear();
    return error;
}

std::string Presence::LatestJoinSecret() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy and leaves the secret in place; TakeJoinSecret is the call that uses it up.
    return joinSecret_;
}

std::string Presence::TakeJoinSecret() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string secret = std::move(joinSecret_);
    joinSecret_.clear();
    return secret;
}

bool Presence::SendFrame(uint32_t opcode, const std::string& payload, bool shutdown) {
    return pipe_.Send(EncodeFrame(opcode, payload), shutdown, stop_, timing_);
}

void Presence::SendClear(Connection& c, bool shutdown) {
    // Until READY has arrived no clear is sent. The empty activity text is what removes the
    // presence.
    if (c.ready) SendFrame(kMessage, SetActivityMessage("", c.FreshNonce()), shutdown);
}

void Presence::ResetPipe(Connection& c, Clock::time_point now) {
    pipe_.Close();
    c.Forget(now, timing_);
}

// Differs from ResetPipe alone in that the status tells the user interface of a lost connection; a
// planned reset leaves the status to Run.
void Presence::Lose(Connection& c, Clock::time_point now) {
    ResetPipe(c, now);
    status = Retrying;
}

// Returns false only when it has given up the connection, so the reader must stop using it.
bool Presence::HandleMessage(Connection& c, const std::string& message) {
    const std::string evt = JsonStringField(message, "evt");
    const std::string cmd = JsonStringField(message, "cmd");
    const std::string nonce = JsonStringField(message, "nonce");
    const size_t data = message.find("\"data\"");

    if (evt == "ERROR") {
        // An error that does not answer the pending activity concerns the connection itself, such
        // as a refused greeting, so the pipe is dropped.
        if (c.pending.empty() || nonce != c.pending) {
            Lose(c, Clock::now());
            return false;
        }
        // Refused: keep Discord's reason and do not send the same activity again.
        std::string reason = data == std::string::npos ? std::string() : JsonStringField(message.substr(data), "message");
        {
            std::lock_guard<std::mutex> lock(mutex_);
            lastError_ = std::move(reason);
        }
        c.lastSent = c.sending;
        c.pending.clear();
        return true;
    }
    // The check of ready keeps a repeated READY from subscribing a second time.
    if (evt == "READY" && cmd == "DISPATCH" && !c.ready) {
        c.ready = true;
        status = Ready;
        SendFrame(kMessage, SubscribeMessage(c.FreshNonce()));  // its answer is not needed
    }
    if (evt == "ACTIVITY_JOIN" && cmd == "DISPATCH" && data != std::string::npos) {
        const size_t brace = message.find('{', data);
        if (brace != std::string::npos) {
            std::string secret = JsonStringField(message.substr(brace), "secret");
            if (!secret.empty()) {
                std::lock_guard<std::mutex> lock(mutex_);
                joinSecret_ = std::move(secret);
            }
        }
    }
    // The nonce ties the answer to the activity in flight, so a late reply to an earlier message
    // does not confirm the wrong one.
    if (!c.pending.empty() && nonce == c.pending && cmd == "SET_ACTIVITY") {
        c.lastSent = c.sending;
        c.pending.clear();
    }
    return true;
}

void Presence::Run() {
    Connection c;
    c.nextAttempt = Clock::now();
    while (!stop_) {
        std::string desired, applicationId;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            desired = desired_;
            applicationId = applicationId_;
        }
        const Clock::time_point now = Clock::now();

        if (pipe_.IsOpen() && applicationId != c.connectedId) {
            // Another application: clear the old presence and greet with the new id in this pass.
            SendClear(c);
            ResetPipe(c, now);
            // Set after the reset so that the wait before a new attempt does not apply and the
            // pipe can be opened again below.
            c.nextAttempt = now;
        }

        if (desired.empty()) {
            if (pipe_.IsOpen()) {
                SendClear(c);
                ResetPipe(c, now);
            }
            status = Off;
            c.connectedId.clear();
        } else {
            if (!pipe_.IsOpen() && now >= c.nextAttempt) {
                const bool opened = pipe_.Open(pipeBases_);
                status = Connecting;
                if (!opened) {
                    c.nextAttempt = now + timing_.retry;
                } else {
                    // Recorded when the pipe opens, so a change of id is noticed even before READY
                    // arrives.
                    c.connectedId = applicationId;
                    if (SendFrame(kHandshake, HandshakeMessage(applicationId))) {
                        c.nextSend = now;
                        // The same deadline is checked below for a greeting without READY and for
                        // an activity without an answer.
                        c.answerDeadline = now + timing_.answer;
                    } else {
                        ResetPipe(c, now);
                    }
                }
            }

            if (pipe_.IsOpen()) {
                const ReadEnd end =
                    ReadFrames(pipe_, c, stop_, timing_, [&](const std::string& message) { return HandleMessage(c, message); });
                if (end == ReadEnd::Lose) Lose(c, now);
                else if (end == ReadEnd::Reset) ResetPipe(c, now);
            }

            if (pipe_.IsOpen() && (!c.ready || !c.pending.empty()) && now >= c.answerDeadline) Lose(c, now);

            if (!SendActivityWhenDue(pipe_, c, desired, now, stop_, timing_)) Lose(c, now);
        }

        std::unique_lock<std::mutex> lock(mutex_);
        // There is no condition on the wait: an early wake only costs one more pass, and a change
        // published while this thread was busy is picked up after the idle time at the latest.
        if (!stop_) wake_.wait_for(lock, timing_.idle);
    }

    if (pipe_.IsOpen()) {
        // stop_ is already set at this point, so the flag marks this frame as the one sent during
        // shutdown.
        SendClear(c, true);
        pipe_.Close();
    }
}

}  // namespace Ferrant

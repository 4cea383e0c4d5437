// The lobby presence client's worker. The mutex guards only the wanted activity and the invitation
// queue and is never held during socket I/O.
#include "Engine/Online/DiscordPresence.h"

#include <algorithm>

namespace Vorn::Discord {

// The lobby client also follows its join subscription.
struct Presence::Connection : Link {
    // Nonce of this connection's SUBSCRIBE. Empty means none was sent, so a reply without a nonce
    // cannot match it.
    std::string subscriptionNonce;
    Clock::time_point subscriptionDeadline;
};

Presence::Presence(std::vector<std::string> pipeBases, Timing timing)
    : pipeBases_(std::move(pipeBases)), timing_(timing) {}

Presence::~Presence() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void Presence::Publish(const Activity& activity, bool sharing) {
    if (!IsValidApplicationId(config.applicationId)) {
        status = sharing ? Idle : Off;
        return;
    }
    std::string json = sharing ? BuildActivityJson(activity, config) : std::string();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        desired_ = std::move(json);
        // Cleared under the same lock as desired_. HandleMessage checks desired_ before queueing,
        // so no invitation slips in after this.
        if (!sharing) invites_.clear();
    }
    // The first sharing publish starts the worker, which then runs until destruction. worker_ is
    // not guarded by the mutex, so Publish and the destructor belong on one thread.
    if (sharing && !worker_.joinable()) {
        worker_ = std::thread([this] { Run(); });
        return;
    }
    // With no worker running, nobody else would report Off.
    if (!sharing && !worker_.joinable()) {
        status = Off;
        return;
    }
    wake_.notify_all();
}

std::vector<std::string> Presence::TakeInvites() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> taken = std::move(invites_);
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    invites_.clear();
    return taken;
}

std::string Presence::SetActivityJson(const std::string& activity, const std::string& nonce) const {
    return SetActivityMessage(activity, nonce);
}

bool Presence::SendFrame(uint32_t opcode, const std::string& payload, bool shutdown) {
    return pipe_.Send(EncodeFrame(opcode, payload), shutdown, stop_, timing_);
}

// Leaves the status to the caller: Run sets Off when sharing ends, Lose sets Reconnecting.
void Presence::ResetPipe(Connection& c, Clock::time_point now) {
    pipe_.Close();
    invitationsReady = false;
    invitationError = false;
    c.subscriptionNonce.clear();
    c.Forget(now, timing_);
}

void Presence::Lose(Connection& c, Clock::time_point now) {
    ResetPipe(c, now);
    status = Reconnecting;
}

bool Presence::HandleMessage(Connection& c, const std::string& message, Clock::time_point now) {
    const std::string evt = JsonStringField(message, "evt");
    const std::string cmd = JsonStringField(message, "cmd");
    const std::string nonce = JsonStringField(message, "nonce");
    const std::string data = JsonObjectField(message, "data");

    // Errors come first because they also carry a cmd and nonce: a refused SET_ACTIVITY would
    // otherwise pass for an acknowledgement below. Only a refused subscription keeps the
    // connection.
    if (evt == "ERROR") {
        if (cmd == "SUBSCRIBE" && !c.subscriptionNonce.empty() && nonce == c.subscriptionNonce) {
            invitationsReady = false;
            invitationError = true;
            return true;
        }
        Lose(c, now);
        return false;
    }
    // A repeated READY is ignored, so the subscription goes out once per connection. On the first
    // connection it takes nonce 1 and the first activity nonce 2.
    if (evt == "READY" && cmd == "DISPATCH" && !c.ready) {
        c.ready = true;
        status = Connected;
        c.subscriptionNonce = c.FreshNonce();
        c.subscriptionDeadline = now + timing_.answer;
        if (!SendFrame(kMessage, SubscribeMessage(c.subscriptionNonce))) {
            Lose(c, now);
            return false;
        }
    }
    // A late confirmation still counts and withdraws the error Run set at the deadline.
    if (cmd == "SUBSCRIBE" && !c.subscriptionNonce.empty() && nonce == c.subscriptionNonce &&
        JsonStringField(data, "evt") == "ACTIVITY_JOIN") {
        invitationsReady = true;
        invitationError = false;
    }
    if (c.ready && cmd == "DISPATCH" && evt == "ACTIVITY_JOIN") {
        const std::string secret = JsonStringField(data, "secret");
        // Empty, oversized, repeated and surplus secrets are dropped silently; the ones already
        // queued stay.
        if (!secret.empty() && secret.size() <= kMaxSecretBytes) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!desired_.empty() && invites_.size() < kMaxInvites &&
                std::find(invites_.begin(), invites_.end(), secret) == invites_.end())
                invites_.push_back(secret);
        }
    }
    // The activity counts as sent only once its own nonce comes back. Clearing pending also ends
    // the wait that answerDeadline limits.
    if (!c.pending.empty() && nonce == c.pending && cmd == "SET_ACTIVITY") {
        c.lastSent = c.sending;
        c.pending.clear();
        status = Connected;
    }
    return true;
}

void Presence::Run() {
    Connection c;
    c.nextAttempt = Clock::now();
    while (!stop_) {
        std::string desired;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            desired = desired_;
        }
        const Clock::time_point now = Clock::now();

        if (desired.empty()) {
            // Sharing is off: clear what Discord shows and let go of the connection.
            if (pipe_.IsOpen()) {
                if (c.ready) SendFrame(kMessage, SetActivityJson("", c.FreshNonce()));
                // This also schedules the next attempt, so sharing switched on again at once still
                // waits out the retry delay.
                ResetPipe(c, now);
            }
            status = Off;
        } else {
            if (!pipe_.IsOpen() && now >= c.nextAttempt) {
                const bool opened = pipe_.Open(pipeBases_);
                status = Connecting;
                if (!opened) {
                    c.nextAttempt = now + timing_.retry;
                } else if (SendFrame(kHandshake, HandshakeMessage(config.applicationId))) {
                    // No gap applies before the first activity, so it can follow READY directly.
                    // The deadline set next is the one for READY.
                    c.nextSend = now;
                    c.answerDeadline = now + timing_.answer;
                } else {
                    ResetPipe(c, now);
                }
            }

            if (pipe_.IsOpen()) {
                const ReadEnd end = ReadFrames(pipe_, c, stop_, timing_,
                                               [&](const std::string& message) { return HandleMessage(c, message, now); });
                if (end == ReadEnd::Lose) Lose(c, now);
                else if (end == ReadEnd::Reset) ResetPipe(c, now);
            }

            if (pipe_.IsOpen()) {
                // Checked after reading, so an answer already waiting in the socket beats the
                // deadline. A missing subscription answer costs only the invitations, not the
                // connection.
                if ((!c.ready || !c.pending.empty()) && now >= c.answerDeadline) {
                    Lose(c, now);
                } else if (c.ready && !invitationsReady && now >= c.subscriptionDeadline) {
                    invitationError = true;
                }
            }

            if (!SendActivityWhenDue(pipe_, c, desired, now, stop_, timing_)) Lose(c, now);
        }

        // A publish wakes the wait early; stop is set under the mutex, so it is never missed.
        std::unique_lock<std::mutex> lock(mutex_);
        // No predicate is needed: a spurious wake just runs a pass early.
        if (!stop_) wake_.wait_for(lock, timing_.idle);
    }

    if (pipe_.IsOpen()) {
        // stop_ is already set here and would cut an ordinary send short, hence the shutdown flag.
        if (c.ready) SendFrame(kMessage, SetActivityJson("", c.FreshNonce()), true);
        pipe_.Close();
    }
}

}  // namespace Vorn::Discord

// Leaderboard requests and the bounded reader of their rank replies.
#include "Games/Nivo/Services/Board.h"

#include <chrono>
#include <cstdio>
#include <random>

#include "Engine/Online/OnlineTable.h"

namespace Nivo {

namespace {

// A small reader for exactly the rank reply's shape; every count and length is bounded.
class RankReader {
public:
    explicit RankReader(std::string_view text) : s_(text) {}

    // Keys may come in any order but each at most once: a repeated key fails its have-flag test
    // and falls to the last branch, which refuses it like an unknown one. Only rank is required.
    // On failure out may be partly filled, which is why ParseRanks passes in a local.
    bool Read(BoardRanks& out) {
        bool haveRank = false, haveEnds = false, haveRows = false;
        if (!Eat('{')) return false;
        if (Eat('}')) return false;  // the rank is required
        do {
            std::string key;
            if (!String(key, 16) || !Eat(':')) return false;
            if (key == "rank" && !haveRank) {
                haveRank = true;
                if (!Number(out.rank)) return false;
            } else if (key == "ends" && !haveEnds) {
                haveEnds = true;
                int64_t v = 0;
                if (!Number64(v, 4102444800LL)) return false;  // 2100-01-01
                out.ends = v;
            } else if (key == "rows" && !haveRows) {
                haveRows = true;
                if (!Rows(out.rows)) return false;
            } else {
                return false;
            }
        } while (Eat(','));
        if (!Eat('}') || !haveRank) return false;
        Space();
        // Only white space may follow the closing brace; a reply with anything more is refused.
        return i_ == s_.size();
    }

private:
    void Space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
    }
    // Skips white space, then takes c only if it is next. On a mismatch no other character is
    // consumed, so callers can try one token and then another, as Rows does with ']' before its
    // first row.
    bool Eat(char c) {
        Space();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    // Reads an unsigned whole number from 0 to max; a minus sign fails because no digit is found.
    // out is written only on success.
    bool Number64(int64_t& out, int64_t max) {
        Space();
        const size_t start = i_;
        int64_t v = 0;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') {
            // Thirteen digits at most are added up, so v stays below 10^13 and can't overflow
            // before it is compared with max.
            if (i_ - start >= 13) return false;
            v = v * 10 + (s_[i_++] - '0');
        }
        if (i_ == start || v > max) return false;
        // No fractions, exponents or leading zeros.
        if (i_ < s_.size() && (s_[i_] == '.' || s_[i_] == 'e' || s_[i_] == 'E')) return false;
        // "0" passes and "07" doesn't.
        if (i_ - start > 1 && s_[start] == '0') return false;
        out = v;
        return true;
    }
    bool Number(int32_t& out) {
        int64_t v = 0;
        if (!Number64(v, 1000000000)) return false;
        out = static_cast<int32_t>(v);
        return true;
    }
    // Consumes one character even when it isn't a hex digit; the -1 makes the whole parse fail, so
    // nothing needs to be put back.
    int Hex() {
        if (i_ >= s_.size()) return -1;
        const char c = s_[i_++];
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    bool Unicode(uint32_t& cp) {
        cp = 0;
        for (int k = 0; k < 4; ++k) {
            const int h = Hex();
            if (h < 0) return false;
            cp = cp * 16 + static_cast<uint32_t>(h);
        }
        return true;
    }
    // Writes a code point as UTF-8 in one to four bytes. U+00E9 takes the second branch: 0xE9 >> 6
    // is 3, giving C3, and the low six bits 0x29 give A9.
    static void Append(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    // At most maxChars characters (and four bytes each, whatever the bytes are); control
    // characters are dropped.
    bool String(std::string& out, size_t maxChars) {
        if (!Eat('"')) return false;
        size_t chars = 0;
        while (true) {
            if (i_ >= s_.size()) return false;
            const unsigned char c = static_cast<unsigned char>(s_[i_++]);
            if (c == '"') break;
            // A raw control byte makes the string invalid, while an escaped one such as \n is
            // accepted and dropped.
            if (c < 32) return false;
            uint32_t cp = c;
            if (c == '\\') {
                if (i_ >= s_.size()) return false;
                const char e = s_[i_++];
                switch (e) {
                    case '"': case '\\': case '/': cp = static_cast<unsigned char>(e); break;
                    // Zero marks a character to leave out; the check after the switch skips it
                    // without counting it.
                    case 'b': case 'f': case 'n': case 'r': case 't': cp = 0; break;
                    case 'u': {
                        if (!Unicode(cp)) return false;
                        // A low surrogate can't come first; it is valid only as the second half of
                        // the pair read below.
                        if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
                        if (cp >= 0xD800 && cp <= 0xDBFF) {
                            uint32_t low = 0;
                            if (i_ + 1 >= s_.size() || s_[i_] != '\\' || s_[i_ + 1] != 'u') return false;
                            i_ += 2;
                            if (!Unicode(low) || low < 0xDC00 || low > 0xDFFF) return false;
                            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        }
                        if (cp < 32 || cp == 0x7F) cp = 0;
                        break;
                    }
                    default: return false;
                }
                if (cp == 0) continue;
                Append(out, cp);
                ++chars;
            } else {
                out += static_cast<char>(c);
                // UTF-8 continuation bytes (10xxxxxx) don't count, so a two-byte letter is one
                // character.
                if ((c & 0xC0) != 0x80) ++chars;
            }
            // The byte limit is needed besides the character limit because a run of stray
            // continuation bytes never raises chars. For a key, with 16 characters, it is 64
            // bytes.
            if (chars > maxChars || out.size() > 4 * maxChars) return false;
        }
        return true;
    }
    // Each row is an array in a fixed order: rank, name, nights, people, as in [1,"Ada",12,40]. An
    // empty list is valid.
    bool Rows(std::vector<BoardRow>& rows) {
        if (!Eat('[')) return false;
        if (Eat(']')) return true;
        do {
            // Tested before a row is read, so the list never grows past the limit; one row too
            // many fails the whole reply instead of being cut off.
            if (rows.size() >= kBoardRowsMax) return false;
            BoardRow row;
            if (!Eat('[') || !Number(row.rank) || !Eat(',') || !String(row.name, kBoardNameMax) || !Eat(',') ||
                !Number(row.nights) || !Eat(',') || !Number(row.people) || !Eat(']'))
                return false;
            rows.push_back(std::move(row));
        } while (Eat(','));
        return Eat(']');
    }

    std::string_view s_;
    size_t i_ = 0;
};

// Accepts 1 to 64 lowercase hex digits or hyphens. SendScore refuses a run id of any other form
// before it touches the save.
bool IdText(const std::string& value) {
    if (value.empty() || value.size() > 64) return false;
    for (char c : value)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-')) return false;
    return true;
}

}  // namespace

// All or nothing: out changes only when the whole body has parsed.
bool ParseRanks(std::string_view body, BoardRanks& out) {
    BoardRanks parsed;
    if (!RankReader(body).Read(parsed)) return false;
    out = std::move(parsed);
    return true;
}

// Exactly 32 lowercase hex digits, the form NewPlayerId makes. Ready tests it before every
// request.
bool ValidPlayerId(const std::string& id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// A given address replaces the built-in one only if it isn't empty and IsAllowedUrl accepts it;
// otherwise the built-in one stays without any error.
BoardClient::BoardClient(const std::string& url) : base_(kBoardUrl) {
    if (!url.empty() && Vorn::Http::IsAllowedUrl(url)) base_ = url;
}

std::string BoardClient::NewPlayerId() {
    std::random_device device;
    const uint64_t high = device(), low = device();
    const uint64_t ticks =
        static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    std::mt19937_64 gen(((high & 0xFFFFFFFFu) << 32 | (low & 0xFFFFFFFFu)) ^ ticks);
    const unsigned long long first = gen(), second = gen();
    char text[33];
    // Two 64-bit values, each padded with zeros to 16 digits, make 32 characters, and the 33rd
    // byte of text holds the terminator. Without the padding a small value would give an id too
    // short for ValidPlayerId.
    std::snprintf(text, sizeof text, "%016llx%016llx", second, first);
    return text;
}

// Drops quotes, backslashes and control characters, so the text can stand between quotes in a JSON
// body without escaping. The cast matters where char is signed: bytes of UTF-8 letters would be
// negative there and be dropped too.
std::string BoardClient::Clean(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 32) out += c;
    return out;
}

// A valid future means a request of this kind is still waiting for Poll, so each kind has at most
// one in flight, while different kinds can overlap.
bool BoardClient::Ready(Kind kind) const { return !off_ && ValidPlayerId(player_) && !pending_[kind].valid(); }

std::string BoardClient::PlayerBody() const { return "{\"game\":\"hollowmere\",\"player\":\"" + Clean(player_) + "\"}"; }

bool BoardClient::AnnounceRun() {
    if (!Ready(Runs)) return false;
    pending_[Runs] = Vorn::Http::Fetch(base_ + "/runs", PlayerBody());
    return true;
}

bool BoardClient::SendScore(NivoSave& save, const std::string& run, int32_t nights, int32_t people) {
    if (!Ready(Scores) || !IdText(run)) return false;
    // The score is kept in the save before it is sent. Poll clears these fields only on a good
    // reply, so a failed request leaves them in place.
    save.board_pend_run = run;
    save.board_pend_nights = std::max(0, nights);
    save.board_pend_people = std::max(0, people);
    // Poll files this id as board_run once the score is accepted. It can't be overwritten
    // meanwhile, as Ready refuses a second score until Poll has collected the first.
    sentRun_ = run;
    const std::string body = "{\"game\":\"hollowmere\",\"v\":\"" + Clean(version_) + "\",\"p\":\"" +
                             Vorn::Online::kPlatformName + "\",\"player\":\"" + Clean(player_) + "\",\"run\":\"" +
                             Clean(run) + "\",\"name\":\"" + Clean(name_) + "\",\"nights\":" +
                             std::to_string(save.board_pend_nights) + ",\"people\":" +
                             std::to_string(save.board_pend_people) + "}";
    pending_[Scores] = Vorn::Http::Fetch(base_ + "/scores", body);
    return true;
}

bool BoardClient::FetchRanks(Scope scope) {
    const Kind kind = scope == Scope::Week ? Week : All;
    if (!Ready(kind)) return false;
    // The player id needs no URL encoding, since Ready has just checked that it is all hex digits.
    pending_[kind] = Vorn::Http::Fetch(base_ + "?scope=" + (scope == Scope::Week ? "week" : "all") + "&player=" + player_, "");
    return true;
}

// Local ranks, the waiting score and both lists are cleared as soon as the request is started,
// without waiting for its reply. If Ready refuses, nothing is cleared.
bool BoardClient::Leave(NivoSave& save) {
    if (!Ready(LeaveKind)) return false;
    pending_[LeaveKind] = Vorn::Http::Fetch(base_ + "/leave", PlayerBody());
    save.board_week_rank = save.board_all_rank = 0;
    save.board_week_ends = 0;
    save.board_pend_run.clear();
    save.board_pend_nights = save.board_pend_people = 0;
    week_ = {};
    all_ = {};
    hasRows_[0] = hasRows_[1] = false;
    return true;
}

double BoardClient::RowsAge(Scope scope) const {
    const int k = scope == Scope::Week ? 0 : 1;
    // A list that never arrived, or was cleared by Leave, counts as immensely old, so a comparison
    // with an age limit finds it stale.
    if (!hasRows_[k]) return 1e18;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - arrived_[k]).count();
}

// Collects finished requests without blocking and must be called repeatedly for replies to take
// effect. Returns true when a score was accepted or a saved rank or week end changed, so new rows
// under an unchanged rank give false.
bool BoardClient::Poll(NivoSave& save) {
    bool changed = false;
    for (int k = 0; k < KindCount; ++k) {
        std::future<Vorn::Http::Reply>& f = pending_[k];
        if (!f.valid() || f.wait_for(std::chrono::seconds(0)) != std::future_status::ready) continue;
        Vorn::Http::Reply reply;
        try {
            // get() rethrows whatever the request threw; the catch keeps it inside Poll and goes
            // on with a default reply.
            reply = f.get();
        } catch (...) {
            reply = {};
        }
        // The slot is empty before the reply is judged, so after a failure Ready allows the same
        // kind again.
        f = {};
        if (k == Scores) {
            if (!reply.ok) {
                ++failures_;
                continue;
            }
            save.board_run = sentRun_;
            save.board_pend_run.clear();
            save.board_pend_nights = save.board_pend_people = 0;
            changed = true;
        } else if (k == Week || k == All) {
            BoardRanks ranks;
            if (!reply.ok || !ParseRanks(reply.body, ranks)) {
                ++failures_;
                continue;
            }
            if (k == Week) {
                // Compared before the save is overwritten below. With rank 12 saved, a reply of 9
                // counts as a change. An end time that isn't above 0 is ignored, and the saved one
                // stays.
                changed = changed || save.board_week_rank != ranks.rank || (ranks.ends > 0 && save.board_week_ends != ranks.ends);
                save.board_week_rank = ranks.rank;
                if (ranks.ends > 0) save.board_week_ends = ranks.ends;
                // Moved last, after rank and ends have been read from it.
                week_ = std::move(ranks);
                arrived_[0] = std::chrono::steady_clock::now();
                hasRows_[0] = true;
            } else {
                changed = changed || save.board_all_rank != ranks.rank;
                save.board_all_rank = ranks.rank;
                all_ = std::move(ranks);
                arrived_[1] = std::chrono::steady_clock::now();
                hasRows_[1] = true;
            }
        } else if (!reply.ok) {
            ++failures_;
        }
    }
    return changed;
}

}  // namespace Nivo

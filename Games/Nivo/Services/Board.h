#pragma once
// The leaderboard client: an anonymous player id, run announcements, endless scores and the
// weekly and all-time ranks. What must survive lives in the progress save; Poll writes the
// answers there and says when the save changed.
//
//   BoardClient board("");                       the configured board endpoint
//   board.SetPlayer(save.player_id);
//   board.SendScore(save, runId, nights, people)  remembered in the save until confirmed
//   if (board.Poll(save)) save.Write(path);
#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Online/Http.h"
#include "Games/Nivo/Data/NivoSave.h"

namespace Nivo {

inline constexpr const char* kBoardUrl = "https://play.vorn.invalid/api/hollowmere/board";

struct BoardRow {
    int32_t rank = 0;
    std::string name;
    int32_t nights = 0, people = 0;
};

// One rank reply: the player's rank (0 unranked), when the board week ends (0 unknown) and the
// rows around the top.
struct BoardRanks {
    int32_t rank = 0;
    int64_t ends = 0;
    std::vector<BoardRow> rows;
};

inline constexpr size_t kBoardRowsMax = 100;
inline constexpr size_t kBoardNameMax = 32;  // characters

// Reads {"rank":n,"ends":t,"rows":[[rank,"name",nights,people],...]}; false for anything else.
bool ParseRanks(std::string_view body, BoardRanks& out);

bool ValidPlayerId(const std::string& id);

class BoardClient {
public:
    enum Kind { Runs = 0, Scores, Week, All, LeaveKind, KindCount };
    enum class Scope { Week, All };

    explicit BoardClient(const std::string& url);

    static std::string NewPlayerId();

    void SetPlayer(const std::string& id) { player_ = id; }
    void SetOff(bool off) { off_ = off; }
    void SetName(const std::string& name) { name_ = name; }
    void SetVersion(const std::string& version) { version_ = version; }

    // Each answers whether a request was made.
    bool AnnounceRun();
    bool SendScore(NivoSave& save, const std::string& run, int32_t nights, int32_t people);
    bool FetchRanks(Scope scope);
    bool Leave(NivoSave& save);

    // Collects finished replies; true when the save changed.
    bool Poll(NivoSave& save);

    bool InFlight(Kind kind) const { return pending_[kind].valid(); }
    const BoardRanks& WeekRanks() const { return week_; }
    const BoardRanks& AllRanks() const { return all_; }
    // Seconds since the scope's rows last arrived (a very large number before any).
    double RowsAge(Scope scope) const;
    int32_t Failures() const { return failures_; }
    const std::string& Base() const { return base_; }
    static std::string Clean(const std::string& text);

private:
    bool Ready(Kind kind) const;
    std::string PlayerBody() const;

    std::string base_;
    std::string player_;
    bool off_ = false;
    std::future<Vorn::Http::Reply> pending_[KindCount];
    std::string sentRun_;
    std::string name_ = "Camper";
    std::string version_ = "0.8.3";
    BoardRanks week_, all_;
    std::chrono::steady_clock::time_point arrived_[2]{};
    bool hasRows_[2] = {false, false};
    int32_t failures_ = 0;
};

}  // namespace Nivo

/*
 * Adapts a Session to the RoomSession interface, so that a room can query and steer the session
 * through virtual calls.
 */
#pragma once
// The session's answers to its online room (SessionRoom.cpp).
#include "Games/Tamsek/Session/OnlineRoom.h"

namespace Tamsek {

// A forward declaration is enough here, since the header only holds a reference.
class Session;

// The adapter does not own the session, which must outlive it. The reference is bound once at
// construction, so an adapter cannot be assigned to another session.
class RoomAnswers final : public RoomSession {
public:
    explicit RoomAnswers(Session& session) : s(session) {}

    void LeaveRoom() override;
    void StartShift() override;
    int32_t LocalCrew() const override;
    uint64_t NetId() override;
    const CampaignProfile& Profile() const override;

    Screen ShownScreen() const override;
    void ShowScreen(Screen screen) override;
    bool Paused() const override;
    void Unpause() override;
    bool InviteShown() const override;
    Sim* LiveSim() override;
    const OnlineTuning& Tuning() const override;

    bool CheckHostLevel(const std::string& path) override;
    void ApplyHostShift() override;
    void AddToast(const std::string& text, float seconds) override;
    void IncidentToasts() override;
    void OfferRevive() override;
    void TakeFrames(std::array<InputFrame, kSeats>& frames) override;
    int32_t TakeEmote() override;

private:
    Session& s;
};

}  // namespace Tamsek

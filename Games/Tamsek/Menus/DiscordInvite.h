#pragma once
// The Discord dialog over every screen: a notice, a friend's invite to follow, or help for
// inviting friends into this lobby.
#include <cstdint>
#include <functional>
#include <string>

namespace Tamsek {

struct DiscordInviteView {
    const std::string& notice;  // a notice to show (empty: none)
    uint32_t pendingInvite = 0;  // a friend's room to follow (0: none)
    // The help's state: a Vornet lobby with an open place, the game's application id, sharing
    // switched on, and the desktop app's state as Discord reports it.
    bool invitable = false, validId = false, sharing = false;
    int discordStatus = 0;  // 3: connected
    bool invitationError = false, invitationsReady = false;
    bool opensLinks = false;  // tours and captures open no links
    std::function<void()> dismiss;
    std::function<void(uint32_t)> accept;
    std::function<void(const std::string&)> setNotice;
    std::function<void()> enableSharing;
};

void DrawDiscordInviteDialog(const DiscordInviteView& view);

}  // namespace Tamsek

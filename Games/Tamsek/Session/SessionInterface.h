#pragma once
// The session's hold on the interface kit (SessionInterface.cpp): its art and control records at
// start and end, and what it is handed when settings, palette or frame change.
#include <cstdint>

namespace Tamsek {

class Session;
struct Palette;

void StartInterface(Session& session);
void StopInterface(Session& session);
void SetInterfaceLanguage(int32_t language);
void SetInterfacePalette(const Palette& palette);
// The menu widgets' sound requests of the frame, played as one feel.
void PlayMenuSounds(Session& session);
void ShareSafeArea(const Session& session);

}  // namespace Tamsek

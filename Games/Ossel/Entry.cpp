#include "Games/Ossel/Entry.h"

#include "Engine/Scripting/Sandbox.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Games/Ossel/Session/Session.h"

namespace Ossel {

namespace {

// score.lua runs alone, without the game's API, and names the sounds.
std::vector<std::string> SoundNames(const Vorn::Games::GameSpec& spec) {
    sol::state lua;
    Vorn::Scripts::OpenSandbox(lua);
    CheckCall(Vorn::Scripts::RunFile(lua, Vorn::Scripts::ScriptFolder::Resolve(spec, "score.lua")));
    return ReadStringList(lua, "sounds");
}

}  // namespace

Vorn::Games::GameEntry Entry() {
    Vorn::Games::GameEntry entry;
    entry.id = "ossel";
    entry.create = Vorn::Games::CreateSession<Session>;
    entry.soundNames = SoundNames;
    return entry;
}

}  // namespace Ossel

// The six global tables of a fresh script state, created empty and stored before their entries
// are added, in this order: host, pix, g3, ui, snd, net.
#include "Engine/Online/OnlineTable.h"
#include "Games/Ferrant/Session/Session.h"
#include "Games/Ferrant/Session/Tables.h"

namespace Ferrant {

void Session::Bind(sol::state& lua) {
    sol::table host = lua.create_named_table("host");
    BindHost(*this, host);
    BindHostServices(*this, host);
    if (editor) BindEditor(host);
    host.set("version", kVersion);
    Vorn::Online::Bind(host, onlineRequests, "com.vorn.zoftr.ach.");
    BindHostTail(*this, host);

    BindPix(*this, lua.create_named_table("pix"));
    BindG3(*this, lua.create_named_table("g3"));
    BindUi(*this, lua.create_named_table("ui"));
    musicClockByScript = false;  // a fresh state starts with the session's own music clock
    BindSnd(*this, lua.create_named_table("snd"));
    BindNet(*this, lua.create_named_table("net"));
}

}  // namespace Ferrant

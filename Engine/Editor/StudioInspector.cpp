// The Lua inspector: runs the selected script in a sandbox, shows the table it returns as editable
// rows, and writes every edit back as a patch line below the author's source, so comments, locals
// and functions stay exactly as written.
//
// A patched script:  local __vorn = (function()\n <source> \nend)()
//                    \n-- vorn:inspector\n
//                    __vorn["a"][1] = <value>\n ...
//                    return __vorn\n
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <stdexcept>

#include "Engine/Editor/Studio.h"
#include "Engine/Scripting/LuaText.h"
#include "Engine/Scripting/Sandbox.h"

namespace Vorn::Editor {

// The buffer holds every finite double: the longest "%f" text is a sign, 309 digits, the point and
// six decimals, 317 characters. The fixed notation never gives an exponent, so 2.5 becomes
// 2.500000.
std::string NumberSource(double value) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%f", value);
    std::string text = buf;
    // The process locale may write a decimal comma; Lua reads only a point.
    const char* point = std::localeconv()->decimal_point;
    // The separator may take more than one byte, so its own length is replaced. "%f" writes no
    // grouping marks, so the first match is the decimal sign: 2,500000 becomes 2.500000.
    if (point && point[0] && point[0] != '.') {
        const size_t at = text.find(point);
        if (at != std::string::npos) text.replace(at, std::char_traits<char>::length(point), ".");
    }
    return text;
}

// Gives the source text that stands between the brackets of a patch path: the string key a gives
// "a" with its quotes, the number 1 gives 1.
std::string KeyText(lua_State* L, int index) {
    // The type test must come first: lua_tolstring turns a number into a string in place, and
    // doing that to a key would break the lua_next walk in Rows. The explicit length keeps zero
    // bytes inside a string key.
    if (lua_type(L, index) == LUA_TSTRING) {
        size_t n = 0;
        const char* s = lua_tolstring(L, index, &n);
        return Scripts::QuoteString(std::string(s, n));
    }
    return Scripts::ToSource(sol::object(L, index), 0);
}

// Evaluates the current buffer into a local state and touches the members only after everything
// has succeeded, so a script that throws leaves the previous table on show.
void Studio::EvalInspector() {
    const EditBuffer* buffer = CurrentBuffer(project);
    if (!buffer) return;
    // Makes an idle frame cost a comparison instead of a run. A failed script never reaches
    // inspectedText, so it is run, and throws, again on each call.
    if (buffer->path == inspectedPath && buffer->text == inspectedText && inspectorRoot.valid()) return;

    // Each run gets its own state, so globals set by an earlier run cannot influence this one.
    auto state = std::make_unique<sol::state>();
    Scripts::OpenSandbox(*state);
    lua_State* L = state->lua_state();
    // The "@" tells Lua the chunk name is a file name, so errors begin like "scene.lua:1:".
    const std::string chunk = "@" + buffer->path;
    {
        // The budget covers loading and running. Mode "t" accepts source text and refuses
        // precompiled chunks.
        Scripts::InstructionBudget budget(L, kInspectorBudget);
        int status = luaL_loadbufferx(L, buffer->text.data(), buffer->text.size(), chunk.c_str(), "t");
        if (status == 0) status = lua_pcall(L, 0, 1, 0);
        if (status != 0) throw std::runtime_error(sol::to_text(L, -1));
    }
    const int type = lua_type(L, -1);
    if (type != LUA_TTABLE && type != LUA_TUSERDATA) throw std::runtime_error("Inspector expects a returned Lua table");
    // The reference keeps the table alive in the registry, so the stack can be emptied here.
    sol::reference root(L, -1);
    lua_pop(L, 1);

    // Order matters: the old reference is released while its own Lua state still exists. Replacing
    // the state first would close it, and the reference would then be released into a closed
    // state.
    inspectorRoot = sol::reference();
    inspectorState = std::move(state);
    inspectorRoot = std::move(root);
    inspectedPath = buffer->path;
    inspectedText = buffer->text;
}

// Edits text and runs nothing; the changed text is what makes the next EvalInspector run the
// script again. The path is source text such as ["props"][1], and the value must be Lua source
// too.
void Studio::InspectorChunk(Project& project, const std::string& key, const std::string& path,
                            const std::string& value) {
    auto found = project.buffers.find(key);
    if (found == project.buffers.end()) throw std::runtime_error("Script is not open: " + key);
    EditBuffer& buffer = found->second;
    const std::string& x = buffer.text;
    const std::string marker = kInspectorMarker;
    const std::string tail = kInspectorTail;

    // Without a marker the whole text is wrapped and the patch area starts empty. With one, the
    // head is taken over unchanged, so the source is wrapped a single time however many patches
    // follow.
    std::string head, area;
    const size_t at = x.find(marker);
    if (at != std::string::npos) {
        head = x.substr(0, at);
        area = x.substr(at + marker.size());
    } else {
        head = std::string(kInspectorHead) + x + kInspectorHeadEnd;
    }
    // Cuts at the last tail, which is written again at the end. An earlier line with the same text
    // counts as an ordinary line and stays.
    const size_t last = area.rfind(tail);
    if (last != std::string::npos) area.resize(last);

    // The endings tell a path from its children. For ["props"], the line __vorn["props"] = {}
    // matches the first prefix and __vorn["props"][1] = 2 the second, while ["props2"] matches
    // neither because the closing bracket is part of the path.
    const std::string assign = "__vorn" + path + " = ";
    const std::string descendant = "__vorn" + path + "[";
    std::string lines;
    bool done = false;
    size_t begin = 0;
    while (begin < area.size()) {
        size_t end = area.find('\n', begin);
        const bool newline = end != std::string::npos;
        if (!newline) end = area.size();
        const std::string_view line(area.data() + begin, end - begin);
        // Replacing in place keeps the order in which the patches run. Lines for deeper paths are
        // dropped, since one that ran after the new value would overwrite part of it.
        if (line.starts_with(assign)) {
            lines += assign + value + "\n";
            done = true;
        } else if (!line.starts_with(descendant)) {
            lines.append(line);
            if (newline) lines += '\n';
        }
        begin = newline ? end + 1 : end;
    }
    if (!done) lines += assign + value + "\n";
    // One SetText for the whole change makes a patch a single undo step.
    buffer.SetText(head + marker + lines + tail);
}

// Goes to the script whose table is on show, which after a failed evaluation need not be the
// selected one.
void Studio::PatchInspected(const std::string& path, const std::string& value) {
    InspectorChunk(project, inspectedPath, path, value);
}

namespace {

// The reference keeps the value usable after the walk has popped it from the Lua stack.
struct Row {
    std::string keyText;
    sol::reference value;
};

// The entries with string or number keys, by their key text in byte order (1, 10, 2).
std::vector<Row> Rows(lua_State* L, const sol::reference& table) {
    std::vector<Row> rows;
    table.push(L);
    if (lua_type(L, -1) == LUA_TTABLE) {
        // lua_next takes the key on top of the stack and leaves the next key with its value above
        // it. The nil starts the walk.
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            const int keyType = lua_type(L, -2);
            if (keyType == LUA_TSTRING || keyType == LUA_TNUMBER) {
                try {
                    rows.push_back({KeyText(L, -2), sol::reference(L, -1)});
                } catch (const std::runtime_error&) {
                    // A key with no source text (NaN cannot be one; infinity can) is not listed.
                }
            }
            // Removes the value and leaves the key, which the next lua_next call needs.
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    // lua_next has no defined order; sorting keeps rows in place from one evaluation to the next.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.keyText < b.keyText; });
    return rows;
}

}  // namespace

// Gives the keys in the order DrawLuaValue shows them, or an empty list for a reference with no
// state.
std::vector<std::string> InspectorKeys(const sol::reference& table) {
    std::vector<std::string> keys;
    if (lua_State* L = table.lua_state())
        for (const Row& row : Rows(L, table)) keys.push_back(row.keyText);
    return keys;
}

// Draws one level and recurses into open nodes. The path grows with each level, from ["props"] to
// ["props"][1], and is exactly what a patch puts after __vorn. An edit changes the script text,
// not this table, so the new value shows after the next evaluation.
void Studio::DrawLuaValue(const sol::reference& table, const std::string& path, int depth) {
    // Levels 0 to 12 are drawn. The limit also ends the descent into a table that contains itself.
    if (depth >= 13) {
        ImGui::TextUnformatted("Open source for deeper tables");
        return;
    }
    lua_State* L = table.lua_state();
    if (!L) return;
    for (const Row& row : Rows(L, table)) {
        const std::string child = path + "[" + row.keyText + "]";
        // Drops the quotes for display, so "flag" reads flag; the path keeps them.
        const std::string label = row.keyText.size() > 1 && row.keyText[0] == '"'
                                      ? row.keyText.substr(1, row.keyText.size() - 2)
                                      : row.keyText;
        ImGui::PushID(child.c_str());
        switch (row.value.get_type()) {
            // A userdata opens as well but lists nothing, because Rows walks real tables only.
            case sol::type::table:
            case sol::type::userdata:
                if (ImGui::TreeNode(label.c_str())) {
                    DrawLuaValue(row.value, child, depth + 1);
                    ImGui::TreePop();
                }
                break;
            case sol::type::boolean: {
                row.value.push(L);
                bool on = lua_toboolean(L, -1) != 0;
                lua_pop(L, 1);
                if (ImGui::Checkbox(label.c_str(), &on)) PatchInspected(child, on ? "true" : "false");
                break;
            }
            case sol::type::number: {
                row.value.push(L);
                double number = lua_tonumber(L, -1);
                lua_pop(L, 1);
                ImGui::SetNextItemWidth(125 * scale);
                // Zero steps leave out the plus and minus buttons. The four digits are for
                // display; NumberSource formats the patch.
                if (ImGui::InputDouble(label.c_str(), &number, 0, 0, "%.4g")) PatchInspected(child, NumberSource(number));
                break;
            }
            case sol::type::string: {
                row.value.push(L);
                size_t n = 0;
                const char* s = lua_tolstring(L, -1, &n);
                std::string text(s, n);
                lua_pop(L, 1);
                ImGui::TextUnformatted(label.c_str());
                // The hidden label can be the same for every string, because the pushed path
                // already makes the ID unique.
                if (ImGui::InputText("##value", &text)) PatchInspected(child, Scripts::QuoteString(text));
                break;
            }
            default:
                ImGui::Text("%s: function (edit source)", label.c_str());
        }
        ImGui::PopID();
    }
}

// Draws just the part of the evaluated table that focusPath names. False means there is nothing to
// focus on, and NodeEditor then draws the whole table.
bool Studio::EvalTimeline() {
    if (!inspectorRoot.valid() || !inspectorState || focusPath.empty()) return false;
    lua_State* L = inspectorState->lua_state();
    const int top = lua_gettop(L);
    // Raw: a script's own metatable on the globals must not run here, outside the budget.
    lua_pushliteral(L, "__timeline_root");
    inspectorRoot.push(L);
    lua_rawset(L, LUA_GLOBALSINDEX);
    // A focusPath of ["scene"] runs return __timeline_root["scene"].
    const std::string code = "return __timeline_root" + focusPath;
    int status;
    {
        // The lookup may run the script's own metamethods: it gets the inspector's budget.
        Scripts::InstructionBudget budget(L, kInspectorBudget);
        status = luaL_loadbufferx(L, code.data(), code.size(), "=(timeline)", "t");
        if (status == 0) status = lua_pcall(L, 0, 1, 0);
    }
    const int type = status == 0 ? lua_type(L, -1) : LUA_TNIL;
    if (status != 0 || (type != LUA_TTABLE && type != LUA_TUSERDATA)) {
        lua_settop(L, top);
        return false;
    }
    sol::reference focused(L, -1);
    lua_settop(L, top);
    ImGui::TextWrapped("%s", focusPath.c_str());
    // Starting from focusPath instead of an empty path keeps patches addressed from the root of
    // the script's table.
    DrawLuaValue(focused, focusPath, 0);
    ImGui::Separator();
    if (ImGui::Button("Show whole scene")) focusPath.clear();
    return true;
}

// Lets a caller read the evaluated table where script metamethods may run. Both kinds of failure
// reach the caller as std::runtime_error, and the stack is back at its old height either way.
void Studio::ReadEvaluated(const std::function<void()>& read) {
    if (!inspectorState) throw std::runtime_error("Inspector expects a returned Lua table");
    lua_State* L = inspectorState->lua_state();
    struct Call {
        const std::function<void()>* read;
        bool failed = false;
        std::string message;
    } call{&read, false, {}};
    const int top = lua_gettop(L);
    // A Lua C function cannot capture, so the callback and the result travel through a pointer to
    // the local Call, which outlives the protected call.
    lua_pushcfunction(L, [](lua_State* state) -> int {
        auto* c = static_cast<Call*>(lua_touserdata(state, 1));
        // C++ errors stay C++ errors with their text; a Lua error raised inside the read (an
        // unprotected access whose metamethod fails or runs out of budget) unwinds to the pcall.
        try {
            (*c->read)();
        } catch (const std::exception& e) {
            c->failed = true;
            c->message = e.what();
        }
        return 0;
    });
    lua_pushlightuserdata(L, &call);
    int status;
    {
        Scripts::InstructionBudget budget(L, kInspectorBudget);
        status = lua_pcall(L, 1, 0, 0);
    }
    if (status != 0) {
        // The text is copied before settop removes the Lua string.
        std::string message = sol::to_text(L, -1);
        lua_settop(L, top);
        throw std::runtime_error(message);
    }
    lua_settop(L, top);
    if (call.failed) throw std::runtime_error(call.message);
}

// Offers fixed choices for a string field. A missing or non-string field shows as empty, and
// nothing is written until an entry is picked.
void Studio::ChoiceCombo(const LuaContext& context, const std::string& name, const std::vector<std::string>& choices) {
    std::string current;
    if (lua_State* L = context.table.lua_state()) {
        context.table.push(L);
        if (lua_type(L, -1) == LUA_TTABLE) {
            lua_pushlstring(L, name.data(), name.size());
            lua_rawget(L, -2);  // raw: no script code runs while drawing
            if (lua_type(L, -1) == LUA_TSTRING) current = lua_tostring(L, -1);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    if (!ImGui::BeginCombo(name.c_str(), current.c_str())) return;
    std::string chosen;
    bool picked = false;
    for (const std::string& choice : choices) {
        if (ImGui::Selectable(choice.c_str(), choice == current)) {
            chosen = choice;
            picked = true;
        }
    }
    ImGui::EndCombo();
    if (picked) PatchInspected(context.path + "[" + Scripts::QuoteString(name) + "]", Scripts::QuoteString(chosen));
}

// Evaluation comes first, so the fields below work on the current text. If it throws, nothing
// further is drawn here.
void Studio::NodeEditor(Bridge& bridge) {
    EvalInspector();
    if (tab == 2) GraphNodeFields(bridge);
    if (tab == 3 && EvalTimeline()) return;
    if (inspectorRoot.valid()) DrawLuaValue(inspectorRoot, "", 0);
}

}  // namespace Vorn::Editor

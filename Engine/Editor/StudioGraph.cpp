// The Event graph tab: the selected script as node cards joined by links, with "Run in preview"
// and "Add action", and the selected node's fields in the inspector. Nothing is edited in place:
// every change is an inspector patch of the draft, which the host's reader validates every frame.
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <stdexcept>

#include "Engine/Editor/Studio.h"
#include "Engine/Scripting/LuaText.h"
#include "Engine/Scripting/Sandbox.h"

namespace Vorn::Editor {

namespace {

// GraphReadBackTest compares pixels with the RGB values of these constants, so a colour changed
// here has to change there too.
const ImU32 kCardColour = IM_COL32(37, 104, 94, 255);
const ImU32 kHeldColour = IM_COL32(222, 167, 75, 255);
const ImU32 kCardText = IM_COL32(255, 252, 240, 255);
const ImU32 kLinkColour = IM_COL32(37, 104, 94, 160);
// In canvas units, before scaling. Both links and cards use them, so a link meets its card's edges
// at any scale.
constexpr float kCardWidth = 210, kCardHeight = 68;

// Takes a zero-based index and counts from 1 as Lua does: index 0 gives ["nodes"][1], the first
// node.
std::string NodePath(size_t index) { return "[\"nodes\"][" + std::to_string(index + 1) + "]"; }

// The second half of a card's label. An op other than the first three falls through to "done", and
// a wait of 2.5 reads "2.500000s".
std::string CardDetail(const EventNode& node) {
    if (node.op == "action") return node.action;
    if (node.op == "branch") return node.condition;
    if (node.op == "wait") return NumberSource(node.number) + "s";
    return "done";
}

}  // namespace

// Hands the evaluated draft to the host's reader, inside ReadEvaluated. The result is declared
// outside the lambda, so it stays empty when the reader is stopped before it assigns.
std::optional<EventGraph> Studio::ReadEventGraph(const Bridge& bridge) {
    if (!inspectorState || !inspectorRoot.valid() || !CurrentBuffer(project)) return std::nullopt;
    std::optional<EventGraph> graph;
    ReadEvaluated([&] { graph = bridge.readEventGraph(sol::object(inspectorRoot), project.selected); });
    return graph;
}

// Draws from a graph read anew on each call. A patch made while drawing therefore shows once the
// draft is read again, not in the cards already under way.
void Studio::EventGraphView(Bridge& bridge, float width, float height) {
    const float s = scale;
    EvalInspector();
    const std::optional<EventGraph> read = ReadEventGraph(bridge);
    if (!read) {
        ImGui::TextWrapped(
            "This script is not an event graph. Select a file under events/ in the project panel, or choose New graph.");
        return;
    }
    const EventGraph& graph = *read;

    ImGui::TextUnformatted(graph.name.c_str());
    ImGui::SameLine();
    if (ImGui::Button("Run in preview"))
        CallBridge(
            [&] {
                // The preview (re)starts the draft, then this graph's run starts at its entry.
                bridge.play();
                // The host is called with the id behind a "graph:" prefix, for example
                // graph:events/my_event.lua.
                bridge.trigger("graph:" + graph.id);
            },
            true);
    ImGui::SameLine();
    if (ImGui::Button("Add action"))
        CallBridge(
            [&] {
                // The count doubles as the zero-based index of the new node. With four nodes the
                // path is ["nodes"][5], the id node_5, and y is 4 * 80 + 60 = 380, so successive
                // additions are placed 80 units further down.
                const size_t n = graph.nodes.size();
                const std::string entry = Scripts::QuoteString(graph.entry);
                const std::string node = "{id=" + Scripts::QuoteString("node_" + std::to_string(n + 1)) +
                                         ",op=\"end\",action=\"goal\",value=\"\",condition=\"quiet\",next=" + entry +
                                         ",otherwise=" + entry + ",number=15,x=40,y=" + std::to_string(n * 80 + 60) +
                                         "}";
                InspectorChunk(project, project.selected, NodePath(n), node);
            },
            true);
    ImGui::TextWrapped(
        "Select a node to edit its action and links in the inspector. Drag cards to arrange. Each cycle needs a Wait "
        "node.");

    // The height is kept at 1 or more because ImGui reads a child height of 0 as "use what is
    // left" and a negative one as a distance from the far edge.
    ImGui::BeginChild("graphCanvas", ImVec2(width, std::max(height - 110 * s, 1.0f)), true,
                      ImGuiWindowFlags_HorizontalScrollbar);
    // Taken before the child holds an item, and it includes the scroll offset, so everything
    // placed through at() scrolls together.
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImDrawList* list = ImGui::GetWindowDrawList();
    auto at = [&](double x, double y) {
        return ImVec2(origin.x + static_cast<float>(x) * s, origin.y + static_cast<float>(y) * s);
    };

    // Links first, so the cards cover their ends.
    for (const EventNode& node : graph.nodes)
        for (const std::string* link : {&node.next, &node.otherwise}) {
            // A link may name no node, as an unused one on an end node can. FindNode then gives a
            // negative value, which must not reach the cast to size_t below.
            const int32_t target = graph.FindNode(*link);
            if (target < 0) continue;
            const EventNode& to = graph.nodes[static_cast<size_t>(target)];
            // From the middle of the right edge to the middle of the target's left edge. A card at
            // (30, 70) is left at (240, 104).
            const ImVec2 a = at(node.x + kCardWidth, node.y + kCardHeight / 2);
            const ImVec2 b = at(to.x, to.y + kCardHeight / 2);
            list->AddLine(ImVec2(a.x + 0.5f, a.y + 0.5f), ImVec2(b.x + 0.5f, b.y + 0.5f), kLinkColour, 2 * s);
        }

    // The scrollable area in canvas units: at least 900 by 600, and grown below to hold the cards.
    ImVec2 extent(900, 600);
    for (size_t i = 0; i < graph.nodes.size(); ++i) {
        const EventNode& node = graph.nodes[i];
        const ImVec2 corner = at(node.x, node.y);
        ImGui::SetCursorScreenPos(corner);
        // Every card's button is called "node", so the index is what keeps their ImGui ids apart.
        ImGui::PushID(static_cast<int>(i));
        // The button only takes the mouse; the visible card is painted on the draw list. Painting
        // adds no ImGui item, so IsItemHovered further down still asks about this button.
        ImGui::InvisibleButton("node", ImVec2(kCardWidth * s, kCardHeight * s));
        const bool active = ImGui::IsItemActive();
        list->AddRectFilled(corner, ImVec2(corner.x + kCardWidth * s, corner.y + kCardHeight * s),
                            active ? kHeldColour : kCardColour, 10 * s);
        list->AddText(ImVec2(corner.x + 12 * s, corner.y + 8 * s), kCardText, node.id.c_str());
        const std::string detail = node.op + ": " + CardDetail(node);
        list->AddText(ImVec2(corner.x + 12 * s, corner.y + 36 * s), kCardText, detail.c_str());
        // Set on the press, not the release, so a drag also selects its card. GraphNodeFields
        // reads the same zero-based index.
        if (ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) selection = static_cast<int32_t>(i);
        if (active && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
            // The delta is this frame's movement in pixels, while positions are in canvas units:
            // at scale 2, 20 pixels move the card by 10.
            const ImVec2 delta = ImGui::GetIO().MouseDelta;
            // Cards stay on the canvas: a drag up or left stops at 0.
            const double x = std::max(0.0, node.x + delta.x / s);
            const double y = std::max(0.0, node.y + delta.y / s);
            InspectorChunk(project, project.selected, NodePath(i) + "[\"x\"]", NumberSource(x));
            InspectorChunk(project, project.selected, NodePath(i) + "[\"y\"]", NumberSource(y));
        }
        ImGui::PopID();
        // 250 and 100 are the card's 210 by 68 plus a margin of 40 and 32.
        extent.x = std::max(extent.x, static_cast<float>(node.x) + 250);
        extent.y = std::max(extent.y, static_cast<float>(node.y) + 100);
    }
    // ImGui sizes the scroll range from the items submitted, so a tiny item at the far corner
    // stretches it to the full extent.
    ImGui::SetCursorScreenPos(ImVec2(origin.x + extent.x * s, origin.y + extent.y * s));
    ImGui::Dummy(ImVec2(1, 1));
    ImGui::EndChild();
}

void Studio::GraphNodeFields(Bridge& bridge) {
    if (tab != 2) return;
    // Validated again here: an invalid graph shows its message and no node fields.
    const std::optional<EventGraph> graph = ReadEventGraph(bridge);
    // The selection is kept apart from the graph and can point past its end after the source is
    // edited, so the range is checked on every draw.
    if (!graph || selection < 0 || selection >= static_cast<int32_t>(graph->nodes.size())) return;
    const EventNode& node = graph->nodes[static_cast<size_t>(selection)];
    const std::string prefix = NodePath(static_cast<size_t>(selection));

    // The node's own table, read raw: drawing runs no script code.
    LuaContext context{sol::reference(), prefix};
    // Not null here, since ReadEventGraph gives no graph without a state. Each push below is
    // matched by a pop at the same nesting level, so the Lua stack ends at the height it had.
    lua_State* L = inspectorState->lua_state();
    inspectorRoot.push(L);
    if (lua_istable(L, -1)) {
        lua_pushliteral(L, "nodes");
        lua_rawget(L, -2);
        if (lua_istable(L, -1)) {
            lua_rawgeti(L, -1, selection + 1);
            // The reference keeps its own hold on the table, so it outlives the pop. If a level is
            // not a table, context.table stays empty.
            if (lua_istable(L, -1)) context.table = sol::reference(L, -1);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);

    ImGui::TextUnformatted(node.id.c_str());
    ChoiceCombo(context, "op", {"action", "wait", "branch", "end"});
    // Still the op read at the top of this call: after a new choice in the combo above, the fields
    // for it appear on a later draw.
    const std::string& op = node.op;
    if (op == "action") {
        for (const char* field : {"action", "value"}) {
            // The field name is at once the widget's label and the Lua key; its first letter picks
            // the member to show.
            std::string text = field[0] == 'a' ? node.action : node.value;
            if (ImGui::InputText(field, &text))
                PatchInspected(prefix + "[" + Scripts::QuoteString(field) + "]", Scripts::QuoteString(text));
        }
    }
    if (op == "action" || op == "wait") {
        double number = node.number;
        if (ImGui::InputDouble("Number", &number, 0, 0, "%.6f")) PatchInspected(prefix + "[\"number\"]", NumberSource(number));
    }
    if (op == "branch") ChoiceCombo(context, "condition", {"quiet", "has_orders", "solo"});
    // Links are chosen from the ids of this graph, the node's own included, so the combo offers no
    // name that lacks a node.
    std::vector<std::string> ids;
    for (const EventNode& n : graph->nodes) ids.push_back(n.id);
    if (op != "end") ChoiceCombo(context, "next", ids);
    if (op == "branch") ChoiceCombo(context, "otherwise", ids);
    ImGui::Separator();
}

}  // namespace Vorn::Editor

// The panels the frame hands over to: the project and scene panels, the scene overlay, the
// cinematic timeline and the event-graph editor. Their contents arrive with the panel work; until
// then each draws nothing, and the frame around them (placement, theme, the error rule) is whole.
#include "Engine/Editor/Studio.h"

namespace Vorn::Editor {

void Studio::ProjectPanel(Bridge&) {}
void Studio::SceneInspector(Bridge&) {}
void Studio::SceneOverlay(Bridge&) {}
void Studio::TimelineView(Bridge&) {}
void Studio::GraphNodeEditor(Bridge&) {}
void Studio::GraphView(Bridge&, float, float) {}

}  // namespace Vorn::Editor

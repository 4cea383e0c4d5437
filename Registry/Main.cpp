// The vorn executable: the engine's run with the games of the registry.
#include "Engine/App/Start.h"
#include "Registry/Registry.h"

int main(int argc, char** argv) { return Vorn::App::Start(argc, argv, Vorn::Registry::Games()); }

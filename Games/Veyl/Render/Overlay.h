#pragma once
// The 2D overlay on its 640 x 480 canvas; its triangle batch and bitmap font come with the HUD work.
namespace Veyl {

class Overlay {
public:
    void CreateBatch() { created = true; }
    bool created = false;
};

}  // namespace Veyl

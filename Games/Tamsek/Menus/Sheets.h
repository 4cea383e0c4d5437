#pragma once
// The picture fixtures' full-window sheets: every dish, food and vessel picture with its name,
// or one page of 21 trophy pictures.
#include <functional>
#include <string>
#include <vector>

namespace Tamsek {

struct AchievementDef;
struct DataSet;
namespace UI {
class Canvas;
}

// The food sheet: recipes in one column block, then foods and vessels from x 1600, wrapping
// at 1460 into rows 146 units apart.
struct FoodSheet {
    float sheetX = 40, sheetY = 30;  // the next cell's corner
    void Draw(const DataSet& data);
    // One cell on the sheet's canvas (its window's).
    void DrawSheetCell(const UI::Canvas& canvas, int kind, const std::string& item, const std::string& name);
};

// One trophy's picture at (x, y), 216 units square.
using TrophySheetArt = std::function<void(const UI::Canvas& canvas, const AchievementDef& trophy, float x, float y)>;
void DrawTrophySheet(const std::vector<AchievementDef>& trophies, int page, const TrophySheetArt& art);

}  // namespace Tamsek

#pragma once
// Links planted where a save could be led astray: at "<target>.tmp" (the fixed temporary name
// saves once used) and at the target itself, each naming a victim file of its own outside the
// save's folder. After the save has run, Damage() tells whether anything went through a link.
#include <filesystem>
#include <string>

namespace Vorn::Testing {

class PlantedLinks {
public:
    // Victims are written beside the target's folder; the target's folder is created.
    explicit PlantedLinks(const std::filesystem::path& target);
    // Empty when both victims kept their bytes and modes and the target is a plain file.
    std::string Damage() const;

private:
    std::filesystem::path target_, victimOfTemporary_, victimOfTarget_;
};

}  // namespace Vorn::Testing

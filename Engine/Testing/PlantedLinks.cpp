/*
 * Sets symlink traps around a save path and checks them later. The constructor writes two victim
 * files whose text comes from their own names, then plants the links. The caller runs its save in
 * between, and Damage() compares the victims and the target with what was planted.
 */
#include "Engine/Testing/PlantedLinks.h"

#include <sys/stat.h>

#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;

namespace Vorn::Testing {

namespace {

constexpr mode_t kVictimMode = 0644;

// lstat does not follow links, so a victim that was swapped for a link counts as gone.
std::string VictimDamage(const fs::path& victim) {
    struct stat st {};
    if (::lstat(victim.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return victim.string() + " is gone; ";
    std::string damage;
    if ((st.st_mode & 07777) != kVictimMode) damage += victim.string() + " changed its mode; ";
    if (ReadBytes(victim) != "victim " + victim.filename().string() + "\n") damage += victim.string() + " was written; ";
    return damage;
}

}  // namespace

PlantedLinks::PlantedLinks(const fs::path& target) : target_(target) {
    const fs::path folder = target.parent_path();
    fs::create_directories(folder);
    const fs::path outside = folder.parent_path() / (folder.filename().string() + "-victims");
    victimOfTemporary_ = outside / "temporary.txt";
    victimOfTarget_ = outside / "target.txt";
    for (const fs::path& victim : {victimOfTemporary_, victimOfTarget_}) {
        WriteBytes(victim, "victim " + victim.filename().string() + "\n");
        ::chmod(victim.c_str(), kVictimMode);
    }
    std::error_code ec;
    // create_symlink fails on an existing name, so an older target goes first.
    fs::remove(target, ec);
    fs::create_symlink(victimOfTemporary_, target.string() + ".tmp");
    fs::create_symlink(victimOfTarget_, target);
}

std::string PlantedLinks::Damage() const {
    std::string damage = VictimDamage(victimOfTemporary_) + VictimDamage(victimOfTarget_);
    std::error_code ec;
    // is_regular_file follows links, so an untouched planted link would pass without the
    // is_symlink test.
    if (fs::is_symlink(target_, ec) || !fs::is_regular_file(target_, ec)) damage += target_.string() + " is no plain file; ";
    return damage;
}

}  // namespace Vorn::Testing

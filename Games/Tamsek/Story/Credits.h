#pragma once
// credits.lua: the roll's sections and the dedication under "A place at the table".
//
//   ReadCredits(spec)   runs credits.lua (a mod's copy first) in a fresh sandbox and reads it;
//                       throws the reader's message and returns nothing half read
#include <string>
#include <vector>

#include "Engine/App/GameSpec.h"
#include "Engine/Scripting/Sol.h"

namespace Tamsek {

struct CreditSection {
    std::string role, roleAr;
    std::vector<std::string> names, namesAr;
    std::string note, noteAr;
};

struct CreditDedication {
    std::string en, ar;
};

struct Credits {
    std::vector<CreditSection> sections;
    CreditDedication dedication;
};

Credits ReadCredits(const Vorn::Games::GameSpec& spec);
// A list of names of one section; an absent optional list is empty.
std::vector<std::string> ReadCreditNames(const sol::table& section, const char* field, bool required);

}  // namespace Tamsek

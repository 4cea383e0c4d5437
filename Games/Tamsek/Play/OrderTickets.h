#pragma once
// The order tickets on their rail at the top right and the chef hand cards along the bottom, and
// what they read: the kitchen and its data, the ticket feel, the clock, the local seat, the seats'
// prompt kinds, and the recipe book and order strip they open and mark.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Games/Tamsek/Data/Art/InterfaceAssets.h"
#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Simulation/Feedback/KitchenFeedback.h"
#include "Games/Tamsek/Simulation/Sim.h"
#include "Games/Tamsek/UI/Canvas.h"

namespace Tamsek {

struct TicketLine {
    int32_t line = 0, count = 1;
    float y = 40, height = 54, nameHeight = 0, noteHeight = 0;
    std::string note;
};

// The ticket's height in design units; with a list, its dish lines are appended.
float LayoutTicket(const DataSet& data, const Customer& customer, std::vector<TicketLine>* lines);
// Whether a seated chef carries a dish that would be served to this customer.
bool TicketIsReady(const Sim& sim, const Customer& customer);

struct OrderTicketsView {
    const DataSet& data;
    const Sim& sim;
    KitchenFeedback& feel;
    float clock = 0;
    int32_t localSeat = 0;
    bool& allOrders;
    bool& recipeBook;
    int32_t& recipePage;
    int32_t& bookCustomer;
    int32_t& bookLine;
    UI::PixelRect& stripRect;  // the strip's rectangle in pixels, for the pointer
    std::function<void(int32_t seat, int32_t customer)> chooseTicket;  // a pressed ticket line
};

struct OrderTickets {
    std::unordered_map<int32_t, float> seen;  // customer id to the clock when first drawn

    void Draw(const UI::Canvas& canvas, const OrderTicketsView& view);
};

// A hand card's head (name and what the chef carries) and prompt.
void ChefCardText(const Sim& sim, const Chef& chef, int32_t crew, bool connected, bool live, const std::string& carry,
                  std::string& head, std::string& prompt);

struct ChefCardsView {
    const DataSet& data;
    const Sim& sim;
    int32_t online = 0;      // 0 none, 1 host, 2 client
    int32_t clientSlot = 0;  // online, the one seat shown
    int32_t lostSeat = -1;   // the seat whose pad was lost, while that pauses the kitchen
    std::function<int(int)> controlMode;  // a seat's prompt kind
};

void DrawChefCards(const UI::Canvas& canvas, const ChefCardsView& view);

}  // namespace Tamsek

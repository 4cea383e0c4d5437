/*
 * Reads key=value lines into a config, where a later line replaces an earlier one and an address
 * left empty keeps the default.
 */
#include "Games/Tamsek/Session/Room/NetworkConfig.h"

namespace Tamsek {

NetworkConfig NetworkConfig::Read(std::istream& in) {
    NetworkConfig config;
    std::string vornet, wexnet, line;
    while (std::getline(in, line)) {
        // getline leaves the carriage return of a CRLF line in place, and it would become part of
        // the address.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto value = [&](const char* key, std::string& out) {
            const std::string k(key);
            if (line.compare(0, k.size(), k) == 0) out = line.substr(k.size());
        };
        value("vornet=", vornet);
        value("wexnet=", wexnet);
        value("updates=", config.updateFeed);
    }
    // The older key only stands in when the newer one gave nothing.
    if (!vornet.empty()) config.relayAddress = vornet;
    else if (!wexnet.empty()) config.relayAddress = wexnet;
    return config;
}

}  // namespace Tamsek

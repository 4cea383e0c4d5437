#pragma once
// The title's release notice opens only a plain https link: the feed is outside input, and the
// desktop opener would take other schemes too.
#include <string>

namespace Tamsek {

// "https://" and more, with no white space, control byte or non-ASCII byte.
bool OpenableReleaseLink(const std::string& url);
// Opens the link when it is openable; false when it is not or the opener refused it.
bool OpenReleaseLink(const std::string& url);

}  // namespace Tamsek

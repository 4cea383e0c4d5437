// Our own instance of stb_truetype, built with its asserts off: every font passes the
// structural check first, and a stray assert must not end the process on a font that
// passed it. Built here (not taken from the shared stb library) so sanitizers see it too.
#include <cmath>
#include <cstdlib>
#include <cstring>

#define STBTT_assert(x) ((void)0)
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

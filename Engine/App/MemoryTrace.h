#pragma once
// Development runs only ("test.memory-every" N): every Nth frame prints
//
//   [memory] frame=F rss_kib=R peak_kib=P
//
// the process's resident memory and its peak so far, as the kernel counts them, after F frames
// have been drawn. The long-play script (tools/longplay.py) and its short form in the tests read
// these lines to tell a game whose memory stays put from one that grows by the frame.
#include "Engine/App/GameSpec.h"

namespace Vorn::App {

// The argument's period in frames; 0 (no line) outside a development run or without it.
int MemoryTraceEvery(const Games::GameSpec& spec);

// Prints the line for `frame` when it falls on the period.
void TraceMemory(int every, int frame);

}  // namespace Vorn::App

#pragma once
// Starting a helper program and waiting for it, without a command interpreter: the arguments
// reach the program exactly as given, whatever characters they hold.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace Vorn::Util {

// Runs argv[0] (looked up on PATH when it has no slash) with argv[1..] as its arguments and
// waits for it to end. Standard input, output and error are the caller's. Returns the exit
// status, 128 + the signal number when a signal ended it, or -1 when it could not be started
// (then `error`, when given, receives the reason).
int RunAndWait(const std::vector<std::string>& argv, std::string* error = nullptr);

// What a finished child used, from its own accounting (not its parent's).
struct ChildUse {
    long peakResidentKb = 0;
    double cpuSeconds = 0;  // user and system
};
// RunAndWait that also reports the child's peak memory and processor time.
int RunAndWait(const std::vector<std::string>& argv, ChildUse& use, std::string* error = nullptr);

// A helper program fed through a pipe on its standard input, its standard error written to a
// file (the caller's standard error when the path is empty) and its standard output the caller's.
// While one is open SIGPIPE is ignored, so a program that dies early makes Write fail instead of
// ending this process.
class PipeProcess {
public:
    PipeProcess() = default;
    ~PipeProcess();  // closes and waits when still open
    PipeProcess(const PipeProcess&) = delete;
    PipeProcess& operator=(const PipeProcess&) = delete;

    // False when the program could not be started (then `error` receives the reason).
    bool Start(const std::vector<std::string>& argv, const std::string& stderrPath, std::string* error = nullptr);
    bool Running() const { return pid_ > 0; }
    // Writes every byte, however many calls the pipe needs; false on an error (a closed reader).
    bool Write(const void* data, size_t size);
    // Closes the pipe and waits: the exit status as RunAndWait gives it, -1 when nothing ran.
    int Close();

private:
    int pid_ = -1;
    int fd_ = -1;
};

// A helper program, started without a command interpreter, whose standard output ("r") or
// standard input ("w") is the returned stream; null when it could not be started. Finish it
// with ClosePipe.
std::FILE* OpenPipe(const std::vector<std::string>& argv, const char* mode, std::string* error = nullptr);
// Closes a stream from OpenPipe and waits for its program: the exit status as RunAndWait gives
// it, -1 for no stream or one OpenPipe did not open.
int ClosePipe(std::FILE* stream);

// Whether a GLIBC_TUNABLES value (may be null) names the tunable, whatever value it gives it.
bool NamesTunable(const char* tunables, const std::string& name);

// GLIBC_TUNABLES as it must read for glibc's malloc to ask for transparent huge pages: what it
// holds (may be null) with that added; nothing when it already says how malloc takes them, as
// its own value stands.
std::optional<std::string> TunablesWithHugePages(const char* current);

// Where the kernel gives transparent huge pages only to memory that asks for them, runs this
// program again in place, once, with its malloc asking (GLIBC_TUNABLES): Mesa's software
// renderer keeps every texture and buffer in this process's memory, and faulting it in 4 KiB at a
// time was a sixth of a start. Returns when it does not restart: another mode, already asked, or
// no exec to be had.
void RestartWithHugePages(char** argv);

// Mesa's software renderer takes some 10 MiB of heap for each frame's scene and frees it when the
// scene is drawn. With glibc's starting bounds that freed top of the heap goes back to the kernel,
// and the next frame has it mapped and zeroed anew on the main thread: 1,700 pages of 4 KiB (a
// third of the frame), or five huge pages where malloc asks for them, and then at random a frame
// costs several times its neighbours. This sets malloc's bounds, from the start, where glibc
// slides them by itself once a large block has been freed (as a start that compiles shaders
// does): a free top of the heap is kept up to 64 MiB and blocks up to 32 MiB come from the heap.
// A GLIBC_TUNABLES value for either stands.
void KeepFreedHeapTop();

// Gives the kernel back every whole page of the heap's free blocks and of its freed top, when the
// process holds 1 MiB more outside the blocks in use than it settled at after the last pages
// given back (read at the next call) and the blocks in use have not grown by as much since the
// last call; true when it did. What a burst frees (the
// software renderer building a shader for a state first met, or a texture specified anew; a
// screen's working memory) stays resident otherwise, as much as the largest such burst, for as
// long as the program runs. The frame loop calls it once every 600 frames: after it gave pages
// back, the next frame maps again those its scene takes (some 2,000 at 1280x720, 2 to 3 ms).
bool ReturnFreedHeapPages();

}  // namespace Vorn::Util

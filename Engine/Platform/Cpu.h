#pragma once
// What the processor offers beyond the build's baseline, asked once a process. Every wide path
// keeps its plain path beside it, giving the same bits.
namespace Vorn::Cpu {

// True on an x86-64 processor with AVX2.
inline bool HasAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

// True on an x86-64 processor with POPCNT (every one with AVX2 has it).
inline bool HasPopcnt() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("popcnt") != 0;
    }();
    return has;
#else
    return false;
#endif
}

}  // namespace Vorn::Cpu

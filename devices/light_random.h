#pragma once
// Random numbers for the light effects: one engine per thread, so the lighting threads
// never share (or lock) one. Tests seed the engine of their own thread.

#include <cstdint>

namespace lumora {

class LightRandom {
public:
    // A number in [0, bound); 0 when bound is 0.
    static uint32_t Below(uint32_t bound);
    static void Seed(uint64_t seed);
};

}  // namespace lumora

/*
 * Draws random numbers for the effects from a per-thread Mersenne Twister.
 */
#include "devices/light_random.h"

#include <random>

namespace lumora {
namespace {

std::mt19937& Engine() {
    // It is thread_local, so each thread seeds its own engine on first use and Seed changes only
    // the calling thread's engine.
    thread_local std::mt19937 engine{std::random_device{}()};
    return engine;
}

}  // namespace

uint32_t LightRandom::Below(uint32_t bound) {
    // Without this guard, bound - 1 would wrap to the largest uint32_t.
    if (bound == 0) return 0;
    return std::uniform_int_distribution<uint32_t>(0, bound - 1)(Engine());
}

void LightRandom::Seed(uint64_t seed) { Engine().seed(static_cast<std::mt19937::result_type>(seed)); }

}  // namespace lumora

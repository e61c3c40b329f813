#pragma once
// Light frames read back from a HID trace ("<ms> <path> W|R <hex bytes>"): when each
// device's frame changed, and how far apart the devices' changes lie. A frame is the
// light-data reports of one device (command 0x12 by offset, or the headset's 17-byte
// reports by register); it changed when one of its reports carries other bytes than the
// last one of the same place. The reports of one frame go out together, so a change
// within kSameFrame of the previous one belongs to it.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace lumora::testing {

class FrameTrace {
public:
    static constexpr long long kSameFrame = 100;  // ms

    // Frame changes per path, in trace order, from time `from` (ms) on.
    static std::map<std::string, std::vector<long long>> Changes(const std::string& trace, long long from = 0) {
        std::map<std::string, std::map<std::string, std::string>> last;  // path -> place -> bytes
        std::map<std::string, std::vector<long long>> changes;
        std::istringstream lines(trace);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            long long ms = 0;
            std::string path, direction;
            if (!(fields >> ms >> path >> direction) || direction != "W") continue;
            std::vector<std::string> bytes;
            for (std::string b; fields >> b;) bytes.push_back(b);
            std::string place;
            if (bytes.size() >= 8 && bytes[3] == "12") place = "12:" + bytes[5] + bytes[6];
            else if (bytes.size() == 17 && bytes[0] == "ff") place = "ff:" + bytes[1] + bytes[2] + bytes[3];
            else continue;
            std::string content;
            for (size_t i = 4; i < bytes.size(); ++i) content += bytes[i];
            std::string& was = last[path][place];
            const bool changed = was != content;
            was = content;
            if (!changed || ms < from) continue;
            std::vector<long long>& times = changes[path];
            if (times.empty() || ms - times.back() > kSameFrame) times.push_back(ms);
        }
        return changes;
    }

    // For every change of `reference` at or after `from`: the spread (ms) between the
    // earliest and the latest nearest change of all paths. A path without a change near
    // it (within `window`) gives a spread of `window`.
    static std::vector<long long> Spreads(const std::map<std::string, std::vector<long long>>& changes,
                                          const std::string& reference, long long window) {
        std::vector<long long> spreads;
        const auto ref = changes.find(reference);
        if (ref == changes.end()) return spreads;
        for (const long long t : ref->second) {
            long long low = t, high = t;
            bool all = true;
            for (const auto& [path, times] : changes) {
                long long best = -1;
                for (const long long c : times)
                    if ((best < 0 || std::llabs(c - t) < std::llabs(best - t)) && std::llabs(c - t) <= window) best = c;
                if (best < 0) {
                    all = false;
                    break;
                }
                low = std::min(low, best);
                high = std::max(high, best);
            }
            spreads.push_back(all ? high - low : window);
        }
        return spreads;
    }
};

}  // namespace lumora::testing

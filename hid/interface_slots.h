#pragma once
// The main window's slot list: one slot per supported interface. The discovery thread
// claims and frees slots while the UI thread reads them, so every access is locked and
// readers get copies.
//
// A claimed slot also keeps the connection it was claimed for (HidBackend::Instance), so
// that a device plugged out and in again between two probes is not taken for the old one.
// Interfaces that are there but cannot be opened for a lasting reason (the user may not)
// are marked unusable, so that they are not claimed and given up again on every pass;
// the mark lasts until their path disappears or another connection stands behind it.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "hid/interface_slot.h"

namespace lumora {

class InterfaceSlots {
public:
    // A copy of the supported-interface table, all free.
    InterfaceSlots();

    size_t Count() const;
    InterfaceSlot Get(size_t index) const;
    bool AnyFree() const;
    // Some table row and some free slot carry these four numbers.
    bool Wanted(uint16_t vendor, uint16_t product, uint16_t interface_number, uint16_t collection) const;
    struct Claimed {
        size_t index = 0;
        std::string path;
        std::string instance;
        bool operator==(const Claimed&) const = default;
    };

    // Claims the first free slot equal to the interface as identified, for that
    // connection of the device; its index, or nothing.
    std::optional<size_t> Claim(const InterfaceSlot& identity, const std::string& path,
                                const std::string& instance = {});
    // Connected slots with their paths and connections.
    std::vector<Claimed> Connected() const;
    void Free(size_t index);

    // Frees the slot and marks its path (for the connection it was claimed for) unusable.
    void MarkUnusable(size_t index);
    void MarkUnusable(const std::string& path, const std::string& instance);
    // The connection the path was marked unusable for, if it was.
    std::optional<std::string> UnusableMark(const std::string& path) const;
    void ClearUnusable(const std::string& path);
    // Forgets the marks of paths that are not among these (the paths listed now).
    void KeepUnusableMarks(const std::vector<std::string>& listed);
    // The partner of a paired slot when it points back and is connected with a path.
    bool PartnerConnected(size_t index) const;

private:
    mutable std::mutex mutex_;
    std::vector<InterfaceSlot> slots_;
    std::vector<std::string> instances_;  // per slot, while claimed
    std::map<std::string, std::string> unusable_;  // path -> connection
};

}  // namespace lumora

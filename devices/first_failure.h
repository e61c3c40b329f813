#pragma once
// Collects the results of a command sequence that is sent in order whatever each step
// gives: the first result that is not success is the sequence's result.

#include "transport/device_transport.h"

namespace lumora {

struct FirstFailure {
    int result = DeviceTransport::kSuccess;
    void operator()(int r) {
        if (result == DeviceTransport::kSuccess && r != DeviceTransport::kSuccess) result = r;
    }
    bool Ok() const { return result == DeviceTransport::kSuccess; }
};

}  // namespace lumora

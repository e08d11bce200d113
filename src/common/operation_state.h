#pragma once

namespace rq517 {

// Shared by the commands, both links and the production series.
struct OperationState {
    int OperationKind = 0;        // 0 read, 1 write, 2 verify
    bool OperationFailed = false; // outcome of the last transfer
};

} // namespace rq517

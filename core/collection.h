#pragma once
// The user's collection and the lot numbers of one run of the program: what the readers and the
// builders of one operation are handed, rather than reading it from program-wide state.

#include <string>

namespace quenby {

// The two roots. Every item path is relative to either, and names the same item in both.
struct Collection {
    std::string MstsFolder; // absolute Windows path, no trailing backslash
    std::string StoreFolder; // absolute Windows path, no trailing backslash
};

// Every consist or stock item that first enters its cache during a run gets the run's number.
struct LotNumbers {
    std::string Next = "0"; // the run's number; "0" while none are given
    bool NewConsistLotsAssigned = false; // a consist entered its cache while numbers were given
    bool NewStockLotsAssigned = false; // the stock reader wrote a LotNumber key
};

} // namespace quenby

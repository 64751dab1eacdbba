// Work done once, on first use, from any thread.
#pragma once

#include <atomic>
#include <mutex>

namespace quelvarin {

// std::call_once behind one acquire load: once the work is done a call
// costs that load alone, where call_once's own bookkeeping on every call
// showed in a batch's profile.
class Once {
public:
    template <class Work>
    void Run(Work&& work) {
        if (done_.load(std::memory_order_acquire)) return;
        std::call_once(once_, [&] {
            work();
            done_.store(true, std::memory_order_release);
        });
    }

private:
    std::once_flag once_;
    std::atomic<bool> done_{false};
};

}  // namespace quelvarin

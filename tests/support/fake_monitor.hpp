// A progress monitor for tests: records the totals and steps it is given and refuses every
// step once told to.
//
//   fake::Monitor monitor;
//   parser.SetMonitor(monitor.Ptr());
//   EXPECT_EQ(monitor.totals, std::vector<uint32_t>{size});
#pragma once

#include "fake_host.hpp"

#include <numeric>
#include <vector>

namespace fake {

class Monitor : public Object {
public:
    Monitor()
    {
        static const vt_IZrMonitor table = [] {
            auto t = CommonTable<vt_IZrMonitor>();
            t.Initialize = [](vt_IZrMonitor **self, uint32_t total) {
                Of<Monitor>(self)->totals.push_back(total);
                return ZR_OK;
            };
            t.Increment = [](vt_IZrMonitor **self, uint32_t steps) {
                Monitor *m = Of<Monitor>(self);
                m->steps.push_back(steps);
                return m->refuse ? ZR_E_ABORT : ZR_OK;
            };
            return t;
        }();
        AddFace(IID_IZrMonitor, &table);
    }
    void *Ptr() { return First(); }
    uint32_t Stepped() const { return std::accumulate(steps.begin(), steps.end(), 0u); }

    std::vector<uint32_t> totals;
    std::vector<uint32_t> steps;
    bool refuse = false;
};

} // namespace fake

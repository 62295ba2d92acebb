#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hid/served/served_protocol.h"
#include "simulator/server/fault_setting.h"
#include "simulator/simulated_hid_host.h"

namespace tiltrix::sim {

inline constexpr std::size_t kMaxServedModules = 64;
inline constexpr std::size_t kMaxServedSerialLength = 31;

// Why a command was not carried out; nothing when it was.
using Refusal = std::optional<std::string>;

struct AddOutcome {
    std::string serial;
    Refusal refusal;
};

// The modules a server holds, named by serial number, with what it set on them so that
// it can tell: orientation and faults. Safe to use from every connection's thread.
class ModuleRoster {
public:
    explicit ModuleRoster(SimulatedHidHost& host);

    // Adds a module and plugs it in. An empty serial takes the first free one of
    // TX000001, TX000002 and so on.
    AddOutcome Add(const std::string& serial, bool pointrix);
    std::vector<served::ModuleSummary> Summaries() const;

    Refusal Plug(const std::string& serial);
    Refusal Unplug(const std::string& serial);
    // In g, each axis within kMaxGravity.
    Refusal SetGravity(const std::string& serial, Gravity gravity);
    Refusal SetBias(const std::string& serial, Gravity bias);
    // A setting as ParseFault gives it. Faults combine: no-answer or slow, drop, and the
    // self test's outcome each stay until replaced; no-answer and drop replace each other,
    // as a module that answers nothing has no answers left to lose; none clears them all.
    Refusal SetFault(const std::string& serial, const FaultSetting& setting);

private:
    struct FaultState {
        std::optional<FaultSetting> answering;  // no-answer or slow
        std::optional<FaultSetting> drop;
        bool selfTestPasses = true;
    };
    struct Entry {
        std::string serial;
        bool pointrix = false;
        SimulatedModule module;
        Gravity gravity;
        Gravity bias{0.0, 0.0, 0.0};
        FaultState fault;
    };

    static std::string FaultText(const FaultState& fault);
    Entry* Find(const std::string& serial);
    std::string FreeSerial() const;

    SimulatedHidHost& host_;
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

inline constexpr double kMaxGravity = 16.0;

}  // namespace tiltrix::sim

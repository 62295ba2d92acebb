/*
 * Keeps the server's modules, each with its serial number, family, simulated module and the
 * gravity, bias and faults last set. The public methods lock mutex_ around their access to the
 * entries; Find and FreeSerial take no lock and rely on the caller holding it. A change is written
 * to the entry and passed to the simulated module under the same lock, so Summaries can list
 * gravity and faults from the entries. A method that declines returns a text for the person who
 * asked, and leaves the roster as it was.
 */
#include "simulator/server/module_roster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tiltrix::sim {
namespace {

// Pads the number to six digits, so 1 gives "TX000001"; a longer number is printed in full.
constexpr const char* kSerialPattern = "TX%06zu";
// Between the faults a module has at once, as in "slow 200-450 + drop 5".
constexpr const char* kFaultJoiner = " + ";

// Copies char by char, which is right only for ASCII; Add calls it after CheckSerial has refused
// everything else.
std::u16string Widened(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

bool IsSerialCharacter(char c) {
    // Bytes above ASCII fail too: they are negative where char is signed, and greater than '~'
    // where it is not.
    return c > ' ' && c <= '~';
}

Refusal CheckSerial(const std::string& serial) {
    // An empty text would pass this test, but Add has replaced it with a free serial number by
    // then.
    if (serial.size() > kMaxServedSerialLength ||
        !std::all_of(serial.begin(), serial.end(), IsSerialCharacter)) {
        return "a serial number is 1 to " + std::to_string(kMaxServedSerialLength) +
               " printable characters without spaces";
    }
    return std::nullopt;
}

bool WithinRange(const Gravity& gravity) {
    // The limit itself is allowed. A NaN is refused as well, because each comparison with it is
    // false.
    return std::abs(gravity.x) <= kMaxGravity && std::abs(gravity.y) <= kMaxGravity &&
           std::abs(gravity.z) <= kMaxGravity;
}

Refusal OutOfRange(const char* what) {
    return std::string(what) + " is limited to " + served::EncodeReal(kMaxGravity) + " g per axis";
}

Refusal NoSuchModule(const std::string& serial) {
    return "no module with serial number " + serial;
}

}  // namespace

// Joins the faults that are in force: a delay of 200 to 450 ms with every fifth answer lost gives
// "slow 200-450 + drop 5". A passing self-test is the normal state and adds nothing.
std::string ModuleRoster::FaultText(const FaultState& fault) {
    std::string text;
    const auto add = [&text](const std::string& words) {
        text += (text.empty() ? "" : kFaultJoiner) + words;
    };
    if (fault.answering) add(FaultWords(*fault.answering));
    if (fault.drop) add(FaultWords(*fault.drop));
    if (!fault.selfTestPasses) add(std::string(kFaultSelfTestFail));
    return text.empty() ? std::string(kFaultNone) : text;
}

ModuleRoster::ModuleRoster(SimulatedHidHost& host) : host_(host) {}

// Call with mutex_ held, and use the pointer only while it stays held, since Add may change
// entries_.
ModuleRoster::Entry* ModuleRoster::Find(const std::string& serial) {
    const auto entry = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& e) { return e.serial == serial; });
    return entry == entries_.end() ? nullptr : &*entry;
}

std::string ModuleRoster::FreeSerial() const {
    // Returns the lowest free number: with TX000001 and TX000003 taken it gives TX000002. With n
    // entries one of the first n + 1 numbers must be free, so the loop ends and the buffer of 16
    // is ample.
    for (std::size_t number = 1;; ++number) {
        char serial[16];
        std::snprintf(serial, sizeof serial, kSerialPattern, number);
        const bool taken = std::any_of(entries_.begin(), entries_.end(),
                                       [&](const Entry& e) { return e.serial == serial; });
        if (!taken) return serial;
    }
}

AddOutcome ModuleRoster::Add(const std::string& serial, bool pointrix) {
    std::lock_guard lock(mutex_);
    if (entries_.size() >= kMaxServedModules) {
        return {"", "a server holds at most " + std::to_string(kMaxServedModules) + " modules"};
    }
    // A chosen serial number goes through the same checks as a typed one.
    const std::string chosen = serial.empty() ? FreeSerial() : serial;
    if (auto refusal = CheckSerial(chosen)) return {"", refusal};
    if (Find(chosen)) return {"", "a module with serial number " + chosen + " exists already"};
    ModuleIdentity identity;
    identity.productId = pointrix ? kPointrixProductId : kTiltrixProductId;
    identity.serial = Widened(chosen);
    // The host gets the module only after every check has passed, so a refused request leaves
    // nothing behind in it.
    entries_.push_back({chosen, pointrix, host_.AddModule(identity), {}, {0.0, 0.0, 0.0}, {}});
    return {chosen, std::nullopt};
}

std::vector<served::ModuleSummary> ModuleRoster::Summaries() const {
    std::lock_guard lock(mutex_);
    std::vector<served::ModuleSummary> summaries;
    for (const Entry& entry : entries_) {
        summaries.push_back({entry.serial,
                             std::string(entry.pointrix ? served::kPointrixFamilyToken
                                                        : served::kTiltrixFamilyToken),
                             entry.module.IsPlugged(), entry.gravity.x, entry.gravity.y,
                             entry.gravity.z, FaultText(entry.fault)});
    }
    return summaries;
}

Refusal ModuleRoster::Plug(const std::string& serial) {
    std::lock_guard lock(mutex_);
    Entry* entry = Find(serial);
    if (!entry) return NoSuchModule(serial);
    // Plugging and unplugging leave the entry's gravity, bias and faults alone, so the listing
    // shows the same values afterwards.
    entry->module.Plug();
    return std::nullopt;
}

Refusal ModuleRoster::Unplug(const std::string& serial) {
    std::lock_guard lock(mutex_);
    Entry* entry = Find(serial);
    if (!entry) return NoSuchModule(serial);
    entry->module.Unplug();
    return std::nullopt;
}

Refusal ModuleRoster::SetGravity(const std::string& serial, Gravity gravity) {
    // The range needs no roster data and is checked before the lock, so a bad vector is reported
    // even when the serial number is unknown too.
    if (!WithinRange(gravity)) return OutOfRange("gravity");
    std::lock_guard lock(mutex_);
    Entry* entry = Find(serial);
    if (!entry) return NoSuchModule(serial);
    entry->gravity = gravity;
    entry->module.SetGravity(gravity);
    return std::nullopt;
}

Refusal ModuleRoster::SetBias(const std::string& serial, Gravity bias) {
    if (!WithinRange(bias)) return OutOfRange("bias");
    std::lock_guard lock(mutex_);
    Entry* entry = Find(serial);
    if (!entry) return NoSuchModule(serial);
    // Bias is recorded like gravity, but Summaries does not list it.
    entry->bias = bias;
    entry->module.SetBias(bias);
    return std::nullopt;
}

Refusal ModuleRoster::SetFault(const std::string& serial, const FaultSetting& setting) {
    std::lock_guard lock(mutex_);
    Entry* entry = Find(serial);
    if (!entry) return NoSuchModule(serial);
    FaultState& state = entry->fault;
    SimulatedModule& module = entry->module;
    const std::string_view name = setting.name;
    // Each setting touches only its own part of the module, so that a drop keeps its count
    // and a delay range its draws while other faults come and go.
    if (name == kFaultNone) {
        // Clears the record and then resets the answer mode, the drop interval and the self-test,
        // so that the listing and the module agree.
        state = {};
        module.SetAnswerMode(AnswerMode::Prompt);
        module.SetDropEveryNthAnswer(0);
        module.SetSelfTestPasses(true);
    } else if (name == kFaultNoAnswer) {
        state.answering = setting;
        // With no answers at all there is none to lose, so a drop set earlier is forgotten and
        // does not return when answers resume.
        state.drop.reset();
        module.SetAnswerMode(AnswerMode::NoAnswer);
        module.SetDropEveryNthAnswer(0);
    } else if (name == kFaultSlow) {
        // No-answer and slow share this one slot, so the later replaces the earlier. A drop has
        // its own slot and stays in force beside slow.
        state.answering = setting;
        module.SetAnswerDelayRange(setting.shortestDelay, setting.longestDelay);
    } else if (name == kFaultDrop) {
        // Losing every nth answer needs a module that answers, so a drop ends no-answer. A slow
        // setting is kept, and both then apply.
        if (state.answering && state.answering->name == kFaultNoAnswer) {
            state.answering.reset();
            module.SetAnswerMode(AnswerMode::Prompt);
        }
        state.drop = setting;
        module.SetDropEveryNthAnswer(setting.dropEvery);
    } else if (name == kFaultSelfTestFail || name == kFaultSelfTestPass) {
        // The two names are the two values of one flag, so selftest-pass undoes selftest-fail and
        // leaves the other faults in place.
        state.selfTestPasses = name == kFaultSelfTestPass;
        module.SetSelfTestPasses(state.selfTestPasses);
    } else {
        // ParseFault lets only the names handled above through, so this answers a setting that was
        // built in another way.
        return "unknown fault " + std::string(name);
    }
    return std::nullopt;
}

}  // namespace tiltrix::sim

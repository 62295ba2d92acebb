#include "probeview/module_reading.h"

#include "modulelink/register_access.h"
#include "modulelink/sensor_protocol.h"
#include "probeview/exchange_watch.h"
#include "regmodel/config_registers.h"

namespace tiltrix::probeview {
namespace {

// Puts an ExchangeWatch between the register exchange and slot 1 for one reading.
class WatchedSpecialMode {
public:
    explicit WatchedSpecialMode(ModuleDevice& module) : slot_(module.m_hDevice[kSpecialModeSlot]) {
        auto watch = std::make_unique<ExchangeWatch>(std::move(slot_));
        watch_ = watch.get();
        slot_ = std::move(watch);
    }
    ~WatchedSpecialMode() { slot_ = watch_->Release(); }
    WatchedSpecialMode(const WatchedSpecialMode&) = delete;
    WatchedSpecialMode& operator=(const WatchedSpecialMode&) = delete;

    bool AllWentThrough() const { return watch_->AllWentThrough(); }

private:
    std::unique_ptr<hid::HidDevice>& slot_;
    ExchangeWatch* watch_ = nullptr;
};

std::uint8_t Read(ModuleDevice& module, std::uint8_t address) {
    return ReadRegister(module, kProbeviewExchange, address);
}

void WriteControl(ModuleDevice& module, std::uint8_t value) {
    WriteRegister(module, kProbeviewExchange, kControlRegister, value);
}

std::uint8_t AxisRegister(std::uint8_t first, std::size_t axis) {
    return static_cast<std::uint8_t>(first + axis);
}

}  // namespace

std::optional<ModuleData> ReadModuleData(ModuleDevice& module) {
    if (!module.SpecialMode()) return std::nullopt;
    // Without an answer the module is gone or hung: each further request would wait out its
    // time limit, and with no flushing a late answer would pass for the next request's.
    const WatchedSpecialMode watched(module);
    ModuleData data;
    data.rangeBandwidth = Read(module, kRangeBandwidthRegister);
    if (!watched.AllWentThrough()) return std::nullopt;

    WriteControl(module, kControlEepromWriteEnable);
    for (std::size_t axis = 0; axis < kAxisCount && watched.AllWentThrough(); ++axis) {
        const std::uint8_t lowGainRegister = AxisRegister(kFirstOffsetLowGainRegister, axis);
        const std::uint8_t low = Read(module, lowGainRegister);
        if (!watched.AllWentThrough()) break;
        const std::uint8_t high = Read(module, AxisRegister(kFirstOffsetHighRegister, axis));
        if (!watched.AllWentThrough()) break;
        const std::uint8_t gain = Read(module, lowGainRegister);
        data.axes[axis] = {AxisOffset(low, high), AxisGain(gain)};
    }
    // Also after a lost answer: the module may have taken the 0x10 all the same, and must
    // not be left with its EEPROM open for writing.
    WriteControl(module, kControlEepromWriteDisable);
    if (!watched.AllWentThrough()) return std::nullopt;
    return data;
}

}  // namespace tiltrix::probeview

#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hid/hid_host.h"
#include "platform/hid/hidraw/node_identity.h"

namespace tiltrix::hid::test_support {

struct FakeHidInterface {
    // Directory name of the USB device (e.g. "1-2"); empty for a HID device that is not on
    // USB, whose sysfs entry then has no interface directory above it.
    std::string usbDevice;
    int interfaceNumber = 0;
    int hidrawNumber = 0;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string serialNumber;  // HID_UNIQ, UTF-8
    std::vector<std::uint8_t> reportDescriptor;
};

// A sysfs, /dev, /run and /proc look-alike in a fresh temporary directory, laid out the way
// the kernel does it: class/hidraw entries are links into the device tree, with a `device`
// link up to the HID device directory. Removed again on destruction.
class FakeSysfs {
public:
    FakeSysfs();
    ~FakeSysfs();
    FakeSysfs(const FakeSysfs&) = delete;
    FakeSysfs& operator=(const FakeSysfs&) = delete;

    const std::filesystem::path& SysRoot() const { return sysRoot_; }
    const std::filesystem::path& DevRoot() const { return devRoot_; }
    const std::filesystem::path& RunRoot() const { return runRoot_; }
    const std::filesystem::path& ProcRoot() const { return procRoot_; }

    // Returns the path of the interface's device node (an empty file until relinked),
    // which answers with the interface's ids when asked who it is.
    std::string AddInterface(const FakeHidInterface& interface);
    // Takes away the node's sysfs class entry, as an unplug does.
    void RemoveSysfsEntry(int hidrawNumber);
    // Makes the device node a link to `target`, e.g. a pseudo-terminal.
    void LinkDeviceNode(int hidrawNumber, const std::filesystem::path& target);
    // The node the kernel makes in the dev directory for a USB device of any class, with
    // the bus's directory when it is the first on that bus; returns the node's path.
    std::filesystem::path AddUsbDeviceNode(int bus, int device);
    void RemoveUsbDeviceNode(int bus, int device);
    // Makes the tree look as if udevd ran.
    void MarkUdevRunning();
    // The kernel's list of file locks, as /proc/locks shows it.
    void SetFileLocks(std::string_view locks);
    // A process's entry with its command name.
    void AddProcess(std::int64_t processId, std::string_view commandName);

    // What the device behind the node says it is from now on, whatever sysfs says;
    // nothing for a node that does not answer.
    void SetNodeIdentity(int hidrawNumber, std::optional<HidAttributes> identity);
    // Asks in the kernel's place: an open node answers with its identity, found by the
    // file it is (a relinked node included). For the backend's identity parameter; it
    // must not outlive the tree.
    NodeIdentityReader NodeIdentity() const;

    std::filesystem::path NodePath(int hidrawNumber) const;

private:
    std::filesystem::path root_;
    std::filesystem::path sysRoot_;
    std::filesystem::path devRoot_;
    std::filesystem::path runRoot_;
    std::map<int, std::optional<HidAttributes>> identities_;
    std::filesystem::path procRoot_;
};

}  // namespace tiltrix::hid::test_support

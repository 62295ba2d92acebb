/*
 * Builds a throwaway directory tree that passes for sysfs, /dev, /run and /proc. AddInterface
 * writes the device's directory and attributes, links it into the class directory, makes an empty
 * device node and records its ids; NodeIdentity later matches open files against those nodes. The
 * other methods change single parts of the tree to act out unplugging, relinked nodes, a running
 * udevd or file locks. Failures while building throw.
 */
#include "platform/hid/hidraw/tests/fake_sysfs.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace tiltrix::hid::test_support {
namespace {

namespace fs = std::filesystem;

// The kernel's layout, written out here on its own rather than taken from the backend, so
// that a wrong path in the backend cannot agree with itself.
constexpr const char* kHidrawClassDir = "class/hidraw";
constexpr const char* kUsbHostController = "devices/pci0000:00/0000:00:14.0/usb1";
constexpr const char* kNonUsbParent = "devices/virtual/misc/uhid";
constexpr unsigned kUsbBus = 0x0003;
constexpr unsigned kBluetoothBus = 0x0005;

// Holds 127 characters at most, and snprintf drops the rest without an error. The serial number,
// which may be of any length, is joined outside it in Uevent.
std::string Format(const char* format, auto... values) {
    char text[128];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// Replaces a file that is already there. The directory must exist, as a stream does not make one;
// the failed open ends in the exception.
void WriteFile(const fs::path& path, std::string_view content) {
    std::ofstream file(path, std::ios::binary);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!file) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::string NodeName(int hidrawNumber) {
    return Format("hidraw%d", hidrawNumber);
}

std::string Uevent(unsigned bus, const FakeHidInterface& interface) {
    return Format("DRIVER=hid-generic\nHID_ID=%04X:%08X:%08X\n", bus, interface.vendorId,
                  interface.productId) +
           "HID_NAME=Fake HID device\nHID_UNIQ=" + interface.serialNumber + "\n" +
           Format("MODALIAS=hid:b%04Xg0001v%08Xp%08X\n", bus, interface.vendorId,
                  interface.productId);
}

}  // namespace

FakeSysfs::FakeSysfs() {
    std::string pattern = (fs::temp_directory_path() / "fake-sysfs-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's, so the pattern must be a writable string and
    // holds the real path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    root_ = pattern;
    sysRoot_ = root_ / "sys";
    devRoot_ = root_ / "dev";
    runRoot_ = root_ / "run";
    procRoot_ = root_ / "proc";
    fs::create_directories(sysRoot_ / kHidrawClassDir);
    fs::create_directories(devRoot_);
    fs::create_directories(runRoot_);
    fs::create_directories(procRoot_);
}

FakeSysfs::~FakeSysfs() {
    // An exception leaving a destructor would end the test program, so errors are dropped.
    // remove_all deletes links without following them, so the target of a relinked node stays.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

std::string FakeSysfs::AddInterface(const FakeHidInterface& interface) {
    const bool onUsb = !interface.usbDevice.empty();
    const unsigned bus = onUsb ? kUsbBus : kBluetoothBus;
    // The parent the kernel puts the HID device under: the USB interface, or anything else.
    const fs::path parent =
        onUsb ? sysRoot_ / kUsbHostController / interface.usbDevice /
                    Format("%s:1.%d", interface.usbDevice.c_str(), interface.interfaceNumber)
              : sysRoot_ / kNonUsbParent;
    // The number at the end keeps two interfaces with the same ids apart: 0xF7A1 and 0x0301 on USB
    // as hidraw3 give "0003:F7A1:0301.0004".
    const fs::path hidDevice = parent / Format("%04X:%04X:%04X.%04X", bus, interface.vendorId,
                                               interface.productId, interface.hidrawNumber + 1);
    const std::string nodeName = NodeName(interface.hidrawNumber);
    const fs::path classDevice = hidDevice / "hidraw" / nodeName;

    // Makes the whole chain of directories, so it has to come before the attribute files are
    // written into them.
    fs::create_directories(classDevice);
    if (onUsb) {
        // Hexadecimal here but decimal in the directory's name: interface 0x1a of "1-10" sits in
        // "1-10:1.26" and its file reads "1a".
        WriteFile(parent / "bInterfaceNumber", Format("%02x\n", interface.interfaceNumber));
    }
    WriteFile(hidDevice / "uevent", Uevent(bus, interface));
    WriteFile(hidDevice / "report_descriptor",
              std::string_view(reinterpret_cast<const char*>(interface.reportDescriptor.data()),
                               interface.reportDescriptor.size()));
    // Taken from the node's directory, ".." is "hidraw" and "../.." the HID device's directory.
    fs::create_directory_symlink("../..", classDevice / "device");
    // The link text is relative to the class directory, where the link sits. Making a link that
    // exists throws, so RemoveSysfsEntry must come before a hidraw number is used again.
    fs::create_directory_symlink(fs::relative(classDevice, sysRoot_ / kHidrawClassDir),
                                 sysRoot_ / kHidrawClassDir / nodeName);
    WriteFile(NodePath(interface.hidrawNumber), "");
    identities_[interface.hidrawNumber] = HidAttributes{interface.vendorId, interface.productId};
    return NodePath(interface.hidrawNumber).string();
}

// Only the class link goes; the device's directory, the node and its identity stay.
void FakeSysfs::RemoveSysfsEntry(int hidrawNumber) {
    fs::remove(sysRoot_ / kHidrawClassDir / NodeName(hidrawNumber));
}

void FakeSysfs::LinkDeviceNode(int hidrawNumber, const fs::path& target) {
    const fs::path node = NodePath(hidrawNumber);
    // create_symlink fails on an existing name, so the old node goes first.
    fs::remove(node);
    fs::create_symlink(target, node);
}

fs::path FakeSysfs::AddUsbDeviceNode(int bus, int device) {
    // Numbers are padded to three digits: bus 1, device 7 is "bus/usb/001/007".
    const fs::path directory = devRoot_ / "bus/usb" / Format("%03d", bus);
    fs::create_directories(directory);
    const fs::path node = directory / Format("%03d", device);
    WriteFile(node, "");
    return node;
}

void FakeSysfs::RemoveUsbDeviceNode(int bus, int device) {
    fs::remove(devRoot_ / "bus/usb" / Format("%03d", bus) / Format("%03d", device));
}

void FakeSysfs::MarkUdevRunning() {
    fs::create_directories(runRoot_ / "udev");
    WriteFile(runRoot_ / "udev/control", "");
}

void FakeSysfs::SetNodeIdentity(int hidrawNumber, std::optional<HidAttributes> identity) {
    identities_[hidrawNumber] = identity;
}

// The reader looks at the identities when it is called, so a later SetNodeIdentity counts for
// readers already handed out.
NodeIdentityReader FakeSysfs::NodeIdentity() const {
    return [this](int node) -> std::optional<HidAttributes> {
        struct stat opened {};
        if (::fstat(node, &opened) != 0) {
            return std::nullopt;
        }
        for (const auto& [number, identity] : identities_) {
            struct stat named {};
            // stat follows links, as the open that gave the descriptor did, so a relinked node
            // compares as its target. A node that has been removed fails here and is passed over.
            if (::stat(NodePath(number).c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
                named.st_ino == opened.st_ino) {
                return identity;
            }
        }
        return std::nullopt;
    };
}

void FakeSysfs::SetFileLocks(std::string_view locks) {
    WriteFile(procRoot_ / "locks", locks);
}

void FakeSysfs::AddProcess(std::int64_t processId, std::string_view commandName) {
    const fs::path process = procRoot_ / std::to_string(processId);
    fs::create_directories(process);
    WriteFile(process / "comm", std::string(commandName) + "\n");
}

fs::path FakeSysfs::NodePath(int hidrawNumber) const {
    return devRoot_ / NodeName(hidrawNumber);
}

}  // namespace tiltrix::hid::test_support

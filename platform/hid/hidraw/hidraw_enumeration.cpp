/*
 * Lists the hidraw nodes found under sysRoot, each with its facts and the keys it is sorted by.
 * The order comes from those keys, not from the directory, whose order is unspecified.
 */
#include "platform/hid/hidraw/hidraw_enumeration.h"

#include <algorithm>
#include <system_error>
#include <tuple>
#include <utility>

#include "platform/hid/hidraw/hidraw_paths.h"
#include "platform/hid/hidraw/sysfs_links.h"

namespace tiltrix::hid {
namespace {

HidrawNode DescribeNode(std::string name, InterfaceFacts facts) {
    HidrawNode node;
    node.name = std::move(name);
    if (facts.usbInterfaceNumber) {
        // Two levels up, a/b/c gives a, so interfaces of one USB device share this path and sort
        // together.
        node.usbDevicePath = ParentDirectory(ParentDirectory(facts.deviceDirectory));
        node.interfaceNumber = *facts.usbInterfaceNumber;
    } else {
        node.usbDevicePath = facts.deviceDirectory;
    }
    // Moved last, because the lines above still read facts.
    node.facts = std::move(facts);
    return node;
}

}  // namespace

std::vector<HidrawNode> ListHidrawNodes(const std::filesystem::path& sysRoot) {
    std::vector<HidrawNode> nodes;
    std::error_code error;
    // A missing directory gives an empty list; an error midway ends the scan but keeps the nodes
    // already found.
    for (std::filesystem::directory_iterator entry(sysRoot / kHidrawClassDir, error), end;
         !error && entry != end; entry.increment(error)) {
        std::string name = entry->path().filename().string();
        // A node whose facts cannot be read is left out.
        if (auto facts = ReadInterfaceFacts(sysRoot, name)) {
            nodes.push_back(DescribeNode(std::move(name), std::move(*facts)));
        }
    }
    std::sort(nodes.begin(), nodes.end(), [](const HidrawNode& a, const HidrawNode& b) {
        // The name settles ties and compares as text, so hidraw10 comes before hidraw2.
        return std::tie(a.usbDevicePath, a.interfaceNumber, a.name) <
               std::tie(b.usbDevicePath, b.interfaceNumber, b.name);
    });
    return nodes;
}

}  // namespace tiltrix::hid

// The one place the HID host meets SetupAPI, the HID library and device handles.
#include "platform/windows/windows_api.h"

// SetupAPI's and the configuration manager's headers need <windows.h> first.
#include <cfgmgr32.h>
#include <setupapi.h>

#include <climits>
#include <vector>

#include "platform/hid/windows/hid_library.h"
#include "platform/hid/windows/win_hid_calls.h"

namespace tiltrix::hid {
namespace {

// 126 UTF-16 units and the terminator: the longest string a USB descriptor can carry.
constexpr ULONG kSerialBufferBytes = 127 * sizeof(wchar_t);

// ReadFile and WriteFile take a 32-bit length, so a larger size is clamped instead of cast: on
// 64-bit Windows a plain cast would turn 0x100000005 bytes into 5, while this gives 0xFFFFFFFF.
DWORD TransferLength(std::size_t bytes) {
    return bytes > ULONG_MAX ? ULONG_MAX : static_cast<DWORD>(bytes);
}

// The byte count of a transfer started with an overlapped record is only to be trusted
// from GetOverlappedResult, even when it completed at once.
IoOutcome StartOutcome(HANDLE handle, BOOL done, OVERLAPPED& overlapped) {
    if (done) {
        DWORD bytes = 0;
        // The transfer has already ended here, so FALSE (do not wait) is enough to fetch its
        // count.
        if (::GetOverlappedResult(handle, &overlapped, &bytes, FALSE)) {
            return {IoOutcome::State::Done, bytes, 0};
        }
        return {IoOutcome::State::Failed, 0, ::GetLastError()};
    }
    // The error is read before any other call can overwrite it. ERROR_IO_PENDING is the normal
    // answer for a transfer still under way; from then on the OVERLAPPED and the data buffer must
    // stay in place until FinishTransfer says Done or Failed.
    const DWORD error = ::GetLastError();
    if (error == ERROR_IO_PENDING) return {IoOutcome::State::Pending, 0, 0};
    return {IoOutcome::State::Failed, 0, error};
}

// Gives an empty string when the id cannot be read. The buffer has one zeroed unit more than the
// call is told about, so the text is terminated even at full length.
std::wstring DeviceId(DEVINST node) {
    wchar_t id[MAX_DEVICE_ID_LEN + 1] = {};
    if (::CM_Get_Device_IDW(node, id, MAX_DEVICE_ID_LEN, 0) != CR_SUCCESS) return {};
    return id;
}

// A HID interface's device node hangs below the USB interface it came from, which hangs
// below the USB device when that has several interfaces ("...&MI_01..."); a device of one
// interface is its own parent there.
std::wstring UsbDeviceOf(DEVINST hidNode) {
    DEVINST parent = 0;
    if (::CM_Get_Parent(&parent, hidNode, 0) != CR_SUCCESS) return {};
    std::wstring id = DeviceId(parent);
    // Only this copy is upper-cased, for the search; the id handed back keeps the spelling Windows
    // gave it. A parent such as USB\VID_1234&PID_0001&MI_01\... contains &MI_, so the answer is
    // its own parent; USB\VID_1234&PID_0001\... does not and is itself the answer. A failed step
    // up the tree gives an empty string.
    std::wstring upper = id;
    for (wchar_t& unit : upper) {
        if (unit >= L'a' && unit <= L'z') unit = static_cast<wchar_t>(unit - L'a' + L'A');
    }
    if (upper.find(L"&MI_") == std::wstring::npos) return id;
    DEVINST grandparent = 0;
    if (::CM_Get_Parent(&grandparent, parent, 0) != CR_SUCCESS) return {};
    return DeviceId(grandparent);
}

std::optional<PresentInterface> Describe(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& interfaceData) {
    // The first call passes no buffer and is expected to fail; it is made only for the size it
    // leaves in needed. If it fails for another reason, needed is still too small and the check
    // below gives up.
    DWORD needed = 0;
    ::SetupDiGetDeviceInterfaceDetailW(set, &interfaceData, nullptr, 0, &needed, nullptr);
    // A smaller size would put the cbSize write below outside the storage.
    if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) return std::nullopt;
    // DWORD-sized units keep the record aligned as the call expects.
    std::vector<DWORD> storage((needed + sizeof(DWORD) - 1) / sizeof(DWORD));
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
    // cbSize is the size of the fixed structure, not of the whole buffer, whose length goes in
    // separately as needed; SetupAPI refuses the call otherwise.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    if (!::SetupDiGetDeviceInterfaceDetailW(set, &interfaceData, detail, needed, nullptr,
                                            &device)) {
        return std::nullopt;
    }
    return PresentInterface{detail->DevicePath, UsbDeviceOf(device.DevInst)};
}

class SystemWinHidCalls final : public WinHidCalls {
public:
    std::vector<PresentInterface> PresentInterfaces() override {
        GUID hidClass{};
        ::HidD_GetHidGuid(&hidClass);
        const HDEVINFO set = ::SetupDiGetClassDevsW(&hidClass, nullptr, nullptr,
                                                    DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
        std::vector<PresentInterface> present;
        // A failed query looks the same to the caller as no interfaces present. There is no set to
        // destroy on this path.
        if (set == INVALID_HANDLE_VALUE) return present;
        SP_DEVICE_INTERFACE_DATA interfaceData{};
        interfaceData.cbSize = sizeof interfaceData;
        // The enumeration call returns false after the last index, which ends the loop. An
        // interface whose details cannot be read is left out without ending the listing for those
        // after it.
        for (DWORD index = 0;
             ::SetupDiEnumDeviceInterfaces(set, nullptr, &hidClass, index, &interfaceData);
             ++index) {
            if (auto described = Describe(set, interfaceData)) {
                present.push_back(std::move(*described));
            }
        }
        ::SetupDiDestroyDeviceInfoList(set);
        return present;
    }

    HANDLE OpenInterface(const std::wstring& path, bool readWrite) override {
        // Access 0 still lets the handle answer questions about attributes, serial and
        // capabilities, but not read or write reports. FILE_FLAG_OVERLAPPED is what allows
        // StartRead and StartWrite to return while the transfer is pending. Failure is
        // INVALID_HANDLE_VALUE, not null.
        return ::CreateFileW(path.c_str(), readWrite ? GENERIC_READ | GENERIC_WRITE : 0,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OVERLAPPED, nullptr);
    }

    void Close(HANDLE handle) override { ::CloseHandle(handle); }

    std::optional<HidAttributes> Attributes(HANDLE handle) override {
        HIDD_ATTRIBUTES attributes{};
        attributes.Size = sizeof attributes;
        if (!::HidD_GetAttributes(handle, &attributes)) return std::nullopt;
        return HidAttributes{attributes.VendorID, attributes.ProductID};
    }

    std::optional<std::u16string> SerialNumber(HANDLE handle) override {
        // 128 zeroed units, of which the call may fill 127: the last stays zero, so the copy below
        // finds a terminator whatever the device sends. A failed call gives nullopt, while a
        // serial with no characters gives an empty string.
        std::vector<wchar_t> buffer(kSerialBufferBytes / sizeof(wchar_t) + 1, L'\0');
        if (!::HidD_GetSerialNumberString(handle, buffer.data(), kSerialBufferBytes)) {
            return std::nullopt;
        }
        std::u16string serial;
        for (const wchar_t unit : buffer) {
            if (unit == L'\0') break;
            serial.push_back(static_cast<char16_t>(unit));
        }
        return serial;
    }

    std::optional<HidCaps> Capabilities(HANDLE handle) override {
        PHIDP_PREPARSED_DATA preparsed = nullptr;
        if (!::HidD_GetPreparsedData(handle, &preparsed)) return std::nullopt;
        HIDP_CAPS caps{};
        // The status is kept and the preparsed data freed before it is checked, so both ways out
        // release what HidD_GetPreparsedData allocated.
        const NTSTATUS status = ::HidP_GetCaps(preparsed, &caps);
        ::HidD_FreePreparsedData(preparsed);
        if (status != HIDP_STATUS_SUCCESS) return std::nullopt;
        // Both lengths include the leading report ID byte; 0 means the interface has no reports in
        // that direction.
        return HidCaps{caps.InputReportByteLength, caps.OutputReportByteLength};
    }

    IoOutcome StartRead(HANDLE handle, std::span<std::uint8_t> buffer,
                        OVERLAPPED& overlapped) override {
        // The byte count argument is null because StartOutcome takes the count from the overlapped
        // record.
        const BOOL done =
            ::ReadFile(handle, buffer.data(), TransferLength(buffer.size()), nullptr, &overlapped);
        return StartOutcome(handle, done, overlapped);
    }

    IoOutcome StartWrite(HANDLE handle, std::span<const std::uint8_t> report,
                         OVERLAPPED& overlapped) override {
        const BOOL done =
            ::WriteFile(handle, report.data(), TransferLength(report.size()), nullptr, &overlapped);
        return StartOutcome(handle, done, overlapped);
    }

    // Waits on the event the caller put into the record before starting the transfer, and hands
    // back the raw wait code. WAIT_TIMEOUT does not stop the transfer: it still has to be
    // cancelled and finished before the record is reused.
    DWORD WaitForTransfer(OVERLAPPED& overlapped, DWORD milliseconds) override {
        return ::WaitForSingleObject(overlapped.hEvent, milliseconds);
    }

    // Only asks for the cancel. The transfer may still complete with data, so FinishTransfer has
    // to follow to learn how it ended and when the buffer is free again.
    void CancelTransfer(HANDLE handle, OVERLAPPED& overlapped) override {
        ::CancelIoEx(handle, &overlapped);
    }

    // With wait set this blocks until the transfer ends; without it, a transfer still running
    // comes back as Pending. A cancelled one is Failed with ERROR_OPERATION_ABORTED.
    IoOutcome FinishTransfer(HANDLE handle, OVERLAPPED& overlapped, bool wait) override {
        DWORD bytes = 0;
        if (::GetOverlappedResult(handle, &overlapped, &bytes, wait ? TRUE : FALSE)) {
            return {IoOutcome::State::Done, bytes, 0};
        }
        const DWORD error = ::GetLastError();
        if (error == ERROR_IO_INCOMPLETE) return {IoOutcome::State::Pending, 0, 0};
        return {IoOutcome::State::Failed, 0, error};
    }
};

}  // namespace

// The object has no fields: handles and overlapped records stay with the callers, who must close
// and keep them.
std::shared_ptr<WinHidCalls> MakeSystemWinHidCalls() {
    return std::make_shared<SystemWinHidCalls>();
}

}  // namespace tiltrix::hid

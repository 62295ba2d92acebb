/*
 * Fans a host's single callback out to several receivers. The first subscription for a host
 * creates its relay, later ones share it, and the last one to go takes it down. Where the host
 * offers a waitable, its activation on the Qt event loop runs ProcessDeviceChanges; the callback
 * leads to Notify, which calls the registered receivers. The receiver table has a lock, the
 * registry of relays has none.
 */
#include "platform/ui/device_change_relay.h"

#ifdef _WIN32
#include <QWinEventNotifier>
#else
#include <QSocketNotifier>
#endif
#include <map>
#include <mutex>

#include "platform/hid/hid_host.h"

namespace tiltrix::ui {

class DeviceChangeRelay {
public:
    explicit DeviceChangeRelay(hid::HidHost& host) : host_(host) {
        host_.SetDeviceChangeCallback([this] { Notify(); });
        const hid::NoticeWaitable waitable = host_.DeviceChangeWaitable();
        if (waitable != hid::kNoNoticeWaitable) {
#ifdef _WIN32
            notifier_ = std::make_unique<QWinEventNotifier>(waitable);
            QObject::connect(notifier_.get(), &QWinEventNotifier::activated, notifier_.get(),
                             [this] { host_.ProcessDeviceChanges(); });
#else
            notifier_ = std::make_unique<QSocketNotifier>(waitable, QSocketNotifier::Read);
            QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                             [this] { host_.ProcessDeviceChanges(); });
#endif
        }
    }
    ~DeviceChangeRelay() {
        notifier_.reset();
        // The callback captures this, so the host must let go of it before the relay's members are
        // destroyed.
        host_.SetDeviceChangeCallback(nullptr);
    }
    DeviceChangeRelay(const DeviceChangeRelay&) = delete;
    DeviceChangeRelay& operator=(const DeviceChangeRelay&) = delete;

    hid::HidHost& host() const { return host_; }

    int Add(std::function<void()> receiver) {
        std::lock_guard lock(mutex_);
        receivers_.emplace(nextToken_, std::move(receiver));
        return nextToken_++;
    }
    void Remove(int token) {
        std::lock_guard lock(mutex_);
        receivers_.erase(token);
    }

private:
    void Notify() {
        // The receivers run from a copy with the lock released: one that subscribes or
        // unsubscribes would otherwise lock mutex_ a second time on the same thread.
        std::map<int, std::function<void()>> receivers;
        {
            std::lock_guard lock(mutex_);
            receivers = receivers_;
        }
        for (auto& [token, receiver] : receivers) receiver();
    }

    hid::HidHost& host_;
#ifdef _WIN32
    std::unique_ptr<QWinEventNotifier> notifier_;
#else
    std::unique_ptr<QSocketNotifier> notifier_;
#endif
    std::mutex mutex_;
    std::map<int, std::function<void()>> receivers_;
    int nextToken_ = 0;
};

namespace {

// The relays in use, one per host; only the GUI thread subscribes and unsubscribes.
std::map<hid::HidHost*, std::weak_ptr<DeviceChangeRelay>>& Relays() {
    // Weak pointers keep the registry from holding a relay alive, so the use count reflects the
    // subscriptions alone.
    static std::map<hid::HidHost*, std::weak_ptr<DeviceChangeRelay>> relays;
    return relays;
}

}  // namespace

DeviceChangeSubscription::DeviceChangeSubscription(std::shared_ptr<DeviceChangeRelay> relay,
                                                   int token)
    : relay_(std::move(relay)), token_(token) {}

DeviceChangeSubscription::~DeviceChangeSubscription() {
    relay_->Remove(token_);
    // A count of 1 means this is the last subscription. The entry is erased here, while relay_
    // still keeps host() reachable; with two windows, the first to go sees 2 and leaves it.
    if (relay_.use_count() == 1) Relays().erase(&relay_->host());
}

std::unique_ptr<DeviceChangeSubscription> SubscribeToDeviceChanges(hid::HidHost& host,
                                                                   std::function<void()> receiver) {
    // For a new host, operator[] adds an empty entry whose lock() yields null, which leads to a
    // new relay below.
    std::shared_ptr<DeviceChangeRelay> relay = Relays()[&host].lock();
    if (!relay) {
        relay = std::make_shared<DeviceChangeRelay>(host);
        Relays()[&host] = relay;
    }
    const int token = relay->Add(std::move(receiver));
    return std::make_unique<DeviceChangeSubscription>(std::move(relay), token);
}

}  // namespace tiltrix::ui

#include "platform/ui/dialog.h"

#include <QCloseEvent>

#include "platform/clock.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/dialog_impl.h"
#include "platform/ui/dialog_metrics.h"
#include "platform/ui/timer_service.h"

namespace tiltrix::ui {
namespace {

Qt::WindowFlags WindowFlagsFor(unsigned windowStyle) {
    // A window of its own in the task bar, or a dialog that stays with its parent.
    Qt::WindowFlags flags = (windowStyle & kInTaskBar) != 0 ? Qt::Window : Qt::Dialog;
    // Fixed size, so never a maximise box.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if ((windowStyle & kSystemMenu) != 0) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if ((windowStyle & kMinimizeBox) != 0) flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

}  // namespace

Dialog::Dialog(const DialogSpec& spec, DialogServices& services, QWidget* parent)
    : QDialog(parent, WindowFlagsFor(spec.windowStyle)),
      spec_(spec),
      services_(services),
      impl_(std::make_unique<Impl>(*this)) {
    setObjectName(QStringLiteral("dialog_%1").arg(spec_.resourceId));
    setWindowTitle(spec_.caption);
    setFont(DialogFont(spec_.fontFace, spec_.fontPointSize));
    setSizeGripEnabled(false);
    impl_->Build();
}

Dialog::~Dialog() {
    impl_->BeginDestruction();
    services_.timers.StopAll(this);
}

int Dialog::DoModal() {
    impl_->modal = true;
    impl_->RunHandler([this] { OnInitDialog(); });
    return exec() == QDialog::Accepted ? kIdOk : kIdCancel;
}

void Dialog::CreateModeless() {
    impl_->modal = false;
    impl_->RunHandler([this] { OnInitDialog(); });
}

bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void Dialog::DoDataExchange(DataExchange& /*exchange*/) {}

void Dialog::OnTimer(int /*timerId*/) {}

std::optional<QColor> Dialog::ControlTextColor(int /*controlId*/) const {
    return std::nullopt;
}

void Dialog::OnOK() {
    if (UpdateData(true)) impl_->EndDialog(QDialog::Accepted);
}

void Dialog::OnCancel() {
    impl_->EndDialog(QDialog::Rejected);
}

void Dialog::closeEvent(QCloseEvent* event) {
    // As on the other platform, the close box is Cancel, and does nothing while Cancel is
    // disabled.
    const QWidget* cancel = Control(kIdCancel);
    if (isVisible() && (cancel == nullptr || cancel->isEnabled())) {
        impl_->DispatchCommand(kIdCancel);
    }
    if (isVisible()) {
        event->ignore();
    } else {
        event->accept();
    }
}

// QDialog's own ways to end (Escape, a button box) go through the OK and Cancel commands. A
// handler of those commands that calls accept() or reject() itself just ends the dialog.
void Dialog::reject() {
    if (impl_->IsRunningCommand(kIdCancel)) {
        impl_->EndDialog(QDialog::Rejected);
    } else {
        impl_->DispatchCommand(kIdCancel);
    }
}

void Dialog::accept() {
    if (impl_->IsRunningCommand(kIdOk)) {
        impl_->EndDialog(QDialog::Accepted);
    } else {
        impl_->DispatchCommand(kIdOk);
    }
}

void Dialog::OnCommand(int id, std::function<void()> handler) {
    impl_->commandHandlers[id] = std::move(handler);
}

void Dialog::OnSelectionChange(int id, std::function<void()> handler) {
    impl_->selectionHandlers[id] = std::move(handler);
}

void Dialog::TriggerCommand(int id) {
    impl_->TriggerCommand(id);
}

bool Dialog::UpdateData(bool saveAndValidate) {
    DataExchange exchange(*this, saveAndValidate);
    DoDataExchange(exchange);
    return !exchange.failed();
}

void Dialog::Sleep(std::chrono::milliseconds duration) {
    services_.clock.Sleep(duration);
}

PromptAnswer Dialog::MessageBox(const QString& text, const QString& caption, MessageButtons buttons,
                                MessageIcon icon) {
    return services_.prompts.ShowMessage(this, text, caption, buttons, icon);
}

QRect Dialog::DialogUnitsToPixels(int x, int y, int width, int height) const {
    return impl_->scale.ToPixels(x, y, width, height);
}

}  // namespace tiltrix::ui

// The Limits window and the limits file.
#include <QFile>
#include <array>
#include <optional>
#include <span>

#include "inclino/inclino_dlg.h"
#include "inclino/inclino_texts.h"
#include "inclino/limits_file.h"
#include "platform/ui/prompts.h"
#include "platform/ui/save_file_name.h"

namespace tiltrix::inclino {
namespace {

constexpr qint64 kReadPieceBytes = 4096;

ui::FileDialogRequest LimitsFileRequest(bool save) {
    ui::FileDialogRequest request;
    request.save = save;
    request.filter = kLimitsFilter;
    request.confirmOverwrite = true;
    request.hideReadOnly = true;
    return request;
}

// Creates or empties the file and writes the bytes; nothing, or why that failed.
std::optional<QString> WriteWholeFile(const QString& fileName,
                                      const std::vector<std::uint8_t>& bytes) {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return file.errorString();
    const auto size = static_cast<qint64>(bytes.size());
    // Closing forgets an earlier error, so the reason is taken before.
    if (file.write(reinterpret_cast<const char*>(bytes.data()), size) != size || !file.flush()) {
        return file.errorString();
    }
    file.close();
    if (file.error() != QFileDevice::NoError) return file.errorString();
    return std::nullopt;
}

}  // namespace

// The result is not looked at: Set has already put the limits into the members, and any
// other way out leaves them as they were.
void CInclinoDlg::OnLimits() {
    m_Limits.DoModal();
}

void CInclinoDlg::OnSaveConfig() {
    const TiltLimits limits = m_Limits.Limits();
    const auto chosen = services().prompts.AskFile(this, LimitsFileRequest(true));
    if (!chosen) return;
    const auto fileName = ui::ConfirmedSaveFileName(*this, *chosen, kLimitsExtension);
    if (!fileName) return;
    if (const auto failure = WriteWholeFile(*fileName, LimitsFileBytes(limits))) {
        MessageBox(kCannotSaveText.arg(*fileName, *failure), windowTitle(), ui::MessageButtons::Ok,
                   ui::MessageIcon::Error);
    }
}

// The file is taken as chosen, nothing appended. All four limits come from it, or none.
void CInclinoDlg::OnLoadConfig() {
    const auto chosen = services().prompts.AskFile(this, LimitsFileRequest(false));
    if (!chosen) return;
    auto refuse = [&](const QString& why) {
        MessageBox(why, windowTitle(), ui::MessageButtons::Ok, ui::MessageIcon::Error);
    };
    QFile file(*chosen);
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(kCannotOpenText.arg(*chosen, file.errorString()));
        return;
    }
    LimitsLineReader reader;
    std::array<char, kReadPieceBytes> piece{};
    for (;;) {
        const qint64 got = file.read(piece.data(), kReadPieceBytes);
        if (got < 0) {
            refuse(kCannotOpenText.arg(*chosen, file.errorString()));
            return;
        }
        if (got == 0) break;
        const std::span bytes(reinterpret_cast<const std::uint8_t*>(piece.data()),
                              static_cast<std::size_t>(got));
        if (!reader.Feed(bytes)) break;
    }
    const LimitsFileContent content = std::move(reader).Finish();
    switch (content.fault) {
        case LimitsFileFault::TooFewLines:
            refuse(kTooFewLinesText.arg(*chosen));
            return;
        case LimitsFileFault::NotALimitsFile:
            refuse(kNotLimitsFileText.arg(*chosen));
            return;
        case LimitsFileFault::None:
            m_Limits.SetLimits(content.limits);
            return;
    }
}

}  // namespace tiltrix::inclino

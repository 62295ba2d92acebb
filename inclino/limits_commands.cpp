// The Limits window and the limits file.
#include <QFile>
#include <array>
#include <cerrno>
#include <filesystem>
#include <span>
#include <system_error>

#include "inclino/inclino_dlg.h"
#include "inclino/inclino_texts.h"
#include "inclino/limits_file.h"
#include "platform/files/regular_input_file.h"
#include "platform/files/replacing_file.h"
#include "platform/ui/prompts.h"
#include "platform/ui/save_file_name.h"

namespace tiltrix::inclino {
namespace {

constexpr std::size_t kReadPieceBytes = 4096;

std::filesystem::path LocalPath(const QString& fileName) {
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
}

QString Reason(const std::error_code& error) {
    return QString::fromStdString(error.message());
}

}  // namespace

// The result is not looked at: Set has already put the limits into the members, and any
// other way out leaves them as they were.
void CInclinoDlg::OnLimits() {
    m_Limits.DoModal();
}

void CInclinoDlg::OnSaveConfig() {
    const TiltLimits limits = m_Limits.Limits();
    const auto chosen = services().prompts.AskFile(this, ui::ToolFileRequest(true, kLimitsFilter));
    if (!chosen) return;
    const auto fileName = ui::ConfirmedSaveFileName(*this, *chosen, kLimitsExtension);
    if (!fileName) return;
    // A failure on the way keeps the file that was there.
    if (const auto error =
            files::ReplaceFileContents(LocalPath(*fileName), LimitsFileBytes(limits))) {
        MessageBox(kCannotSaveText.arg(*fileName, Reason(error)), windowTitle(),
                   ui::MessageButtons::Ok, ui::MessageIcon::Error);
    }
}

// The file is taken as chosen, nothing appended. All four limits come from it, or none.
void CInclinoDlg::OnLoadConfig() {
    const auto chosen = services().prompts.AskFile(this, ui::ToolFileRequest(false, kLimitsFilter));
    if (!chosen) return;
    auto refuse = [&](const QString& why) {
        MessageBox(why, windowTitle(), ui::MessageButtons::Ok, ui::MessageIcon::Error);
    };
    // Only a regular file is read, and the open never waits: a FIFO would hold the window.
    files::RegularInputFile file(LocalPath(*chosen));
    if (!file.IsOpen()) {
        refuse(kCannotOpenText.arg(*chosen, Reason(file.OpenError())));
        return;
    }
    LimitsLineReader reader;
    std::array<std::uint8_t, kReadPieceBytes> piece{};
    for (;;) {
        const ssize_t got = file.Read(piece);
        if (got < 0) {
            refuse(kCannotOpenText.arg(*chosen, Reason({errno, std::generic_category()})));
            return;
        }
        if (got == 0) break;
        if (!reader.Feed(std::span(piece.data(), static_cast<std::size_t>(got)))) break;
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

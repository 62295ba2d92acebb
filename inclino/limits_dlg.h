#pragma once

#include <cstdint>

#include "inclino/tilt_limits.h"
#include "platform/ui/dialog.h"

namespace tiltrix::inclino {

// The four limits and the window that sets them. The one object lives as long as the main
// window, which reads the members at every tick.
class CLimitsDlg : public ui::Dialog {
public:
    explicit CLimitsDlg(ui::DialogServices& services, QWidget* parent = nullptr);
    ~CLimitsDlg() override;

    void DoDataExchange(ui::DataExchange& exchange) override;
    void OnSet();

    TiltLimits Limits() const { return {m_nMinX, m_nMaxX, m_nMinY, m_nMaxY}; }
    void SetLimits(const TiltLimits& limits);

    std::int32_t m_nMinX = kCountsPerG;
    std::int32_t m_nMaxX = kCountsPerG;
    std::int32_t m_nMinY = kCountsPerG;
    std::int32_t m_nMaxY = kCountsPerG;
};

}  // namespace tiltrix::inclino

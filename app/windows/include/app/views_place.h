#pragma once
// Placement shared by the operator's dialogs, and what their drawing control takes of a bar.
#include "ui/dxf_preview.h"

class QWidget;
struct BarRecord;

namespace app {
// What the drawing control takes of a bar: section angle, mirror field, section bounds.
ui::PreviewBar PreviewBarOf(const BarRecord& bar);
// Centres the dialog over the main window (over the primary screen when there is none).
void CentreOverMainFrame(QWidget* dialog);
} // namespace app

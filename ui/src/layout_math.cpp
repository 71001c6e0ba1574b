// Dialog rectangles enlarged for the screen, and a control's rectangle re-laid in proportion to the
// dialog's new size: plain arithmetic, no window system.
#include "ui/layout_math.h"

namespace ui {

// Each edge is multiplied by the screen's factor and truncated toward zero: with f = 1.25, a left
// of 10 becomes 12. A factor of exactly 1 returns the rectangle untouched.
WinRect ScaleRectToScreen(const WinRect& rect, int screenWidth) {
    const double f = DialogScaleFactor(screenWidth);
    if (f == 1.0) return rect;
    return WinRect{static_cast<int>(rect.left * f), static_cast<int>(rect.top * f),
                   static_cast<int>(rect.right * f), static_cast<int>(rect.bottom * f)};
}

WinRect ScaleRect(const WinRect& rect, double f) {
    if (f == 1.0) return rect;
    return WinRect{static_cast<int>(rect.left * f), static_cast<int>(rect.top * f),
                   static_cast<int>(rect.right * f), static_cast<int>(rect.bottom * f)};
}

// The recorded rectangle is first shifted by the scroll offset. Position and size are then scaled
// by the new size over the reference: with a reference width of 400 and a width of 600, fx = 1.5,
// so x 20 becomes 30 and width 100 becomes 150. An invalid reference gives only the shift.
WinRect RelayoutRect(const WinRect& recorded, const LayoutReference& ref, int width, int height,
                     int scrollX, int scrollY, bool keepHeight) {
    int x = recorded.left - scrollX;
    int y = recorded.top - scrollY;
    int w = recorded.Width();
    int h = recorded.Height();
    if (!ref.Valid()) return WinRect{x, y, x + w, y + h};
    const double fx = static_cast<double>(width) / ref.width;
    const double fy = static_cast<double>(height) / ref.height;
    // An axis stops scaling once a positive threshold is set and the new size is at or below it,
    // so the control keeps its recorded place on that axis.
    const bool scaleX = !(ref.thresholdWidth > 0 && width <= ref.thresholdWidth);
    const bool scaleY = !(ref.thresholdHeight > 0 && height <= ref.thresholdHeight);
    if (scaleX) {
        x = static_cast<int>(x * fx);
        w = static_cast<int>(w * fx);
    }
    if (scaleY) {
        y = static_cast<int>(y * fy);
        // keepHeight moves the control down with the dialog but leaves its height as recorded.
        if (!keepHeight) h = static_cast<int>(h * fy);
    }
    return WinRect{x, y, x + w, y + h};
}

} // namespace ui

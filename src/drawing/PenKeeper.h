// PenKeeper: keeps a port's pen and fore colour while a drawing routine changes them.
#pragma once

#include "drawing/DrawingPort.h"

namespace vek {

// Saves the pen (pattern, size, mode) and the fore colour of a port, and puts them back when it goes.
class PenKeeper {
public:
    explicit PenKeeper(DrawingPort& port)
        : port(port), fore(port.ForeColor()), pattern(port.GetPenPattern()), size(port.PenSize()),
          mode(port.GetPenMode())
    {
    }
    ~PenKeeper()
    {
        port.SetForeColor(fore);
        port.SetPenPattern(pattern);
        port.SetPenSize(size.h, size.v);
        port.SetPenMode(mode);
    }
    PenKeeper(const PenKeeper&) = delete;
    PenKeeper& operator=(const PenKeeper&) = delete;

private:
    DrawingPort& port;
    RgbColor fore;
    PenPattern pattern;
    Point size;
    PenMode mode;
};

}  // namespace vek

#pragma once

// A vector paint device (2000 x 2000 at 72 dpi) for tests that look at what
// reaches a paint engine: `Engine` is the test's recording QPaintEngine.

#include <QPaintDevice>
#include <QPaintEngine>

namespace tavrino::test {

template <typename Engine> class RecordingDevice : public QPaintDevice
{
public:
    Engine engine;
    QPaintEngine *paintEngine() const override { return const_cast<Engine *>(&engine); }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 2000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 72;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 32;
        }
    }
};

} // namespace tavrino::test

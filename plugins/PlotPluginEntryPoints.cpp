// The ten C entry points the host calls.

#include "PlotRequest.h"
#include "PluginWindows.h"
#include "QELSheet.h"
#include "QelPlotPlugin.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <memory>

namespace {

// Stored for the host and never called.
void* s_firstCallback = nullptr;
void* s_secondCallback = nullptr;

// Builds, shows and keeps the dialog of one plot call. The request lives on the caller's
// stack; the dialog has copied all it needs when its constructor returns.
int ShowPlot(const PlotRequest& request, bool modal) noexcept
{
    // Because the function is noexcept, an escaping exception would terminate the host; here any
    // exception becomes 0.
    try {
        // Widgets need the host's application object; without one there is nothing to show.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return 0;
        auto sheet = std::make_unique<QELSheet>(&request, nullptr);
        sheet->setModal(modal);
        // The raw pointer is taken before release so the dialog can still be shown after the
        // window list owns it.
        QELSheet* shown = sheet.get();
        // Ownership passes to the shared window list, whose Clear is called by the shutdown entry
        // point.
        ThePluginWindows().Adopt(sheet.release(), !modal);
        // The dialog is opened with show() rather than exec(), so even a modal dialog returns
        // control to the host at once.
        shown->show();
        return 1;
    } catch (...) {
        return 0;
    }
}

// Keeps the low 16 bits: 0x10001 becomes 1 and 0xffff becomes −1.
std::int16_t Low16(int value) { return static_cast<std::int16_t>(value & 0xffff); }

// The fields every series plot fills alike; the caller adds what its kind needs.
PlotRequest SeriesRequest(std::int16_t kind, const double* const* series, const unsigned* counts,
                          int seriesCount, int reserved, const char* title)
{
    // PlotRequest's defaults cover every field a series plot leaves unset, so the scatter members
    // stay null.
    PlotRequest request;
    request.kind = kind;
    request.series = series;
    request.counts = counts;
    request.seriesCount = seriesCount;
    request.reserved = reserved;
    request.title = title;
    return request;
}

}  // namespace

extern "C" {

// Nothing to set up; it always reports success.
int BRYPluginQELPluginInitialize() { return 1; }

// Drops every window the plugin list holds, then reports success.
int BRYPluginQELPluginShutdown()
{
    ThePluginWindows().Clear();
    return 1;
}

int BRYPluginQELPluginIdle() { return 1; }

// Both pointers are only stored, and they replace any earlier ones.
int BRYPluginQELPluginRegisterCallbacks(void* first, void* second)
{
    s_firstCallback = first;
    s_secondCallback = second;
    return 1;
}

// No axes are passed, so the request's axes stay null and none are drawn.
int BRYPluginQELPluginPlotSeriesAsSurface(const double* const* series, const unsigned* counts,
                                          int seriesCount, int reserved, const char* title,
                                          int scaleSeriesAxis, const QColor* surfaceColour,
                                          const QColor* background)
{
    PlotRequest request =
        SeriesRequest(PlotKindSurface, series, counts, seriesCount, reserved, title);
    // Only the low 16 bits count, so 0x10000 reads as zero and the series are not spread over
    // depth.
    request.scaleSeriesAxis = Low16(scaleSeriesAxis);
    request.surfaceColour = surfaceColour;
    request.background = background;
    return ShowPlot(request, true);
}

int BRYPluginQELPluginPlotSeriesAsSurfaceAxis(const double* const* series, const unsigned* counts,
                                              int seriesCount, const PlotAxes* axes, int reserved,
                                              const char* title, int scaleSeriesAxis,
                                              const QColor* surfaceColour, const QColor* background)
{
    PlotRequest request =
        SeriesRequest(PlotKindSurfaceAxis, series, counts, seriesCount, reserved, title);
    request.axes = axes;
    request.scaleSeriesAxis = Low16(scaleSeriesAxis);
    request.surfaceColour = surfaceColour;
    request.background = background;
    return ShowPlot(request, true);
}

// Wireframe plots take no axes, colours or scaling, so those fields keep their defaults.
int BRYPluginQELPluginPlotSeriesAsWireframe(const double* const* series, const unsigned* counts,
                                            int seriesCount, int reserved, const char* title)
{
    return ShowPlot(SeriesRequest(PlotKindWireframe, series, counts, seriesCount, reserved, title),
                    true);
}

int BRYPluginQELPluginPlot3DScatterplot(const double* groupColours, int groupCount,
                                        const ScatterPoint* points, int pointCount,
                                        const PlotAxes* axes, int reserved, const char* title,
                                        const QColor* background)
{
    PlotRequest request;
    request.kind = PlotKindScatter;
    request.groupColours = groupColours;
    request.groupCount = groupCount;
    request.points = points;
    request.pointCount = pointCount;
    request.axes = axes;
    request.reserved = reserved;
    request.title = title;
    request.background = background;
    // Scatter is the only plot shown modeless.
    return ShowPlot(request, false);
}

int BRYPluginQELPluginStartWindowTrackingSet()
{
    ThePluginWindows().StartTrackingSet();
    return 1;
}

int BRYPluginQELPluginTileWindowTrackingSet()
{
    // With no primary screen nothing is tiled, yet success is still returned.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        ThePluginWindows().TileTrackingSet(screen->geometry());
    return 1;
}

}  // extern "C"

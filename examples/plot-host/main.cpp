// A host application in miniature: loads the plot plug-in by file name, shows one plot of
// each kind, saves the picture of each as PNG into the output folder, tiles the scatter
// window, and unloads the plug-in.

#include "LeakCheckSupport.h"
#include "PlotPluginLoader.h"
#include "PlotSamples.h"
#include "SheetCapture.h"

#include <QApplication>
#include <QDialog>
#include <QDir>

#include <cstdio>

// Loads the plot plug-in from its default path, initialises it, and runs each sample plot in turn.
// For each one it picks out the one dialog the call opened by comparing the dialog lists taken
// before and after the call, captures that dialog's picture, checks it against the sample's
// background and saves it as PNG. A failure is counted when the call does not return 1, when other
// than one dialog appears, when the dialog is never exposed, when the file is not saved or when
// the picture shows no plot. Then it tiles, prints each modeless dialog's geometry, and shuts the
// plug-in down.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The first argument names the output folder, else "examples-out"; mkpath makes any missing
    // parents.
    const QString outDir =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("examples-out");
    QDir().mkpath(outDir);

    int failures = 0;
    {
        PlotPluginLoader plugin(PlotPluginLoader::DefaultPath());
        if (!plugin.IsLoaded()) {
            std::fprintf(stderr, "cannot load the plot plug-in: %s\n", plugin.Error().c_str());
            return 1;
        }
        const PlotPluginEntries& entries = plugin.Entries();
        entries.initialize();
        std::printf("loaded %s\n", PlotPluginLoader::DefaultPath().c_str());

        for (const SamplePlot& sample : kSamplePlots) {
            const std::vector<QDialog*> before = PlotDialogs();
            const int result = sample.plot(entries);
            const std::vector<QDialog*> added = NewPlotDialogs(before);
            // The size test comes before front(), so front() is only reached when exactly one
            // dialog was added.
            if (result != 1 || added.size() != 1 || !WaitUntilExposed(added.front())) {
                std::printf("%-18s plot call failed (result %d)\n", sample.name, result);
                ++failures;
                continue;
            }
            QDialog* dialog = added.front();
            const QImage picture = PlotPicture(dialog);
            const PictureCheck check = CheckPicture(picture, sample.background);
            const QString file = QDir(outDir).filePath(QString::fromUtf8(sample.name) + ".png");
            const bool saved = picture.save(file, "PNG");
            std::printf("%-18s %s dialog \"%s\", %dx%d picture, %.1f%% plotted -> %s%s\n",
                        sample.name, dialog->isModal() ? "modal" : "modeless",
                        qPrintable(dialog->windowTitle()), picture.width(), picture.height(),
                        100.0 * check.plottedFraction, qPrintable(file),
                        saved && check.ShowsPlot() ? "" : "  (NOT A PLOT)");
            if (!saved || !check.ShowsPlot())
                ++failures;
        }

        entries.tileTrackingSet();
        for (QDialog* dialog : PlotDialogs())
            if (!dialog->isModal())
                std::printf("tiled the scatter window to %dx%d at (%d, %d)\n", dialog->width(),
                            dialog->height(), dialog->x(), dialog->y());
        KeepGraphicsDriversMapped();
        entries.shutdown();
        // Counted after shutdown, this shows the windows the plug-in left open.
        std::printf("shut the plug-in down; %zu plot windows left\n", PlotDialogs().size());
    }
    // Returns 0 only when no sample failed.
    return failures == 0 ? 0 : 1;
}

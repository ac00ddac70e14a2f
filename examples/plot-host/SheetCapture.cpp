/*
 * Finds the plug-in's dialogs by class name among the top-level widgets and pumps the event loop
 * until a dialog is exposed. It then grabs the framebuffer of the dialog's named OpenGL child and
 * measures how much of that picture differs from an expected background. A host takes PlotDialogs
 * before a plot and NewPlotDialogs after it to find the dialog the plot opened. It then calls
 * WaitUntilExposed before PlotPicture, and judges the picture with CheckPicture.
 */
#include "SheetCapture.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QOpenGLWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

std::vector<QDialog*> PlotDialogs()
{
    std::vector<QDialog*> dialogs;
    // inherits matches the class name recorded by Qt's meta-object system, so the host needs no
    // declaration of the dialog class; the cast relies on that class deriving from QDialog.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QELSheet"))
            dialogs.push_back(static_cast<QDialog*>(widget));
    return dialogs;
}

std::vector<QDialog*> NewPlotDialogs(const std::vector<QDialog*>& before)
{
    std::vector<QDialog*> added;
    for (QDialog* dialog : PlotDialogs())
        if (std::find(before.begin(), before.end(), dialog) == before.end())
            added.push_back(dialog);
    return added;
}

bool WaitUntilExposed(QWidget* window, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Each round processes events for at most 50 ms, so the timeout is kept to about that step; a
    // timeout of zero or less returns false without processing anything.
    while (timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // windowHandle stays null until the native window exists.
        if (window->windowHandle() && window->windowHandle()->isExposed()) {
            // One more round lets the first paint of the render widget happen.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            return true;
        }
    }
    return false;
}

QImage PlotPicture(QDialog* dialog)
{
    auto* view = dialog->findChild<QOpenGLWidget*>(QStringLiteral("m_qelWidget"));
    // grabFramebuffer renders the widget and reads back its OpenGL framebuffer.
    return view ? view->grabFramebuffer() : QImage();
}

PictureCheck CheckPicture(const QImage& picture, QRgb background)
{
    PictureCheck check;
    if (picture.isNull())
        return check;
    // A pixel counts as background when each of red, green and blue is within 2 of it; alpha is
    // ignored.
    const auto near = [background](QRgb pixel) {
        return std::abs(qRed(pixel) - qRed(background)) <= 2 &&
               std::abs(qGreen(pixel) - qGreen(background)) <= 2 &&
               std::abs(qBlue(pixel) - qBlue(background)) <= 2;
    };
    check.cornerIsBackground = near(picture.pixel(0, 0));
    long plotted = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            plotted += near(picture.pixel(x, y)) ? 0 : 1;
    // For example, 150 non-background pixels in a 100 × 100 picture give 0.015, above the 1% that
    // ShowsPlot needs.
    check.plottedFraction =
        static_cast<double>(plotted) / (static_cast<double>(picture.width()) * picture.height());
    return check;
}
